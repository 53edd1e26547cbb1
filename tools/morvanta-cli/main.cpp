// morvanta-cli: the program's logic on the console, over the real machine.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/session.h"
#include "cli.h"
#include "console_text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win_api.h"
#include "update/worker_threads.h"

namespace {

morvanta::common::AbortFlag* g_abort = nullptr;

// Ctrl+C and Ctrl+Break set the run's abort flag (from the console's own thread); the scan
// stops at its next test and the program ends with its summary.
BOOL WINAPI OnConsoleBreak(DWORD event) {
  if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && g_abort) {
    g_abort->Set();
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace morvanta;
  tools::ConsoleText console;
  platform::win32::Win32Platform real;
  app::Session session(real.Get());
  g_abort = &session.Abort();
  ::SetConsoleCtrlHandler(&OnConsoleBreak, TRUE);
  const int code = cli::Run(session, tools::Utf8Arguments(argc, argv), std::cout, std::cerr);
  g_abort = nullptr;
  // A download's thread may still sit in a call on a server that holds or floods the
  // connection; the libraries' own ending would wait on it. What was written is flushed
  // and the process ends at once.
  if (!update::WaitForHttpWorkers(std::chrono::seconds(1))) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
  }
  return code;
}
