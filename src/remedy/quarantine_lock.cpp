#include "remedy/quarantine_lock.h"

namespace morvanta::remedy {

std::optional<QuarantineLock> QuarantineLock::Take(platform::Platform& platform,
                                                   const std::string& path,
                                                   uint32_t waitMilliseconds,
                                                   common::MessagePump* pump) {
  constexpr uint32_t kStep = 20;
  for (uint32_t waited = 0;; waited += kStep) {
    if (auto file = platform.files.OpenExclusive(path)) return QuarantineLock(std::move(file));
    // A lock file that is not there could not be made: waiting would not change that.
    if (!platform.files.FileExists(path) || waited >= waitMilliseconds) return std::nullopt;
    if (pump) pump->ProcessPendingMessages();
    platform.system.Sleep(kStep);
  }
}

}  // namespace morvanta::remedy
