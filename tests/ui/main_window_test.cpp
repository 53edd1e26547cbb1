// The main window and its companions, created for real under Wine: pages, buttons, status
// panels, hints, the question boxes, the action chooser setting, and a screenshot of each page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "main_window_fixture.h"
#include "ui_test_util.h"
#include "database/container.h"
#include "platform/fake/fake_platform.h"
#include "morvanta_version.h"
#include "platform/text.h"
#include "runs/quick_scan.h"
#include "support/message_box_robot.h"
#include "platform/win32/win32_platform.h"
#include "app/window_components.h"
#include "ui/application.h"

namespace morvanta::ui {
namespace {

using ::morvanta::ui::test_util::Screenshot;
using ::morvanta::ui::test_util::Settle;

// Each window is looked up through app_->Get and its caption compared whole. Visibility must be
// true for Main and false for every other id in the table, so a companion window that shows itself
// at start fails here, and the streamed caption names it.
TEST_F(MainWindowTest, WindowsExistWithTheirCaptionsAndOnlyTheMainOneShows) {
  struct Expected {
    WindowId id;
    const char* caption;
  } windows[] = {
      {WindowId::Main, "Morvanta Pro - SE"},
      {WindowId::Chooser, "Select your action"},
      {WindowId::FullScan, "Full scan process!"},
      {WindowId::Upgrade, "Upgrading..."},
      {WindowId::QuarantineManager, "Quarantine Manager"},
      {WindowId::ToolWindow, "Runtime & Process Manager"},
      {WindowId::LogOptimizer, "Log Optimizer"},
      {WindowId::IgnoreList, "Ignore list (Built 20.03.2006)"},
      {WindowId::Language, "Select language"},
      {WindowId::ReportManager, "Report Manager"},
  };
  for (const auto& w : windows) {
    Window& window = app_->Get(w.id);
    EXPECT_EQ(window.Caption(), w.caption);
    EXPECT_EQ(window.IsVisible(), w.id == WindowId::Main) << w.caption;
  }
}

// The test has two halves. The first compares each window's component registry with the table
// app::ComponentsOf gives for that id, name by name and in the same order. The second checks that
// a caption set through a registry entry reaches the real control.
TEST_F(MainWindowTest, EachWindowRegistersItsComponentsInTheTablesOrder) {
  // This local struct named Window hides the ui Window type inside this test body. It holds the
  // registry by reference, so the entries read below are the live ones.
  struct Window {
    app::WindowId id;
    const ComponentRegistry& registry;
  } windows[] = {{app::WindowId::Main, app_->Main().Components()},
                 {app::WindowId::Chooser, app_->Chooser().Components()},
                 {app::WindowId::FullScan, app_->DriveWindow().Components()},
                 {app::WindowId::QuarantineManager, app_->QuarantineWindow().Components()},
                 {app::WindowId::ToolWindow, app_->ToolWindow().Components()}};
  for (const auto& w : windows) {
    const auto& table = app::ComponentsOf(w.id);
    const auto& entries = w.registry.Entries();
    // This is an ASSERT rather than an EXPECT, so a size mismatch stops the test before the index
    // loop reads past the shorter vector. The window id is printed as an int to name the window
    // that failed.
    ASSERT_EQ(entries.size(), table.size()) << static_cast<int>(w.id);
    for (size_t i = 0; i < table.size(); ++i) {
      EXPECT_EQ(entries[i].name, table[i].name);
      // The program writes its own texts into these two labels.
      const std::string name = table[i].name;
      if (name == "Label2" || name == "Label3") continue;
      EXPECT_EQ(entries[i].caption(), table[i].caption) << name;
    }
  }
  // A caption set through the registry shows on the control.
  app_->Main().Components().Entries()[2].setCaption("Scannen");
  EXPECT_EQ(app_->Main().Button4.Text(), "Scannen");
  // Entry 0 of the tool window's registry drives the popup menu item with id kRemoveCommand. The
  // '&' is expected to reach the item text unchanged.
  app_->ToolWindow().Components().Entries()[0].setCaption("&Entfernen");
  EXPECT_EQ(app_->ToolWindow().PopupMenu1.ItemText(TfrmMain::kRemoveCommand), "&Entfernen");
}

// Panel 0 of sb1 carries the hint of the control under the pointer. A WM_MOUSEMOVE on Button7
// fills it. A WM_SETCURSOR naming Label2, a control with no hint, must empty it. A second pass
// over Button7 must fill it again.
TEST_F(MainWindowTest, TheHintPanelClearsOverAControlWithoutAHint) {
  TForm1& main = app_->Main();
  ::SendMessageW(main.Button7.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(main.sb1.PanelText(0), "Update virus database via internet.");
  ::SendMessageW(main.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(main.Label2.Handle()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(main.sb1.PanelText(0), "");
  ::SendMessageW(main.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(main.Button7.Handle()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  ::SendMessageW(main.Button7.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(main.sb1.PanelText(0), "Update virus database via internet.");
}

// The title lives on the separate application window, not on the main form.
TEST_F(MainWindowTest, TheTaskBarShowsTheApplicationTitle) {
  // The application window carries the title and owns the main window, which therefore
  // has no task bar button of its own.
  HWND appWindow = app_->AppWindow().Handle();
  EXPECT_EQ(app_->AppWindow().Caption(), "Morvanta Pro v4 - SE");
  EXPECT_EQ(::GetWindow(app_->Main().Handle(), GW_OWNER), appWindow);
  // The application window must lack WS_EX_TOOLWINDOW, because that style would keep it off the
  // task bar and leave the program with no button there at all.
  EXPECT_EQ(::GetWindowLongPtrW(appWindow, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
}

TEST_F(MainWindowTest, TheOtherWindowsOpenCentred) {
  // SPI_GETWORKAREA gives the desktop minus the task bar, so "centred" is measured against that
  // area and not the full screen.
  RECT area = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  for (WindowId id : {WindowId::ToolWindow, WindowId::QuarantineManager, WindowId::Chooser}) {
    RECT r = {};
    ::GetWindowRect(app_->Get(id).Handle(), &r);
    // A tolerance of 2 pixels absorbs integer halving. For example, a work area of 0..1024 has
    // centre 512, and a window spanning 300..723 has centre 511, which passes.
    EXPECT_NEAR((r.left + r.right) / 2, (area.left + area.right) / 2, 2) << static_cast<int>(id);
    EXPECT_NEAR((r.top + r.bottom) / 2, (area.top + area.bottom) / 2, 2) << static_cast<int>(id);
  }
}

// Panel 1 shows the product caption. Panel 2 and Label2 both show "Last Update: " followed by the
// fixture's kDate.
TEST_F(MainWindowTest, StatusPanelsAndTheDateTexts) {
  TForm1& main = app_->Main();
  EXPECT_EQ(main.sb1.PanelText(1), "Morvanta Pro - SE");
  EXPECT_EQ(main.sb1.PanelText(2), std::string("Last Update: ") + kDate);
  EXPECT_EQ(main.Label2.Text(), std::string("Last Update: ") + kDate);
  EXPECT_EQ(main.welcomeGroup.Text(), "Welcome");
  EXPECT_TRUE(main.AbortFlag());  // showing the window sets it

  ::SendMessageW(main.Button7.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(main.sb1.PanelText(0), "Update virus database via internet.");
  ::SendMessageW(main.Button17.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(main.sb1.PanelText(0), "Exit program.");
}

// Each click must land on the expected page index, with exactly one of the representative controls
// visible.
TEST_F(MainWindowTest, ButtonsSwitchPagesAndBackReturns) {
  TForm1& main = app_->Main();
  EXPECT_EQ(main.ActivePage(), TForm1::kStartPage);
  // Each step clicks a button and expects the page with this control to be the only one shown.
  struct Step {
    Button* button;
    int page;
    Control* onPage;
  } steps[] = {
      {&main.Button9, TForm1::kStartupPage, &main.List3},
      {&main.Button16, TForm1::kStartPage, &main.Button4},
      {&main.Button18, TForm1::kAboutPage, &main.aboutTitle},
      {&main.Button19, TForm1::kStartPage, &main.Button4},
      {&main.Button8, TForm1::kProcessPage, &main.List2},
      {&main.Button13, TForm1::kStartPage, &main.Button4},
      {&main.xpButton15, TForm1::kServicePage, &main.ListView2},
      {&main.xpButton8, TForm1::kStartPage, &main.Button4},
  };
  // There is one control per page. List1 is never a step's onPage, so the result page must stay
  // hidden through every step.
  Control* pageControls[] = {&main.Button4, &main.List1, &main.List2, &main.List3,
                             &main.aboutTitle, &main.ListView2};
  for (const auto& s : steps) {
    s.button->Click();
    // Settle has to report that the click and what it posted were handled. Otherwise the page
    // checks would read a half-switched state, so the test stops instead.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(main.ActivePage(), s.page);
    for (Control* c : pageControls) EXPECT_EQ(c->IsVisible(), c == s.onPage);
  }
  // The last step returned to the start page, so the start page's control shows and the process
  // page's list is hidden.
  EXPECT_TRUE(main.Button4.IsVisible());
  EXPECT_FALSE(main.List2.IsVisible());
}

TEST_F(MainWindowTest, AboutPageShowsTheReleaseVersion) {
  TForm1& main = app_->Main();
  main.Button18.Click();
  ASSERT_TRUE(Settle());
  // The version label is looked up as a sibling of aboutTitle, under the same parent page.
  HWND page = ::GetParent(main.aboutTitle.Handle());
  // The text is matched exactly. The literal "Version " and MORVANTA_VERSION are joined at compile
  // time, so the label must carry the release version string with nothing else.
  HWND version = ::FindWindowExW(page, nullptr, WC_STATICW,
                                 platform::win32::Wide("Version " MORVANTA_VERSION).c_str());
  ASSERT_NE(version, nullptr);
  EXPECT_TRUE(::IsWindowVisible(version));
  // Button19 returns to the start page, the same way it did in the page-switching steps.
  main.Button19.Click();
  ASSERT_TRUE(Settle());
}

TEST_F(MainWindowTest, ScanAsksFirstAndFixStartsDisabled) {
  TForm1& main = app_->Main();
  // Fix (Button2) and xpButton5 start disabled. They become usable only through SetFixEnabled or a
  // scan that found alerts.
  EXPECT_FALSE(main.Button2.IsEnabled());
  EXPECT_FALSE(main.xpButton5.IsEnabled());
  // ClickAndAnswer returns the question's text. Answering No still leaves the result page active,
  // as the next check shows.
  std::string question = ClickAndAnswer(main.Button4, platform::MessageAnswer::No);
  EXPECT_EQ(main.ActivePage(), TForm1::kResultPage);
  EXPECT_EQ(question,
            "Would you like to scan your computer for Viruses, Malwares, Worms, Spyware & "
            "Adware?\r\n\r\nImportant note:\r\nBefore scanning please close Internet "
            "Explorer/Internet Browsers and all Active Applications.");
  // A single SetFixEnabled call enables both buttons together.
  main.SetFixEnabled(true);
  EXPECT_TRUE(main.Button2.IsEnabled());
  EXPECT_TRUE(main.xpButton5.IsEnabled());
  // The fix question is answered No, so nothing is changed on disk.
  EXPECT_EQ(ClickAndAnswer(main.Button2, platform::MessageAnswer::No),
            "Do you want to fix selected alerts?");
}

TEST_F(MainWindowTest, AWholeScanInTheRealWindow) {
  for (const char* name : {"worm-one.exe", "worm-two.dll"})
    ASSERT_TRUE(p_.files.WriteAll(folder_ + name, std::string("worm file ") + name));
  // The database text has a date line, then two entries naming files that exist, then one naming a
  // file that was never written, then "_end". Only the two written files are expected to become
  // alerts.
  const std::string text = std::string(kDate) + "\r\n/0/[Worm.One]:" + folder_ +
                           "worm-one.exe\r\n/0/[Worm.Two]:" + folder_ + "worm-two.dll\r\n"
                           "[Worm.Absent]:" + folder_ + "absent.exe\r\n_end\r\n";
  session_->Database().SetText(std::vector<uint8_t>(text.begin(), text.end()));
  TForm1& main = app_->Main();
  EXPECT_FALSE(main.Button3.IsEnabled());  // "Abort" before a scan
  // The user: Yes to the scan, a look at the page while the scan asks about the full drive
  // scan, No to that, OK to the pointer to "Fix".
  struct Seen {
    std::string question, offer, notice;
  };
  // Button4.Click blocks inside modal message boxes, so a separate thread has to find them and
  // press them. Each wait is bounded by its timeout in milliseconds. If a box never appears, its
  // field stays empty and the expectations below fail instead of hanging.
  auto user = std::async(std::launch::async, [&] {
    Seen seen;
    using testing::PressMessageBoxButton;
    using testing::WaitForMessageBox;
    if (auto q = WaitForMessageBox("Question", 10000)) {
      seen.question = q->text;
      PressMessageBoxButton(q->window, platform::MessageAnswer::Yes);
    }
    if (auto offer = WaitForMessageBox("Alert", 20000)) {
      seen.offer = offer->text;
      // The screenshot is taken while the Alert box is still open, so it shows the results page in
      // the middle of the scan.
      Screenshot(main.Handle(), "results_page_during_scan");
      PressMessageBoxButton(offer->window, platform::MessageAnswer::No);
    }
    if (auto notice = WaitForMessageBox("Information", 10000)) {
      seen.notice = notice->text;
      PressMessageBoxButton(notice->window, platform::MessageAnswer::Ok);
    }
    return seen;
  });
  main.Button4.Click();
  // get() waits until the helper thread has dealt with all three boxes or given up on them. Settle
  // then handles whatever the scan posted before the page is checked.
  const Seen seen = user.get();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(main.ActivePage(), TForm1::kResultPage);
  EXPECT_NE(seen.question.find("Would you like to scan your computer"), std::string::npos);
  // Only the first 11 characters are checked. They fix the count at 2, one for each file that
  // exists.
  EXPECT_EQ(seen.offer.substr(0, 11), "You have 2 ");
  EXPECT_EQ(seen.notice, "Click on \"Fix\" button to fix selected tasks by quick report!");
  ASSERT_EQ(main.List1.ItemCount(), 2);
  EXPECT_EQ(main.List1.ItemText(0), "Infected with Worm.One");
  EXPECT_EQ(main.List1.ItemText(1), "Infected with Worm.Two");
  // Every alert row starts ticked.
  EXPECT_TRUE(main.List1.IsChecked(0) && main.List1.IsChecked(1));
  EXPECT_NE(main.Memo2.Text().find("2 Dangerous files have been found on your computer."),
            std::string::npos);
  EXPECT_TRUE(main.Button2.IsEnabled() && main.xpButton5.IsEnabled());
  EXPECT_TRUE(main.Button1.IsEnabled());
  // Abort is disabled again once the scan has ended.
  EXPECT_FALSE(main.Button3.IsEnabled());
  EXPECT_TRUE(main.Button6.IsVisible());
  EXPECT_EQ(main.sb1.PanelText(0), "Scan process finished.");
  ASSERT_EQ(session_->Scan().Alerts().Size(), 2u);
  EXPECT_EQ(session_->Scan().Alerts()[1].LineIndex, 1);
  Screenshot(main.Handle(), "results_page_after_scan");
  for (const char* name : {"worm-one.exe", "worm-two.dll"}) p_.files.DeleteFile(folder_ + name);
}

// Started without files.dat: the scan button asks, then refuses with the reason, and no
// line, box or status says "clean" (a file the database would name may well be there).
TEST_F(MainWindowTest, WithoutADatabaseTheScanRefusesAndNeverSaysClean) {
  using platform::MessageAnswer;
  // Both the file and the in-memory text are removed. The ASSERT on LoadDatabase confirms the
  // session really has no usable database before the scan is tried.
  ASSERT_TRUE(p_.files.DeleteFile(folder_ + "files.dat"));
  session_->Database().SetText({});
  ASSERT_FALSE(session_->LoadDatabase().ok());
  TForm1& main = app_->Main();
  // Answering takes caption and answer pairs in the order the boxes appear, and returns the texts
  // it saw. seen[1] is therefore the Error box.
  const auto seen = Answering({{"Question", MessageAnswer::Yes}, {"Error", MessageAnswer::Ok}},
                              [&] { main.Button4.Click(); });
  ASSERT_TRUE(Settle());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[1].find("The scan cannot run"), std::string::npos) << seen[1];
  EXPECT_NE(seen[1].find("files.dat"), std::string::npos) << seen[1];
  // Lowering the text first catches "clean" in any letter case, in the box and in the log alike.
  EXPECT_EQ(platform::AsciiLower(seen[1]).find("clean"), std::string::npos) << seen[1];
  EXPECT_EQ(platform::AsciiLower(main.Memo2.Text()).find("clean"), std::string::npos) << main.Memo2.Text();
  EXPECT_NE(main.Memo2.Text().find("Not scanned: "), std::string::npos) << main.Memo2.Text();
  EXPECT_EQ(main.List1.ItemCount(), 0);
  EXPECT_FALSE(main.Button2.IsEnabled());
  // Button1 stays enabled even after a refused scan.
  EXPECT_TRUE(main.Button1.IsEnabled());
  EXPECT_EQ(main.sb1.PanelText(0), "Scan process aborted.");
}

// A file another program holds inside a flagged folder is named in the log with the
// system's reason and counted, never "infected" with the digest of nothing; without the list
// of startup keys the scan says so too, and a scan that finds nothing then is not "clean".
TEST_F(MainWindowTest, WhatTheScanCouldNotExamineIsLoggedAndCounted) {
  using platform::MessageAnswer;
  // This folder holds one file. The database entry names the folder and not the file.
  const std::string dir = folder_ + "flagged";
  ASSERT_TRUE(p_.files.CreateDirectory(dir));
  ASSERT_TRUE(p_.files.WriteAll(dir + "\\held.dll", "held by its own program"));
  // The exclusive handle stays open until held.reset() at the end, so the scan cannot open the
  // file. The reset has to come before the delete, or the delete would fail against the open
  // handle.
  auto held = p_.files.OpenExclusive(dir + "\\held.dll");
  ASSERT_TRUE(held);
  // In the C++ literal, "\\\\" writes two backslashes after dir into the database line.
  std::string text = std::string(kDate) + "\r\n[Worm.Dir]:" + dir + "\\\\\r\n_end\r\n";
  session_->Database().SetText(std::vector<uint8_t>(text.begin(), text.end()));
  TForm1& main = app_->Main();
  Answering({{"Question", MessageAnswer::Yes}, {"Alert", MessageAnswer::No}, {"Information", MessageAnswer::Ok}},
            [&] { main.Button4.Click(); });
  ASSERT_TRUE(Settle());
  const std::string log = main.Memo2.Text();
  // The log line has the form ": Cannot open file (", then the system's reason, then ") " and the
  // path. The two finds check each side of the reason.
  EXPECT_NE(log.find(": Cannot open file ("), std::string::npos) << log;
  EXPECT_NE(log.find(") " + dir + "\\held.dll"), std::string::npos) << log;
  EXPECT_EQ(log.find("d41d8cd98f00b204e9800998ecf8427e"), std::string::npos) << log;
  EXPECT_NE(log.find("1 place could not be examined."), std::string::npos) << log;
  // The file that could not be opened must not become an alert.
  EXPECT_FALSE(session_->Scan().Alerts().IsAlertPath(dir + "\\held.dll"));
  held.reset();
  p_.files.DeleteFile(dir + "\\held.dll");
  p_.files.RemoveDirectory(dir);

  // Nothing found, but no list of startup keys: a warning, not "clean".
  ASSERT_TRUE(p_.files.DeleteFile(folder_ + "RegBase.rgk"));
  // This database has no entries at all. With RegBase.rgk deleted, the result box is captioned
  // "Scan incomplete" instead of "Information".
  text = std::string(kDate) + "\r\n_end\r\n";
  session_->Database().SetText(std::vector<uint8_t>(text.begin(), text.end()));
  const auto seen = Answering({{"Question", MessageAnswer::Yes}, {"Scan incomplete", MessageAnswer::Ok}},
                              [&] { main.Button4.Click(); });
  ASSERT_TRUE(Settle());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[1].find("this computer may not be clean"), std::string::npos) << seen[1];
  EXPECT_NE(seen[1].find("1 place could not be examined."), std::string::npos) << seen[1];
  EXPECT_NE(main.Memo2.Text().find(folder_ + "RegBase.rgk"), std::string::npos) << main.Memo2.Text();
  EXPECT_EQ(main.Memo2.Text().find("Your computer is clean"), std::string::npos) << main.Memo2.Text();
  // The only row is the kNotAllExamined notice, not a detection.
  ASSERT_EQ(main.List1.ItemCount(), 1);
  EXPECT_EQ(main.List1.ItemText(0), runs::kNotAllExamined);
}

TEST_F(MainWindowTest, AddToQuarantineStoresTheTickedAlertsThenOffersTheFix) {
  using platform::MessageAnswer;
  const std::string one = folder_ + "q-one.exe", two = folder_ + "q-two.dll";
  for (const std::string& path : {one, two}) ASSERT_TRUE(p_.files.WriteAll(path, "worm " + path));
  const std::string text = std::string(kDate) + "\r\n/0/[Worm.One]:" + one + "\r\n/0/[Worm.Two]:" + two +
                           "\r\n_end\r\n";
  session_->Database().SetText(std::vector<uint8_t>(text.begin(), text.end()));
  TForm1& main = app_->Main();
  // Yes to the scan, No to the full drive scan, OK to the pointer to "Fix".
  Answering({{"Question", MessageAnswer::Yes}, {"Alert", MessageAnswer::No}, {"Information", MessageAnswer::Ok}},
            [&] { main.Button4.Click(); });
  ASSERT_EQ(main.List1.ItemCount(), 2);
  // Unticking row 1 leaves only q-one.exe selected for quarantine.
  main.List1.SetChecked(1, false);  // the user keeps q-two.dll
  // Three boxes are expected: the add question answered Yes, the result answered OK, then the fix
  // offer answered No.
  const auto seen = Answering({{"Question", MessageAnswer::Yes},
                               {"Information", MessageAnswer::Ok},
                               {"Question", MessageAnswer::No}},
                              [&] { main.xpButton5.Click(); });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "Do you want to add selected alerts in Quarantine?");
  // The count is 1 because only one row was ticked. This box separates its lines with "\r" alone.
  EXPECT_EQ(seen[1], "1 alerts have been added to quarantine!\r\rNote:\rTo Clean reported tasks please "
                     "click on Fix Button");
  EXPECT_EQ(seen[2], "Do you want to fix selected alerts?");
  remedy::QuarantineStore& store = session_->Quarantine();
  EXPECT_TRUE(store.IsInQuarantine(one));
  EXPECT_FALSE(store.IsInQuarantine(two));
  // Quarantining copies a file in without removing the original, and declining the fix leaves both
  // files where they are.
  EXPECT_TRUE(p_.files.FileExists(one) && p_.files.FileExists(two));  // No to the fix
  EXPECT_NE(main.Memo2.Text().find(": File added " + one), std::string::npos);
  EXPECT_EQ(main.sb1.PanelText(0), "Process finished.");
  EXPECT_TRUE(main.Button2.IsEnabled() && main.xpButton5.IsEnabled() && main.Button1.IsEnabled());
  EXPECT_FALSE(main.Button3.IsEnabled());

  // The store is cleared and its folder removed so that later runs start with an empty quarantine.
  EXPECT_TRUE(store.ClearQuarantine());
  p_.files.RemoveDirectory(store.Folder());
  for (const std::string& path : {one, two}) p_.files.DeleteFile(path);
}

TEST_F(MainWindowTest, ListsHaveTheirColumns) {
  TForm1& main = app_->Main();
  struct Expected {
    ListView* list;
    std::vector<Column> columns;
  } lists[] = {
      {&main.List2, {{"Active process", 550}}},
      {&main.List3, {{"Program Key", 150}, {"Program Value", 300}}},
      {&main.ListView2, {{"Name", 130}, {"Path", 280}, {"Status", 60}, {"StartupType", 70}}},
  };
  for (const auto& l : lists) {
    ASSERT_EQ(l.list->ColumnCount(), static_cast<int>(l.columns.size()));
    for (size_t i = 0; i < l.columns.size(); ++i) {
      // Both the caption and the width of each column must match exactly.
      EXPECT_EQ(l.list->ColumnAt(static_cast<int>(i)).caption, l.columns[i].caption);
      EXPECT_EQ(l.list->ColumnAt(static_cast<int>(i)).width, l.columns[i].width);
    }
  }
  // In a static control's text, "&&" is how a literal '&' is written. Text() returns the raw form.
  EXPECT_EQ(main.wormsLabel.Text(), "Worms && Viruses list:");
  EXPECT_EQ(main.cbx1.Text(), "Delete process from your hard drive!");
  EXPECT_FALSE(main.cbx1.IsChecked());
}

TEST_F(MainWindowTest, ChooserRemembersItsCheckBox) {
  TForm2& chooser = app_->Chooser();
  EXPECT_TRUE(chooser.c1.IsChecked());  // no key yet: the design state
  chooser.Show();
  ASSERT_TRUE(Settle());
  // While the chooser is shown, the main window must be either hidden or disabled.
  EXPECT_FALSE(app_->Main().IsVisible() && ::IsWindowEnabled(app_->Main().Handle()));
  chooser.c1.SetChecked(false);
  // CloseClick has to re-enable the main window and store the box's state.
  chooser.CloseClick();
  EXPECT_TRUE(::IsWindowEnabled(app_->Main().Handle()));
  platform::RegistryObject reg(p_.registry);
  // The Options key must exist after the close, and value "0" holds 0 for the unchecked box.
  ASSERT_TRUE(reg.OpenKey("Software\\Quorrin\\Morvanta Pro\\Options", false));
  EXPECT_EQ(reg.ReadInteger("0"), 0u);

  // A chooser made now starts unchecked.
  TForm2 second(app_->Main(), p_.registry);
  EXPECT_FALSE(second.c1.IsChecked());
}

TEST_F(MainWindowTest, ScreenshotsOfEveryPage) {
  TForm1& main = app_->Main();
  // Pages 0 up to kPageCount-1 are each shown and saved as main_page followed by the page number.
  for (int page = 0; page < TForm1::kPageCount; ++page) {
    main.ShowPage(page);
    ASSERT_TRUE(Settle());
    Screenshot(main.Handle(), "main_page" + std::to_string(page));
  }
}

TEST(MainWindowRefusal, OldSystemsAreRefusedWithMessage61) {
  // This test runs entirely over the fake platform, without real windows.
  platform::fake::FakePlatform machine;
  platform::OsVersion w2k;
  w2k.platformId = 2;
  w2k.major = 5;
  w2k.build = 2195;
  w2k.productType = 1;
  // The fake reports this OsVersion, and CreateWindows is expected to refuse it.
  machine.system.SetVersion(w2k);
  app::Session session(machine.Get());
  Application app(session);
  // A false return from CreateWindows means the program stops before it creates any window.
  EXPECT_FALSE(app.CreateWindows());
  // Nothing else starts: no database load, whose failure would show a box of its own.
  ASSERT_EQ(machine.dialogs.Shown().size(), 1u);
  const auto& shown = machine.dialogs.Shown()[0];
  EXPECT_EQ(shown.text,
            "Morvanta Pro v4 only supports Microsoft Windows XP, Vista and Win7 platform.");
  EXPECT_EQ(shown.caption, "Morvanta Pro");
  EXPECT_EQ(shown.icon, platform::MessageIcon::Error);
  // The refusal box is shown on top and brought to the foreground.
  EXPECT_TRUE(shown.topmost && shown.setForeground);
}

// A fresh fake machine has no files.dat, so the database load fails. CreateWindows still returns
// true.
TEST(MainWindowRefusal, UnreadableDatabaseIsReportedAndTheProgramGoesOn) {
  platform::fake::FakePlatform machine;
  app::Session session(machine.Get());
  Application app(session);
  EXPECT_TRUE(app.CreateWindows());
  ASSERT_EQ(machine.dialogs.Shown().size(), 1u);
  const auto& shown = machine.dialogs.Shown()[0];
  // The box quotes the full path from ProgramFile, followed by the system's reason for the
  // failure.
  EXPECT_EQ(shown.text, "Cannot open file \"" + session.ProgramFile("files.dat") +
                            "\". The system cannot find the file specified.");
  EXPECT_EQ(shown.caption, "Error");
  EXPECT_EQ(shown.icon, platform::MessageIcon::Error);
  EXPECT_TRUE(shown.topmost && shown.setForeground);
  // The error box is owned by the main window, which already exists by the time the load is
  // reported.
  EXPECT_EQ(shown.owner, app.Main().Handle());
}

}  // namespace
}  // namespace morvanta::ui
