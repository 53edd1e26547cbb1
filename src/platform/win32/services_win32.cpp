#include "platform/win32/services_win32.h"

#include <algorithm>

#include "platform/win32/error_text.h"
#include "platform/win32/handle.h"
#include "platform/win32/wide.h"

namespace morvanta::platform::win32 {
namespace {

// Each operation asks only for the manager rights it needs, so that the read-only ones
// also work without administrator rights.
ServiceHandle OpenManager(DWORD access) {
  return ServiceHandle(::OpenSCManagerW(nullptr, nullptr, access));
}

ServiceHandle OpenNamedService(const std::string& keyName, DWORD access) {
  ServiceHandle service;
  DWORD error = ERROR_SUCCESS;
  {
    ServiceHandle manager = OpenManager(SC_MANAGER_CONNECT);
    if (!manager) return ServiceHandle();
    service = ServiceHandle(::OpenServiceW(manager.Get(), Wide(keyName).c_str(), access));
    error = ::GetLastError();
  }
  // Closing the manager may set the thread's last error; the service's is the one that counts.
  if (!service) ::SetLastError(error);
  return service;
}

std::string Text(const wchar_t* text) { return text ? Narrow(text) : std::string(); }

// 8-byte aligned storage for the records the manager writes.
std::vector<uint64_t> AlignedBuffer(size_t bytes) { return std::vector<uint64_t>((bytes + 7) / 8); }

}  // namespace

std::optional<std::vector<ServiceListEntry>> Win32Services::List(size_t bufferBytes) {
  ServiceHandle manager = OpenManager(SC_MANAGER_ENUMERATE_SERVICE);
  if (!manager) return std::nullopt;
  DWORD size = static_cast<DWORD>(std::min<size_t>(bufferBytes, 0xFFFFFFF0u));
  std::vector<uint64_t> buffer = AlignedBuffer(std::max<DWORD>(size, 1));
  auto* records = reinterpret_cast<ENUM_SERVICE_STATUSW*>(buffer.data());
  DWORD needed = 0, returned = 0, resume = 0;
  // One call only: with a short buffer the entries that fit are listed and the rest left out.
  ::EnumServicesStatusW(manager.Get(), SERVICE_WIN32, SERVICE_STATE_ALL, records, size, &needed,
                        &returned, &resume);
  std::vector<ServiceListEntry> services;
  for (DWORD i = 0; i < returned; ++i) {
    // Wine can report more records than it filled when the names run out of room; the
    // unfilled ones have no names and are the ones that did not fit.
    if (!records[i].lpServiceName) break;
    ServiceListEntry entry;
    entry.keyName = Text(records[i].lpServiceName);
    // A service made without a display name is shown by its key name, as Windows names it;
    // Wine lists it without one, and it is no less there for that.
    entry.displayName =
        records[i].lpDisplayName ? Text(records[i].lpDisplayName) : entry.keyName;
    entry.state = static_cast<ServiceState>(records[i].ServiceStatus.dwCurrentState);
    services.push_back(std::move(entry));
  }
  return services;
}

std::string Win32Services::KeyNameOf(const std::string& displayName) {
  ServiceHandle manager = OpenManager(SC_MANAGER_CONNECT);
  if (!manager) return {};
  const std::wstring display = Wide(displayName);
  // Key names are at most 256 characters; the call tells the size it needs when they are not.
  std::wstring name(257, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD size = static_cast<DWORD>(name.size());
    if (::GetServiceKeyNameW(manager.Get(), display.c_str(), name.data(), &size))
      return Narrow(name.c_str(), name.size());
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    name.assign(size + 1, L'\0');
  }
  return {};
}

ConfigQuery Win32Services::QueryConfig(const std::string& keyName) {
  ConfigQuery query;
  ServiceHandle service =
      OpenNamedService(keyName, SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);
  if (!service) {
    query.error = ConfigQueryError::CannotOpen;
    return query;
  }
  DWORD needed = 0;
  if (::QueryServiceConfigW(service.Get(), nullptr, 0, &needed) ||
      ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    query.error = ConfigQueryError::CannotGetSize;
    return query;
  }
  DWORD size = needed + 1;
  std::vector<uint64_t> buffer = AlignedBuffer(size);
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
  if (!::QueryServiceConfigW(service.Get(), config, size, &needed)) {
    query.error = ConfigQueryError::CannotQuery;
    return query;
  }
  ServiceConfig result;
  result.binaryPath = Text(config->lpBinaryPathName);
  result.startType = static_cast<StartType>(config->dwStartType);
  result.displayName = Text(config->lpDisplayName);
  query.config = std::move(result);
  return query;
}

std::optional<ServiceStatus> Win32Services::QueryStatus(const std::string& keyName) {
  ServiceHandle service = OpenNamedService(keyName, SERVICE_QUERY_STATUS);
  if (!service) return std::nullopt;
  SERVICE_STATUS status;
  if (!::QueryServiceStatus(service.Get(), &status)) return std::nullopt;
  ServiceStatus result;
  result.state = static_cast<ServiceState>(status.dwCurrentState);
  result.checkPoint = status.dwCheckPoint;
  result.waitHint = status.dwWaitHint;
  return result;
}

bool Win32Services::Outcome(bool succeeded) {
  if (succeeded) {
    error_ = {};
    return true;
  }
  const DWORD code = ::GetLastError();
  error_ = {static_cast<uint32_t>(code), ErrorText(code)};
  return false;
}

// Each change keeps its outcome before the handles close: closing them may set the
// thread's last error anew.
bool Win32Services::RequestStart(const std::string& keyName) {
  ServiceHandle service = OpenNamedService(keyName, SERVICE_START | SERVICE_QUERY_STATUS);
  return Outcome(service && ::StartServiceW(service.Get(), 0, nullptr));
}

bool Win32Services::RequestStop(const std::string& keyName) {
  ServiceHandle service = OpenNamedService(keyName, SERVICE_STOP | SERVICE_QUERY_STATUS);
  SERVICE_STATUS status;
  return Outcome(service && ::ControlService(service.Get(), SERVICE_CONTROL_STOP, &status));
}

bool Win32Services::ChangeStartType(const std::string& keyName, StartType type) {
  ServiceHandle service = OpenNamedService(keyName, SERVICE_CHANGE_CONFIG);
  return Outcome(service && ::ChangeServiceConfigW(service.Get(), SERVICE_NO_CHANGE,
                                                   static_cast<DWORD>(type), SERVICE_NO_CHANGE,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr));
}

}  // namespace morvanta::platform::win32
