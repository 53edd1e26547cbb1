// Ending the processes that run a flagged file, and removing the startup registry values
// that point at a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "remedy/ignore_lists.h"
#include "scan/ignored_paths.h"

namespace morvanta::remedy {

// How long each process ended is waited for before it counts as still running.
inline constexpr uint32_t kEndWaitMilliseconds = 3000;

// Whether a process's image path names the file: the same path without regard to case, the
// long-path forms ("\\?\C:\...", "\\?\UNC\server\...") taken as the plain ones.
bool IsImageOf(const std::string& imagePath, const std::string& file);

// One process that ran the file, or may have: one of its name whose image path could not be
// read.
struct ProcessOfFile {
  uint32_t pid = 0;
  std::string name;  // the snapshot's executable name
  platform::EndOutcome outcome = platform::EndOutcome::Gone;
  std::string reason;  // the system's words when it was not ended
};

struct EndedProcesses {
  bool ignored = false;  // the ignore list covers the file: no process was looked at
  bool listed = false;   // the process list could be taken
  std::vector<ProcessOfFile> processes;  // in snapshot order

  // The processes seen to have ended.
  size_t Ended() const;
  // As far as could be seen no process runs the file now: the list was taken and each
  // process of the file ended, with none of its name left unread.
  bool NoneLeft() const;
  // Takes in a later attempt at the same file: a process keeps its latest outcome, except
  // that one ended stays ended.
  void Merge(const EndedProcesses& later);
};

// Ends every process whose image path is `file` (IsImageOf), each checked and ended through
// the identity the watch holds; never one whose image path cannot be read, and none at all
// when the ignore rules cover the file. The watch is refreshed first, so a process started
// since its last look is seen. Processes that run other files are not listed in the result.
EndedProcesses EndProcessesOf(platform::ProcessWatch& watch, const std::string& file,
                              const scan::IgnoredPaths& ignored,
                              uint32_t waitMilliseconds = kEndWaitMilliseconds);
// The same through a watch of its own, for one file.
EndedProcesses EndProcessesOf(platform::Processes& processes, const std::string& file,
                              const scan::IgnoredPaths& ignored,
                              uint32_t waitMilliseconds = kEndWaitMilliseconds);

// One line per process of the result that was not simply gone, and a line for an ignored
// file or a process list that could not be taken: "Process 1234 ended: C:\x\a.exe", "Process
// 1234 not ended (Access is denied.): C:\x\a.exe", and so on.
std::vector<std::string> DescribeEnding(const EndedProcesses& ending, const std::string& file);

// Deletes every REG_SZ / REG_EXPAND_SZ value in the keys listed by the RegBase file at
// `regBasePath` whose data, lower-cased, contains `path` lower-cased or equals its bare
// file name lower-cased. The keys are read with read access only, so values a standard user
// cannot change are still seen; each deletion opens its key for writing. Passes over the
// whole list repeat, each with a fresh reading of the file, until one deletes nothing. True
// when at least one value was deleted.
bool DeleteRegBaseValues(platform::Files& files, platform::Registry& registry,
                         const std::string& regBasePath, const std::string& path);
// What became of one value that names the file, after the last pass that met it.
struct ValueDeletion {
  std::string value;  // "HKEY_CURRENT_USER\Run key\value name"
  bool deleted = false;
  platform::SystemError error;  // why it was not deleted

  // The registry's words and code for a value not deleted; empty for one deleted.
  std::string Reason() const;
};
// "Startup value HKEY_...\x deleted." or "Startup value HKEY_...\x not deleted (Access is
// denied. (error 5))."
std::string DescribeValueDeletion(const ValueDeletion& deletion);
using ValueDeletionTold = std::function<void(const ValueDeletion&)>;
// The same, leaving alone every value the registry ignore list names, and telling each value
// it tried to delete once, with its latest outcome, when `told` is given.
bool DeleteRegBaseValues(platform::Files& files, platform::Registry& registry,
                         const std::string& regBasePath, const std::string& path,
                         const IgnoreLists& ignored, const ValueDeletionTold& told = {});

// A guard against a value that comes back as fast as it is deleted (a watchdog process
// rewriting its own start-up value): after this many passes that each deleted something,
// the run ends.
inline constexpr int kMaxRegBasePasses = 64;

}  // namespace morvanta::remedy
