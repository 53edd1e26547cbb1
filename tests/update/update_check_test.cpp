// The main window's update and the upgrade window's download on the made-up machine and
// network: the answers to "Update", the questions of the list handler, the pieces fetched
// one after the other and saved once, the whole database, what is refused, and the new
// program started while this one ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "common/memory_views.h"
#include "common/ui_tasks.h"
#include "runs/program_upgrade.h"
#include "runs/update_check.h"
#include "signed_site.h"

namespace morvanta::runs {
namespace {

using common::Msg;
using namespace update_testing;

// Drives the update check and the program upgrade against the fixture's faked site, file system,
// shell and clock, and asserts what a user would see. RecordingWindow stands in for both window
// interfaces and only appends each call to a vector or counter, so tests read the order of enable,
// cancellable and bar calls afterwards. UpdateCheckFlow builds one UpdateCheck over a queue of
// interface tasks, scripted prompts, texts and a pump, and runs that queue on the test thread
// until Get2 is idle. ProgramUpgradeFlow adds a ProgramUpgrade over the same parts, waited on
// through Get1.
class RecordingWindow : public UpdateWindow, public UpgradeWindow {
 public:
  void SetMainEnabled(bool enabled) override { mainEnabled.push_back(enabled); }
  void SetUpdateButtonsEnabled(bool enabled) override { buttonsEnabled.push_back(enabled); }
  void SetUpdateCancellable(bool cancellable) override { cancellable_.push_back(cancellable); }
  void RefreshDateTexts() override { ++dateRefreshes; }
  void StartProgramUpgrade(const std::string& label1,
                           const update::ManifestEntry& program) override {
    upgrades.push_back(label1);
    programs.push_back(program);
  }
  void SetBarPosition(int position) override { bar.push_back(position); }
  void CloseWindow() override { ++closes; }
  void EndProgram(int exitCode) override { endedWith.push_back(exitCode); }

  // One entry per call, in call order; tests mostly read back() for the latest state or compare
  // the whole sequence.
  std::vector<bool> mainEnabled, buttonsEnabled, cancellable_;
  int dateRefreshes = 0, closes = 0;
  std::vector<std::string> upgrades;
  std::vector<update::ManifestEntry> programs;
  std::vector<int> bar, endedWith;
};

// Fixture for the update check; the members below are declared so that everything the check is
// built from exists before the check itself.
class UpdateCheckFlow : public SignedSite {
 public:
  // Starts a check and runs the interface thread until its list has been handled (bounded).
  void CheckAndWait() {
    check.Start();
    RunTasksWhile([this] { return check.Get2.Busy(); });
  }
  template <typename Busy>
  void RunTasksWhile(Busy busy) {
    // At most 2000 rounds of a 10 ms wait, about 20 seconds, so a check that never ends fails the
    // test instead of hanging it; the tasks run on this thread as they would on the interface
    // thread.
    for (int i = 0; i < 2000 && busy(); ++i) {
      tasks.WaitForTask(std::chrono::milliseconds(10));
      tasks.RunPending();
    }
    // Still busy after the bound is a failure; an ASSERT only returns from this helper, so the
    // calling test carries on after it.
    ASSERT_FALSE(busy());
  }
  // The database pieces requested, in request order: paths under /upd/ without their .sig
  // companions, with the host cut off, so kHost + "/updr2/upd/6.htm" yields "/updr2/upd/6.htm".
  std::vector<std::string> Pieces() const {
    std::vector<std::string> fetched;
    for (const auto& r : fake.internet.Requests())
      if (r.find("/upd/") != std::string::npos && r.find(".sig") == std::string::npos)
        fetched.push_back(r.substr(kHost.size()));
    return fetched;
  }
  // Catalogue text of a message, used to build the exact prompt, label or status text a test
  // expects.
  std::string Text(Msg entry) const { return session.Catalog().Text(entry); }

