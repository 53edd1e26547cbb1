// The quarantine's lock: "Quarantine.lock" beside the index, opened for one handle alone.
// Every change of the index is made while holding it, after reading the index anew, so that
// windows and console programs working at once never write over each other's entries. It is
// held only for short steps (reading, changing and writing the index, moving a file into
// place), never while a whole file is copied.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/views.h"
#include "platform/platform.h"

namespace morvanta::remedy {

class QuarantineLock {
 public:
  // Waits while another holder has the lock, serving the window meanwhile, for at most
  // `waitMilliseconds`. Nothing when that ran out, or the lock file cannot be made at all.
  static std::optional<QuarantineLock> Take(platform::Platform& platform, const std::string& path,
                                            uint32_t waitMilliseconds,
                                            common::MessagePump* pump = nullptr);

 private:
  explicit QuarantineLock(std::unique_ptr<platform::File> file) : file_(std::move(file)) {}
  std::unique_ptr<platform::File> file_;  // released when closed
};

}  // namespace morvanta::remedy
