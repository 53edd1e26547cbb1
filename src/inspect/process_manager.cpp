/*
 * Builds the process page from a process snapshot. Only processes whose image file is present are
 * listed, and each row's id indexes paths_, which EndTask reads back to find the ticked files. Ids
 * only hold for the list Refresh last built, so Refresh runs again after any change.
 */
#include "inspect/process_manager.h"

#include "platform/text.h"
#include "remedy/process_ending.h"

namespace morvanta::inspect {

using common::Msg;

namespace {

std::string Why(const platform::Removal& removal) {
  // Only the LeadsElsewhere outcome gets a prefix; other outcomes pass the removal's reason
  // through unchanged.
  if (removal.outcome == platform::Removal::Outcome::LeadsElsewhere)
    return "the path leads elsewhere: " + removal.reason;
  return removal.reason;
}

}  // namespace

std::vector<RunningProcess> ListRunningProcesses(platform::Processes& processes) {
  std::vector<RunningProcess> list;
  auto snapshot = processes.Snapshot();
  if (!snapshot) return list;
  for (const platform::ProcessEntry& entry : *snapshot) {
    RunningProcess process;
    process.pid = entry.pid;
    if (entry.pid == 0) {
      process.path = "System Idle Process";
    } else {
      auto image = processes.ImagePath(entry.pid);
      // An image path that cannot be read, or that is empty, falls back to the snapshot's
      // executable name.
      process.path = image && !image->empty() ? *image : entry.exeName;
    }
    list.push_back(std::move(process));
  }
  return list;
}

void ProcessPage::Refresh() {
  views_.list.Clear();
  paths_.clear();
  for (const RunningProcess& process : ListRunningProcesses(p_.processes))
    if (IsFilePresent(p_.files, process.path)) paths_.push_back(process.path);
  for (size_t i = 0; i < paths_.size(); ++i) views_.list.AddRow(i, paths_[i], {""});
  const std::string count = std::to_string(paths_.size());
  views_.label.SetText(catalog_.Text(Msg::ActiveProcesses) + count + ").");
  if (!views_.report.Writing()) return;
  views_.report.WriteLine(catalog_.Text(Msg::RunningProcesses) + count + ")");
  for (const std::string& path : paths_) {
    views_.status.SetText(path);
    views_.report.WriteLine(path);
  }
  views_.report.WriteLine("");
}

void ProcessPage::EndTask(bool deleteFiles) {
  if (!views_.prompts.Ask({common::PromptKind::Question, Msg::TerminateQuestion,
                           catalog_.Text(Msg::TerminateQuestion)}))
    return;
  for (int row = 0; row < views_.list.RowCount(); ++row) {
    if (!views_.list.IsChecked(row)) continue;
    const common::RowId id = views_.list.IdAt(row);
    // A row id past the end of paths_ is skipped rather than read out of range.
    if (id >= paths_.size()) continue;
    const std::string path = paths_[id];
    // The user picked this very program: only its own processes end, whatever the ignore
    // lists say of its folder.
    remedy::EndProcessesOf(p_.processes, path, scan::IgnoredPaths());
    if (!deleteFiles || !IsFilePresent(p_.files, path)) continue;
    // Never through a link: a path that leads elsewhere now is left, and says so.
    const platform::Removal removal = p_.files.Remove(path, platform::WhenHeld::Fail);
    if (removal.Gone()) continue;
    views_.prompts.Tell({common::PromptKind::UrgentError, Msg::CannotDeleteProcess,
                         catalog_.Text(Msg::CannotDeleteProcess) + path + " (" + Why(removal) + ")"});
  }
  // Rebuilding reassigns the ids, so rows ticked before this call must not be used after it.
  Refresh();
}

}  // namespace morvanta::inspect
