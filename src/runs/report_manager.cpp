/*
 * Builds the rows of the report page and carries out its actions on them. BuildReportRows gathers,
 * each group in its own try so that one failing group leaves the others: running processes,
 * autostart files, startup values named by the regbase file, the startup folders, services,
 * system.ini, disabled startup values and win.ini. ReportManager keeps those rows in rows_ and
 * adds each to the table with its index as row id, so RowAt maps any table line back to its row
 * even after lines are deleted. The delete and terminate actions go through ForTickedRows, which
 * calls one action per path and deletes a line when it returns true. ForcedDelete is the shared
 * retry loop that ends processes, stops a matching service and removes startup values until the
 * file is gone or time runs out.
 */
#include "runs/report_manager.h"

#include <algorithm>
#include <exception>

#include "inspect/process_manager.h"
#include "inspect/running_objects.h"
#include "inspect/services.h"
#include "inspect/startup_programs.h"
#include "platform/text.h"
#include "remedy/process_ending.h"
#include "remedy/regbase_file.h"
#include "scan/path_tokens.h"

namespace morvanta::runs {

// "0" both for an empty path and for a file that cannot be opened; ColoursOf later tells these
// apart by checking whether the file is present.
std::string FileSizeText(platform::Files& files, const std::string& path) {
  if (path.empty()) return "0";
  auto file = files.Open(path, platform::OpenMode::Read);
  return file ? std::to_string(file->Size()) : "0";
}

namespace {

// "run" of "run=c:\x.exe" and of a line set aside as ";run=c:\x.exe".
std::string IniKeyOf(const std::string& line) {
  // A leading ';' is skipped, so ";run=c:\x.exe" gives start 1, the '=' at 4 and the length 3,
  // which is "run"; with no '=' at all, npos minus start still takes the rest of the line.
  const size_t start = !line.empty() && line[0] == ';' ? 1 : 0;
  return platform::TrimControls(line.substr(start, line.find('=') - start));
}

std::string IniValueOf(const std::string& line) {
  // With no '=' the whole line comes back as it is, untrimmed.
  const size_t equals = line.find('=');
  return equals == std::string::npos ? line : platform::TrimControls(line.substr(equals + 1));
}

// A folder without its last backslash, unless it is a drive's root.
std::string FolderOf(const std::string& path) {
  // "c:\a\b.exe" gives "c:\a", but "c:\x.exe" keeps "c:\" because a three-character root keeps its
  // backslash.
  std::string folder = platform::FolderPart(path);
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace

std::vector<ReportRow> BuildReportRows(app::Session& session, common::MessagePump& pump) {
  platform::Platform& p = session.Platform();
  std::vector<ReportRow> rows;
  // The name defaults to the file name of the path, and the command defaults to the path itself;
  // the size is read from the path.
  auto add = [&](const char* kind, const std::string& path, std::string name = {},
                 std::string location = {}, std::string command = {}, bool enabled = true) {
    ReportRow row{kind, path, FileSizeText(p.files, path), {}, {}};
    row.name = name.empty() ? platform::FileNamePart(path) : std::move(name);
    row.location = std::move(location);
    row.command = command.empty() ? path : std::move(command);
    row.enabled = enabled;
    rows.push_back(std::move(row));
  };
  // A registry value: its data as stored, sized by the file it names, as the autoruns list
  // and the report resolve it.
  auto value = [&](const char* kind, platform::RegRoot root, const std::string& keyPath,
                   const std::string& name, const std::string& data) {
    // The row keeps the value's data as stored in its path and command, while its size comes from
    // the file the data resolves to. Only "RegStartup" rows start enabled, so "RegDisabled" rows
    // do not.
    const std::string location = std::string(platform::RegRootName(root)) + "\\" + keyPath;
    ReportRow row{kind, data, "0", location + "\\", scan::ResolveCommandPath(p, data)};
    row.size = FileSizeText(p.files, row.file);
    row.name = name;
    row.location = location;
    row.command = data;
    row.enabled = std::string(kind) == "RegStartup";
    rows.push_back(std::move(row));
  };

  // The running programs whose files are there.
  try {
    // Only processes whose file is present become rows; if listing throws, the rest of this group
    // is dropped silently.
    for (const auto& process : inspect::ListRunningProcesses(p.processes))
      if (scan::IsFilePresent(p.files, process.path)) add("Proc", process.path);
  } catch (const std::exception&) {
  }

  try {
    for (const std::string& path : inspect::CollectAutostartFiles(p, pump))
      if (!path.empty()) add("Clsid", path);
  } catch (const std::exception&) {
  }

  // `TFormR_GetStartupRegValues`.
  try {
    // Each value of a key that the regbase file lists becomes a "RegStartup" row; the registry is
    // opened for reading only.
    remedy::WalkRegBaseFile(p.files, p.registry, session.ProgramFile(remedy::kRegBaseFileName),
                            [&](const remedy::RegBaseValue& v) {
                              value("RegStartup", v.root, v.keyPath, v.name, v.data);
                            },
                            platform::RegAccess::Read);
  } catch (const std::exception&) {
  }

  // The other windows' lists as they stand; an entry that fails to resolve adds nothing.
  auto resolved = [&](const char* kind, const std::string& text, const std::string& name,
                      const std::string& location, const std::string& command, bool enabled) {
    // The window is pumped for every entry, because resolving many commands can take a while.
    pump.ProcessPendingMessages();
    std::string path;
    try {
      path = scan::ResolveCommandPath(p, text);
    } catch (const std::exception&) {
      path.clear();
    }
    if (!path.empty()) add(kind, path, name, location, command, enabled);
  };
  const std::string windows = p.folders.WindowsDirectory();
  // A trailing backslash is ensured, so windowsFolder + "system.ini" gives a full path whether or
  // not the system's folder text already ends in one.
  const std::string windowsFolder =
      !windows.empty() && windows.back() == '\\' ? windows : windows + "\\";
  auto iniRows = [&](const char* kind, const inspect::IniListing& listing, const char* file) {
    // A listing that carries a notice adds no rows.
    if (listing.notice) return;
    for (const auto& row : listing.rows)
      resolved(kind, row.line, IniKeyOf(row.line), windowsFolder + file, IniValueOf(row.line),
               row.ticked);
  };
  const app::InspectionLists& lists = session.Lists();
  for (const auto& entry : lists.StartupFolders())
    resolved("Startup", entry.target, entry.fileName, FolderOf(entry.fullPath), entry.target,
             true);
  // Only complete service rows are used. A service counts as enabled unless its start type is
  // Disabled.
  for (const auto& row : lists.Services().rows)
    if (row.IsComplete())
      resolved("Service", row.imagePath, row.keyName,
               "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\" + row.keyName,
               row.imagePath, row.startType != platform::StartType::Disabled);
  iniRows("System.ini", lists.SystemIni(), "system.ini");

  // Only disabled entries are added here, since enabled startup values already came from the
  // regbase walk above.
  for (const auto& entry : lists.StartupRegistry())
    if (!entry.enabled)
      value("RegDisabled", inspect::RootOfCode(entry.code), inspect::KeyOfCode(entry.code),
            entry.name, entry.command);
  iniRows("Win.ini", lists.WinIni(), "win.ini");
  return rows;
}

CellColours ColoursOf(platform::Files& files, const ReportRow& row, bool ticked, int column) {
  CellColours colours;
  colours.yellow = ticked;
  // Only the size column of a row sized "0" is coloured: a file that is present is shown as empty,
  // and one that is absent as missing.
  if (column == kSizeColumn && row.size == "0")
    colours.text = scan::IsFilePresent(files, row.File()) ? CellText::EmptyFile : CellText::MissingFile;
  return colours;
}

ReportMenu MenuOfSelection(const ReportRow& row) {
  if (row.kind == "Proc") return ReportMenu::Process;
  if (row.kind == "RegStartup") return ReportMenu::StartupValue;
  if (row.kind == "Service") return ReportMenu::Service;
  return ReportMenu::General;
}

ReportMenu MenuOfTicked(const std::vector<const ReportRow*>& ticked) {
  // Starts as General, so an empty list gives General. A Proc row sets Process unless the state is
  // StartupValue, which turns it General; a RegStartup row does the mirror of this. Any other kind
  // returns General at once.
  ReportMenu state = ReportMenu::General;
  for (const ReportRow* row : ticked) {
    if (row->kind == "Proc") {
      state = state == ReportMenu::StartupValue ? ReportMenu::General : ReportMenu::Process;
    } else if (row->kind == "RegStartup") {
      state = state == ReportMenu::Process ? ReportMenu::General : ReportMenu::StartupValue;
    } else {
      return ReportMenu::General;
    }
  }
  return state;
}

namespace {

using common::Msg;
using common::PromptKind;

}  // namespace

void ReportManager::Refresh() {
  v_.table.Clear();
  selectedId_.reset();  // the ids name the new rows
  // Row ids are indices into rows_, which stays whole until the next Refresh, so deleting table
  // lines never shifts what an id names.
  rows_ = BuildReportRows(s_, v_.pump);
  for (size_t i = 0; i < rows_.size(); ++i)
    v_.table.AddRow(i, rows_[i].kind, {rows_[i].path, rows_[i].size, rows_[i].key});
}

const ReportRow* ReportManager::RowAt(int row) const {
  if (row < 0 || row >= v_.table.RowCount()) return nullptr;
  const common::RowId id = v_.table.IdAt(row);
  // An id outside rows_ maps to no row.
  return id < rows_.size() ? &rows_[id] : nullptr;
}

ReportMenu ReportManager::SelectItem(int row) {
  const ReportRow* r = RowAt(row);
  if (!r) return ReportMenu::General;
  selectedPath_ = r->path;
  selectedId_ = v_.table.IdAt(row);
  return MenuOfSelection(*r);
}

ReportMenu ReportManager::ClickMenu() const {
  std::vector<const ReportRow*> ticked;
  for (int row = 0; row < v_.table.RowCount(); ++row)
    if (v_.table.IsChecked(row))
      if (const ReportRow* r = RowAt(row)) ticked.push_back(r);
  return MenuOfTicked(ticked);
}

bool ReportManager::AnySelected(bool orSelectedRow, bool ticked) {
  // True when a row is ticked (if ticks count) or a row is selected (if selection counts);
  // otherwise the user is told that nothing is selected.
  if (ticked)
    for (int row = 0; row < v_.table.RowCount(); ++row)
      if (v_.table.IsChecked(row)) return true;
  if (orSelectedRow && !selectedPath_.empty()) return true;
  // Nothing to ask about, and nothing to call done.
  v_.prompts.Tell({PromptKind::Information, Msg::NothingSelected,
                   s_.Catalog().Text(Msg::NothingSelected)});
  return false;
}

bool ReportManager::Confirm(const char* question) {
  return v_.prompts.Ask({PromptKind::PlainQuestion, Msg::None, question});
}

void ReportManager::Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception&) {
    v_.prompts.Tell({PromptKind::Error, Msg::None, "Error."});
  }
}

void ReportManager::DeleteTableRow(int row) { v_.table.DeleteRow(row); }

void ReportManager::DeleteSelectedRow() {
  if (!selectedId_) return;
  for (int row = 0; row < v_.table.RowCount(); ++row)
    if (v_.table.IdAt(row) == *selectedId_) {
      DeleteTableRow(row);
      break;
    }
}

std::optional<std::string> ReportManager::StopServiceOf(const std::string& path,
                                                       std::vector<std::string>& failed) {
  // An empty path would match every service and stop whichever is listed first.
  if (path.empty()) return std::nullopt;
  platform::Platform& p = s_.Platform();
  try {
    app::InspectionLists& lists = s_.Lists();
    // Services are walked by index so that a reload during the pump is caught by the size check
    // below, not used through a stale reference.
    for (size_t index = 0; index < lists.Services().rows.size(); ++index) {
      // The messages may reload the list: the row is taken after them.
      v_.pump.ProcessPendingMessages();
      if (index >= lists.Services().rows.size()) break;
      const inspect::ServiceRow& row = lists.Services().rows[index];
      if (!row.IsComplete()) continue;
      // A case-insensitive prefix match, bare or after an opening quote, so "c:\x.exe" matches an
      // image path such as "\"C:\X.EXE\" -k".
      if (!platform::StartsWithNoCase(row.imagePath, path) &&
          !platform::StartsWithNoCase(row.imagePath, "\"" + path))
        continue;
      // One stopped already has nothing to stop, and did not fail to.
      if (auto status = p.services.QueryStatus(row.keyName);
          status && status->state == platform::ServiceState::Stopped)
        continue;
      // The first service that stops ends the search; each one that fails to stop is noted once.
      if (lists.StopListedService(index)) return row.keyName;
      if (std::find(failed.begin(), failed.end(), row.keyName) == failed.end())
        failed.push_back(row.keyName);
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

remedy::EndedProcesses ReportManager::EndProcesses(const std::string& path) {
  // Processes running a path covered by the session's ignore lists are passed to the ending as
  // ignored.
  return remedy::EndProcessesOf(s_.Platform().processes, path, s_.IgnoredPaths());
}

void ReportManager::Tell(const std::vector<std::string>& steps, const std::string& failure) {
  // Every step goes to the steps log. With a failure, an error box also shows the failure followed
  // by the steps, one per line.
  for (const std::string& step : steps) v_.steps.AddLine(step);
  if (failure.empty()) return;
  std::string text = failure;
  for (const std::string& step : steps) text += "\r\n" + step;
  v_.prompts.Tell({PromptKind::Error, Msg::None, text});
}

void ReportManager::ForTickedRows(bool selectedWhenNone,
                                  const std::function<bool(const std::string&)>& act) {
  bool anyTicked = false;
  for (int row = 0; row < v_.table.RowCount() && !anyTicked; ++row)
    anyTicked = v_.table.IsChecked(row);
  if (!anyTicked) {
    if (!selectedWhenNone || selectedPath_.empty()) return;
    if (act(selectedPath_)) DeleteSelectedRow();
    return;
  }
  // From the top again after each deletion; every ticked row once.
  std::vector<common::RowId> visited;
  for (;;) {
    int next = -1;
    for (int row = 0; row < v_.table.RowCount() && next < 0; ++row) {
      if (!v_.table.IsChecked(row)) continue;
      const common::RowId id = v_.table.IdAt(row);
      if (std::find(visited.begin(), visited.end(), id) == visited.end()) next = row;
    }
    if (next < 0) return;
    visited.push_back(v_.table.IdAt(next));
    const ReportRow* r = RowAt(next);
    if (r && act(r->path)) DeleteTableRow(next);
  }
}

bool ReportManager::ForcedDelete(const std::string& path, Deletion deletion) {
  platform::Platform& p = s_.Platform();
  // Only the exact path is deleted: a text that names no file (a command with arguments)
  // is never taken apart, and counts as not deleted once the retries are over.
  const bool named = p.files.FileExists(path);
  // Merging gathers every round's endings into one account for the steps.
  std::optional<remedy::EndedProcesses> ended;  // none while no attempt was made
  const auto endProcesses = [&] {
    remedy::EndedProcesses next = EndProcesses(path);
    if (ended) ended->Merge(next);
    else ended = std::move(next);
  };
  std::vector<std::string> values;
  std::optional<std::string> stopped;
  std::vector<std::string> notStopped;
  std::string why;  // the system's words for the last deletion that failed
  const auto tryDelete = [&] {
    // The attribute flags are cleared first, so that an attribute such as read-only does not block
    // the deletion.
    p.files.SetAttributes(path, 0);
    if (!p.files.DeleteFile(path)) why = p.files.LastErrorText();
  };
  // A running service holds its file: the first attempt leaves its process to the stop
  // below, which the manager sees.
  if (deletion != Deletion::ServiceFile) endProcesses();
  v_.pump.ProcessPendingMessages();
  tryDelete();
  // Startup values naming the path are removed for every kind except File, once, after the first
  // deletion.
  if (deletion != Deletion::File)
    remedy::DeleteRegBaseValues(p.files, p.registry, s_.ProgramFile(remedy::kRegBaseFileName), path,
                                s_.Ignore(), [&](const remedy::ValueDeletion& value) {
                                  values.push_back(remedy::DescribeValueDeletion(value));
                                });
  // A path that named no file never counts as gone, so it retries until the time runs out.
  auto gone = [&] { return named && !p.files.Exists(path); };
  const uint32_t started = p.system.TickCount();
  while (!gone() &&
         static_cast<uint32_t>(p.system.TickCount() - started) / 1000.0 <= kForcedDeleteRetrySeconds) {
    // A service is looked for until one has stopped. Each round also ends processes again, pumps
    // the window, deletes and waits 10 ms.
    if (!stopped) stopped = StopServiceOf(path, notStopped);
    endProcesses();
    v_.pump.ProcessPendingMessages();
    tryDelete();
    if (!gone()) p.system.Sleep(10);
  }

  std::vector<std::string> steps;
  if (ended) steps = remedy::DescribeEnding(*ended, path);
  if (stopped) steps.push_back("Service " + *stopped + " stopped.");
  for (const std::string& service : notStopped)
    if (service != stopped) steps.push_back("Service " + service + " not stopped.");
  steps.insert(steps.end(), values.begin(), values.end());
  if (gone()) {
    steps.push_back("File deleted: " + path);
    Tell(steps);
    return true;
  }
  if (!named)
    steps.push_back("File not deleted, no file has this name: " + path);
  else
    steps.push_back("File not deleted" + (why.empty() ? std::string() : " (" + why + ")") + ": " + path);
  Tell(steps, "Cannot delete file " + path + ".");
  return false;
}

void ReportManager::DeleteSelected() {
  // Only ticked rows are deleted here; the selected row alone is not used.
  if (!AnySelected(false) || !Confirm("Do you want to delete selected items?")) return;
  v_.steps.Clear();
  Guarded([&] {
    ForTickedRows(false,
                  [&](const std::string& path) { return ForcedDelete(path, Deletion::FileAndValues); });
  });
}

void ReportManager::TerminateProcesses() {
  v_.steps.Clear();
  Guarded([&] {
    ForTickedRows(true, [&](const std::string& path) {
      const remedy::EndedProcesses ended = EndProcesses(path);
      std::vector<std::string> steps = remedy::DescribeEnding(ended, path);
      // "No process runs" is reported only when no process was found at all.
      if (ended.NoneLeft() && ended.processes.empty()) steps.push_back("No process runs " + path);
      Tell(steps);
      return ended.NoneLeft();  // a row stays while its program may still run
    });
  });
}

void ReportManager::DeleteProcesses() {
  if (!AnySelected(true) || !Confirm("Do you want to delete selected proceses?")) return;
  v_.steps.Clear();
  Guarded([&] {
    ForTickedRows(true, [&](const std::string& path) { return ForcedDelete(path, Deletion::File); });
  });
}

void ReportManager::DeleteValues() {
  v_.steps.Clear();
  Guarded([&] {
    ForTickedRows(true, [&](const std::string& path) {
      platform::Platform& p = s_.Platform();
      std::vector<std::string> steps;
      bool allDeleted = true;
      // Every startup value that names the path is deleted. The row counts as done only if each
      // deletion succeeded, and a path with no values still counts as done.
      remedy::DeleteRegBaseValues(p.files, p.registry, s_.ProgramFile(remedy::kRegBaseFileName), path,
                                  s_.Ignore(), [&](const remedy::ValueDeletion& value) {
                                    allDeleted = allDeleted && value.deleted;
                                    steps.push_back(remedy::DescribeValueDeletion(value));
                                  });
      if (steps.empty()) steps.push_back("No startup value to delete names " + path);
      // A value that stays keeps its row, and the box says why.
      if (!allDeleted) {
        Tell(steps, "Cannot delete startup values of " + path + ".");
        return false;
      }
      Tell(steps);
      return true;
    });
  });
}

void ReportManager::DeleteFiles() {
  if (!AnySelected(true) || !Confirm("Do you want to delete selected files?")) return;
  v_.steps.Clear();
  Guarded([&] {
    ForTickedRows(true, [&](const std::string& path) { return ForcedDelete(path, Deletion::File); });
  });
}

void ReportManager::TerminateService() {
  if (selectedPath_.empty()) return;
  v_.steps.Clear();
  Guarded([&] {
    // Processes are ended both before and after the service stop, and both rounds are merged into
    // one report.
    remedy::EndedProcesses ended = EndProcesses(selectedPath_);
    std::vector<std::string> notStopped;
    const std::optional<std::string> stopped = StopServiceOf(selectedPath_, notStopped);
    ended.Merge(EndProcesses(selectedPath_));
    std::vector<std::string> steps = remedy::DescribeEnding(ended, selectedPath_);
    if (stopped) steps.push_back("Service " + *stopped + " stopped.");
    for (const std::string& service : notStopped) steps.push_back("Service " + service + " not stopped.");
    if (steps.empty()) steps.push_back("No service or process runs " + selectedPath_);
    Tell(steps);
  });
}

void ReportManager::DeleteServiceFile() {
  // Only the selected row counts here; ticks are ignored. On success only the selected line is
  // removed.
  if (!AnySelected(true, false) || !Confirm("Do you want to delete selected file?")) return;
  v_.steps.Clear();
  Guarded([&] {
    if (ForcedDelete(selectedPath_, Deletion::ServiceFile)) DeleteSelectedRow();
  });
}

}  // namespace morvanta::runs
