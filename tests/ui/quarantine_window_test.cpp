// The Quarantine Manager, created for real under Wine over the fake machine: shown from the
// welcome page, one restore made with the real mouse and the rest through the buttons'
// clicks, the questions answered and the file dialog's choice scripted through the fake's
// dialogs, and screenshots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main_window_fixture.h"

namespace morvanta::ui {
namespace {

using test_util::Captions;

using platform::MessageAnswer;
using test_util::PumpUntil;
using test_util::Screenshot;
using test_util::Settle;

class QuarantineWindowTest : public FakeMachineTest {
 protected:
  void PrepareMachine() override {
    m_.system.SetDateText("10.12.2026");
    m_.system.SetTimeText("14:03:07");
  }
  void BeforeWindows() override {
    const struct {
      const char* path;
      const char* task;
    } stored[] = {
        {"C:\\Documents and Settings\\User\\Local Settings\\Temp\\winupd32.exe", "Worm.Win32.Netsky"},
        {"C:\\WINDOWS\\system32\\msvcrt64.dll", "Trojan-Spy.Win32.Bancos"},
        {"C:\\Program Files\\Free Toolbar\\toolbar.dll", "Adware.FreeBar"},
    };
    for (const auto& s : stored) {
      m_.files.PutFile(s.path, std::string("bytes of ") + s.path);
      ASSERT_TRUE(session_->Quarantine().AddToQuarantine(s.path, s.task));
      ASSERT_TRUE(m_.files.DeleteFile(s.path));
      paths_.push_back(s.path);
    }
  }

  // Shown as the user does it: "Quarantine" on the welcome page.
  TForm9& Shown() {
    app_->Main().xpButton6.Click();
    TForm9& window = app_->QuarantineWindow();
    EXPECT_TRUE(Settle());
    return window;
  }
  const std::vector<platform::Message>& Messages() { return m_.dialogs.Shown(); }
  // A button's click, and what it posts handled.
  static void Press(Button& button) {
    button.Click();
    EXPECT_TRUE(Settle());
  }
  // Rows unticked as a click on their boxes unticks them.
  static void Untick(TForm9& q, std::initializer_list<int> rows) {
    for (int row : rows) q.List1.SetChecked(row, false);
    EXPECT_TRUE(Settle());
  }

  std::vector<std::string> paths_;
};

TEST_F(QuarantineWindowTest, TheWelcomePagesButtonShowsTheEntriesTicked) {
  TForm9& q = Shown();
  ASSERT_TRUE(q.IsVisible());
  EXPECT_EQ(q.Caption(), "Quarantine Manager");
  EXPECT_EQ(::GetWindow(q.Handle(), GW_OWNER), app_->Main().Handle());
  EXPECT_TRUE(::IsWindowEnabled(app_->Main().Handle()));  // not modal

  ASSERT_EQ(q.List1.ColumnCount(), 3);
  const char* columns[] = {"Filename", "Task", "Added"};
  int widths = 0;
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(q.List1.ColumnAt(c).caption, columns[c]);
    widths += q.List1.ColumnAt(c).width;
  }
  // The columns fit beside a vertical scroll bar: no sideways scrolling.
  RECT client = {};
  ::GetClientRect(q.List1.Handle(), &client);
  EXPECT_LE(widths, client.right - ::GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_TRUE(q.List1.HasCheckBoxes());

  EXPECT_EQ(Captions(q.List1), paths_);
  const char* tasks[] = {"Worm.Win32.Netsky", "Trojan-Spy.Win32.Bancos", "Adware.FreeBar"};
  // The task and the time show whole: the text and the list's margins fit the column.
  const auto fits = [&](const std::string& text, int column) {
    const std::wstring wide = platform::win32::Wide(text);
    const auto drawn = ::SendMessageW(q.List1.Handle(), LVM_GETSTRINGWIDTHW, 0,
                                      reinterpret_cast<LPARAM>(wide.c_str()));
    return drawn + 12 <= q.List1.ColumnAt(column).width;
  };
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(q.List1.ItemText(i, 1), tasks[i]);
    EXPECT_EQ(q.List1.ItemText(i, 2), "10.12.2026, 14:03:07");
    EXPECT_TRUE(fits(q.List1.ItemText(i, 1), 1)) << tasks[i];
    EXPECT_TRUE(fits(q.List1.ItemText(i, 2), 2));
    EXPECT_TRUE(q.List1.IsChecked(i));
  }

