// Processes through the toolhelp snapshot, PSAPI and kernel32.
#pragma once

#include "platform/processes.h"

namespace morvanta::platform::win32 {

class Win32Processes : public Processes {
 public:
  std::optional<std::vector<ProcessEntry>> Snapshot() override;
  std::optional<std::string> ImagePath(uint32_t pid) override;
  std::unique_ptr<ProcessWatch> Watch() override;
};

}  // namespace morvanta::platform::win32
