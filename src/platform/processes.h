// Processes: snapshots, image paths, and a watch that ends the processes running a file.
#pragma once

#include <cstdint>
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

// One process in a watch's view.
struct WatchedProcess {
  uint32_t pid = 0;
  std::string exeName;                   // the snapshot's executable name
  std::optional<std::string> imagePath;  // nothing when it could not be read
  std::string reason;                    // the system's words when it could not
};

// The running processes kept in view over many look-ups: each is opened once and its image
// path read once, and the handle is held while the process stays in the list, so its
// identifier cannot pass to another process while it is watched. A process whose image path
// could not be read is asked again at each refresh.
class ProcessWatch {
 public:
  virtual ~ProcessWatch() = default;
  // Takes a fresh process list: processes new since the last are opened and read, those no
  // longer listed are let go. False, with the view unchanged, when no list could be taken.
  virtual bool Refresh() = 0;
  // The watched processes, in the latest list's order.
  virtual const std::vector<WatchedProcess>& Processes() const = 0;
  // Ends a watched process whose image path was read, through the identity the watch holds,
  // and waits up to `milliseconds` for it to exit; one that ended leaves the view. Gone for a
  // process not in view or whose image path was not read.
  virtual EndResult End(uint32_t pid, uint32_t milliseconds) = 0;
};

class Processes {
 public:
  virtual ~Processes() = default;
  // The processes in snapshot order; nothing when the snapshot fails.
  virtual std::optional<std::vector<ProcessEntry>> Snapshot() = 0;
  // The full image path of a process; nothing when it cannot be opened or queried.
  virtual std::optional<std::string> ImagePath(uint32_t pid) = 0;
  // The running processes kept in view for many look-ups (see ProcessWatch).
  virtual std::unique_ptr<ProcessWatch> Watch() = 0;
};

}  // namespace morvanta::platform