  // Each button shows its whole caption, and the buttons do not overlap and stay inside.
  const struct {
    Button& button;
    const char* caption;
  } buttons[] = {{q.xpButton1, "Close"},       {q.xpButton2, "Restore selected tasks"},
                 {q.xpButton3, "Add Task"},    {q.xpButton4, "Remove Task"},
                 {q.xpButton5, "Clear Quarantine"}, {q.xpButton6, "Refresh"}};
  std::vector<RECT> places;
  HDC dc = ::GetDC(q.Handle());
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button.Text(), b.caption);
    RECT r = {};
    ::GetWindowRect(b.button.Handle(), &r);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(b.button.Handle(), WM_GETFONT, 0, 0)));
    SIZE text = {};
    const std::wstring caption = platform::win32::Wide(b.caption);
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    ::SelectObject(dc, old);
    EXPECT_LE(text.cx + 12, r.right - r.left) << b.caption;
    RECT window = {};
    ::GetClientRect(q.Handle(), &window);
    ::MapWindowPoints(q.Handle(), nullptr, reinterpret_cast<POINT*>(&window), 2);
    EXPECT_GE(r.left, window.left) << b.caption;
    EXPECT_LE(r.right, window.right) << b.caption;
    for (const RECT& other : places) {
      RECT overlap = {};
      EXPECT_FALSE(::IntersectRect(&overlap, &r, &other)) << b.caption;
    }
    places.push_back(r);
  }
  ::ReleaseDC(q.Handle(), dc);
  Screenshot(q.Handle(), "quarantine_window");
}

TEST_F(QuarantineWindowTest, RestoreWithTheMouseMarksEachTickedRow) {
  TForm9& q = Shown();
  // The first row's stored copy is gone: it fails, and the third still gets its own file.
  ASSERT_TRUE(m_.files.DeleteFile(session_->Quarantine().Index()[0].StoredPath));
  ASSERT_TRUE(test_util::ClickCheckBox(q.List1.Handle(), 1));
  ASSERT_FALSE(q.List1.IsChecked(1));

  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  ASSERT_TRUE(test_util::ClickControl(q.xpButton2.Handle()));
  ASSERT_TRUE(PumpUntil([&] { return Messages().size() >= 2; }, "two boxes shown"));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Captions(q.List1),
            (std::vector<std::string>{"Cannot restore file!", paths_[1], "File restored..."}));
  EXPECT_EQ(q.Bar1.PanelText(0), "Restoring " + paths_[2]);
  EXPECT_EQ(Read(paths_[0]), "<none>");
  EXPECT_EQ(Read(paths_[1]), "<none>");
  EXPECT_EQ(Read(paths_[2]), "bytes of " + paths_[2]);

  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0].text, "Do you want to restore selected tasks?");
  EXPECT_EQ(Messages()[0].caption, "Question");
  EXPECT_EQ(Messages()[0].buttons, platform::MessageButtons::YesNo);
  // Not "restored": the failed row is named with why.
  EXPECT_EQ(Messages()[1].text,
            "Cannot restore file!\r\n\r\n" + paths_[0] + ": its stored copy is missing");
  EXPECT_EQ(Messages()[1].caption, "Error");
  for (const auto& m : Messages()) {
    EXPECT_TRUE(m.topmost && m.setForeground) << m.text;
    EXPECT_EQ(m.owner, q.Handle()) << m.text;
  }
  for (Button* b : {&q.xpButton2, &q.xpButton3, &q.xpButton4, &q.xpButton5, &q.xpButton6})
    EXPECT_TRUE(b->IsEnabled());
  Screenshot(q.Handle(), "quarantine_window_restored");
}

