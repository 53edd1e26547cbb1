// package_probe: looks at the unpacked release package from inside Windows, for the
// package's smoke test.
//
//   package_probe version FILE
//       prints FILE's version strings, "KEY=VALUE" a line, read as the services page reads
//       them; exit 1 when it has none
//   package_probe window CAPTION PICTURE.bmp SECONDS
//       waits up to SECONDS for a visible top-level window named CAPTION, gives it a moment
//       to draw, prints "image=PATH" (its process's executable) and "window=CAPTION" for
//       each visible top-level window of that process, and saves a picture of the window;
//       exit 1 when none came or it looks blank
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "inspect/services.h"
#include "platform/win32/handle.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win_api.h"
#include "support/screenshot.h"
#include "ui/window.h"

namespace {

using namespace morvanta;
using platform::win32::Narrow;
using platform::win32::Wide;

int Version(const std::string& path) {
  platform::win32::Win32Platform real;
  platform::Platform p = real.Get();
  const auto strings = inspect::ReadVersionStrings(p, path);
  for (const auto& [key, value] : strings) std::printf("%s=%s\n", key.c_str(), value.c_str());
  return strings.empty() ? 1 : 0;
}

std::string ImageOf(DWORD processId) {
  const platform::win32::KernelHandle process(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return "";
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!::QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size)) return "";
  path.resize(size);
  return Narrow(path);
}

struct Windows {
  DWORD processId;
  std::vector<std::string> captions;
};

BOOL CALLBACK Collect(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<Windows*>(param);
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  if (processId != found->processId || !::IsWindowVisible(window)) return TRUE;
  found->captions.push_back(ui::WindowText(window));
  return TRUE;
}

int Window(const std::string& caption, const std::string& picturePath, int seconds) {
  HWND window = nullptr;
  for (int waited = 0; waited < seconds * 1000; waited += 100) {
    window = ::FindWindowW(nullptr, Wide(caption).c_str());
    if (window && ::IsWindowVisible(window)) break;
    window = nullptr;
    ::Sleep(100);
  }
  if (!window) {
    std::fprintf(stderr, "package_probe: no window \"%s\" within %d s\n", caption.c_str(), seconds);
    return 1;
  }
  ::SetForegroundWindow(window);
  ::Sleep(2000);  // its controls and pictures drawn
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  std::printf("image=%s\n", ImageOf(processId).c_str());
  Windows windows{processId, {}};
  ::EnumWindows(&Collect, reinterpret_cast<LPARAM>(&windows));
  for (const auto& c : windows.captions) std::printf("window=%s\n", c.c_str());
  const auto picture = testing::CaptureWindow(window);
  if (!picture || picture->DistinctColours() <= 8) {
    std::fprintf(stderr, "package_probe: the window \"%s\" looks blank\n", caption.c_str());
    return 1;
  }
  if (!testing::SaveWindowBitmap(*picture, picturePath)) {
    std::fprintf(stderr, "package_probe: cannot write %s\n", picturePath.c_str());
    return 1;
  }
  std::printf("picture=%dx%d, %zu colours\n", picture->width, picture->height,
              picture->DistinctColours());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));
  if (args.size() == 2 && args[0] == "version") return Version(args[1]);
  if (args.size() == 4 && args[0] == "window")
    return Window(args[1], args[2], std::atoi(args[3].c_str()));
  std::fputs("usage: package_probe version FILE | window CAPTION PICTURE.bmp SECONDS\n", stderr);
  return 2;
}
