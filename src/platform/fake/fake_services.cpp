/*
 * Keeps a table of services keyed by lower-cased ASCII key name, answers the manager's listing,
 * lookup, query and control calls from it, and records each change's outcome in error_. Changes go
 * through Changeable, which refuses when the manager is unavailable, the service is missing or
 * denied, or it is marked for deletion. Start and stop call BeginTransition, which either switches
 * state at once or enters a pending state that QueryStatus advances one poll at a time until it
 * reaches the target. A stopped service marked for deletion vanishes on its next status query.
 */
#include "platform/fake/fake_services.h"
#include "platform/text.h"

#include "platform/fake/command_line.h"
#include "platform/fake/plain_path.h"
#include "platform/utf8.h"

namespace morvanta::platform::fake {
namespace {

// What one entry takes in an enumeration buffer: the fixed record and both names, each in
// UTF-16 with its NUL.
constexpr size_t kRecordBytes = 44;

// The name's UTF-16 length plus a NUL, two bytes each: "abc" takes (3 + 1) * 2 = 8.
size_t NameBytes(const std::string& name) { return (Utf8ToUtf16(name).size() + 1) * 2; }

}  // namespace

FakeServices::Entry* FakeServices::Find(const std::string& keyName) {
  auto it = table_.find(AsciiLower(keyName));
  return it == table_.end() ? nullptr : &it->second;
}

// Entries come in order of lower-cased key name. Listing stops at the first entry that would
// overflow the buffer and returns only those that fit, with no error.
std::optional<std::vector<ServiceListEntry>> FakeServices::List(size_t bufferBytes) {
  if (!managerAvailable_) return std::nullopt;
  std::vector<ServiceListEntry> entries;
  size_t used = 0;
  for (const auto& s : table_) {
    used += kRecordBytes + NameBytes(s.second.config.keyName) +
            NameBytes(s.second.config.displayName);
    // E.g. with key "ab" and display name "cd", one entry takes 44 + 6 + 6 = 56 bytes, so a
    // 100-byte buffer holds one such entry and not two.
    if (used > bufferBytes) break;
    entries.push_back({s.second.config.keyName, s.second.config.displayName,
                       s.second.status.state});
  }
  return entries;
}

std::string FakeServices::KeyNameOf(const std::string& displayName) {
  if (!managerAvailable_) return "";
  // The first match in key-name order wins. The result is empty when nothing matches or the
  // manager is unavailable.
  for (const auto& s : table_)
    if (AsciiLower(s.second.config.displayName) == AsciiLower(displayName))
      return s.second.config.keyName;
  return "";
}

ConfigQuery FakeServices::QueryConfig(const std::string& keyName) {
  ConfigQuery q;
  // An unavailable manager and a missing service both give an empty query with no error set.
  Entry* e = managerAvailable_ ? Find(keyName) : nullptr;
  if (!e) return q;
  if (e->configError) {
    q.error = *e->configError;
    return q;
  }
  q.config = ServiceConfig{e->config.binaryPath, e->config.startType, e->config.displayName};
  return q;
}

std::optional<ServiceStatus> FakeServices::QueryStatus(const std::string& keyName) {
  Entry* e = managerAvailable_ ? Find(keyName) : nullptr;
  if (!e) return std::nullopt;
  bool pending = e->status.state == ServiceState::StartPending ||
                 e->status.state == ServiceState::StopPending;
  // A poll while pending returns the state seen before counting down, and the poll that brings
  // pendingPolls to 0 moves to the target but still reports pending. So polls=2 gives pending,
  // pending, then the target.
  if (pending && e->pendingPolls > 0) {
    ServiceStatus seen = e->status;
    // pendingPolls is used up here, so later transitions switch at once unless SetPendingPhase is
    // called again.
    if (--e->pendingPolls == 0) {
      e->status = {e->target, 0, 0};
    } else {
      e->status.checkPoint += e->checkPointStep;
    }
    return seen;
  }
  // The stopped state is returned once more and the entry is erased, so the next query gives
  // nothing.
  if (e->markedForDelete && e->status.state == ServiceState::Stopped) {
    ServiceStatus last = e->status;
    table_.erase(AsciiLower(keyName));
    return last;
  }
  return e->status;
}

void FakeServices::BeginTransition(Entry& e, ServiceState pending, ServiceState target) {
  e.target = target;
  if (e.pendingPolls > 0) {
    // The check-point restarts at 0, with the wait hint the test set.
    e.status = {pending, 0, e.pendingWaitHint};
  } else {
    e.status = {target, 0, 0};
  }
}

bool FakeServices::Fail(uint32_t code, const char* text) {
  error_ = {code, text};
  return false;
}

bool FakeServices::Succeed() {
  error_ = {};
  return true;
}

FakeServices::Entry* FakeServices::Changeable(const std::string& keyName, bool markedForDelete) {
  // Each refusal keeps its code and the system's text in error_ for LastError.
  if (!managerAvailable_) {
    Fail(kErrorAccessDenied, "Access is denied.");
    return nullptr;
  }
  Entry* e = Find(keyName);
  if (!e) {
    Fail(1060, "The specified service does not exist as an installed service.");
    return nullptr;
  }
  if (e->changesDenied) {
    Fail(kErrorAccessDenied, "Access is denied.");
    return nullptr;
  }
  // Deletion marking is checked last, so a denied service reports access denied even when it is
  // marked.
  if (e->markedForDelete && !markedForDelete) {
    Fail(1072, "The specified service has been marked for deletion.");
    return nullptr;
  }
  return e;
}

bool FakeServices::RequestStart(const std::string& keyName) {
  Entry* e = Changeable(keyName);
  if (!e) return false;
  // Checks go in order: disabled, then not stopped (a pending state included), then a program file
  // that exists.
  if (e->config.startType == StartType::Disabled)
    return Fail(1058, "The service cannot be started, either because it is disabled or because "
                      "it has no enabled devices associated with it.");
  if (e->status.state != ServiceState::Stopped)
    return Fail(1056, "An instance of the service is already running.");
  const std::string program = ProgramOf(e->config.binaryPath);
  // The program is taken from the binary path's command line; it must fit a plain path and exist
  // in Files.
  if (!FitsPlainPath(program) || !files_.FileExists(program))
    return Fail(kErrorFileNotFound, "The system cannot find the file specified.");
  BeginTransition(*e, ServiceState::StartPending, ServiceState::Running);
  return Succeed();
}

bool FakeServices::RequestStop(const std::string& keyName) {
  // A service marked for deletion still stops.
  Entry* e = Changeable(keyName, true);
  if (!e) return false;
  // A pending state also counts as not started here.
  if (e->status.state != ServiceState::Running) return Fail(1062, "The service has not been started.");
  BeginTransition(*e, ServiceState::StopPending, ServiceState::Stopped);
  return Succeed();
}

bool FakeServices::ChangeStartType(const std::string& keyName, StartType type) {
  Entry* e = Changeable(keyName);
  if (!e) return false;
  e->config.startType = type;
  return Succeed();
}

bool FakeServices::Create(const NewService& service) {
  if (!managerAvailable_) return Fail(kErrorAccessDenied, "Access is denied.");
  // An empty key name is refused, and an empty display name defaults to the key name.
  if (service.keyName.empty()) return Fail(123, "The filename, directory name, or volume label syntax is incorrect.");
  // The duplicate check ignores ASCII case, so "Svc" blocks "SVC".
  if (Find(service.keyName)) return Fail(1073, "The specified service already exists.");
  Entry e;
  e.config = service;
  if (e.config.displayName.empty()) e.config.displayName = service.keyName;
  table_[AsciiLower(service.keyName)] = e;
  return Succeed();
}

bool FakeServices::Delete(const std::string& keyName) {
  // Uses the default, so deleting a service already marked for deletion fails with the
  // marked-for-deletion error.
  Entry* e = Changeable(keyName);
  if (!e) return false;
  // A running service stays listed, marked for deletion, until it stops.
  if (e->status.state == ServiceState::Stopped)
    table_.erase(AsciiLower(keyName));
  else
    e->markedForDelete = true;
  return Succeed();
}

void FakeServices::SetPendingPhase(const std::string& keyName, int polls, int checkPointStep,
                                   uint32_t waitHint) {
  // Unknown names are ignored, as by the other setters.
  if (Entry* e = Find(keyName)) {
    e->pendingPolls = polls;
    e->checkPointStep = checkPointStep;
    e->pendingWaitHint = waitHint;
  }
}

void FakeServices::SetState(const std::string& keyName, ServiceState state) {
  // Check-point and wait hint reset to 0 but pendingPolls stays, so a pending state set here with
  // polls left still counts down toward the entry's earlier target.
  if (Entry* e = Find(keyName)) e->status = {state, 0, 0};
}

void FakeServices::DenyChanges(const std::string& keyName) {
  // Blocks Delete as well, through Changeable.
  if (Entry* e = Find(keyName)) e->changesDenied = true;
}

void FakeServices::SetConfigError(const std::string& keyName, ConfigQueryError error) {
  if (Entry* e = Find(keyName)) e->configError = error;
}

}  // namespace morvanta::platform::fake