  common::UiTasks tasks;
  common::CountingPump pump;
  common::ScriptedPrompts prompts;
  common::MemoryText status0, status2, label2;
  RecordingWindow window;
  // Built last, from the base fixture's session and the members above; Start, UpdateClick and
  // CancelDownload are all called on this one object.
  UpdateCheck check{session, tasks, {prompts, status0, status2, label2, pump, window}};
};

// The click reports the outcome of the last completed check: nothing before any check,
// AlreadyUpgraded after an up-to-date one, and the connection message after a check whose list was
// not signed.
TEST_F(UpdateCheckFlow, UpdateTellsWhatTheLastCompletedCheckFound) {
  ServeList(5, "");
  session.Database().SetText(AsBytes(localText_));
  check.UpdateClick();  // before any check has completed: nothing
  EXPECT_TRUE(prompts.shown.empty());
  RunTasksWhile([this] { return check.Get2.Busy(); });
  // A list at 5 against the local database at 5 is up to date, and the downloaded list is not left
  // in the folder.
  EXPECT_EQ(session.LastUpdateCheck(), app::UpdateCheckState::UpToDate);
  EXPECT_TRUE(prompts.shown.empty());  // up to date: the list handler says nothing
  EXPECT_FALSE(fake.files.Exists(kFolder + "list.htm"));

  check.UpdateClick();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].entry, Msg::AlreadyUpgraded);
  EXPECT_EQ(prompts.shown[0].caption, "Information");
  // Drains whatever the click left running before the list is replaced.
  RunTasksWhile([this] { return check.Get2.Busy(); });

  // A list the maker did not sign counts as no list: the next click shows the connection
  // message.
  Serve(update::kListPath, AsBytes("Morvanta Pro\r\nforged\r\n"), false);
  CheckAndWait();
  EXPECT_EQ(session.LastUpdateCheck(), app::UpdateCheckState::Failed);
  prompts.shown.clear();
  check.UpdateClick();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].caption, "Connection error");
  EXPECT_EQ(prompts.shown[0].text, ConnectionMessageText());
  // The first 61 characters are the message's first sentence, two carriage returns and "Tips:".
  EXPECT_EQ(prompts.shown[0].text.substr(0, 61),
            "Cannot upgrade, please check your internet connection.\r\rTips:");
  RunTasksWhile([this] { return check.Get2.Busy(); });
}

// With the local database at 5 and a list at 7, pieces 6 and 7 are fetched in that order; with no
// answer scripted the question goes on to the download, and the merged result equals the whole
// database of 7.
TEST_F(UpdateCheckFlow, PiecesAreFetchedInOrderMergedAndSavedOnce) {
  ServeList(7, "3");
  ServePiece(6);
  ServePiece(7);
  CheckAndWait();
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[0].entry, Msg::DatabaseOutOfDate);
  // The question is the out-of-date text, a carriage return, then the updating text and the date
  // line of 7.
  EXPECT_EQ(prompts.shown[0].text, Text(Msg::DatabaseOutOfDate) + "\r" +
                                       Text(Msg::DownloadDatabaseUpdating) + DateLine(7));
  EXPECT_EQ(prompts.shown[1].entry, Msg::DatabaseUpdatedLastDate);
  EXPECT_EQ(prompts.shown[1].caption, "Morvanta Pro Info");
  EXPECT_EQ(Pieces(), (std::vector<std::string>{"/updr2/upd/6.htm", "/updr2/upd/7.htm"}));
  EXPECT_EQ(LoadedText(), WholeText(7));
  EXPECT_EQ(session.DatabaseDate(), DateLine(7));
  EXPECT_EQ(label2.text, Text(Msg::DatabaseUpdatedDate) + DateLine(7));
  EXPECT_EQ(status2.text, Text(Msg::LastUpdate) + DateLine(7));
  // The status passed through "Finished 6/7" after the first of the two pieces.
  EXPECT_NE(std::find(status0.history.begin(), status0.history.end(), "Finished 6/7"),
            status0.history.end());
  EXPECT_EQ(status0.text.substr(0, 9), "Finished ");
  EXPECT_EQ(window.buttonsEnabled.back(), true);
  // No list, update or signature file remains in the folder after the run.
  for (const char* left : {"list.htm", "Upd.dat", "Upd.dat.sig"})
    EXPECT_FALSE(fake.files.Exists(kFolder + left)) << left;
}

