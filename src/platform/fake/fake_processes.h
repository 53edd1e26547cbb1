// A process table. Started processes hold their image file open, as a running program does,
// so it cannot be deleted while it runs.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/types.h"
#include "platform/files.h"
#include "platform/processes.h"

namespace morvanta::platform::fake {

class FakeProcesses : public Processes {
 public:
  explicit FakeProcesses(Files& files);

  std::optional<std::vector<ProcessEntry>> Snapshot() override;
  std::optional<std::string> ImagePath(uint32_t pid) override;
  std::unique_ptr<ProcessWatch> Watch() override;

  // Test set-up, what the tests do on the system through their own support: starts a
  // program file that exists (from a path shorter than MAX_PATH), its image held open while
  // it runs; its identifier, or nothing.
  std::optional<uint32_t> Start(const std::string& commandLine);
  // Whether the process has ended; the fake's processes end only when ended, so it never
  // waits.
  bool WaitForExit(uint32_t pid, uint32_t milliseconds);
  // Ends a process; false when there is none or it refuses to end.
  bool Terminate(uint32_t pid);
  // A process whose image path cannot be queried, or that refuses to end.
  uint32_t AddProcess(const std::string& exeName, std::optional<std::string> imagePath,
                      bool canTerminate = true);
  void FailSnapshots(bool fail) { failSnapshots_ = fail; }

 private:
  class Watcher;
  struct Entry {
    std::string exeName;
    std::optional<std::string> imagePath;
    bool canTerminate = true;
    std::unique_ptr<File> image;  // held open while the process runs
  };

  Files& files_;
  std::map<uint32_t, Entry> table_;  // identifiers in start order
  uint32_t nextPid_ = 1000;
  bool failSnapshots_ = false;
};

}  // namespace morvanta::platform::fake
