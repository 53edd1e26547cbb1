// A service table with states, start types and the manager's refusals. Services change
// state at once unless a test asks for a pending phase. The manager takes key and display
// names without regard to the case of ASCII letters only: "СЛУЖБА" is not "служба".
#pragma once

#include <map>
#include <string>

#include "platform/types.h"
#include "platform/files.h"
#include "platform/services.h"

namespace morvanta::platform::fake {

// A service a test registers (an own-process service).
struct NewService {
  std::string keyName;
  std::string displayName;
  std::string binaryPath;
  StartType startType = StartType::Manual;
};

class FakeServices : public Services {
 public:
  explicit FakeServices(Files& files) : files_(files) {}

  std::optional<std::vector<ServiceListEntry>> List(size_t bufferBytes) override;
  std::string KeyNameOf(const std::string& displayName) override;
  ConfigQuery QueryConfig(const std::string& keyName) override;
  std::optional<ServiceStatus> QueryStatus(const std::string& keyName) override;
  bool RequestStart(const std::string& keyName) override;
  bool RequestStop(const std::string& keyName) override;
  bool ChangeStartType(const std::string& keyName, StartType type) override;
  SystemError LastError() const override { return error_; }

  // Test set-up. Registering and removing a service fail as the manager's do, and keep the
  // reason in LastError.
  bool Create(const NewService& service);
  bool Delete(const std::string& keyName);
  void SetManagerAvailable(bool available) { managerAvailable_ = available; }
  // The next start or stop stays pending for `polls` status queries, with this check-point
  // step (0 keeps the check-point constant) and wait hint.
  void SetPendingPhase(const std::string& keyName, int polls, int checkPointStep,
                       uint32_t waitHint);
  void SetState(const std::string& keyName, ServiceState state);
  // Makes the configuration query fail at a step, as for a service without access.
  void SetConfigError(const std::string& keyName, ConfigQueryError error);
  // Makes starting, stopping, reconfiguring and deleting the service fail with "access
  // denied", as for a user without the rights for it.
  void DenyChanges(const std::string& keyName);

 private:
  struct Entry {
    NewService config;
    ServiceStatus status;
    int pendingPolls = 0;
    int checkPointStep = 1;
    uint32_t pendingWaitHint = 0;
    ServiceState target = ServiceState::Stopped;
    bool markedForDelete = false;
    std::optional<ConfigQueryError> configError;
    bool changesDenied = false;
  };

  Entry* Find(const std::string& keyName);
  // The service a change may act on: nothing (with the reason kept) when it is not there,
  // the change is denied, or it is marked for deletion (unless `markedForDelete` allows it).
  Entry* Changeable(const std::string& keyName, bool markedForDelete = false);
  bool Fail(uint32_t code, const char* text);
  bool Succeed();
  void BeginTransition(Entry& e, ServiceState pending, ServiceState target);

  Files& files_;
  std::map<std::string, Entry> table_;  // by key name, ASCII letters lower-cased
  bool managerAvailable_ = true;
  SystemError error_;
};

}  // namespace morvanta::platform::fake