// Piece 7 is served unsigned: 6 is fetched and saved, 7 is refused, 8 is never requested, and one
// error prompt ends the run.
TEST_F(UpdateCheckFlow, APieceThatIsRefusedEndsTheRunWithWhatCameBeforeIt) {
  ServeList(8, "3");
  ServePiece(6);
  ServePiece(7, false);
  ServePiece(8);
  CheckAndWait();
  EXPECT_EQ(Pieces(), (std::vector<std::string>{"/updr2/upd/6.htm", "/updr2/upd/7.htm"}));
  EXPECT_EQ(prompts.CountOf(Msg::CannotUpdateDatabase), 1u);
  EXPECT_EQ(session.DatabaseDate(), DateLine(6));  // saved, so the next check goes on from 6
  EXPECT_EQ(LoadedText(), WholeText(6));
  EXPECT_EQ(window.buttonsEnabled.back(), true);
}

// The whole database takes the place of the pieces: no piece path is requested, the result still
// equals the text of 7, and its download file is gone afterwards.
TEST_F(UpdateCheckFlow, TheWholeDatabaseWhenPiecesCannotServe) {
  ServeList(7, "6");  // 6 is above the local counter 5
  ServeWhole(7);
  CheckAndWait();
  EXPECT_TRUE(Pieces().empty());
  EXPECT_EQ(LoadedText(), WholeText(7));
  EXPECT_EQ(session.DatabaseDate(), DateLine(7));
  EXPECT_EQ(prompts.CountOf(Msg::DatabaseUpdatedLastDate), 1u);
  EXPECT_FALSE(fake.files.Exists(kFolder + "filess.dat"));
}

// The whole-database path is replaced by a resource whose reads stall, so the worker blocks inside
// the download; each pass ends that wait one way, by the user's cancel or by a quit request from
// the pump, and both must end the run at once, without an error box and with files.dat unchanged.
TEST_F(UpdateCheckFlow, ADatabaseDownloadFromASilentServerIsCancelledAtOnce) {
  ServeList(7, "6");
  ServeWhole(7);
  platform::fake::FakeInternet::Resource silent;
  silent.body = "held";
  silent.stall = true;
  fake.internet.Put(kHost, update::kWholeDatabasePath, silent);
  const std::string before = FilesDat();
  for (const bool byQuit : {false, true}) {
    SCOPED_TRACE(byQuit ? "the program's end" : "the user's cancel");
    prompts.shown.clear();
    window.cancellable_.clear();
    // The window's messages while the download waits: the user's click on "Cancel", or the
    // program asked to end, once the server holds the download.
    pump.quitAsked = false;
    // Acts only once the download has begun and the fake server holds a read, so the cancel lands
    // while the worker is stuck; before that the pump returns doing nothing.
    pump.onPump = [&](size_t) {
      if (!check.Downloading() || fake.internet.StalledReads() == 0) return;
      // By then the window has been made cancellable exactly once.
      EXPECT_EQ(window.cancellable_, std::vector<bool>{true});
      if (byQuit)
        pump.quitAsked = true;
      else
        check.CancelDownload();
    };
    CheckAndWait();
    pump.onPump = nullptr;
    EXPECT_FALSE(check.Downloading());
    // Ended while the worker still waits on the server, and said without a box.
    EXPECT_GE(fake.internet.StalledReads(), 1);
    EXPECT_EQ(window.cancellable_, (std::vector<bool>{true, false}));
    EXPECT_EQ(prompts.CountOf(Msg::CannotUpdateDatabase), 0u);
    EXPECT_EQ(status0.text, kUpdateCancelledText);
    EXPECT_EQ(window.buttonsEnabled.back(), true);
    // The abandoned download leaves files.dat byte for byte as before.
    EXPECT_EQ(FilesDat(), before);
  }
  // The stalled reads are released only now; waiting for the HTTP workers and running the tasks
  // they queued shows that their late results raise no error box and leave no file.
  fake.internet.ReleaseStalls();
  ASSERT_TRUE(update::WaitForHttpWorkers(std::chrono::seconds(10)));
  tasks.RunPending();
  EXPECT_EQ(prompts.CountOf(Msg::CannotUpdateDatabase), 0u);
  for (const char* left : {"filess.dat", "list.htm"})
    EXPECT_FALSE(fake.files.Exists(kFolder + left)) << left;
}

