// The console programs' output on Windows, on a real console screen buffer and a real file:
// every script reaches the console as the characters it is, and a file as UTF-8.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "console_text.h"
#include "platform/win32/wide.h"
#include "platform/win32/win_api.h"

namespace morvanta::tools {
namespace {

const std::string kNames = "Пётр 正常 \xF0\x9F\x98\x80 Ärger";

// Standard output pointed at `handle` for as long as it lives.
class StandardOutput {
 public:
  explicit StandardOutput(HANDLE handle) : old_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
    ::SetStdHandle(STD_OUTPUT_HANDLE, handle);
  }
  ~StandardOutput() { ::SetStdHandle(STD_OUTPUT_HANDLE, old_); }

 private:
  HANDLE old_;
};

TEST(ConsoleText, AConsoleShowsEveryScriptEvenWhenASequenceArrivesInPieces) {
  // A console of this test's own, with a screen buffer whose characters can be read back.
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole());
  HANDLE screen = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);
  {
    StandardOutput redirected(screen);
    ConsoleText console;
    std::cout << kNames.substr(0, 5) << std::flush;  // "Пё" and the first byte of "т"
    std::cout << kNames.substr(5) << std::flush;
  }
  const std::wstring expected = platform::win32::Wide(kNames);
  std::wstring shown(expected.size(), L'\0');
  DWORD read = 0;
  ASSERT_TRUE(::ReadConsoleOutputCharacterW(screen, shown.data(), static_cast<DWORD>(shown.size()),
                                            COORD{0, 0}, &read));
  EXPECT_EQ(platform::win32::Narrow(shown.substr(0, read)), kNames);
  ::CloseHandle(screen);
  ::FreeConsole();
}

TEST(ConsoleText, AFileOrPipeGetsUtf8) {
  wchar_t folder[MAX_PATH + 1] = {};
  ASSERT_NE(::GetTempPathW(MAX_PATH + 1, folder), 0u);
  const std::wstring path = std::wstring(folder) + L"console-text-" +
                            std::to_wstring(::GetCurrentProcessId()) + L".txt";
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    StandardOutput redirected(file);
    ConsoleText console;
    std::cout << kNames << "\n";
  }
  std::string bytes(64, '\0');
  DWORD read = 0;
  ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  ASSERT_TRUE(::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr));
  ::CloseHandle(file);
  ::DeleteFileW(path.c_str());
  EXPECT_EQ(bytes.substr(0, read), kNames + "\n");
}

TEST(ConsoleText, ArgumentsArriveAsUtf8) {
  wchar_t program[] = L"morvanta-cli.exe";
  wchar_t path[] = L"C:\\\x041F\x0451\x0442\x0440\\\xD83D\xDE00.bin";
  wchar_t* argv[] = {program, path};
  EXPECT_EQ(Utf8Arguments(2, argv), std::vector<std::string>{"C:\\Пётр\\\xF0\x9F\x98\x80.bin"});
}

}  // namespace
}  // namespace morvanta::tools
