// The drive window of the full drive scan, for real under Wine: it opens from the quick
// scan's offer with the main window disabled and Wine's host drive unticked, follows the
// user's ticks, starts the scan a second after "Scan", and "Abort" asks whether to scan
// after all or to fix at once. The copies the scan finds get lines of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <utility>
#include <vector>
#include <string>

#include "main_window_fixture.h"
#include "runs/full_drive_scan.h"
#include "scan/file_digest.h"
#include "ui_test_util.h"

namespace morvanta::ui {
namespace {

using platform::MessageAnswer;
using testing::PressMessageBoxButton;
using testing::WaitForMessageBox;

class DriveWindowTest : public MainWindowTest {
 protected:
  void TearDown() override {
    p_.files.DeleteFile(worm_);
    for (auto path = planted_.rbegin(); path != planted_.rend(); ++path)
      if (!p_.files.DeleteFile(*path)) p_.files.RemoveDirectory(*path);
    MainWindowTest::TearDown();
  }

  // A quick scan that finds one worm; the user says Yes to it and Yes to the full scan.
  void ScanAndAcceptTheFullScan() {
    worm_ = folder_ + "drive-worm.exe";
    ASSERT_TRUE(p_.files.WriteAll(worm_, "the drive window's worm"));
    ScanAndAcceptTheFullScan("/0/[Worm.Drive]:" + worm_ + "\r\n");
  }

  // The same with the database's entries given.
  void ScanAndAcceptTheFullScan(const std::string& entries) {
    const std::string text = std::string(kDate) + "\r\n" + entries + "_end\r\n";
    session_->Database().SetText(std::vector<uint8_t>(text.begin(), text.end()));
    auto user = std::async(std::launch::async, [] {
      for (const char* caption : {"Question", "Alert"}) {
        auto box = WaitForMessageBox(caption, 20000);
        if (!box) return std::string("no box ") + caption;
        PressMessageBoxButton(box->window, MessageAnswer::Yes);
      }
      return std::string();
    });
    app_->Main().Button4.Click();
    ASSERT_EQ(user.get(), "");
    ASSERT_TRUE(test_util::Settle());
  }

  // Unticks every drive as a click on its box does, so that a scan walks nothing.
  void UntickEveryDrive() {
    ListView& list = app_->DriveWindow().cList1;
    for (int i = 0; i < list.ItemCount(); ++i) list.SetChecked(i, false);
    ASSERT_TRUE(test_util::Settle());
    for (int i = 0; i < list.ItemCount(); ++i) ASSERT_FALSE(list.IsChecked(i)) << i;
  }

  // Waits until the results page is back: "Quick scan" enabled again.
  ::testing::AssertionResult PageIsBack() {
    return test_util::PumpUntil([&] { return app_->Main().Button1.IsEnabled(); },
                                "back on the results page");
  }

  // Writes a file (or with no content, makes a folder) that the test's end removes.
  void Plant(const std::string& path, const std::string& content = {}) {
    planted_.push_back(path);
    ASSERT_TRUE(content.empty() ? p_.files.CreateDirectory(path) : p_.files.WriteAll(path, content))
        << path;
  }

