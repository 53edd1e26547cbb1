/*
 * Keeps the program's inspection lists (startup registry values, startup folder files, keyboard
 * filters, System.ini and Win.ini lines, services), reloads them from the platform and changes
 * single rows through the inspect functions. Every change is reported to observers as a ListSet of
 * bits. Observers join through ListsSubscription, which adds its observer when built and removes
 * it on Reset or destruction; a move hands that removal to the target. The index-based changes
 * check the index against the cached list, apply the change, then update the cached rows before
 * calling Changed, so observers read the list as it now is.
 */
#include "app/inspection_lists.h"

#include <algorithm>

#include "platform/text.h"

namespace morvanta::app {

ListsSubscription::ListsSubscription(InspectionLists& lists, ListsObserver& observer)
    : lists_(&lists), observer_(&observer) {
  lists_->Add(observer);
}

ListsSubscription::~ListsSubscription() { Reset(); }

ListsSubscription::ListsSubscription(ListsSubscription&& other) noexcept
    : lists_(other.lists_), observer_(other.observer_) {
  // The source is emptied so that its destructor removes nothing; otherwise it would unregister
  // the observer the new owner still holds.
  other.lists_ = nullptr;
  other.observer_ = nullptr;
}

ListsSubscription& ListsSubscription::operator=(ListsSubscription&& other) noexcept {
  if (this != &other) {
    // Drops this subscription's own observer before taking over the other's.
    Reset();
    lists_ = other.lists_;
    observer_ = other.observer_;
    other.lists_ = nullptr;
    other.observer_ = nullptr;
  }
  return *this;
}

void ListsSubscription::Reset() {
  if (lists_ && observer_) lists_->Remove(*observer_);
  lists_ = nullptr;
  observer_ = nullptr;
}

void InspectionLists::Remove(ListsObserver& observer) {
  // Erases every entry equal to this observer, so one Remove also undoes duplicate Adds.
  observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer), observers_.end());
}

void InspectionLists::Changed(ListSet which) {
  // An empty set tells no one, for example a Reload asking only for the two ini files when both
  // fail to load.
  if (which == 0) return;
  // A subscriber may subscribe or leave while it is told: tell those there at the start
  // that are still there.
  const std::vector<ListsObserver*> told = observers_;
  for (ListsObserver* observer : told)
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
      observer->ListsChanged(which);
}

bool InspectionLists::LoadIni(const std::string& fileName, common::Prompts& prompts) {
  auto listing = inspect::ListIniLines(platform_, fileName, prompts);
  if (!listing) return false;
  (platform::EqualsNoCase(fileName, "System.ini") ? systemIni_ : winIni_) = std::move(*listing);
  return true;
}

void InspectionLists::Reload(ListSet which, common::MessagePump& pump, common::Prompts& prompts) {
  ListSet changed = 0;
  if (which & kStartupRegistryList) startupRegistry_ = inspect::LoadAllFromReg(platform_.registry);
  if (which & kStartupFoldersList) startupFolders_ = inspect::LoadAllFromDirs(platform_);
  if (which & kKeyboardFiltersList) keyboardFilters_ = inspect::ListKeyboardFilters(platform_);
  // These three loads report no failure, so they count as changed whenever asked for; the ini
  // lists count only when LoadIni succeeds.
  changed |= which & (kStartupLists | kKeyboardFiltersList);
  if ((which & kSystemIniList) && LoadIni("System.ini", prompts)) changed |= kSystemIniList;
  if ((which & kWinIniList) && LoadIni("Win.ini", prompts)) changed |= kWinIniList;
  if (which & kServicesList) {
    services_ = inspect::LoadServiceListing(platform_, pump);
    changed |= kServicesList;
  }
  Changed(changed);
}

void InspectionLists::ReloadStartup() {
  startupRegistry_ = inspect::LoadAllFromReg(platform_.registry);
  startupFolders_ = inspect::LoadAllFromDirs(platform_);
  Changed(kStartupLists);
}

