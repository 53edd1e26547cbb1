// Test helper: a console program that does nothing until it is ended.
//
//   sleeper.exe [SECONDS] [--lock PATH | --hold PATH]
//
// SECONDS makes it end by itself after that long, so a failed test cannot leave it running.
// --lock PATH holds PATH open for writing (others may only read) while it sleeps.
// --hold PATH holds PATH for itself alone: no other open of it succeeds while it sleeps.
#include <cstdio>
#include <cwchar>
#include <memory>

#include "platform/win32/handle.h"

#include <shellapi.h>

using morvanta::platform::win32::FileHandle;

namespace {

struct ArgumentsFree {
  void operator()(wchar_t** arguments) const { ::LocalFree(arguments); }
};

}  // namespace

// The arguments are read wide, so a path outside the ANSI code page arrives whole.
int main() {
  int argc = 0;
  const std::unique_ptr<wchar_t*, ArgumentsFree> owned(
      ::CommandLineToArgvW(::GetCommandLineW(), &argc));
  wchar_t** argv = owned.get();
  if (!argv) return 2;
  long seconds = -1;
  const wchar_t* lockPath = nullptr;
  DWORD share = FILE_SHARE_READ;
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--lock") == 0 && i + 1 < argc) {
      lockPath = argv[++i];
    } else if (std::wcscmp(argv[i], L"--hold") == 0 && i + 1 < argc) {
      lockPath = argv[++i];
      share = 0;
    } else {
      wchar_t* end = nullptr;
      long value = std::wcstol(argv[i], &end, 10);
      if (end == argv[i] || *end != L'\0' || value < 0) {
        std::fprintf(stderr, "usage: sleeper [SECONDS] [--lock PATH | --hold PATH]\n");
        return 2;
      }
      seconds = value;
    }
  }

  FileHandle lock;
  if (lockPath) {
    lock.Reset(::CreateFileW(lockPath, GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!lock) {
      std::fprintf(stderr, "sleeper: cannot open the file to hold (error %lu)\n", ::GetLastError());
      return 1;
    }
  }

  for (long elapsed = 0; seconds < 0 || elapsed < seconds; ++elapsed) ::Sleep(1000);
  return 0;
}
