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
  std::vector<inspect::StartupF> startupValues;           // the main window's startup page
  std::vector<inspect::StartupRegEntry> startupRegistry;  // the tool window's Run keys
  std::vector<inspect::StartupFolderEntry> startupFolders;
  inspect::ServiceListing services;                       // both service lists
  inspect::KeyboardFilterListing keyboardFilters;
  inspect::IniListing systemIni;
  inspect::IniListing winIni;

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

  // Tells the subscribers that the lists in `which` changed.
  void Changed(ListSet which);

 private:
  friend class ListsSubscription;
  void Add(ListsObserver& observer) { observers_.push_back(&observer); }
  void Remove(ListsObserver& observer);
  // Loads without telling anyone.
  bool LoadIni(const std::string& fileName, common::Prompts& prompts);

  platform::Platform platform_;
  std::vector<ListsObserver*> observers_;
};

}  // namespace morvanta::app