void InspectionLists::ReloadServices(common::MessagePump& pump) {
  services_ = inspect::LoadServiceListing(platform_, pump);
  Changed(kServicesList);
}

void InspectionLists::ReloadKeyboardFilters() {
  keyboardFilters_ = inspect::ListKeyboardFilters(platform_);
  Changed(kKeyboardFiltersList);
}

void InspectionLists::ReloadIni(const std::string& fileName, common::Prompts& prompts) {
  if (LoadIni(fileName, prompts))
    Changed(platform::EqualsNoCase(fileName, "System.ini") ? kSystemIniList : kWinIniList);
}

inspect::ChangeResult InspectionLists::ChangeStartupValue(size_t index, bool ticked, bool remove,
                                                          platform::SystemError* why) {
  // An index past the end returns Stale without the reload that a Stale result from ChangeReg
  // triggers below.
  if (index >= startupRegistry_.size()) return inspect::ChangeResult::Stale;
  const auto result = inspect::ChangeReg(platform_.registry, startupRegistry_[index], ticked, remove, why);
  switch (result) {
    case inspect::ChangeResult::Done:
      // Erasing shifts later rows down by one, so indexes the caller kept for later rows are off
      // by one afterwards.
      if (remove)
        startupRegistry_.erase(startupRegistry_.begin() + static_cast<std::ptrdiff_t>(index));
      else
        startupRegistry_[index].enabled = ticked;
      Changed(kStartupRegistryList);
      break;
    case inspect::ChangeResult::Stale:
      // Changed behind the list's back: what is there now.
      ReloadStartup();
      break;
    case inspect::ChangeResult::Failed:
      break;
  }
  return result;
}

platform::Removal InspectionLists::RemoveStartupFile(size_t index) {
  if (index >= startupFolders_.size()) {
    platform::Removal none;
    none.outcome = platform::Removal::Outcome::NotFound;
    return none;
  }
  // Never through a link: the shortcut the entry is, or nothing.
  platform::Removal removal =
      platform_.files.Remove(startupFolders_[index].fullPath, platform::WhenHeld::Fail);
  // Only a removal that left the file gone drops the row; every other outcome leaves the list and
  // the observers untouched.
  if (removal.Gone()) {
    startupFolders_.erase(startupFolders_.begin() + static_cast<std::ptrdiff_t>(index));
    Changed(kStartupFoldersList);
  }
  return removal;
}

template <typename Step>
bool InspectionLists::ChangeService(size_t index, Step step) {
  if (index >= services_.rows.size()) return false;
  if (!step(services_.rows[index])) return false;
  // Rows are changed in place, not reloaded, so observers are told kServiceStates rather than
  // kServicesList.
  Changed(kServiceStates);
  return true;
}

bool InspectionLists::StartListedService(size_t index, platform::SystemError* why) {
  return ChangeService(index, [&](inspect::ServiceRow& row) {
    return inspect::StartServiceRow(platform_, row, why);
  });
}

bool InspectionLists::StopListedService(size_t index, platform::SystemError* why) {
  return ChangeService(index, [&](inspect::ServiceRow& row) {
    return inspect::StopServiceRow(platform_, row, why);
  });
}

bool InspectionLists::SetListedServiceStartType(size_t index, platform::StartType type,
                                          platform::SystemError* why) {
  return ChangeService(index, [&](inspect::ServiceRow& row) {
    return inspect::SetStartTypeRow(platform_, row, type, why);
  });
}

bool InspectionLists::StopListedServiceByImagePath(const std::string& pathPrefix,
                                             common::MessagePump& pump) {
  // No index here: the inspect call works over all rows, and observers are told only when it
  // reports success.
  if (!inspect::StopServiceByImagePath(platform_, services_.rows, pathPrefix, pump)) return false;
  Changed(kServiceStates);
  return true;
}

}  // namespace morvanta::app