  std::string worm_;
  std::vector<std::string> planted_;  // in the order made
};

TEST_F(DriveWindowTest, OpensWithTheFixedDrivesAndScansASecondAfterScan) {
  ScanAndAcceptTheFullScan();
  TForm3& drives = app_->DriveWindow();
  TForm1& main = app_->Main();
  ASSERT_TRUE(drives.IsVisible());
  EXPECT_FALSE(::IsWindowEnabled(main.Handle()));
  // Every fixed drive, ticked but for Wine's Z:, the host's whole file system.
  const std::vector<std::string> fixed =
      runs::SplitDrives(runs::ListDrives(p_, -1, platform::DriveType::Fixed));
  ASSERT_EQ(static_cast<size_t>(drives.cList1.ItemCount()), fixed.size());
  ASSERT_NE(std::find(fixed.begin(), fixed.end(), "Z:\\"), fixed.end());
  std::string ticked;
  for (int i = 0; i < drives.cList1.ItemCount(); ++i) {
    const bool host = fixed[i] == "Z:\\";
    EXPECT_EQ(drives.cList1.IsChecked(i), !host) << fixed[i];
    EXPECT_EQ(drives.cList1.ItemText(i), host ? "Z:\\  (the host's whole file system)" : fixed[i]);
    if (!host) ticked += fixed[i] + ";";
  }
  ASSERT_FALSE(ticked.empty());
  EXPECT_EQ(drives.SelectedDrives(), ticked);
  EXPECT_EQ(drives.Label1.Text(), "Scan drives " + ticked);
  EXPECT_EQ(drives.Memo1.Text(), catalog_().Text(common::Msg::FullScanPrompt) + "\r\n\r\n" +
                                     runs::HostRootNote("Z:\\"));
  ASSERT_EQ(main.List1.ItemCount(), 2);  // the header line waits for the full scan
  EXPECT_EQ(main.List1.ItemText(0), "Scanning...");
  test_util::Screenshot(drives.Handle(), "drive_window");

  UntickEveryDrive();
  ASSERT_TRUE(test_util::Settle());
  EXPECT_EQ(drives.SelectedDrives(), "");
  EXPECT_EQ(drives.Label1.Text(), "Scan drives ");
  drives.cList1.SetChecked(0, true);
  ASSERT_TRUE(test_util::Settle());
  ASSERT_TRUE(test_util::Settle());
  EXPECT_EQ(drives.SelectedDrives(), drives.cList1.ItemText(0) + ";");
  UntickEveryDrive();
  ASSERT_TRUE(test_util::Settle());
  ASSERT_EQ(drives.SelectedDrives(), "");  // a scan now walks nothing

  const auto seen = Answering({{"Alert", MessageAnswer::Ok}}, [&] {
    drives.xpButton1.Click();
    EXPECT_FALSE(drives.IsVisible());
    EXPECT_TRUE(::IsWindowEnabled(main.Handle()));
    EXPECT_TRUE(drives.TimerRunning());
    EXPECT_EQ(main.List1.ItemCount(), 2);  // not yet: a second later
    EXPECT_TRUE(PageIsBack());
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "You have 1 dangerous files in your computer, click \"Fix\" button to fix this tasks!");
  ASSERT_EQ(main.List1.ItemCount(), 1);
  EXPECT_EQ(main.List1.ItemText(0), "Infected with Worm.Drive");
  EXPECT_TRUE(main.Button2.IsEnabled() && main.xpButton5.IsEnabled());
  EXPECT_EQ(main.sb1.PanelText(0), "Scan process finished.");
  EXPECT_NE(main.Memo2.Text().find(": 1 Dangerous files have been found on your computer."),
            std::string::npos);
}

// Two worms, one the database knows by its digest and one by its name only, each with a copy
// elsewhere; the full scan walks the drives as ticked. Each copy gets a line naming the file
// it copies: the known one's ticked, the other's unticked with its reason shown while the
// pointer rests on it. The user unticks the known copy too, and "Fix" removes the two worms
// only.
TEST_F(DriveWindowTest, CopiesHaveLinesOfTheirOwnAndOnlyTickedLinesAreFixed) {
  const std::string known = folder_ + "known-worm.exe", named = folder_ + "named-worm.exe";
  const std::string knownCopy = folder_ + "copies\\known.bin";
  const std::string namedCopy = folder_ + "copies\\named-copy.bin";
  const std::string knownBytes = "a worm the database knows by its bytes";
  const std::string namedBytes = "a worm the database knows by its name";
  Plant(known, knownBytes);
  Plant(named, namedBytes);
  Plant(folder_ + "copies");
  Plant(knownCopy, knownBytes);
  Plant(namedCopy, namedBytes);
  const std::string digest =
      scan::DigestBytes(reinterpret_cast<const uint8_t*>(knownBytes.data()), knownBytes.size());
  ScanAndAcceptTheFullScan("/0/[Worm.Known]:" + known + "\r\n/" + digest + "/[Worm.Known]::\r\n" +
                           "/0/[Worm.Named]:" + named + "\r\n");
  TForm3& drives = app_->DriveWindow();
  TForm1& main = app_->Main();
  ASSERT_TRUE(drives.IsVisible());
  const auto seen = Answering({{"Alert", MessageAnswer::Ok}}, [&] {
    drives.xpButton1.Click();
    drives.Timer1Timer();  // now: the first test waits out the second
    EXPECT_TRUE(PageIsBack());
  });
  ASSERT_EQ(seen.size(), 1u);
  const scan::AlertList& alerts = session_->Scan().Alerts();
  const auto knownCopyAlert = alerts.IndexOf(knownCopy), namedCopyAlert = alerts.IndexOf(namedCopy);
  ASSERT_TRUE(knownCopyAlert && namedCopyAlert);
  const std::vector<std::string> lines = {
      "Infected with Worm.Known", "Infected with Worm.Named",
      runs::CopyLine(catalog_(), "Worm.Known", alerts[*knownCopyAlert].Path, known),
      runs::CopyLine(catalog_(), "Worm.Named", alerts[*namedCopyAlert].Path, named)};
  ASSERT_EQ(test_util::Captions(main.List1), lines);
  // The column holds the longest line; the list scrolls sideways to it.
  EXPECT_GE(ListView_GetColumnWidth(main.List1.Handle(), 0),
            ListView_GetStringWidth(main.List1.Handle(), platform::win32::Wide(lines[3]).c_str()));
  EXPECT_TRUE(main.List1.IsChecked(0) && main.List1.IsChecked(1) && main.List1.IsChecked(2));
  EXPECT_FALSE(main.List1.IsChecked(3));
  EXPECT_NE(main.Memo2.Text().find(": Not ticked, a copy of a file found by its name only, whose bytes "
                                   "the database does not know: it may be a file of your own (" + named +
                                   ") " + alerts[*namedCopyAlert].Path),
            std::string::npos);

  // The pointer on the unticked copy's line tells why; on another line, nothing.
  const auto pointAt = [&](int item) {
    RECT row = {};
    ListView_GetItemRect(main.List1.Handle(), item, &row, LVIR_LABEL);
    ::SendMessageW(main.List1.Handle(), WM_MOUSEMOVE, 0,
                   MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2));
  };
  pointAt(3);
  EXPECT_EQ(main.sb1.PanelText(0), runs::NameOnlyCopyHint());
  test_util::ScreenshotWhenDrawn(main.Handle(), "results_copy_lines");
  pointAt(2);
  EXPECT_EQ(main.sb1.PanelText(0), "");

  main.List1.SetChecked(2, false);
  ASSERT_TRUE(test_util::Settle());
  const auto fixed = Answering({{"Question", MessageAnswer::Yes}, {"Information", MessageAnswer::Ok}},
                               [&] { main.Button2.Click(); });
  ASSERT_EQ(fixed.size(), 2u);
  EXPECT_EQ(fixed[1].substr(0, 27), "2 alerts have been cleaned!");
  EXPECT_FALSE(p_.files.Exists(known));
  EXPECT_FALSE(p_.files.Exists(named));
  EXPECT_TRUE(p_.files.FileExists(knownCopy));
  EXPECT_TRUE(p_.files.FileExists(namedCopy));
  EXPECT_EQ(main.List1.ItemText(2), lines[2]);
  EXPECT_EQ(main.List1.ItemText(3), lines[3]);
}

TEST_F(DriveWindowTest, AbortThenNoScansAfterAll) {
  ScanAndAcceptTheFullScan();
  UntickEveryDrive();
  TForm3& drives = app_->DriveWindow();
  ASSERT_TRUE(test_util::Settle());
  ASSERT_EQ(drives.SelectedDrives(), "");  // a scan now walks nothing
  const auto seen = Answering({{"Morvanta Pro Scan alert", MessageAnswer::No}, {"Alert", MessageAnswer::Ok}},
                              [&] {
                                drives.xpButton3.Click();
                                EXPECT_TRUE(PageIsBack());
                              });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "Do you want to abort full scan process?\r\rNote:\rIf aborting without full "
                     "scan process your computer might not be cleaned 100%!");
  EXPECT_EQ(seen[1].substr(0, 11), "You have 1 ");
  EXPECT_FALSE(drives.IsVisible());
  EXPECT_EQ(app_->Main().List1.ItemCount(), 1);
}

TEST_F(DriveWindowTest, TheCloseBoxAbortsAndYesYesFixesAtOnce) {
  ScanAndAcceptTheFullScan();
  TForm3& drives = app_->DriveWindow();
  TForm1& main = app_->Main();
  const auto seen = Answering({{"Morvanta Pro Scan alert", MessageAnswer::Yes},
                               {"Question", MessageAnswer::Yes},
                               {"Information", MessageAnswer::Ok}},
                              [&] { ::SendMessageW(drives.Handle(), WM_CLOSE, 0, 0); });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1], "Do you want to clean active virus alerts?");
  EXPECT_EQ(seen[2].substr(0, 27), "1 alerts have been cleaned!");
  ASSERT_TRUE(test_util::Settle());
  EXPECT_FALSE(drives.IsVisible());
  EXPECT_FALSE(drives.TimerRunning());
  EXPECT_TRUE(::IsWindowEnabled(main.Handle()));
  EXPECT_FALSE(p_.files.Exists(worm_));
  ASSERT_EQ(main.List1.ItemCount(), 1);
  EXPECT_EQ(main.List1.ItemText(0).substr(0, 9), "Clean...[");
  EXPECT_FALSE(main.Button2.IsEnabled());
  EXPECT_EQ(main.sb1.PanelText(0), "Fix process finished.");
  test_util::Screenshot(main.Handle(), "results_page_after_fix");
}

TEST_F(DriveWindowTest, AbortThenYesNoPutsThePageBack) {
  ScanAndAcceptTheFullScan();
  TForm1& main = app_->Main();
  const auto seen = Answering({{"Morvanta Pro Scan alert", MessageAnswer::Yes},
                               {"Question", MessageAnswer::No}},
                              [&] { app_->DriveWindow().xpButton3.Click(); });
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_TRUE(test_util::Settle());
  // No scan to come: the timer that would start one is not set.
  EXPECT_FALSE(app_->DriveWindow().TimerRunning());
  EXPECT_TRUE(p_.files.FileExists(worm_));
  ASSERT_EQ(main.List1.ItemCount(), 1);
  EXPECT_EQ(main.List1.ItemText(0), "Infected with Worm.Drive");
  EXPECT_TRUE(main.Button1.IsEnabled() && main.Button2.IsEnabled() && main.Button6.IsVisible());
  EXPECT_FALSE(main.Button3.IsEnabled());
  EXPECT_TRUE(::IsWindowEnabled(main.Handle()));
}

}  // namespace
}  // namespace morvanta::ui
