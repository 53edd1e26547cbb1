// The main window over a fake machine whose files and processes carry names in other
// scripts: the results page after a quick scan and the process page list them as they are,
// and their pictures (unicode-results, unicode-processes) show how they are drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main_window_fixture.h"

namespace morvanta::ui {
namespace {

using test_util::Captions;

using platform::MessageAnswer;

class UnicodePagesTest : public FakeMachineTest {};

// Every window of the program and every control on it takes its texts as UTF-16.
TEST_F(UnicodePagesTest, EveryWindowAndControlIsAUnicodeWindow) {
  std::vector<HWND> windows = {app_->AppWindow().Handle()};
  for (WindowId id : {WindowId::Main, WindowId::Chooser, WindowId::FullScan, WindowId::Upgrade,
                      WindowId::QuarantineManager, WindowId::ToolWindow, WindowId::LogOptimizer,
                      WindowId::IgnoreList, WindowId::Language, WindowId::ReportManager})
    windows.push_back(app_->Get(id).Handle());
  for (HWND window : windows) {
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(::IsWindowUnicode(window)) << WindowText(window);
    std::vector<HWND> children;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM list) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
      wchar_t className[64] = {};
      ::GetClassNameW(child, className, 64);
      EXPECT_TRUE(::IsWindowUnicode(child))
          << WindowText(window) << ": " << platform::win32::Narrow(className, 64);
    }
  }
}

TEST_F(UnicodePagesTest, TheResultsPageShowsAlertPathsInAnyScript) {
  const struct {
    const char* path;
    const char* threat;
  } alerts[] = {
      {"C:\\users\\Пётр\\Desktop\\eicar.com", "EICAR-Test-File"},
      {"C:\\case\\плохой.exe", "Worm.Win32.Bad"},
      {"C:\\case\\正常.txt", "Trojan.Normal"},
      {"C:\\case\\папка\\x.txt", "Adware.Folder"},
      {"C:\\case\\Crème brûlée.exe", "Worm.Accents"},
  };
  std::string database = std::string(kFakeDate) + "\r\n";
  for (const auto& a : alerts) {
    m_.files.PutFile(a.path, std::string("bytes of ") + a.path);
    database += std::string("/0/[") + a.threat + "]:" + a.path + "\r\n";
  }
  database += "_end\r\n";
  session_->Database().SetText(std::vector<uint8_t>(database.begin(), database.end()));
  // Yes to the scan, No to the full drive scan it offers, OK to the pointer to "Fix".
  for (MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Ok})
    m_.dialogs.QueueAnswer(answer);

  TForm1& main = app_->Main();
  main.Button4.Click();
  ASSERT_EQ(main.ActivePage(), TForm1::kResultPage);
  std::vector<std::string> rows;
  for (const auto& a : alerts) rows.push_back(std::string("Infected with ") + a.threat);
  EXPECT_EQ(Captions(main.List1), rows);
  const std::string log = main.Memo2.Text();
  for (const auto& a : alerts) EXPECT_NE(log.find(a.path), std::string::npos) << a.path;
  ASSERT_EQ(session_->Scan().Alerts().Size(), std::size(alerts));
  for (size_t i = 0; i < std::size(alerts); ++i)
    EXPECT_EQ(session_->Scan().Alerts()[i].Path, alerts[i].path);
  test_util::ScreenshotWhenDrawn(main.Handle(), "unicode-results");
}

TEST_F(UnicodePagesTest, TheProcessPageShowsProcessPathsInAnyScript) {
  const std::vector<std::string> paths = {
      "C:\\tools\\свчост.exe",
      "C:\\工具\\记事本.exe",
      "C:\\Programme\\Bürowerkzeuge\\Übersicht.exe",
      "C:\\tools\\smile\xF0\x9F\x98\x80.exe",
  };
  for (const std::string& path : paths) {
    m_.files.PutFile(path, "MZ program file");
    ASSERT_TRUE(m_.processes.Start(path)) << path;
  }
  TForm1& main = app_->Main();
  main.Button8.Click();
  ASSERT_EQ(main.ActivePage(), TForm1::kProcessPage);
  EXPECT_EQ(Captions(main.List2), paths);
  EXPECT_EQ(main.Label3.Text(), "Active processes (4).");
  test_util::ScreenshotWhenDrawn(main.Handle(), "unicode-processes");

  // Ending one acts on the process the row stands for.
  main.List2.SetChecked(0, true);
  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  main.Button11.Click();
  EXPECT_EQ(Captions(main.List2), std::vector<std::string>(paths.begin() + 1, paths.end()));
}

}  // namespace
}  // namespace morvanta::ui
