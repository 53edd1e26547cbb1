/*
 * Reaches the Win32 API directly for what tests need beyond the platform: starting a program and
 * later waiting for it or ending it by its id, deleting a registry tree and copying a file. Only
 * the id leaves StartProgram; the later calls reopen the process from it with just the access each
 * one needs. Copy paths go through LongPath, and every function reports failure as false or an
 * empty optional rather than as an error code.
 */
#include "support/machine_operations.h"

#include "platform/win32/handle.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/wide.h"
#include "platform/win32/win_api.h"

namespace morvanta::testing {
namespace {

using platform::RegRoot;
using platform::win32::KernelHandle;
using platform::win32::LongPath;
using platform::win32::ProcessHandle;
using platform::win32::RootHandle;
using platform::win32::Wide;

}  // namespace

std::optional<uint32_t> StartProgram(const std::string& commandLine) {
  // CreateProcessW may write into the command line, so it gets its own copy.
  std::wstring line = Wide(commandLine);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &info))
    return std::nullopt;
  // The process and thread handles are not handed out; the caller gets just the id.
  KernelHandle process(info.hProcess);
  KernelHandle thread(info.hThread);
  return static_cast<uint32_t>(info.dwProcessId);
}

bool WaitForExit(uint32_t pid, uint32_t milliseconds) {
  // Needs only SYNCHRONIZE to wait; a zero wait polls without blocking.
  ProcessHandle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return true;  // gone already (or never there)
  // A timeout and a failed wait both give false.
  return ::WaitForSingleObject(process.Get(), milliseconds) == WAIT_OBJECT_0;
}

bool TerminateProcess(uint32_t pid) {
  ProcessHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  // Opened with just the right to end the process; TerminateProcess returns before the process is
  // gone, so callers follow it with WaitForExit.
  return process && ::TerminateProcess(process.Get(), 0) != 0;
}

bool DeleteKeyTree(RegRoot root, const std::string& path) {
  if (path.empty()) return false;
  return ::RegDeleteTreeW(RootHandle(root), Wide(path).c_str()) == ERROR_SUCCESS;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  return ::CopyFileW(LongPath(from).c_str(), LongPath(to).c_str(),
                     failIfExists ? TRUE : FALSE) != 0;
}

}  // namespace morvanta::testing
