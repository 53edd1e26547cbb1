// The Service Control Manager through advapi32.
#pragma once

#include "platform/services.h"

namespace morvanta::platform::win32 {

class Win32Services : public Services {
 public:
  std::optional<std::vector<ServiceListEntry>> List(size_t bufferBytes) override;
  std::string KeyNameOf(const std::string& displayName) override;
  ConfigQuery QueryConfig(const std::string& keyName) override;
  std::optional<ServiceStatus> QueryStatus(const std::string& keyName) override;
  bool RequestStart(const std::string& keyName) override;
  bool RequestStop(const std::string& keyName) override;
  bool ChangeStartType(const std::string& keyName, StartType type) override;
  SystemError LastError() const override { return error_; }

 private:
  // Keeps the outcome of a change: nothing on success, the thread's last error otherwise.
  bool Outcome(bool succeeded);

  SystemError error_;
};

}  // namespace morvanta::platform::win32
