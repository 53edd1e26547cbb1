// The Log Optimizer, created for real under Wine over the fake machine: shown from the report
// manager's "Save full report log", a switch clicked with the real mouse, the build
// answered through the fake's dialogs, the report file read back, the main window's buttons
// during and after the build, the abort by a second click, and a screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "main_window_fixture.h"

namespace morvanta::ui {
namespace {

using test_util::Settle;

class LogOptimizerWindowTest : public FakeMachineTest {
 protected:

  // As the user gets there: "Full report log", then "Save full report log".
  TForm12& Shown() {
    app_->Main().Button10.Click();
    EXPECT_TRUE(Settle());
    EXPECT_TRUE(app_->ReportManagerWindow().IsVisible());
    app_->ReportManagerWindow().xpButton3.Click();
    EXPECT_TRUE(Settle());
    return app_->LogOptimizer();
  }
  std::vector<std::string> ReportLines() {
    const auto bytes = m_.files.ReadAll(session_->ProgramFile("Information.txt"));
    std::vector<std::string> lines;
    if (!bytes) return lines;
    const std::string text(bytes->begin(), bytes->end());
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& m : m_.dialogs.Shown()) texts.push_back(m.text);
    return texts;
  }
};

TEST_F(LogOptimizerWindowTest, SwitchesBuildOpenAndAbort) {
  TForm12& w = Shown();
  TForm1& main = app_->Main();
  ASSERT_TRUE(w.IsVisible());
  EXPECT_EQ(w.Caption(), "Log Optimizer");
  EXPECT_TRUE(::GetWindowLongW(w.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(w.GroupBox1.Text(), "Build log about");
  EXPECT_EQ(w.xpButton1.Text(), "Build log");
  EXPECT_EQ(w.xpButton2.Text(), "Cancel");
  const struct {
    CheckBox& box;
    const char* caption;
  } boxes[] = {{w.xpCheckBox1, "Startup files."},
               {w.xpCheckBox2, "Active Services."},
               {w.xpCheckBox3, "Active processes."},
               {w.xpCheckBox4, "Infected files."}};
  for (const auto& b : boxes) {
    EXPECT_EQ(b.box.Text(), b.caption);
    EXPECT_TRUE(b.box.IsChecked()) << b.caption;
  }
  test_util::Screenshot(w.Handle(), "log_optimizer");

  // "Active processes." off, with one click of the real mouse; the flag follows the box.
  ASSERT_TRUE(test_util::ClickControl(w.xpCheckBox3.Handle()));
  ASSERT_TRUE(test_util::PumpUntil([&] { return !w.Sections().processes; }, "without the processes"));
  EXPECT_FALSE(w.xpCheckBox3.IsChecked());
  EXPECT_TRUE(w.Sections().startupFiles && w.Sections().services && w.Sections().infectedFiles);

  // "Build log", Yes: the file without the process section, opened with the shell.
  m_.dialogs.QueueAnswer(platform::MessageAnswer::Yes);
  w.xpButton1.Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(w.LastOutcome(), runs::ReportOutcome::Written);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Do you want to build full report?"});
  const auto lines = ReportLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Finished...");
  EXPECT_TRUE(Has(lines, "Detail report: ("));
  EXPECT_FALSE(Has(lines, "Running processes: ("));
  EXPECT_EQ(m_.shell.Opened(), std::vector<std::string>{session_->ProgramFile("Information.txt")});
  EXPECT_FALSE(w.IsVisible());  // hidden before the question
  EXPECT_EQ(main.Button10.Text(), "Full report log");
  EXPECT_TRUE(main.Button4.IsEnabled());
  EXPECT_TRUE(main.Button7.IsEnabled());
  EXPECT_TRUE(::IsWindowEnabled(main.Handle()));

  // A second "Build log" during the build (waiting in the queue for the build's first look at
  // its messages) aborts it: no "Finished...", nothing opened, idle again.
  m_.dialogs.Clear();
  m_.files.DeleteFile(session_->ProgramFile("Information.txt"));
  w.Show();
  ASSERT_TRUE(Settle());
  m_.dialogs.QueueAnswer(platform::MessageAnswer::Yes);
  ::PostMessageW(w.Handle(), WM_COMMAND, MAKEWPARAM(w.xpButton1.Id(), BN_CLICKED),
                 reinterpret_cast<LPARAM>(w.xpButton1.Handle()));
  w.xpButton1.Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(w.LastOutcome(), runs::ReportOutcome::Aborted);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Do you want to build full report?", "Log process aborted!"}));
  EXPECT_FALSE(Has(ReportLines(), "Finished..."));
  EXPECT_EQ(m_.shell.Opened().size(), 1u);
  EXPECT_FALSE(w.Building());
  EXPECT_EQ(main.Button10.Text(), "Full report log");
  EXPECT_EQ(w.xpButton1.Text(), "Build log");
  EXPECT_TRUE(main.Button4.IsEnabled());
  EXPECT_FALSE(session_->Scan().ReportInProgress());

  // "Cancel" closes the window.
  w.Show();
  ASSERT_TRUE(Settle());
  w.xpButton2.Click();
  EXPECT_FALSE(w.IsVisible());
}

}  // namespace
}  // namespace morvanta::ui
