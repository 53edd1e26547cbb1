/*
 * Finds and ends the processes that run a given file, reports what became of them, and deletes the
 * startup registry values that name a file. EndProcessesOf first asks the ignore rules, then
 * refreshes the process watch, picks the candidates from its view and ends each one through the
 * watch. The EndedProcesses it returns can be merged with a later attempt and turned into lines by
 * DescribeEnding. DeleteRegBaseValues walks the values the RegBase file lists, deletes through
 * DeleteOneValue those whose data names the file, and repeats the walk while a pass still deletes
 * something.
 */
#include "remedy/process_ending.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/types.h"
#include "remedy/regbase_file.h"

namespace morvanta::remedy {
namespace {

// The plain form of a long-path form; other paths as they are.
std::string Plain(const std::string& path) {
  if (platform::StartsWithNoCase(path, "\\\\?\\UNC\\")) return "\\\\" + path.substr(8);
  if (platform::StartsWith(path, "\\\\?\\") || platform::StartsWith(path, "\\??\\"))
    return path.substr(4);
  return path;
}

// A process that ended, or that is no longer there, no longer runs the file; every other outcome
// counts as still running.
bool Finished(platform::EndOutcome outcome) {
  return outcome == platform::EndOutcome::Ended || outcome == platform::EndOutcome::Gone;
}

}  // namespace

bool IsImageOf(const std::string& imagePath, const std::string& file) {
  // An empty path on either side names nothing, so it never matches.
  if (imagePath.empty() || file.empty()) return false;
  return platform::EqualsNoCase(Plain(imagePath), Plain(file));
}

size_t EndedProcesses::Ended() const {
  size_t ended = 0;
  // Only Ended counts: a process found gone was not ended here.
  for (const ProcessOfFile& p : processes) ended += p.outcome == platform::EndOutcome::Ended;
  return ended;
}

bool EndedProcesses::NoneLeft() const {
  // With the file ignored, or the list unread, nothing was looked at, so nothing can be said to be
  // left. A listed file with no processes at all counts as none left.
  if (ignored || !listed) return false;
  for (const ProcessOfFile& p : processes)
    if (!Finished(p.outcome)) return false;
  return true;
}

void EndedProcesses::Merge(const EndedProcesses& later) {
  // The flags describe the latest attempt and are taken over whole, while the processes are merged
  // by pid. A pid that was Ended and is now Refused stays Ended; one that was StillRunning and is
  // now Gone becomes Gone; a pid new to the list is appended.
  ignored = later.ignored;
  listed = later.listed;
  for (const ProcessOfFile& next : later.processes) {
    auto same = std::find_if(processes.begin(), processes.end(),
                             [&](const ProcessOfFile& p) { return p.pid == next.pid; });
    if (same == processes.end()) {
      processes.push_back(next);
    } else if (same->outcome != platform::EndOutcome::Ended) {
      *same = next;
    }
  }
}

EndedProcesses EndProcessesOf(platform::ProcessWatch& watch, const std::string& file,
                              const scan::IgnoredPaths& ignored, uint32_t waitMilliseconds) {
  EndedProcesses result;
  // Both forms are asked, so a rule written for the plain path also covers a long-path form of the
  // file.
  if (ignored.Covers(file) || ignored.Covers(Plain(file))) {
    result.ignored = true;
    return result;
  }
  // Without a fresh process list nothing is ended, and listed stays false.
  if (!watch.Refresh()) return result;
  result.listed = true;
  // Only the file-name part is kept, to match processes whose image path is unknown.
  const std::string name = platform::FileNamePart(Plain(file));
  // The view changes as processes end: the candidates are picked first.
  std::vector<platform::WatchedProcess> candidates;
  for (const platform::WatchedProcess& p : watch.Processes()) {
    if (p.pid == 0) continue;  // the idle process is no program
    if (!p.imagePath) {
      // Another program altogether, most likely; only one of the file's name may be it.
      if (platform::EqualsNoCase(platform::FileNamePart(p.exeName), name)) candidates.push_back(p);
    } else if (IsImageOf(*p.imagePath, file) && !ignored.Covers(Plain(*p.imagePath))) {
      candidates.push_back(p);
    }
  }
  for (const platform::WatchedProcess& p : candidates) {
    // A process of the file's name whose image path is unknown is recorded but never ended, which
    // keeps NoneLeft false.
    if (!p.imagePath) {
      result.processes.push_back({p.pid, p.exeName, platform::EndOutcome::NoImagePath, p.reason});
      continue;
    }
    // The watch ends the process and waits up to waitMilliseconds for it; its outcome and the
    // system's reason go into the result.
    const platform::EndResult end = watch.End(p.pid, waitMilliseconds);
    result.processes.push_back({p.pid, p.exeName, end.outcome, end.reason});
  }
  return result;
}

EndedProcesses EndProcessesOf(platform::Processes& processes, const std::string& file,
                              const scan::IgnoredPaths& ignored, uint32_t waitMilliseconds) {
  // The watch lives only for this call and is released when the call returns.
  const std::unique_ptr<platform::ProcessWatch> watch = processes.Watch();
  return EndProcessesOf(*watch, file, ignored, waitMilliseconds);
}

std::vector<std::string> DescribeEnding(const EndedProcesses& ending, const std::string& file) {
  std::vector<std::string> lines;
  if (ending.ignored) {
    lines.push_back("Processes left running, the ignore list covers the file: " + file);
    return lines;
  }
  if (!ending.listed) {
    lines.push_back("No process ended, the process list cannot be read: " + file);
    return lines;
  }
  for (const ProcessOfFile& p : ending.processes) {
    const std::string process = "Process " + std::to_string(p.pid);
    // The reason, when there is one, goes in parentheses, as in "Process 1234 not ended (Access is
    // denied.): C:\x\a.exe".
    const std::string why = p.reason.empty() ? "" : " (" + p.reason + ")";
    switch (p.outcome) {
      case platform::EndOutcome::Ended:
        lines.push_back(process + " ended: " + file);
        break;
      case platform::EndOutcome::Refused:
        lines.push_back(process + " not ended" + why + ": " + file);
        break;
      case platform::EndOutcome::StillRunning:
        lines.push_back(process + " still running after it was ended" + why + ": " + file);
        break;
      case platform::EndOutcome::NoImagePath:
        lines.push_back(process + " (" + p.name + ") left running, its image path cannot be read" +
                        why);
        break;
      // A process that was gone before it was ended, or one running another image, gets no line.
      case platform::EndOutcome::Gone:
      case platform::EndOutcome::OtherImage:
        break;
    }
  }
  return lines;
}

bool DeleteRegBaseValues(platform::Files& files, platform::Registry& registry,
                         const std::string& regBasePath, const std::string& path) {
  // Nothing is ignored, and no outcome is told.
  return DeleteRegBaseValues(files, registry, regBasePath, path, IgnoreLists{});
}

std::string ValueDeletion::Reason() const {
  if (deleted) return "";
  // A failure the registry gave no code for still is one.
  return error.Failed() ? platform::DescribeError(error) : "the registry gave no reason";
}

std::string DescribeValueDeletion(const ValueDeletion& deletion) {
  if (deletion.deleted) return "Startup value " + deletion.value + " deleted.";
  return "Startup value " + deletion.value + " not deleted (" + deletion.Reason() + ").";
}

namespace {

// Deletes one value through a key opened for writing alone: reading needed no more, and a
// key that cannot be written says so here, with the registry's reason.
ValueDeletion DeleteOneValue(platform::Registry& registry, const RegBaseValue& v) {
  ValueDeletion result;
  // The full name serves both the messages and the matching of outcomes across passes.
  result.value = std::string(platform::RegRootName(v.root)) + "\\" + v.keyPath + "\\" + v.name;
  auto key = registry.OpenKey(v.root, v.keyPath, platform::RegAccess::Write);
  if (!key) {
    // A key that cannot be opened for writing keeps the registry's last error as the reason; a
    // failed deletion keeps the key's error.
    result.error = registry.LastError();
  } else if (key->DeleteValue(v.name)) {
    result.deleted = true;
  } else {
    result.error = key->LastError();
  }
  return result;
}

}  // namespace

bool DeleteRegBaseValues(platform::Files& files, platform::Registry& registry,
                         const std::string& regBasePath, const std::string& path,
                         const IgnoreLists& ignored, const ValueDeletionTold& told) {
  // The path and its file name are folded once, so each value's data only needs folding itself
  // before it is compared.
  const std::string foldedPath = platform::FoldCase(path);
  const std::string foldedName = platform::FoldCase(platform::FileNamePart(path));
  bool deletedAny = false;
  // One outcome per value, in the order first met: a value that fails stays failing in every
  // pass, and is told once.
  std::vector<ValueDeletion> outcomes;
  for (int pass = 0; pass < kMaxRegBasePasses; ++pass) {
    bool deletedThisPass = false;
    const bool read = WalkRegBaseFile(
        files, registry, regBasePath,
        [&](const RegBaseValue& v) {
          if (ignored.IgnoresValue(v.rootIndex, v.keyPath, v.name)) return;
          const std::string data = platform::FoldCase(v.data);
          // With the path "C:\x\a.exe", the data "\"C:\X\A.EXE\" /run" matches by containing the
          // path, and "A.exe" matches by equalling the name. "a.exe /q" matches neither.
          const bool names = (!foldedPath.empty() && data.find(foldedPath) != std::string::npos) ||
                             // An empty file name (a path ending in '\') names no file.
                             (!foldedName.empty() && data == foldedName);
          if (!names) return;
          ValueDeletion outcome = DeleteOneValue(registry, v);
          if (outcome.deleted) deletedThisPass = true;
          auto same = std::find_if(outcomes.begin(), outcomes.end(), [&](const ValueDeletion& o) {
            return platform::EqualsNoCase(o.value, outcome.value);
          });
          // A value met again replaces its earlier outcome, compared without regard to case, so
          // the latest attempt is the one told.
          if (same == outcomes.end())
            outcomes.push_back(std::move(outcome));
          else
            *same = std::move(outcome);
        },
        platform::RegAccess::Read);
    deletedAny = deletedAny || deletedThisPass;
    // The loop ends after a pass that deleted nothing, after a pass whose walk failed, or after
    // kMaxRegBasePasses passes. Deletions made before a walk failed still count.
    if (!read || !deletedThisPass) break;
  }
  // Outcomes are told only once the passes are over, one for each value.
  if (told)
    for (const ValueDeletion& outcome : outcomes) told(outcome);
  return deletedAny;
}

}  // namespace morvanta::remedy
