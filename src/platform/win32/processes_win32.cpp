#include "platform/win32/processes_win32.h"

#include <algorithm>
#include <map>

#include "platform/win32/error_text.h"
#include "platform/win32/handle.h"
#include "platform/win32/wide.h"

#include <tlhelp32.h>

namespace morvanta::platform::win32 {
namespace {

using GetModuleFileNameExFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
using QueryFullProcessImageNameFn = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);

// Image names are asked for in buffers of these sizes, doubled in between; a path is at most
// 32767 characters, so the last one holds any.
constexpr DWORD kFirstBuffer = 512, kLastBuffer = 65536;

template <typename Fn>
Fn LookUp(HMODULE module, const char* name) {
  FARPROC proc = module ? ::GetProcAddress(module, name) : nullptr;
  // Through the generic function pointer type, which converts to any other silently.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

// PSAPI is looked up when first needed and stays loaded for the rest of the run.
struct Psapi {
  ModuleHandle module;
  GetModuleFileNameExFn getModuleFileNameEx = nullptr;
  // Newer systems only; reads the image name from the kernel, so it also answers for a
  // process whose loader has not yet filled in its module list (just started).
  QueryFullProcessImageNameFn queryFullProcessImageName = nullptr;

  Psapi() : module(::LoadLibraryW(L"PSAPI.dll")) {
    getModuleFileNameEx = LookUp<GetModuleFileNameExFn>(module.Get(), "GetModuleFileNameExW");
    queryFullProcessImageName = LookUp<QueryFullProcessImageNameFn>(
        ::GetModuleHandleW(L"KERNEL32.dll"), "QueryFullProcessImageNameW");
  }
};

const Psapi& PsapiFunctions() {
  static const Psapi psapi;
  return psapi;
}

// The module list's name of the main image; the call cuts a name that does not fit, so a
// name that fills the buffer is asked for again with a larger one.
std::optional<std::string> ModuleImagePath(const Psapi& psapi, HANDLE process) {
  if (!psapi.getModuleFileNameEx) return std::nullopt;
  for (DWORD size = kFirstBuffer; size <= kLastBuffer; size *= 2) {
    std::wstring path(size, L'\0');
    const DWORD length = psapi.getModuleFileNameEx(process, nullptr, path.data(), size);
    if (length == 0) return std::nullopt;
    if (length < size - 1) return Narrow(path.c_str(), length);
  }
  return std::nullopt;
}

// The kernel's name of the image; the call fails on a buffer that is too small.
std::optional<std::string> KernelImagePath(const Psapi& psapi, HANDLE process) {
  if (!psapi.queryFullProcessImageName) return std::nullopt;
  for (DWORD size = kFirstBuffer; size <= kLastBuffer; size *= 2) {
    std::wstring path(size, L'\0');
    DWORD length = size;
    if (psapi.queryFullProcessImageName(process, 0, path.data(), &length) && length < size)
      return Narrow(std::wstring_view(path.data(), length));
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
  }
  return std::nullopt;
}

// A handle the image path can be read through: the module list's rights first, the kernel's
// lesser ones for a process that refuses those (a protected one, another user's).
ProcessHandle OpenForImage(uint32_t pid) {
  ProcessHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  if (!process) process.Reset(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  return process;
}

std::optional<std::string> ImageOf(HANDLE process) {
  const Psapi& psapi = PsapiFunctions();
  if (auto path = ModuleImagePath(psapi, process)) return path;
  return KernelImagePath(psapi, process);
}

// Ends the process behind an identifier that a held handle keeps its own, and waits for it.
EndResult TerminateAndWait(uint32_t pid, const std::string& image, uint32_t milliseconds) {
  EndResult result;
  result.imagePath = image;
  ProcessHandle ender(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
  // One that has already exited is not ended here (some systems let it be terminated again).
  if (ender && ::WaitForSingleObject(ender.Get(), 0) == WAIT_OBJECT_0) return result;
  if (!ender || !::TerminateProcess(ender.Get(), 0)) {
    const DWORD error = ::GetLastError();
    // A process that ended by itself meanwhile refuses termination too.
    if (ender && ::WaitForSingleObject(ender.Get(), 0) == WAIT_OBJECT_0) return result;
    result.outcome = EndOutcome::Refused;
    result.reason = ErrorText(error);
    return result;
  }
  const DWORD waited = ::WaitForSingleObject(ender.Get(), milliseconds);
  if (waited == WAIT_OBJECT_0) {
    result.outcome = EndOutcome::Ended;
  } else {
    result.outcome = EndOutcome::StillRunning;
    result.reason = waited == WAIT_FAILED ? ErrorText(::GetLastError())
                                          : "It had not exited after the wait.";
  }
  return result;
}

class Win32ProcessWatch : public ProcessWatch {
 public:
  bool Refresh() override {
    SnapshotHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    std::map<uint32_t, Held> listed;
    std::vector<WatchedProcess> view;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
         more = ::Process32NextW(snapshot.Get(), &entry)) {
      const uint32_t pid = entry.th32ProcessID;
      entry.dwSize = sizeof(entry);
      const auto [slot, added] = listed.emplace(pid, Held{});
      if (!added) continue;
      Held& held = slot->second;
      // A handle still held means the same process: its identifier has stayed its own.
      if (auto kept = held_.find(pid); kept != held_.end() && kept->second.handle) {
        held = std::move(kept->second);
      } else {
        held.watched.pid = pid;
        held.watched.exeName = Narrow(entry.szExeFile, MAX_PATH);
        held.handle = OpenForImage(pid);
        if (!held.handle) {
          const DWORD error = ::GetLastError();
          if (error == ERROR_INVALID_PARAMETER) {  // ended since the list was taken
            listed.erase(pid);
            continue;
          }
          held.watched.reason = ErrorText(error);
        } else if (auto image = ImageOf(held.handle.Get())) {
          held.watched.imagePath = std::move(image);
        } else {
          held.watched.reason = ErrorText(::GetLastError());
          held.handle.Reset();  // asked again at the next refresh
        }
      }
      view.push_back(held.watched);
    }
    held_ = std::move(listed);
    view_ = std::move(view);
    return true;
  }

  const std::vector<WatchedProcess>& Processes() const override { return view_; }

  EndResult End(uint32_t pid, uint32_t milliseconds) override {
    auto held = held_.find(pid);
    if (held == held_.end() || !held->second.handle || !held->second.watched.imagePath)
      return {};
    EndResult result = TerminateAndWait(pid, *held->second.watched.imagePath, milliseconds);
    if (result.outcome == EndOutcome::Ended || result.outcome == EndOutcome::Gone) {
      held_.erase(held);
      view_.erase(std::remove_if(view_.begin(), view_.end(),
                                 [&](const WatchedProcess& p) { return p.pid == pid; }),
                  view_.end());
    }
    return result;
  }

 private:
  struct Held {
    WatchedProcess watched;
    ProcessHandle handle;  // null when the image path was not read
  };
  std::map<uint32_t, Held> held_;
  std::vector<WatchedProcess> view_;
};

}  // namespace

std::optional<std::vector<ProcessEntry>> Win32Processes::Snapshot() {
  SnapshotHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return std::nullopt;
  std::vector<ProcessEntry> processes;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof(entry);
  if (!::Process32FirstW(snapshot.Get(), &entry)) return processes;
  do {
    ProcessEntry process;
    process.pid = entry.th32ProcessID;
    process.exeName = Narrow(entry.szExeFile, MAX_PATH);
    processes.push_back(std::move(process));
    entry.dwSize = sizeof(entry);
  } while (::Process32NextW(snapshot.Get(), &entry));
  return processes;
}

std::optional<std::string> Win32Processes::ImagePath(uint32_t pid) {
  ProcessHandle process(OpenForImage(pid));
  if (!process) return std::nullopt;
  return ImageOf(process.Get());
}

std::unique_ptr<ProcessWatch> Win32Processes::Watch() {
  return std::make_unique<Win32ProcessWatch>();
}

}  // namespace morvanta::platform::win32