// Nothing ticked: nothing is asked, nothing restored, and the box says so, in front of the
// quarantine window; never "restored".
TEST_F(QuarantineWindowTest, RestoreWithNothingTickedSaysNothingIsSelected) {
  TForm9& q = Shown();
  Untick(q, {0, 1, 2});
  for (int row = 0; row < 3; ++row) ASSERT_FALSE(q.List1.IsChecked(row));
  Press(q.xpButton2);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Nothing is selected.");
  EXPECT_EQ(Messages()[0].caption, "Information");
  EXPECT_EQ(Messages()[0].owner, q.Handle());
  EXPECT_EQ(Captions(q.List1), paths_);
  for (const std::string& path : paths_) EXPECT_EQ(Read(path), "<none>");
  Screenshot(q.Handle(), "quarantine_window_nothing_selected");
}

// A newer file where the restore goes: the window asks as before every irreversible action,
// No being the default; No keeps the user's file and says so, Yes replaces it.
TEST_F(QuarantineWindowTest, RestoreOverANewerFileAsksFirst) {
  TForm9& q = Shown();
  m_.files.PutFile(paths_[0], "the user's newer file");
  Untick(q, {1, 2});

  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  m_.dialogs.QueueAnswer(MessageAnswer::No);
  Press(q.xpButton2);
  ASSERT_EQ(Messages().size(), 3u);
  const platform::Message& asked = Messages()[1];
  EXPECT_EQ(asked.caption, "This action can not be undone!");
  EXPECT_EQ(asked.text, "Replace [" + paths_[0] +
                            "] with the file from the quarantine? The file there now is a "
                            "different one, and it will be lost.");
  EXPECT_EQ(asked.buttons, platform::MessageButtons::YesNo);
  EXPECT_TRUE(asked.secondButtonDefault);
  EXPECT_EQ(asked.owner, q.Handle());
  EXPECT_EQ(Read(paths_[0]), "the user's newer file");
  EXPECT_EQ(q.List1.ItemText(0), "Cannot restore file!");
  EXPECT_EQ(Messages()[2].text, "Cannot restore file!\r\n\r\n" + paths_[0] +
                                    ": a different file is there; it was not replaced");
  Screenshot(q.Handle(), "quarantine_window_kept_newer");

  // Shown again, the entry is still there; this time Yes.
  Press(q.xpButton6);
  ASSERT_EQ(q.List1.ItemText(0), paths_[0]);
  Untick(q, {1, 2});
  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  Press(q.xpButton2);
  ASSERT_EQ(Messages().size(), 6u);
  EXPECT_EQ(Messages()[4].caption, "This action can not be undone!");
  EXPECT_EQ(Read(paths_[0]), "bytes of " + paths_[0]);
  EXPECT_EQ(q.List1.ItemText(0), "File restored...");
  EXPECT_EQ(Messages()[5].text, "Selected tasks have been restored!");
}

TEST_F(QuarantineWindowTest, RemoveThenRefreshNoLongerShowsTheRemovedRows) {
  TForm9& q = Shown();
  Untick(q, {2});
  const std::string copy = session_->Quarantine().Index()[0].StoredPath;
  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  Press(q.xpButton4);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Captions(q.List1), (std::vector<std::string>{"Task removed!", "Task removed!", paths_[2]}));
  EXPECT_EQ(q.Bar1.PanelText(0), "Deleting " + paths_[1]);
  EXPECT_FALSE(m_.files.Exists(copy));
  EXPECT_EQ(Messages()[0].text, "Do you want to delete selected tasks?");
  EXPECT_FALSE(Messages()[0].topmost);
  EXPECT_EQ(Messages()[1].text, "Selected tasks have been removed!");
  EXPECT_TRUE(Messages()[1].topmost);

  Press(q.xpButton6);
  EXPECT_EQ(Captions(q.List1), (std::vector<std::string>{paths_[2]}));
  EXPECT_TRUE(q.List1.IsChecked(0));
}

