// The program entry.
#include <chrono>
#include <cwchar>

#include "app/program_entry.h"
#include "app/session.h"
#include "morvanta_version.h"
#include "platform/win32/handle.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide.h"
#include "platform/win32/win_api.h"
#include "ui/application.h"
#include "update/http_get_component.h"

namespace {

// "morvanta.exe --version": the window program has no console of its own, so it writes into
// the output it was handed (a file or a pipe), else into its caller's console, else a box.
void ShowVersion() {
  const char text[] = "morvanta (" MORVANTA_PRODUCT_NAME ") " MORVANTA_VERSION "\n";
  using morvanta::platform::win32::FileHandle;
  using morvanta::platform::win32::Wide;
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  FileHandle console;
  if ((out == nullptr || out == INVALID_HANDLE_VALUE) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
    console.Reset(::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    out = console.Get();
  }
  DWORD written = 0;
  if (out != nullptr && out != INVALID_HANDLE_VALUE &&
      ::WriteFile(out, text, sizeof text - 1, &written, nullptr))
    return;
  ::MessageBoxW(nullptr, Wide(text).c_str(), Wide(MORVANTA_PRODUCT_NAME).c_str(),
                MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  using namespace morvanta;
  if (commandLine && std::wcscmp(commandLine, L"--version") == 0) {
    ShowVersion();
    return 0;
  }
  platform::win32::Win32Platform real;
  platform::Platform p = real.Get();
  if (app::DecideEntryMode(p.system.ModulePath()) == app::EntryMode::Upgrade) {
    // The freshly downloaded upgrade replaces the installed program; it opens no window.
    return app::ReplaceInstalledProgram(p, p.system.ModulePath()) ? 0 : 1;
  }
  // The session's catalogue holds the built-in English texts before any window exists.
  app::Session session(p);
  app::DeleteLeftoverUpgrade(p.files, session.ProgramFolder());
  app::DeleteLeftoverDownloads(p.files, session.ProgramFolder());
  int exitCode = 1;
  try {
    ui::Application application(session);
    if (application.CreateWindows()) exitCode = application.Run();
  } catch (const ui::WindowCreationError& e) {
    // Without its windows the program cannot run at all; it says why and ends.
    ::MessageBoxW(nullptr, platform::win32::Wide(e.what()).c_str(),
                  platform::win32::Wide(ui::Application::kTitle).c_str(), MB_OK | MB_ICONERROR);
  }
  // A download's worker may still sit in a call on a silent server, using the session and
  // the platform: nothing waits for it past a moment, and nothing it uses is torn down
  // while it runs.
  if (!update::WaitForHttpWorkers(std::chrono::seconds(1)))
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(exitCode));
  return exitCode;
}
