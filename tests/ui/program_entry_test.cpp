// The program started for real under Wine, by its file name: as the downloaded upgrade it
// opens no window and ends by itself; normally it removes a leftover upgrade first.
#include <gtest/gtest.h>

#include "platform/win32/win32_platform.h"
#include "platform/win32/win_api.h"
#include "support/machine_operations.h"
#include "ui_test_util.h"

namespace morvanta {
namespace {

// Whether the process shows a window.
bool ShowsAWindow(uint32_t pid) {
  struct Search {
    DWORD pid;
    bool found;
  } search{pid, false};
  ::EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        s.found = owner == s.pid && ::IsWindowVisible(window);
        return !s.found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class ProgramEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string module = p_.system.ModulePath();
    program_ = module.substr(0, module.find_last_of('\\')) + "\\morvanta.exe";
    // Tests run in parallel processes: the process id keeps their folders apart.
    folder_ = p_.folders.TempPath() + "morvanta-entry-" + std::to_string(::GetCurrentProcessId()) +
              "-" + std::to_string(p_.system.TickCount());
    ASSERT_TRUE(p_.files.CreateDirectory(folder_));
  }
  void TearDown() override {
    for (const char* name : {"kavup.exe", "morvanta.exe"}) p_.files.DeleteFile(folder_ + "\\" + name);
    p_.files.RemoveDirectory(folder_);
  }

  platform::win32::Win32Platform real_;
  platform::Platform p_ = real_.Get();
  std::string program_, folder_;
};

TEST_F(ProgramEntryTest, UpgradeCopyEndsWithoutOpeningAWindow) {
  const std::string upgrade = folder_ + "\\kavup.exe";
  ASSERT_TRUE(testing::CopyFile(program_, upgrade, false));
  auto pid = testing::StartProgram("\"" + upgrade + "\"");
  ASSERT_TRUE(pid);
  // A program with a window would wait in its message loop; this one ends on its own.
  bool ended = testing::WaitForExit(*pid, 20000);
  if (!ended) testing::TerminateProcess(*pid);
  EXPECT_TRUE(ended);
}

TEST_F(ProgramEntryTest, NormalStartDeletesALeftoverUpgrade) {
  const std::string copy = folder_ + "\\morvanta.exe";
  const std::string leftover = folder_ + "\\kavup.exe";
  ASSERT_TRUE(testing::CopyFile(program_, copy, false));
  ASSERT_TRUE(p_.files.WriteAll(leftover, "MZ an old upgrade"));
  auto pid = testing::StartProgram("\"" + copy + "\"");
  ASSERT_TRUE(pid);
  EXPECT_TRUE(ui::test_util::PumpUntil([&] { return !p_.files.Exists(leftover); }, "the leftover deleted"));
  // It runs on, here stopped by the missing database's error box, until it is ended: the box
  // shows and the program has not ended.
  EXPECT_TRUE(ui::test_util::PumpUntil([&] { return ShowsAWindow(*pid); }, "the program's box shown"));
  EXPECT_FALSE(testing::WaitForExit(*pid, 0));
  EXPECT_TRUE(testing::TerminateProcess(*pid));
  testing::WaitForExit(*pid, 10000);
}

}  // namespace
}  // namespace morvanta