TEST_F(QuarantineWindowTest, AddTaskTakesTheDialogsFileOnce) {
  TForm9& q = Shown();
  const std::string picked = "C:\\Downloads\\Setup Helper.exe";
  m_.files.PutFile(picked, "picked by hand");

  m_.dialogs.QueueFileChoice(picked);
  Press(q.xpButton3);
  ASSERT_EQ(Messages().size(), 1u);
  ASSERT_EQ(m_.dialogs.FileDialogs().size(), 1u);
  EXPECT_EQ(m_.dialogs.FileDialogs()[0].title, "Add task into Quaranteen");
  EXPECT_EQ(m_.dialogs.FileDialogs()[0].owner, q.Handle());
  const platform::Message& added = Messages()[0];
  EXPECT_EQ(added.text, "File added to Quarantine, you can safely delete it!");
  // A plain message: the application's title, OK, no icon, not on top.
  EXPECT_EQ(added.caption, "Morvanta Pro v4 - SE");
  EXPECT_EQ(added.icon, platform::MessageIcon::None);
  EXPECT_EQ(added.buttons, platform::MessageButtons::Ok);
  EXPECT_FALSE(added.topmost);
  ASSERT_EQ(q.List1.ItemCount(), 4);
  EXPECT_EQ(q.List1.ItemText(3), picked);
  EXPECT_EQ(q.List1.ItemText(3, 1), "Unknown");
  EXPECT_EQ(Read(picked), "picked by hand");

  // Chosen again in other letters: the message, and the list and index as they were.
  const auto index = m_.files.ReadAll(session_->Quarantine().IndexFile());
  m_.dialogs.QueueFileChoice("c:\\downloads\\SETUP HELPER.EXE");
  q.xpButton3.Click();
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].text, "File already exists in Quarantine!");
  EXPECT_EQ(Messages()[1].caption, "Morvanta Pro v4 - SE");
  EXPECT_EQ(m_.files.ReadAll(session_->Quarantine().IndexFile()), index);
  EXPECT_EQ(q.List1.ItemCount(), 4);

  // Cancelled: nothing.
  q.xpButton3.Click();
  EXPECT_EQ(m_.dialogs.FileDialogs().size(), 3u);
  EXPECT_EQ(Messages().size(), 2u);
}

// A file named in any script goes in through the file dialog, shows as it is named, and
// comes back to the same name.
TEST_F(QuarantineWindowTest, AFileNamedInAnyScriptIsAddedShownAndRestored) {
  TForm9& q = Shown();
  const std::string picked = "C:\\users\\Пётр\\Desktop\\плохой 正常 \xF0\x9F\x98\x80.exe";
  m_.files.PutFile(picked, "picked by hand");
  m_.dialogs.QueueFileChoice(picked);
  q.xpButton3.Click();
  ASSERT_EQ(q.List1.ItemCount(), 4);
  EXPECT_EQ(q.List1.ItemText(3), picked);
  EXPECT_EQ(session_->Quarantine().Index().back().SourcePath, picked);

  ASSERT_TRUE(m_.files.DeleteFile(picked));
  for (int row = 0; row < 3; ++row) q.List1.SetChecked(row, false);
  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  q.xpButton2.Click();
  EXPECT_EQ(Read(picked), "picked by hand");
  EXPECT_EQ(q.List1.ItemText(3), "File restored...");
  EXPECT_EQ(q.Bar1.PanelText(0), "Restoring " + picked);
}

TEST_F(QuarantineWindowTest, ClearEmptiesTheListAndShowingAgainReadsTheIndex) {
  TForm9& q = Shown();
  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  Press(q.xpButton5);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(q.List1.ItemCount(), 0);
  EXPECT_EQ(Messages()[0].text, "Do you want to clear quarantine?");
  EXPECT_EQ(Messages()[0].caption, "Question");
  EXPECT_FALSE(Messages()[0].topmost);
  EXPECT_EQ(Messages()[1].text, "Quarantine cleared!");
  EXPECT_EQ(Messages()[1].caption, "Morvanta Pro v4 - SE");
  EXPECT_FALSE(m_.files.Exists(session_->Quarantine().IndexFile()));

  Press(q.xpButton1);
  ASSERT_FALSE(q.IsVisible());
  // Stored meanwhile by another program: the next showing lists it.
  remedy::QuarantineStore other(m_.Get(), session_->ProgramFolder());
  m_.files.PutFile("C:\\late.exe", "late");
  ASSERT_TRUE(other.AddToQuarantine("C:\\late.exe", "Late"));
  Shown();
  EXPECT_EQ(Captions(q.List1), (std::vector<std::string>{"C:\\late.exe"}));
}

}  // namespace
}  // namespace morvanta::ui