TEST_F(UpdateCheckFlow, WhatIsRefusedLeavesFilesDatAsItWas) {
  struct Case {
    const char* name;
    std::function<void(UpdateCheckFlow&)> serve;
  };
  // Each case serves a whole database that must be refused after download: one under another
  // signature, one signed but made of 300 'x' bytes that do not decode.
  const Case cases[] = {
      {"the whole database signed by another", [](UpdateCheckFlow& t) { t.ServeWhole(7, false); }},
      {"a signed whole database that does not decode",
       [](UpdateCheckFlow& t) { t.Serve(update::kWholeDatabasePath, Bytes(300, 'x')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServeList(7, "");
    c.serve(*this);
    const std::string before = FilesDat();
    prompts.shown.clear();
    CheckAndWait();
    EXPECT_EQ(prompts.CountOf(Msg::CannotUpdateDatabase), 1u);
    // The label shows the failure text and the database date stays at the local 5.
    EXPECT_EQ(label2.text, Text(Msg::CannotUpdateStatus));
    EXPECT_EQ(FilesDat(), before);
    EXPECT_EQ(session.DatabaseDate(), DateLine(5));
    EXPECT_FALSE(fake.files.Exists(kFolder + "filess.dat"));
  }
}

// Piece 7's own text, packed and signed, is served under piece 6's path: the signature passes, so
// the check must refuse it by its content, after which piece 7 is never requested and nothing is
// merged.
TEST_F(UpdateCheckFlow, ASignedPieceServedAsAnotherIsRefused) {
  ServeList(7, "3");
  ServePiece(6);
  ServePiece(7);
  const std::string seven = DateLine(7) + "\r\n" + Entries(7) + "_end\r\n";
  PutSigned(update::PiecePath(6), database::PackPiece(AsBytes(seven).data(), seven.size()));
  const std::string before = FilesDat();
  CheckAndWait();
  EXPECT_EQ(Pieces(), std::vector<std::string>{"/updr2/upd/6.htm"});
  EXPECT_EQ(prompts.CountOf(Msg::CannotUpdateDatabase), 1u);
  EXPECT_EQ(FilesDat(), before);
  EXPECT_EQ(LoadedText(), localText_);
  EXPECT_FALSE(fake.files.Exists(kFolder + "Upd.dat"));
}

TEST_F(UpdateCheckFlow, AnotherProgramIsNotOfferedWhenTheListNamesNone) {
  ServeList(5, "", "Morvanta Pro v8");
  CheckAndWait();
  EXPECT_TRUE(window.upgrades.empty());
  EXPECT_EQ(prompts.CountOf(Msg::ProgramOutOfDate), 0u);
}

// A list naming 7.2.0 with a 20000-byte program served: the program question comes first and
// alone, a yes hands the program entry to the upgrade window, and no piece is fetched; a no then
// brings UpgradeProgramFirst and no database question.
TEST_F(UpdateCheckFlow, ANewerProgramIsOfferedFirst) {
  const std::string newer = "7.2.0";
  ServeList(7, "3", newer);
  Serve(update::kProgramPath, Bytes(20000, 'M'));
  ServePiece(6);
  ServePiece(7);
  // The only answer queued is yes, given to the first question shown.
  prompts.Answer({true});
  CheckAndWait();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, Text(Msg::ProgramOutOfDate) + "\r" + Text(Msg::YourVersionIs) +
                                       "7.0.0\r" + Text(Msg::NewVersionIs) + newer);
  EXPECT_EQ(window.upgrades, std::vector<std::string>{Text(Msg::NewVersionIs) + newer});
  ASSERT_EQ(window.programs.size(), 1u);
  // The entry handed over carries the served program's size, 20000 bytes.
  EXPECT_EQ(window.programs[0].size, 20000u);
  EXPECT_TRUE(Pieces().empty());  // the database waits for the new program

  // Declined: the database is not offered either.
  prompts.shown.clear();
  prompts.Answer({false});
  CheckAndWait();
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[1].entry, Msg::UpgradeProgramFirst);
  EXPECT_EQ(prompts.CountOf(Msg::DatabaseOutOfDate), 0u);
  // The main window is enabled again and the check records that an update was offered.
  EXPECT_EQ(window.mainEnabled.back(), true);
  EXPECT_EQ(session.LastUpdateCheck(), app::UpdateCheckState::UpdateOffered);
}

// The same version, an older one, an old-style version text and the build's own kProgramVersion
// must all be passed over, and the database update proceeds regardless.
TEST_F(UpdateCheckFlow, AnOlderOrTheSameProgramIsNeverOffered) {
  for (const char* version : {"7.0.0", "6.9.9", "Morvanta Pro v6 - SE (Build date: 01.01.2010)",
                              update::kProgramVersion}) {
    SCOPED_TRACE(version);
    // The fixture's SetUp runs again so each version starts from what it arranges.
    SetUp();
    window.upgrades.clear();
    prompts.shown.clear();
    ServeList(7, "3", version);
    Serve(update::kProgramPath, Bytes(20000, 'M'));
    ServePiece(6);
    ServePiece(7);
    CheckAndWait();
    EXPECT_TRUE(window.upgrades.empty());
    EXPECT_EQ(prompts.CountOf(Msg::ProgramOutOfDate), 0u);
    EXPECT_EQ(LoadedText(), WholeText(7));  // the database is not held back by it
  }
}

// Each case offers something the check must not take: a list with a lower sequence or an earlier
// publication than update.state records, a server at 4 behind the local 5, piece 6 whose date line
// names 7, and a whole database of 8 under a list of 7. Only the last two reach the question; none
// saves anything.
TEST_F(UpdateCheckFlow, AnOlderListOrDatabaseIsNeverTaken) {
  const struct Case {
    const char* name;
    void (*arrange)(UpdateCheckFlow&);
    // How many database questions the case reaches before the refusal.
    size_t questions;
  } cases[] = {
      {"a lower list sequence", [](UpdateCheckFlow& t) {
         // update.state records sequence 5; the list served next carries 4.
         t.fake.files.PutFile(kFolder + "update.state", "sequence 5\r\npublished 1\r\n");
         t.manifest.sequence = 4;
         t.ServeList(7, "");
         t.ServeWhole(7);
       }, 0},
      {"a list published before the last taken", [](UpdateCheckFlow& t) {
         // Here update.state records a publication that the served list's own does not reach.
         t.fake.files.PutFile(kFolder + "update.state", "sequence 1\r\npublished 1765590000\r\n");
         t.ServeList(7, "");
         t.ServeWhole(7);
       }, 0},
      {"a server behind this database", [](UpdateCheckFlow& t) {
         t.ServeList(4, "");
         t.ServeWhole(4);
       }, 0},
      {"a piece whose date line carries another number", [](UpdateCheckFlow& t) {
         t.ServeList(6, "3");
         const std::string text = DateLine(7) + "\r\n" + Entries(6) + "_end\r\n";
         t.Serve(update::PiecePath(6), database::PackPiece(AsBytes(text).data(), text.size()));
       }, 1},
      {"a whole database that is not the list's", [](UpdateCheckFlow& t) {
         t.ServeList(7, "");
         const std::string text = t.WholeText(8);
         t.Serve(update::kWholeDatabasePath, database::PackDatabase(AsBytes(text).data(), text.size()));
       }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // update.state is removed before arranging, so only the cases that write it have one.
    fake.files.DeleteFile(kFolder + "update.state");
    prompts.shown.clear();
    const std::string before = FilesDat();
    c.arrange(*this);
    CheckAndWait();
    EXPECT_EQ(prompts.CountOf(Msg::DatabaseOutOfDate), c.questions);
    EXPECT_EQ(prompts.CountOf(Msg::DatabaseUpdatedLastDate), 0u);
    EXPECT_EQ(FilesDat(), before);
    EXPECT_EQ(session.DatabaseDate(), DateLine(5));
    for (const char* left : {"filess.dat", "Upd.dat", "list.htm"})
      EXPECT_FALSE(fake.files.Exists(kFolder + left)) << left;
  }
}

// The whole database is served as an endless body announcing 1000000000000 bytes; the download
// must stop at the listed size, delete filess.dat and keep files.dat.
TEST_F(UpdateCheckFlow, ADownloadBeyondItsListedSizeIsCutOffAndDeleted) {
  ServeList(7, "");
  ServeWhole(7);
  platform::fake::FakeInternet::Resource endless;
  endless.body = "x";
  endless.announcedLength = 1000000000000ull;
  endless.endless = true;
  fake.internet.Put(kHost, update::kWholeDatabasePath, endless);
  const std::string before = FilesDat();
  CheckAndWait();
  EXPECT_EQ(prompts.CountOf(Msg::CannotUpdateDatabase), 1u);
  EXPECT_EQ(FilesDat(), before);
  EXPECT_FALSE(fake.files.Exists(kFolder + "filess.dat"));
  EXPECT_EQ(window.buttonsEnabled.back(), true);

  // The list itself: at most 64 KiB.
  endless.body = "Morvanta Pro\r\n";
  // Without an announced length the cut has to come from the bound on the list itself; the check
  // then fails and leaves no list.htm.
  endless.announcedLength.reset();
  fake.internet.Put(kHost, update::kListPath, endless);
  CheckAndWait();
  EXPECT_EQ(session.LastUpdateCheck(), app::UpdateCheckState::Failed);
  EXPECT_FALSE(fake.files.Exists(kFolder + "list.htm"));
}

// With the clock at the list's publication plus 13 and then 15 days, the staleness text enters the
// status history only past 14 days, and the database is updated in both cases.
TEST_F(UpdateCheckFlow, AnOldListIsToldAndTheDatabaseStillComes) {
  // 86400 seconds, so the first pass sets the clock 1123200 seconds after publication.
  constexpr uint64_t kDay = 24 * 60 * 60;
  for (const uint64_t age : {13 * kDay, 15 * kDay}) {
    SCOPED_TRACE(age / kDay);
    SetUp();
    status0.history.clear();
    // Replaces the check's clock so that now is the publication time plus age.
    check.SetClock([this, age] { return manifest.published + age; });
    ServeList(7, "3");
    ServePiece(6);
    ServePiece(7);
    CheckAndWait();
    const std::string told = update::StaleText(manifest.published, manifest.published + age);
    const bool said =
        std::find(status0.history.begin(), status0.history.end(), told) != status0.history.end();
    EXPECT_EQ(said, age > 14 * kDay);
    EXPECT_EQ(LoadedText(), WholeText(7));
  }
}

// A no to the database question stops before any piece is fetched, keeps the date at 5 and enables
// the main window again.
TEST_F(UpdateCheckFlow, NoToTheDatabaseFetchesNothing) {
  ServeList(7, "3");
  ServePiece(6);
  prompts.Answer({false});
  CheckAndWait();
  EXPECT_TRUE(Pieces().empty());
  EXPECT_EQ(session.DatabaseDate(), DateLine(5));
  EXPECT_EQ(window.mainEnabled.back(), true);
}

// The table fixes the mapping: 10 of 1000 gives 1, 21 gives 2, 500 gives 49 and all 1000 give 99,
// while 1099 of 1099 give 100; 25 of 50 gives 50, a zero total gives 0 and a count beyond its
// total gives 100.
TEST(UpgradeBar, PositionFollowsTheStepRule) {
  struct Case {
    uint64_t total, readed;
    int position;
  };
  const Case cases[] = {
      {1000, 0, 0},    {1000, 1, 0},     {1000, 10, 1},   {1000, 11, 1},   {1000, 20, 1},
      {1000, 21, 2},   {1000, 500, 49},  {1000, 1000, 99}, {1099, 1099, 100}, {50, 25, 50},
      {0, 0, 0},       {5000, 9999, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UpgradeBarPosition(c.total, c.readed), c.position) << c.total << " " << c.readed;
}

// Adds a ProgramUpgrade built on the same tasks, prompts, label, pump and window, and a 20000-byte
// program to serve.
class ProgramUpgradeFlow : public UpdateCheckFlow {
 public:
  ProgramUpgrade upgrade{session, tasks, {prompts, label2, pump, window}};
  Bytes program = Bytes(20000, 'M');
};

// A signed program is downloaded in full, saved as kavup.exe byte for byte, opened through the
// shell, and this program is asked to end with code 1 after the Finished prompt.
TEST_F(ProgramUpgradeFlow, TheSignedProgramIsStartedAndThisOneEnds) {
  Serve(update::kProgramPath, program);
  upgrade.Start(*manifest.Find(update::FileRole::Program));
  RunTasksWhile([this] { return upgrade.Get1.Busy(); });
  EXPECT_EQ(window.bar.back(), 99);
  EXPECT_EQ(label2.text, Text(Msg::FinishedDots));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].entry, Msg::ProgramUpgraded);
  EXPECT_EQ(prompts.shown[0].caption, "Finished");
  EXPECT_EQ(fake.shell.Opened(), std::vector<std::string>{kFolder + "kavup.exe"});
  EXPECT_EQ(window.endedWith, std::vector<int>{1});
  EXPECT_EQ(fake.files.ReadAll(kFolder + "kavup.exe"), program);
}

// Under another signature nothing is saved, opened or ended.
TEST_F(ProgramUpgradeFlow, AProgramSignedByAnotherIsNeverStarted) {
  Serve(update::kProgramPath, program, false);
  upgrade.Start(*manifest.Find(update::FileRole::Program));
  RunTasksWhile([this] { return upgrade.Get1.Busy(); });
  EXPECT_TRUE(fake.shell.Opened().empty());
  EXPECT_TRUE(window.endedWith.empty());
  EXPECT_FALSE(fake.files.Exists(kFolder + "kavup.exe"));
}

TEST_F(ProgramUpgradeFlow, TheSignedListServedAsTheProgramIsNeverStarted) {
  ServeList(7, "");
  Serve(update::kProgramPath, program);
  // The list's bytes, signed, now sit where the program is fetched: a valid signature over the
  // wrong content must still stop the start.
  PutSigned(update::kProgramPath, ListBytes());
  upgrade.Start(*manifest.Find(update::FileRole::Program));
  RunTasksWhile([this] { return upgrade.Get1.Busy(); });
  EXPECT_TRUE(fake.shell.Opened().empty());
  EXPECT_TRUE(window.endedWith.empty());
  EXPECT_EQ(prompts.CountOf(Msg::ProgramUpgraded), 0u);
  EXPECT_FALSE(fake.files.Exists(kFolder + "kavup.exe"));
}

TEST_F(ProgramUpgradeFlow, ClosingAsksFirstAndCancelsOnYes) {
  Serve(update::kProgramPath, program);
  // No progress callback, so the task waited for below is the worker's report of its end rather
  // than a bar update.
  upgrade.Get1.OnProgress = nullptr;
  upgrade.Start(*manifest.Find(update::FileRole::Program));
  // The worker has fetched and checked the program and told its end; the window has not
  // seen it yet.
  ASSERT_TRUE(tasks.WaitForTask(std::chrono::seconds(10)));
  // The first close query is answered no and returns false; the second is answered yes, returns
  // true and cancels, so the finished download is neither saved nor started.
  prompts.Answer({false, true});
  EXPECT_FALSE(upgrade.CloseQuery());
  EXPECT_TRUE(upgrade.CloseQuery());
  EXPECT_EQ(prompts.shown[0].entry, Msg::AbortCurrentProcess);
  EXPECT_EQ(prompts.shown[0].caption, "Question");
  RunTasksWhile([this] { return upgrade.Get1.Busy(); });
  EXPECT_TRUE(window.endedWith.empty());
  EXPECT_FALSE(fake.files.Exists(kFolder + "kavup.exe"));
  EXPECT_EQ(window.mainEnabled.back(), true);
}

}  // namespace
}  // namespace morvanta::runs
