/*
 * Keeps an in-memory table of processes keyed by identifier and answers snapshot, image-path and
 * termination queries from it. Start and AddProcess add entries with identifiers counting up by 4
 * from 1000. A started process holds its image file open through the shared Files object until its
 * entry is erased. Watch returns a Watcher that copies the table on each Refresh and ends
 * processes through the same table, so Terminate and the watch both see each other's changes.
 */
#include "platform/fake/fake_processes.h"

#include <algorithm>

#include "platform/fake/command_line.h"
#include "platform/fake/plain_path.h"

namespace morvanta::platform::fake {

// Identifiers 0 and 4 lie below nextPid_, so AddProcess never gives them out again.
FakeProcesses::FakeProcesses(Files& files) : files_(files) {
  // The two system entries every snapshot starts with; neither has an image path.
  table_[0].exeName = "[System Process]";
  table_[0].canTerminate = false;
  table_[4].exeName = "System";
  table_[4].canTerminate = false;
}

std::optional<std::vector<ProcessEntry>> FakeProcesses::Snapshot() {
  // FailSnapshots makes both this and Watcher::Refresh fail.
  if (failSnapshots_) return std::nullopt;
  std::vector<ProcessEntry> entries;
  // std::map order sorts entries by identifier, so 0 and 4 lead.
  for (const auto& p : table_) entries.push_back({p.first, p.second.exeName});
  return entries;
}

std::optional<std::string> FakeProcesses::ImagePath(uint32_t pid) {
  auto it = table_.find(pid);
  if (it == table_.end()) return std::nullopt;
  return it->second.imagePath;
}

bool FakeProcesses::Terminate(uint32_t pid) {
  auto it = table_.find(pid);
  // Erasing the entry also releases the image file that a started process held.
  if (it == table_.end() || !it->second.canTerminate) return false;
  table_.erase(it);
  return true;
}

// The fake's identifiers are never given twice, so a watch needs no handles to keep them.
class FakeProcesses::Watcher : public ProcessWatch {
 public:
  explicit Watcher(FakeProcesses& processes) : processes_(processes) {}

  bool Refresh() override {
    if (processes_.failSnapshots_) return false;
    view_.clear();
    for (const auto& [pid, entry] : processes_.table_) {
      WatchedProcess p{pid, entry.exeName, entry.imagePath, ""};
      // A process whose image cannot be queried is shown with the access-denied reason.
      if (!p.imagePath) p.reason = kAccessDenied;
      view_.push_back(std::move(p));
    }
    return true;
  }

  const std::vector<WatchedProcess>& Processes() const override { return view_; }

  // Acts only on processes seen by the last Refresh. A process that was not seen, or was seen
  // without an image, gives the default result; one that has since left the table gives Gone.
  EndResult End(uint32_t pid, uint32_t) override {
    auto watched = std::find_if(view_.begin(), view_.end(),
                                [&](const WatchedProcess& p) { return p.pid == pid; });
    if (watched == view_.end() || !watched->imagePath) return {};
    const std::string image = *watched->imagePath;
    auto it = processes_.table_.find(pid);
    if (it == processes_.table_.end()) return {EndOutcome::Gone, image, ""};
    if (!it->second.canTerminate) return {EndOutcome::Refused, image, kAccessDenied};
    processes_.table_.erase(it);
    // Dropped from the view as well, so a second End on the same identifier gives the default
    // result rather than Gone.
    view_.erase(watched);
    return {EndOutcome::Ended, image, ""};
  }

 private:
  static constexpr char kAccessDenied[] = "Access is denied.";
  FakeProcesses& processes_;
  std::vector<WatchedProcess> view_;
};

std::unique_ptr<ProcessWatch> FakeProcesses::Watch() { return std::make_unique<Watcher>(*this); }

std::optional<uint32_t> FakeProcesses::Start(const std::string& commandLine) {
  std::string program = ProgramOf(commandLine);
  if (!FitsPlainPath(program) || !files_.FileExists(program)) return std::nullopt;
  // The name is what follows the last backslash, colon or slash. With none, npos + 1 wraps to 0
  // and the whole program string is used.
  std::string name = program.substr(program.find_last_of("\\:/") + 1);
  uint32_t pid = AddProcess(name, program);
  table_[pid].image = files_.Open(program, OpenMode::Read);
  return pid;
}

// Returns at once whatever the timeout; the result is true only when the entry is gone.
bool FakeProcesses::WaitForExit(uint32_t pid, uint32_t) { return table_.count(pid) == 0; }

uint32_t FakeProcesses::AddProcess(const std::string& exeName,
                                   std::optional<std::string> imagePath, bool canTerminate) {
  uint32_t pid = nextPid_;
  // Identifiers go 1000, 1004, 1008 and so on, and are never reused.
  nextPid_ += 4;
  Entry& e = table_[pid];
  e.exeName = exeName;
  e.imagePath = std::move(imagePath);
  e.canTerminate = canTerminate;
  return pid;
}

}  // namespace morvanta::platform::fake
