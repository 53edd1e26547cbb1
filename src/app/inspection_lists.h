// The inspection lists of one run, and the one place that loads, reloads and changes them:
// the startup values and programs, the services, the keyboard filters and the INI lines.
// The windows, the full report, the Report Manager and the console all go through it; a
// window subscribes and renders what it shows again when it is told which lists changed,
// so no window depends on another having loaded them first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/views.h"
#include "inspect/ini_lines.h"
#include "inspect/keyboard_filters.h"
#include "inspect/services.h"
#include "inspect/startup_page.h"
#include "inspect/startup_programs.h"
#include "platform/platform.h"

namespace morvanta::app {

// Which lists a change touched; a set of these bits.
enum ListBits : unsigned {
  kStartupRegistryList = 1u << 0,
  kStartupFoldersList = 1u << 1,
  kServicesList = 1u << 2,
  kKeyboardFiltersList = 1u << 3,
  kSystemIniList = 1u << 4,
  kWinIniList = 1u << 5,
  kStartupLists = kStartupRegistryList | kStartupFoldersList,
  kIniLists = kSystemIniList | kWinIniList,
  // What the tool window shows besides the services.
  kToolTabLists = kStartupLists | kKeyboardFiltersList | kIniLists,
  kAllLists = kToolTabLists | kServicesList,
  // The same service rows, some in a new state or start type: a window updates their cells
  // and keeps its selection.
  kServiceStates = 1u << 6,
};
using ListSet = unsigned;

class ListsObserver {
 public:
  // Called after the lists in `which` changed; the observer renders them again.
  virtual void ListsChanged(ListSet which) = 0;

 protected:
  ~ListsObserver() = default;
};

class InspectionLists;

// Keeps an observer subscribed while it lives.
class ListsSubscription {
 public:
  ListsSubscription() = default;
  ListsSubscription(InspectionLists& lists, ListsObserver& observer);
  ~ListsSubscription();
  ListsSubscription(ListsSubscription&& other) noexcept;
  ListsSubscription& operator=(ListsSubscription&& other) noexcept;
  ListsSubscription(const ListsSubscription&) = delete;
  ListsSubscription& operator=(const ListsSubscription&) = delete;

 private:
  void Reset();
  InspectionLists* lists_ = nullptr;
  ListsObserver* observer_ = nullptr;
};

class InspectionLists {
 public:
  explicit InspectionLists(platform::Platform platform) : platform_(platform) {}
  InspectionLists(const InspectionLists&) = delete;
  InspectionLists& operator=(const InspectionLists&) = delete;

  // What was loaded last; the inventory, the full report and the Report Manager read these.
  const std::vector<inspect::StartupRegEntry>& StartupRegistry() const { return startupRegistry_; }
  const std::vector<inspect::StartupFolderEntry>& StartupFolders() const { return startupFolders_; }
  const inspect::ServiceListing& Services() const { return services_; }  // both service lists
  const inspect::KeyboardFilterListing& KeyboardFilters() const { return keyboardFilters_; }
  const inspect::IniListing& SystemIni() const { return systemIni_; }
  const inspect::IniListing& WinIni() const { return winIni_; }
  // The main window's startup page, which loads it itself (with the RegBase comparison).
  const std::vector<inspect::StartupF>& StartupValues() const { return startupValues_; }
  std::vector<inspect::StartupF>& StartupPageStore() { return startupValues_; }

  // Subscribes for as long as the returned subscription lives.
  [[nodiscard]] ListsSubscription Subscribe(ListsObserver& observer) {
    return ListsSubscription(*this, observer);
  }

  // Reloads the lists in `which` (the services letting pending messages through, an INI
  // file that cannot be read telling why), then tells the subscribers once.
  void Reload(ListSet which, common::MessagePump& pump, common::Prompts& prompts);
  void Reload(common::MessagePump& pump, common::Prompts& prompts) {
    Reload(kAllLists, pump, prompts);
  }
  void ReloadStartup();
  void ReloadServices(common::MessagePump& pump);
  void ReloadKeyboardFilters();
  // "System.ini" reloads the System.ini list, any other name the Win.ini list. A file that
  // cannot be read keeps the list as it was.
  void ReloadIni(const std::string& fileName, common::Prompts& prompts);

  // Moves the Run-key entry's value between its live and "_Bak" key (`ticked`: into the
  // live one), or removes it. Done: the entry follows (gone, or enabled as ticked); Stale:
  // the startup lists are reloaded to show what is there now.
  inspect::ChangeResult ChangeStartupValue(size_t index, bool ticked, bool remove,
                                           platform::SystemError* why = nullptr);
  // Deletes the Startup-folder entry's own file (never through a link); a removed entry
  // leaves the list. The outcome, with the system's reason on failure.
  platform::Removal RemoveStartupFile(size_t index);

  // The service buttons on row `index`: the row takes its new state (or start type) on
  // success and keeps the old one on failure, and on success every window is told
  // (kServiceStates). A row not read completely is left alone (false); `why` receives the
  // manager's reason for a refusal.
  bool StartListedService(size_t index, platform::SystemError* why = nullptr);
  bool StopListedService(size_t index, platform::SystemError* why = nullptr);
  bool SetListedServiceStartType(size_t index, platform::StartType type,
                           platform::SystemError* why = nullptr);
  // Stops the first listed service whose image path begins with `pathPrefix` (ignoring
  // case), letting pending messages through before each row; a failed stop goes on with
  // the next. An empty prefix names no service.
  bool StopListedServiceByImagePath(const std::string& pathPrefix, common::MessagePump& pump);

  // Tells the subscribers that the lists in `which` changed.
  void Changed(ListSet which);

 private:
  friend class ListsSubscription;
  void Add(ListsObserver& observer) { observers_.push_back(&observer); }
  void Remove(ListsObserver& observer);
  // Loads without telling anyone.
  bool LoadIni(const std::string& fileName, common::Prompts& prompts);

  // One service button's step on a row, told to every window when it succeeded.
  template <typename Step>
  bool ChangeService(size_t index, Step step);

  platform::Platform platform_;
  std::vector<ListsObserver*> observers_;
  std::vector<inspect::StartupF> startupValues_;
  std::vector<inspect::StartupRegEntry> startupRegistry_;
  std::vector<inspect::StartupFolderEntry> startupFolders_;
  inspect::ServiceListing services_;
  inspect::KeyboardFilterListing keyboardFilters_;
  inspect::IniListing systemIni_;
  inspect::IniListing winIni_;
};

}  // namespace morvanta::app
