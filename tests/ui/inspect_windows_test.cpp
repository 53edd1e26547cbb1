// The process page, the startup page and the tool window's first tab, created for real under
// Wine over the fake machine: the handlers with scripted answers, the tool window's moves and
// message trap, and screenshots.
#include <gtest/gtest.h>

#include <cstdlib>

#include "main_window_fixture.h"

namespace morvanta::ui {
namespace {

using ::morvanta::ui::test_util::ClickCheckBox;
using ::morvanta::ui::test_util::Screenshot;
using ::morvanta::ui::test_util::Settle;

using platform::MessageAnswer;
using platform::RegRoot;
using platform::RegValue;

// The startup key that the main window's startup page and the tool window read; values unticked in
// the tool window are moved to kRunBak below and ticked ones back here, as the tests check.
constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunBak[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run_Bak";

// Every test starts from the same fake machine: three running programs and, under the two roots,
// the startup values that give the startup page two rows and the tool window three.
class InspectWindowsTest : public FakeMachineTest {
 protected:
  void PrepareMachine() override {
    // Real program files of the Wine machine, so that their icons show.
    const std::string windows = "C:\\windows\\";
    for (const char* exe : {"notepad.exe", "regedit.exe", "winhlp32.exe"})
      m_.files.PutFile(windows + exe, std::string("MZ program file ") + exe);
    // The two process ids are kept so the process page test can tell which program was ended;
    // winhlp32 is started as well, without keeping its id, so that the page lists three processes.
    notepad_ = *m_.processes.Start(windows + "notepad.exe");
    regedit_ = *m_.processes.Start(windows + "regedit.exe");
    m_.processes.Start(windows + "winhlp32.exe");

    // The program's key list in its install folder, naming kRun in both of its entries, so that
    // the startup page looks in that key.
    m_.files.PutFile("C:\\Program Files\\Morvanta Pro\\RegBase.rgk",
                     std::string("2\r\n1\r\n") + kRun + "\r\n\r\n2\r\n" + kRun + "\r\n\r\n");
    auto cu = m_.registry.CreateKey(RegRoot::CurrentUser, kRun);
    cu->WriteValue("Notepad", RegValue::FromString("\"C:\\windows\\notepad.exe\" /A"));
    // A DWORD value that both the startup page and the tool window leave out, so that only string
    // values become rows.
    cu->WriteValue("Counter", RegValue::FromDword(3));
    auto lm = m_.registry.CreateKey(RegRoot::LocalMachine, kRun);
    lm->WriteValue("Registry Tool", RegValue::FromString("C:\\windows\\regedit.exe -s x.reg"));
    // A value parked in Run_Bak under HKLM, which the tool window shows as an unticked row coded
    // HKLM_B.
    m_.registry.CreateKey(RegRoot::LocalMachine, kRunBak)
        ->WriteValue("Help", RegValue::FromString("c:\\windows\\winhlp32.exe"));
  }

  // True when the pid is in a fresh snapshot of the fake's processes, so an ended process reads as
  // not running.
  bool Running(uint32_t pid) {
    const auto snapshot = m_.processes.Snapshot();
    for (const auto& e : *snapshot)
      if (e.pid == pid) return true;
    return false;
  }
  // False both when the key is missing and when the value is, so one check covers a value moved
  // away and a whole key deleted.
  bool Has(RegRoot root, const std::string& key, const std::string& name) {
    auto k = m_.registry.OpenKey(root, key, platform::RegAccess::Read);
    return k && k->ReadValue(name).has_value();
  }

  // Shows the tool window on top, for the mouse to reach it.
  TfrmMain& ShownToolWindow() {
    // Shown and brought to the front first, because ClickCheckBox clicks with the real mouse and
    // would otherwise hit whatever window lies on top.
    TfrmMain& tool = app_->ToolWindow();
    tool.Show();
    EXPECT_TRUE(test_util::BringToFront(tool.Handle()));
    EXPECT_TRUE(Settle());
    return tool;
  }

  // Zero until PrepareMachine starts the programs and stores their ids.
  uint32_t notepad_ = 0, regedit_ = 0;
};

TEST_F(InspectWindowsTest, ProcessPageEndsTickedProcessesOnYesOnly) {
  TForm1& main = app_->Main();
  main.Button8.Click();
  EXPECT_EQ(main.ActivePage(), TForm1::kProcessPage);
  ASSERT_EQ(main.List2.ItemCount(), 3);
  EXPECT_EQ(main.List2.ItemText(0), "C:\\windows\\notepad.exe");
  EXPECT_EQ(main.Label3.Text(), "Active processes (3).");
  Screenshot(main.Handle(), "process_page");

  // The first answer is No: the ticked process keeps running and keeps its tick, and the page does
  // not reload.
  main.List2.SetChecked(0, true);
  m_.dialogs.QueueAnswer(MessageAnswer::No);
  main.Button11.Click();
  EXPECT_TRUE(Running(notepad_));
  EXPECT_TRUE(main.List2.IsChecked(0));

  // Only the ticked row is ended; the page recounts, going from three to two. Two boxes in all:
  // the question answered No and the one answered Yes, both owned by the main window.
  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  main.Button11.Click();
  EXPECT_FALSE(Running(notepad_));
  EXPECT_TRUE(Running(regedit_));
  EXPECT_EQ(main.List2.ItemCount(), 2);
  EXPECT_EQ(main.Label3.Text(), "Active processes (2).");
  ASSERT_EQ(m_.dialogs.Shown().size(), 2u);
  EXPECT_EQ(m_.dialogs.Shown()[1].text, "Do you want to terminate selected processes?");
  EXPECT_EQ(m_.dialogs.Shown()[1].owner, main.Handle());
}

// Two rows: Counter is not a string, and Help sits in Run_Bak, not Run.
TEST_F(InspectWindowsTest, StartupPageDeletesTickedValuesOnYesOnly) {
  TForm1& main = app_->Main();
  main.Button9.Click();
  main.Button15.Click();
  ASSERT_EQ(main.List3.ItemCount(), 2);
  EXPECT_EQ(main.List3.ItemText(0), "Notepad");
  EXPECT_EQ(main.List3.ItemText(0, 1), "\"C:\\windows\\notepad.exe\" /A");
  EXPECT_EQ(main.List3.ItemText(1), "Registry Tool");
  Screenshot(main.Handle(), "startup_page");

  main.List3.SetChecked(1, true);
  m_.dialogs.QueueAnswer(MessageAnswer::No);
  main.Button14.Click();
  EXPECT_TRUE(Has(RegRoot::LocalMachine, kRun, "Registry Tool"));

  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  main.Button14.Click();
  EXPECT_FALSE(Has(RegRoot::LocalMachine, kRun, "Registry Tool"));
  // Three boxes: the question answered No, the question answered Yes, and the report that follows
  // the deletion.
  ASSERT_EQ(m_.dialogs.Shown().size(), 3u);
  EXPECT_EQ(m_.dialogs.Shown()[2].text, "Selected values successfully deleted!");
  EXPECT_EQ(main.List3.ItemCount(), 1);
  // The session's own list of startup values is updated along with the page's row count.
  EXPECT_EQ(session_->Lists().StartupValues().size(), 1u);
}

TEST_F(InspectWindowsTest, AStartupValueOfAnyLengthIsDeletedThroughTheList) {
  // Longer than any fixed buffer a row's text could be read back through.
  const std::string command = "C:\\windows\\notepad.exe " + std::string(3000, 'x');
  m_.registry.CreateKey(RegRoot::LocalMachine, kRun)
      ->WriteValue("Long One", RegValue::FromString(command));
  TForm1& main = app_->Main();
  main.Button9.Click();
  main.Button15.Click();
  ASSERT_EQ(main.List3.ItemCount(), 3);
  ASSERT_EQ(main.List3.ItemText(2), "Long One");
  EXPECT_EQ(main.List3.ItemText(2, 1), command);  // the row shows all of it
  main.List3.SetChecked(2, true);
  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  main.Button14.Click();
  EXPECT_FALSE(Has(RegRoot::LocalMachine, kRun, "Long One"));
  EXPECT_EQ(m_.dialogs.Shown().back().text, "Selected values successfully deleted!");
  EXPECT_EQ(main.List3.ItemCount(), 2);
}

TEST_F(InspectWindowsTest, DetailsShowsTheToolWindow) {
  TForm1& main = app_->Main();
  main.Button9.Click();
  main.xpButton14.Click();
  EXPECT_TRUE(app_->ToolWindow().IsVisible());
}

// Three tabs, then the rows of the first tab built from the values PrepareMachine wrote.
TEST_F(InspectWindowsTest, ToolWindowListsMovesAndRemovesStartupPrograms) {
  TfrmMain& tool = app_->ToolWindow();
  ASSERT_EQ(tool.PageControl1.TabCount(), 3);
  EXPECT_EQ(tool.PageControl1.TabText(0), "&Startup Programs");
  EXPECT_EQ(tool.PageControl1.TabText(1), "Services &Manager");
  EXPECT_EQ(tool.PageControl1.TabText(2),
            "&Keyboard Filter Drivers / Win.ini && System.ini (Special key)");
  EXPECT_EQ(tool.Label1.Text(),
            "NOTE: Some changes will not take effect until the Computer is restarted.");

  // HKCU, then HKLM, then HKLM_B; the DWORD value is left out.
  ASSERT_EQ(tool.ListView1.ItemCount(), 3);
  // The expected caption, the root code in the third column, and the tick: ticked means the value
  // is in Run, unticked means it is in Run_Bak.
  struct Row {
    const char* caption;
    const char* code;
    bool ticked;
  } rows[] = {{"Notepad", "HKCU", true}, {"Registry Tool", "HKLM", true}, {"Help", "HKLM_B", false}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tool.ListView1.ItemText(i), rows[i].caption);
    EXPECT_EQ(tool.ListView1.ItemText(i, 2), rows[i].code);
    EXPECT_EQ(tool.ListView1.IsChecked(i), rows[i].ticked);
    EXPECT_EQ(tool.RowEnabledMarker(i), rows[i].ticked);
  }
  // The program path comes from the quoted command: the quotes and the /A argument are dropped and
  // the path is in lower case.
  EXPECT_EQ(tool.RegistryRows()[0].programPath, "c:\\windows\\notepad.exe");
  // No Startup folder is recorded on the fake machine: the placeholder, without check boxes.
  ASSERT_EQ(tool.ListView1_2.ItemCount(), 1);
  EXPECT_EQ(tool.ListView1_2.ItemText(0), "No startup program found!");
  EXPECT_FALSE(tool.ListView1_2.HasCheckBoxes());

  ShownToolWindow();
  Screenshot(tool.Handle(), "tool_window_startup");

  // One real click each: unticking "Registry Tool" moves it to Run_Bak, ticking "Help"
  // moves it to Run. The change posts the move; settled, it has been made.
  ASSERT_TRUE(ClickCheckBox(tool.ListView1.Handle(), 1));
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(tool.ListView1.IsChecked(1));
  EXPECT_FALSE(Has(RegRoot::LocalMachine, kRun, "Registry Tool"));
  EXPECT_TRUE(Has(RegRoot::LocalMachine, kRunBak, "Registry Tool"));
  ASSERT_TRUE(ClickCheckBox(tool.ListView1.Handle(), 2));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(tool.ListView1.IsChecked(2));
  // The second click moves only Help; the first move stays as it was.
  EXPECT_FALSE(Has(RegRoot::LocalMachine, kRun, "Registry Tool"));
  EXPECT_TRUE(Has(RegRoot::LocalMachine, kRunBak, "Registry Tool"));
  EXPECT_TRUE(Has(RegRoot::LocalMachine, kRun, "Help"));
  EXPECT_FALSE(Has(RegRoot::LocalMachine, kRunBak, "Help"));
  EXPECT_FALSE(tool.RowEnabledMarker(1));
  EXPECT_TRUE(tool.RowEnabledMarker(2));
  // A click that changed nothing moves nothing.
  tool.ListView1MouseUp(1);
  EXPECT_TRUE(Has(RegRoot::LocalMachine, kRunBak, "Registry Tool"));

  // Removing for good, with No then Yes.
  ::SetFocus(tool.ListView1.Handle());
  // Removing for good works on the selected row of the list that has the focus; the first answer,
  // No, keeps the value in Run.
  tool.ListView1.Select(0);
  m_.dialogs.QueueAnswer(MessageAnswer::No);
  tool.mnuDelClick();
  EXPECT_TRUE(Has(RegRoot::CurrentUser, kRun, "Notepad"));
  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  tool.mnuDelClick();
  // Yes deletes the value from Run without parking it in Run_Bak, and the row goes. The question
  // makes its second button the default, so Enter alone removes nothing.
  EXPECT_FALSE(Has(RegRoot::CurrentUser, kRun, "Notepad"));
  EXPECT_FALSE(Has(RegRoot::CurrentUser, kRunBak, "Notepad"));
  EXPECT_EQ(tool.ListView1.ItemCount(), 2);
  const auto& ask = m_.dialogs.Shown().back();
  EXPECT_EQ(ask.text, "Remove [Notepad] from this list?");
  EXPECT_EQ(ask.caption, "This action can not be undone!");
  EXPECT_TRUE(ask.secondButtonDefault);
  EXPECT_EQ(ask.owner, tool.Handle());
}

// Each change of the box, as a click makes it (the list's own change notification).
TEST_F(InspectWindowsTest, TickingBackAndForthFollowsEveryChange) {
  TfrmMain& tool = ShownToolWindow();
  for (int click = 1; click <= 4; ++click) {
    tool.ListView1.SetChecked(0, !tool.ListView1.IsChecked(0));
    ASSERT_TRUE(Settle());
    // Odd clicks untick and even clicks tick again: click 1 leaves Notepad only in Run_Bak, and
    // click 2 puts it back in Run only.
    const bool live = click % 2 == 0;  // Notepad starts ticked, in Run
    EXPECT_EQ(tool.ListView1.IsChecked(0), live) << click;
    EXPECT_EQ(Has(RegRoot::CurrentUser, kRun, "Notepad"), live) << click;
    EXPECT_EQ(Has(RegRoot::CurrentUser, kRunBak, "Notepad"), !live) << click;
  }
}

TEST_F(InspectWindowsTest, AFailedMoveIsReportedAndTheRowStays) {
  // With the key there and its value changes failing, the move to Run_Bak fails at the write; the
  // error box carries the system's text and code, and the value stays in Run.
  m_.registry.CreateKey(RegRoot::CurrentUser, kRunBak);
  m_.registry.FailValueChanges(RegRoot::CurrentUser, kRunBak);
  TfrmMain& tool = ShownToolWindow();
  // The box changes and changes back: the change arrived, the move did not happen.
  tool.ListView1.SetChecked(0, false);
  ASSERT_TRUE(Settle());
  ASSERT_FALSE(m_.dialogs.Shown().empty());
  EXPECT_EQ(m_.dialogs.Shown().back().text,
            "Cannot move [Notepad] between the startup keys!\r\nAccess is denied. (error 5)");
  EXPECT_EQ(m_.dialogs.Shown().back().caption, "Error");
  EXPECT_TRUE(Has(RegRoot::CurrentUser, kRun, "Notepad"));  // never lost
  EXPECT_TRUE(tool.ListView1.IsChecked(0));
  EXPECT_TRUE(tool.RowEnabledMarker(0));
}

TEST_F(InspectWindowsTest, AStaleRowReloadsAndMovesNothing) {
  TfrmMain& tool = ShownToolWindow();
  // The main window's page deletes the value behind the tool window's back.
  m_.registry.OpenKey(RegRoot::LocalMachine, kRun, platform::RegAccess::All)->DeleteValue("Registry Tool");
  tool.ListView1.SetChecked(1, false);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(Has(RegRoot::LocalMachine, kRunBak, "Registry Tool"));
  ASSERT_EQ(tool.ListView1.ItemCount(), 2);  // reloaded: Notepad and Help
  EXPECT_EQ(tool.ListView1.ItemText(1), "Help");
}

TEST_F(InspectWindowsTest, ContextMenuFollowsTheFocusedListsSelection) {
  TfrmMain& tool = app_->ToolWindow();
  tool.Show();
  EXPECT_EQ(tool.PopupMenu1.ItemText(TfrmMain::kRemoveCommand), "&Remove from Startup List");
  EXPECT_EQ(tool.PopupMenu1.ItemText(TfrmMain::kDetailCommand), "&Detail Information");
  ::SetFocus(tool.ListView1.Handle());
  // The pop-up's items are worked out each time it opens: with nothing selected Remove is
  // disabled, and once a row is selected both items are enabled.
  tool.PopupMenu1Popup();
  EXPECT_FALSE(tool.PopupMenu1.IsItemEnabled(TfrmMain::kRemoveCommand));
  tool.ListView1.Select(1);
  tool.PopupMenu1Popup();
  EXPECT_TRUE(tool.PopupMenu1.IsItemEnabled(TfrmMain::kRemoveCommand));
  EXPECT_TRUE(tool.PopupMenu1.IsItemEnabled(TfrmMain::kDetailCommand));
}

// A shortcut in the Startup folder is removed by its own name only: one swapped for a link
// to another file stays, and so does that file, and the user is told why.
TEST_F(InspectWindowsTest, StartupFolderRemovalNeverFollowsALink) {
  const std::string startup = "C:\\users\\me\\Start Menu\\Startup";
  // The Startup folder is found through the Shell Folders value and holds one plain shortcut and
  // one link to a document outside the folder.
  m_.registry
      .CreateKey(RegRoot::CurrentUser,
                 "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")
      ->WriteValue("Startup", RegValue::FromString(startup));
  m_.files.PutFile(startup + "\\a plain.lnk", "shortcut");
  m_.files.PutFile("C:\\victim\\precious.doc", "the user's document");
  // Unmarked, as Wine shows a host link: it looks like the file it leads to.
  m_.files.MakeFileLink(startup + "\\b link.lnk", "C:\\victim\\precious.doc", false);
  TfrmMain& tool = ShownToolWindow();
  tool.LoadStartupPrograms();
  ASSERT_EQ(tool.ListView1_2.ItemCount(), 2);
  // The row whose caption is the given file name, or -1 when no row has it.
  auto rowOf = [&](const std::string& name) {
    for (int row = 0; row < tool.ListView1_2.ItemCount(); ++row)
      if (tool.ListView1_2.ItemText(row) == name) return row;
    return -1;
  };

  ::SetFocus(tool.ListView1_2.Handle());
  tool.ListView1_2.Select(rowOf("b link.lnk"));
  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  // Refused even after Yes: the link and the document both remain, the row stays, and a box owned
  // by the tool window starts with the reason.
  tool.mnuDelClick();
  EXPECT_TRUE(m_.files.FileExists("C:\\victim\\precious.doc"));
  EXPECT_TRUE(m_.files.Exists(startup + "\\b link.lnk"));
  EXPECT_EQ(tool.ListView1_2.ItemCount(), 2);
  const auto& told = m_.dialogs.Shown().back();
  EXPECT_EQ(told.text.rfind("Cannot remove [b link.lnk]: ", 0), 0u) << told.text;
  EXPECT_EQ(told.owner, tool.Handle());

  tool.ListView1_2.Select(rowOf("a plain.lnk"));
  m_.dialogs.QueueAnswer(MessageAnswer::Yes);
  // The plain shortcut is deleted and its row goes, leaving only the refused link.
  tool.mnuDelClick();
  EXPECT_FALSE(m_.files.Exists(startup + "\\a plain.lnk"));
  ASSERT_EQ(tool.ListView1_2.ItemCount(), 1);
  EXPECT_EQ(tool.ListView1_2.ItemText(0), "b link.lnk");
}

TEST_F(InspectWindowsTest, EmptyPlacesShowThePlaceholderAndItsClickDoesNothing) {
  // Run and Run_Bak are deleted under both roots, so the tool window finds no startup value at
  // all.
  for (const char* key : {kRun, kRunBak})
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine})
      m_.registry.DeleteKeyTree(root, key);
  TfrmMain& tool = app_->ToolWindow();
  tool.LoadStartupPrograms();
  ASSERT_EQ(tool.ListView1.ItemCount(), 1);
  EXPECT_EQ(tool.ListView1.ItemText(0), "No startup program found!");
  EXPECT_FALSE(tool.ListView1.HasCheckBoxes());
  // A click on the placeholder moves nothing; the read-only open failing shows that no Run key was
  // created by the click either.
  tool.ListView1MouseUp(0);
  EXPECT_FALSE(m_.registry.OpenKey(RegRoot::CurrentUser, kRun, platform::RegAccess::Read));
}

TEST_F(InspectWindowsTest, TheTrapMessageEndsTheApplication) {
  ::SendMessageW(app_->ToolWindow().Handle(), TfrmMain::kEndApplicationMessage, 0, 0);
  MSG m;
  bool quit = false;
  // The whole queue is drained, since WM_QUIT may come after other messages that were already
  // waiting.
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message == WM_QUIT) quit = true;
  EXPECT_TRUE(quit);
}

}  // namespace
}  // namespace morvanta::ui
