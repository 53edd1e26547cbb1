// Processes: snapshots, image paths, and ending a process by its image. Starting, waiting for
// and terminating programs is the tests' own business (tests/support/machine_operations.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvanta::platform {

struct ProcessEntry {
  uint32_t pid = 0;
  std::string exeName;  // the snapshot's executable name
};

// What came of asking to end one process.
enum class EndOutcome {
  Ended,         // terminated, and seen to have exited
  OtherImage,    // it runs another file: left alone
  NoImagePath,   // its image path could not be read: left alone
  Gone,          // there was no such process (any more)
  Refused,       // the system would not end it
  StillRunning,  // terminated, but not seen to exit within the wait
};

struct EndResult {
  EndOutcome outcome = EndOutcome::Gone;
  std::string imagePath;  // as read, when it was
  std::string reason;     // the system's words, for NoImagePath, Refused and StillRunning
};

class Processes {
 public:
  virtual ~Processes() = default;
  // The processes in snapshot order; nothing when the snapshot fails.
  virtual std::optional<std::vector<ProcessEntry>> Snapshot() = 0;
  // The full image path of a process; nothing when it cannot be opened or queried.
  virtual std::optional<std::string> ImagePath(uint32_t pid) = 0;
  // Ends a process only when `isTarget` accepts its image path, read through a handle that
  // stays open until it is ended, so the identifier cannot pass to another process in
  // between; then waits up to `milliseconds` for it to exit.
  virtual EndResult EndIfImage(uint32_t pid,
                               const std::function<bool(const std::string&)>& isTarget,
                               uint32_t milliseconds) = 0;
};

}  // namespace morvanta::platform
