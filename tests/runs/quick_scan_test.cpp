// The quick scan on every machine: the fake, and under Wine the real system with real files
// and folders in a scratch folder and real helper processes (copies of sleeper.exe made
// unique by name and content, so no other test's processes are touched).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "common/memory_views.h"
#include "contract_test.h"
#include "platform/text.h"
#include "runs/quick_scan.h"
#include "runs/recorded_page.h"
#include "scan/file_digest.h"
#include "scan/path_tokens.h"

namespace morvanta::runs {
namespace {

using common::Msg;
using common::PromptKind;

constexpr char kDate[] = "Thursday, 10.12.2026, Upd 0042   ";

MORVANTA_CONTRACT_SUITE(QuickScanOnMachine);

class Scanner {
 public:
  // With a list of startup keys that lists none: a scan without one says so.
  explicit Scanner(testing::Machine& machine) : machine_(machine), session_(machine.Get(), Folder(machine)) {
    machine.Get().files.WriteAll(Folder(machine) + "RegBase.rgk", "0\r\n");
  }

  // The folder of the program: where RegBase.rgk is looked for.
  static std::string Folder(testing::Machine& machine) { return machine.Scratch() + "\\"; }

  QuickScanResult Scan(const std::vector<std::string>& entries) {
    std::string text = std::string(kDate) + "\r\n";
    for (const auto& e : entries) text += e + "\r\n";
    text += "_end\r\n";
    session_.Database().SetText(std::vector<uint8_t>(text.begin(), text.end()));
    return RunQuickScan(session_, Views(), options);
  }
  QuickScanResult ScanText(const std::string& text) {
    session_.Database().SetText(std::vector<uint8_t>(text.begin(), text.end()));
    return RunQuickScan(session_, Views(), options);
  }
  QuickScanViews Views() {
    return {results, log, status, prompts, pump, report, startup, controls, offers};
  }

  app::Session& Session() { return session_; }
  std::vector<std::string> Captions() const { return results.Captions(); }
  const scan::AlertList& Alerts() { return session_.Scan().Alerts(); }
  std::vector<std::string> LogLines() const { return log.lines; }

  common::MemoryCheckList results, startup;
  common::MemoryLog log;
  common::MemoryText status;
  common::ScriptedPrompts prompts{false};
  common::CountingPump pump;
  common::MemoryReport report;
  RecordedControls controls;
  RecordedOffers offers;
  QuickScanOptions options;

 private:
  testing::Machine& machine_;
  app::Session session_;
};

// A running program of the test's own: a copy of the sleeper, its name and digest unique.
class OwnProcess {
 public:
  OwnProcess(testing::Machine& m, const std::string& path) : m_(m), path_(path) {
    auto p = m.Get();
    auto helper = p.files.ReadAll(m.HelperPath("sleeper.exe"));
    if (!helper) return;
    std::string tag = "morvanta test copy " + path;  // trailing data changes the digest only
    helper->insert(helper->end(), tag.begin(), tag.end());
    if (!p.files.WriteAll(path, helper->data(), helper->size())) return;
    Start();
  }
  ~OwnProcess() {
    auto p = m_.Get();
    for (int round = 0; round < 20 && Running(); ++round) {
      if (auto snapshot = p.processes.Snapshot())
        for (const auto& e : *snapshot)
          if (platform::EqualsNoCase(e.exeName, platform::FileNamePart(path_))) {
            m_.TerminateProcess(e.pid);
            m_.WaitForExit(e.pid, 5000);
          }
    }
  }
  void Start() { pid_ = m_.StartProgram("\"" + path_ + "\" 60").value_or(0); }
  bool Running() {
    auto snapshot = m_.Get().processes.Snapshot();
    if (!snapshot) return false;
    for (const auto& e : *snapshot)
      if (platform::EqualsNoCase(e.exeName, platform::FileNamePart(path_))) return true;
    return false;
  }
  // This very process, not another of its name.
  bool Alive() {
    auto snapshot = m_.Get().processes.Snapshot();
    return snapshot && std::any_of(snapshot->begin(), snapshot->end(),
                                   [&](const platform::ProcessEntry& e) { return e.pid == pid_; });
  }
  uint32_t Pid() const { return pid_; }
  bool Started() const { return pid_ != 0; }
  std::string Digest() { return scan::ReadFileDigest(m_.Get().files, path_).value_or(""); }
  const std::string& Path() const { return path_; }

 private:
  testing::Machine& m_;
  std::string path_;
  uint32_t pid_ = 0;
};

// Waits until the process of `own` is gone (a terminated process ends a moment later).
bool Ended(testing::Machine& m, OwnProcess& own) {
  for (int i = 0; i < 100 && own.Running(); ++i) m.Get().system.Sleep(50);
  return !own.Running();
}

// A program name of this test's own: the test's helpers find their processes by name, and
// other tests run meanwhile.
std::string OwnName(testing::Machine& m, const std::string& stem) {
  return stem + "-" + platform::FileNamePart(m.Scratch()) + ".exe";
}

TEST_P(QuickScanOnMachine, AnEmptyDatabaseEndsClean) {
  Scanner s(M());
  s.Session().AskForLogUpload(true);
  s.prompts.Answer({true});
  const QuickScanResult result = s.Scan({});
  EXPECT_FALSE(result.found);
  EXPECT_EQ(result.entriesRead, 0u);
  EXPECT_EQ(s.Captions(), std::vector<std::string>{"Your computer is clean..."});
  EXPECT_FALSE(s.results.rows[0].enabled);
  ASSERT_EQ(s.prompts.shown.size(), 2u);
  EXPECT_EQ(s.prompts.shown[0].kind, PromptKind::UrgentInformation);
  EXPECT_EQ(s.prompts.shown[0].text, "Your computer is clean from this kind of viruses!");
  EXPECT_EQ(s.prompts.shown[1].entry, Msg::SendLogAfterScan);
  EXPECT_EQ(s.offers.logUploads, 1);
  EXPECT_TRUE(platform::EndsWith(s.log.lines.back(), ": Your computer is clean!"));
  EXPECT_FALSE(s.controls.fix);
  EXPECT_TRUE(s.controls.scan && s.controls.back && !s.controls.abort);
  EXPECT_EQ(s.status.text, "Scan process finished.");
}

TEST_P(QuickScanOnMachine, LinesOutsideTheGrammarAndAMissingEndLineEndCleanly) {
  ASSERT_TRUE(P().files.WriteAll(M().ScratchPath("w.exe"), "worm"));
  Scanner s(M());
  const std::string worm = "/0/[W]:" + M().ScratchPath("w.exe");
  const QuickScanResult result = s.ScanText(
      std::string(kDate) + "\r\n" +
      "no brackets, no colon\r\n[\r\n]:\r\n::\r\n/\r\n[X]:\\\\\r\n/0//0/\r\n??\r\n<>\r\n" +
      std::string(300, 'z') + "\r\n" + worm + "\r\n" + worm);  // no "_end", no last CR LF
  EXPECT_TRUE(result.found);
  EXPECT_EQ(s.Alerts().Size(), 1u);
  EXPECT_GE(result.entriesRead, 11u);
  EXPECT_EQ(s.status.text, "Scan process finished.");
}

TEST_P(QuickScanOnMachine, OneFileNamedTwiceIsOneAlertAndBothEntriesEndItsProcesses) {
  OwnProcess worm(M(), M().ScratchPath(OwnName(M(), "mvdup")));
  ASSERT_TRUE(worm.Started());
  Scanner s(M());
  // The pump runs before each line: the program is started again whenever it was ended.
  int restarts = 0;
  s.pump.onPump = [&](size_t) {
    if (!worm.Running()) {
      ++restarts;
      worm.Start();
    }
  };
  const std::string upper = platform::AsciiUpper(worm.Path());
  const QuickScanResult result =
      s.Scan({"/0/[Worm.Dup]:" + worm.Path(), "/0/[Worm.Dup2]:" + upper, "/0/[Other]:C:\\no\\such.exe"});
  s.pump.onPump = nullptr;
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.entriesRead, 3u);
  ASSERT_EQ(s.Alerts().Size(), 1u);
  EXPECT_EQ(s.Alerts()[0].ThreatName, "Worm.Dup");
  EXPECT_EQ(s.Captions(), std::vector<std::string>{"Infected with Worm.Dup"});
  EXPECT_EQ(s.Session().Scan().AlertCounter(), 1);
  EXPECT_GE(restarts, 2) << "each of the two entries ended the program";
}

TEST_P(QuickScanOnMachine, AFolderEntryFlagsTheFolderAndEverythingInIt) {
  auto p = P();
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("badapp")));
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("badapp\\plugins")));
  for (const char* name : {"badapp\\main.exe", "badapp\\readme.txt", "badapp\\plugins\\p.dll"})
    ASSERT_TRUE(p.files.WriteAll(M().ScratchPath(name), std::string("content of ") + name));
  Scanner s(M());
  s.Scan({"[Trojan.Dir]:" + M().ScratchPath("badapp") + "\\\\"});
  EXPECT_EQ(s.Captions(), std::vector<std::string>{"Infected with Trojan.Dir"});
  EXPECT_EQ(s.Session().Scan().AlertCounter(), 4);  // the folder and its three files
  ASSERT_EQ(s.Alerts().Size(), 5u);               // and the subfolder, without a line
  EXPECT_TRUE(s.Alerts()[0].IsScanDir);
  EXPECT_EQ(s.Alerts()[0].LineIndex, 0);
  for (size_t i = 1; i < s.Alerts().Size(); ++i) {
    EXPECT_TRUE(s.Alerts()[i].IsWalkFile || s.Alerts()[i].IsWalkDir);
    EXPECT_EQ(s.Alerts()[i].LineIndex, -1);
  }
  EXPECT_TRUE(std::any_of(s.log.lines.begin(), s.log.lines.end(), [&](const std::string& l) {
    return platform::EndsWith(l, ": Infected directory " + M().ScratchPath("badapp"));
  }));
}

TEST_P(QuickScanOnMachine, AFileAnEntryFoundCountsOnceWhenItsFolderIsFlaggedToo) {
  auto p = P();
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("badapp")));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("badapp\\main.exe"), "the worm"));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("badapp\\other.dll"), "its helper"));
  Scanner s(M());
  s.Scan({"/0/[Trojan.Main]:" + M().ScratchPath("badapp\\main.exe"),
          "[Trojan.Dir]:" + M().ScratchPath("badapp") + "\\\\"});
  EXPECT_EQ(s.Alerts().Size(), 3u);
  EXPECT_EQ(s.Session().Scan().AlertCounter(), 3);  // main.exe, the folder, other.dll
  const auto mentions = std::count_if(s.log.lines.begin(), s.log.lines.end(), [&](const std::string& l) {
    return platform::EndsWith(l, ") " + M().ScratchPath("badapp\\main.exe"));
  });
  EXPECT_EQ(mentions, 1);
}

TEST_P(QuickScanOnMachine, AListingHitIsLockedAndShownWithoutTheLock) {
  auto p = P();
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("mvpatq1.exe"), "first random-named copy"));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("mvpatq2.exe"), "second random-named copy"));
  Scanner s(M());
  s.Scan({"[Worm.Pattern]:" + M().ScratchPath("mvpat<>.exe")});
  EXPECT_EQ(s.Captions(), (std::vector<std::string>{"Infected with Sys32.mvpatq1",
                                                    "Infected with Sys32.mvpatq2"}));
  ASSERT_EQ(s.Alerts().Size(), 2u);
  EXPECT_EQ(s.Alerts()[0].ThreatName, "Lock:Sys32.mvpatq1");
  EXPECT_EQ(s.Alerts()[1].LineIndex, 1);
}

TEST_P(QuickScanOnMachine, LinesAreIndexedInOrderAndCheckedAfterTheScan) {
  auto p = P();
  std::vector<std::string> entries;
  for (const char* name : {"one.exe", "two.dll", "three.sys"}) {
    ASSERT_TRUE(p.files.WriteAll(M().ScratchPath(name), std::string("worm part ") + name));
    entries.push_back("/0/[Worm.Parts]:" + M().ScratchPath(name));
  }
  Scanner s(M());
  const QuickScanResult result = s.Scan(entries);
  ASSERT_EQ(s.results.RowCount(), 3);  // the header line is gone
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(s.results.IsChecked(i));
    EXPECT_EQ(s.Alerts()[s.results.IdAt(i)].LineIndex, i);
  }
  EXPECT_TRUE(result.found);
  EXPECT_TRUE(s.controls.fix);
  // The offer of the full drive scan, answered No, then the pointer to "Fix".
  ASSERT_EQ(s.prompts.shown.size(), 2u);
  EXPECT_EQ(s.prompts.shown[0].kind, PromptKind::AlertQuestion);
  EXPECT_EQ(s.prompts.shown[0].text,
            "You have 3 dangerous viruses & worms in your computer by quick report.\r"
            "Would you like to scan all files on your computer for complete cleaning (This might "
            "take few minutes).");
  EXPECT_EQ(s.prompts.shown[1].text, "Click on \"Fix\" button to fix selected tasks by quick report!");
  const auto& lines = s.log.lines;
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(platform::EndsWith(lines[lines.size() - 2],
                                 ": 3 Dangerous files have been found on your computer."));
  EXPECT_EQ(lines.back(), "Click on \"Fix\" button to fix selected tasks.");
}

// Many entries in one folder are answered from its listing: the alerts are those the
// presence test finds entry by entry, in the database's order, whatever the names' case,
// size, attributes or script.
TEST_P(QuickScanOnMachine, ManyNamesInOneFolderFindWhatEachTestFinds) {
  auto p = P();
  const struct {
    const char* name;
    std::string content;
  } planted[] = {
      {"worm.exe", "a worm of more than ten bytes"}, {"Mixed.EXE", "mixed"}, {"empty.dat", ""},
      {"ten.bin", "0123456789"}, {"eleven.bin", "0123456789A"}, {"hidden.sys", "hidden"},
      {"файл.exe", "cyrillic"}, {"文件.dll", "cjk"}, {"r1.exe", "range one"}, {"r3.exe", "range three"},
  };
  for (const auto& f : planted) ASSERT_TRUE(p.files.WriteAll(M().ScratchPath(f.name), f.content)) << f.name;
  ASSERT_TRUE(p.files.SetAttributes(M().ScratchPath("hidden.sys"), platform::attr::Hidden));
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("dir.exe")));
  std::vector<std::string> names = {"none1.exe", "none2.exe", "none3.exe", "none4.exe",
                                    "worm.exe",  "WORM.EXE",  "mixed.exe", "MIXED.exe",
                                    "empty.dat", "ten.bin",   "eleven.bin", "hidden.sys",
                                    "dir.exe",   "dir.exe\\", "файл.exe", "ФАЙЛ.EXE",
                                    "文件.dll",  "worm.exe.", "none5.exe"};
  std::vector<std::string> entries, expected;
  for (const std::string& name : names) {
    const std::string path = M().ScratchPath(name);
    entries.push_back("/0/[Worm.Many]:" + path);
    const bool listed = std::any_of(expected.begin(), expected.end(), [&](const std::string& e) {
      return platform::EqualsNoCase(e, path);
    });
    if (!listed && scan::IsFilePresent(p.files, path)) expected.push_back(path);
  }
  entries.push_back("/0/[Worm.Range]:" + M().ScratchPath("r??1?4?.exe"));
  expected.push_back(M().ScratchPath("r1.exe"));
  expected.push_back(M().ScratchPath("r3.exe"));
  Scanner s(M());
  s.options.endProcesses = false;
  s.Scan(entries);
  std::vector<std::string> found;
  for (const auto& alert : s.Alerts()) found.push_back(alert.Path);
  EXPECT_EQ(found, expected);
  // The cases the list rests on.
  EXPECT_TRUE(std::find(found.begin(), found.end(), M().ScratchPath("empty.dat")) != found.end());
  EXPECT_TRUE(std::find(found.begin(), found.end(), M().ScratchPath("dir.exe")) == found.end());
}

TEST_P(QuickScanOnMachine, YesToTheFullDriveScanLeavesThePageForIt) {
  ASSERT_TRUE(P().files.WriteAll(M().ScratchPath("w.exe"), "worm"));
  Scanner s(M());
  s.prompts.Answer({true});
  const QuickScanResult result = s.Scan({"/0/[W]:" + M().ScratchPath("w.exe")});
  EXPECT_TRUE(result.fullDriveScanStarted);
  EXPECT_EQ(s.offers.fullScans, 1);
  ASSERT_EQ(s.results.RowCount(), 2);
  EXPECT_EQ(s.results.IdAt(0), kHeaderRow);  // still there, the page as it was
  EXPECT_FALSE(s.controls.scan);
  EXPECT_TRUE(s.controls.abort);
}

TEST_P(QuickScanOnMachine, AbortDuringARangeStopsAtTheNextName) {
  auto p = P();
  for (const char* name : {"mvr2.dat", "mvr10.dat", "mvr4000.dat"})
    ASSERT_TRUE(p.files.WriteAll(M().ScratchPath(name), "range member"));
  Scanner s(M());
  size_t names = 0;
  s.pump.onPump = [&](size_t) {
    if (++names == 200) s.Session().Abort().Set();  // "Abort" pressed meanwhile
  };
  const QuickScanResult result = s.Scan({"[Range]:" + M().ScratchPath("mvr??1?5000?.dat"),
                                         "/0/[After]:" + M().ScratchPath("mvr4000.dat")});
  EXPECT_TRUE(result.aborted);
  EXPECT_EQ(s.Captions(), (std::vector<std::string>{"Infected with Sys32.mvr2",
                                                    "Infected with Sys32.mvr10"}));
  EXPECT_LT(names, 210u);  // no name after the abort, and no line after the range
  EXPECT_EQ(s.status.text, "Scan process aborted.");
}

TEST_P(QuickScanOnMachine, TheScanLogKeepsSixteenLines) {
  auto p = P();
  std::vector<std::string> entries;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "Log" + std::to_string(100 + i) + ".exe";
    ASSERT_TRUE(p.files.WriteAll(M().ScratchPath(name), "logged worm " + name));
    entries.push_back("/0/[Worm.Many]:" + M().ScratchPath(name));
  }
  Scanner s(M());
  s.Scan(entries);
  EXPECT_EQ(s.Alerts().Size(), 20u);
  const auto& log = s.Session().ScanLog().Lines();
  ASSERT_EQ(log.size(), 16u);
  EXPECT_TRUE(std::is_sorted(log.begin(), log.end()));
  const std::string path = M().ScratchPath("Log100.exe");
  EXPECT_EQ(log[0], ScanLogLine(path, "Worm.Many", scan::ReadFileDigest(p.files, path).value_or(""),
                                static_cast<int32_t>(std::string("logged worm Log100.exe").size())));
  EXPECT_TRUE(platform::StartsWith(log[0], "!Infected log100.exe=;"));
  EXPECT_TRUE(s.Session().ScanLog().Find("!Infected log100.exe"));
}

// An entry that names a folder never reaches a program of the same name elsewhere; one that
// names no folder stands for the program wherever it runs, unless marked.
TEST_P(QuickScanOnMachine, OnlyAnEntryWithoutAFolderStandsForARunningProgram) {
  auto p = P();
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("live")));
  const std::string name = OwnName(M(), "mvsub");
  OwnProcess worm(M(), M().ScratchPath("live\\" + name));
  ASSERT_TRUE(worm.Started());
  const std::string elsewhere = "[System32Root]\\mvgone-" + platform::FileNamePart(M().Scratch());
  const struct {
    std::vector<std::string> entries;
    bool flagged;
  } cases[] = {
      {{elsewhere, "[Worm.Elsewhere]:" + name}, false},
      {{elsewhere, "/0/[Worm.Marked]:" + name}, false},
      {{"[Start]", "/0/[Worm.Marked]:" + name}, false},
      {{"[Start]", "[Worm.Sub]:" + name}, true},  // last: it ends the program
  };
  for (const auto& c : cases) {
    Scanner s(M());
    s.Scan(c.entries);
    const std::string entry = c.entries.back();
    if (!c.flagged) {
      EXPECT_TRUE(s.Alerts().Empty()) << entry;
      EXPECT_TRUE(worm.Alive()) << entry;
      continue;
    }
    ASSERT_EQ(s.Alerts().Size(), 1u) << entry;
    EXPECT_TRUE(platform::EqualsNoCase(s.Alerts()[0].Path, worm.Path())) << s.Alerts()[0].Path;
    EXPECT_TRUE(Ended(M(), worm));  // flagging ends it
  }
}

// The flagged program ends; one of its name elsewhere, and one the ignore list covers, run on.
TEST_P(QuickScanOnMachine, OnlyTheFlaggedFilesOwnProcessEnds) {
  auto p = P();
  for (const char* folder : {"Toolsmith", "Tools", "Kept"})
    ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath(folder)));
  const std::string name = OwnName(M(), "t1");
  OwnProcess flagged(M(), M().ScratchPath("Toolsmith\\" + name));
  OwnProcess twin(M(), M().ScratchPath("Tools\\" + name));
  OwnProcess kept(M(), M().ScratchPath("Kept\\" + OwnName(M(), "kept")));
  ASSERT_TRUE(flagged.Started() && twin.Started() && kept.Started());
  Scanner s(M());
  s.Session().Ignore().AddFile(remedy::TFileIgnoreList::Folder(M().ScratchPath("Kept")));
  const QuickScanResult result =
      s.Scan({"/0/[Worm.T1]:" + flagged.Path(), "/0/[Worm.Kept]:" + kept.Path()});
  ASSERT_EQ(s.Alerts().Size(), 1u);
  EXPECT_EQ(s.Alerts()[0].Path, flagged.Path());
  EXPECT_TRUE(M().WaitForExit(flagged.Pid(), 10000));
  EXPECT_FALSE(flagged.Alive());
  EXPECT_TRUE(twin.Alive());
  EXPECT_TRUE(kept.Alive());
  ASSERT_EQ(result.processes.size(), 1u);
  EXPECT_EQ(result.processes[0].path, flagged.Path());
  EXPECT_EQ(result.processes[0].ending.Ended(), 1u);
  const std::string ended = "Process " + std::to_string(flagged.Pid()) + " ended: " + flagged.Path();
  EXPECT_TRUE(std::any_of(s.log.lines.begin(), s.log.lines.end(),
                          [&](const std::string& l) { return platform::EndsWith(l, ": " + ended); }));
}

// A scan asked only to look flags what it finds and leaves its processes running.
TEST_P(QuickScanOnMachine, AScanThatOnlyLooksEndsNothing) {
  const std::string name = OwnName(M(), "mvlook");
  OwnProcess worm(M(), M().ScratchPath(name));
  ASSERT_TRUE(worm.Started());
  Scanner s(M());
  s.options.endProcesses = false;
  const QuickScanResult result =
      s.Scan({"/0/[Worm.Look]:" + worm.Path(), "/" + worm.Digest() + "/[Worm.Digest]::"});
  EXPECT_TRUE(result.found);
  ASSERT_EQ(s.Alerts().Size(), 1u);
  EXPECT_TRUE(result.processes.empty());
  EXPECT_TRUE(worm.Alive());
}

TEST_P(QuickScanOnMachine, ADigestEntryFindsARunningObject) {
  const std::string name = OwnName(M(), "mvdig");
  OwnProcess worm(M(), M().ScratchPath(name));
  ASSERT_TRUE(worm.Started());
  Scanner s(M());
  s.Scan({"/" + worm.Digest() + "/[Worm.Digest]::", "/" + std::string(32, 'a') + "/[Nothing]::"});
  ASSERT_EQ(s.Alerts().Size(), 1u);
  EXPECT_TRUE(platform::EqualsNoCase(s.Alerts()[0].Path, worm.Path())) << s.Alerts()[0].Path;
  EXPECT_EQ(s.Alerts()[0].Md5, worm.Digest());
  EXPECT_EQ(s.Captions(), std::vector<std::string>{"Infected with Worm.Digest"});
  EXPECT_TRUE(Ended(M(), worm));
}

// A running program whose file cannot be read stands in the running-object list with the
// empty digest: an entry of that digest must not take it for an empty file.
TEST_P(QuickScanOnMachine, ADigestEntryNeverMatchesAFileThatCannotBeRead) {
  const std::string name = OwnName(M(), "mvheld");
  OwnProcess worm(M(), M().ScratchPath(name));
  ASSERT_TRUE(worm.Started());
  // Held for one handle alone where the system lets a running program's file be; denied
  // to this user otherwise.
  auto held = P().files.OpenExclusive(worm.Path());
  std::string why;
  if (!held && !M().DenyAccess(worm.Path(), why))
    GTEST_SKIP() << "a running program's file can be neither held nor denied here: " << why;
  Scanner s(M());
  s.options.endProcesses = false;
  s.Scan({"/" + std::string(scan::kEmptyDigest) + "/[Worm.Empty]::"});
  EXPECT_TRUE(s.Alerts().Empty());
  const auto& noted = s.Session().Scan().NotExamined();
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_TRUE(platform::EqualsNoCase(noted[0].path, worm.Path())) << noted[0].path;
  EXPECT_EQ(s.Captions(), std::vector<std::string>{kNotAllExamined});
}

// Without a database every scan would say "clean": the scan refuses, and says why.
TEST_P(QuickScanOnMachine, WithoutAUsableDatabaseNothingIsScannedAndNothingIsCalledClean) {
  const struct {
    const char* name;
    std::string text;
    const char* reason;  // part of the error box's text
  } cases[] = {
      {"empty", "", "empty or was not loaded"},
      {"no date line", std::string(300, '\x9c'), "no date line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scanner s(M());
    const QuickScanResult result = s.ScanText(c.text);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.entriesRead, 0u);
    EXPECT_NE(result.notScanned.find(c.reason), std::string::npos) << result.notScanned;
    ASSERT_EQ(s.prompts.shown.size(), 1u);
    EXPECT_EQ(s.prompts.shown[0].kind, PromptKind::UrgentError);
    EXPECT_NE(s.prompts.shown[0].text.find(c.reason), std::string::npos);
    for (const auto& line : s.log.lines) EXPECT_EQ(line.find("clean"), std::string::npos) << line;
    EXPECT_TRUE(s.Captions().empty());
    EXPECT_FALSE(s.controls.fix);
    EXPECT_EQ(s.status.text, "Scan process aborted.");
  }
  // As the program loads it: no files.dat beside the program, and the system's words.
  Scanner s(M());
  EXPECT_FALSE(s.Session().LoadDatabase().ok());
  const QuickScanResult result = RunQuickScan(s.Session(), s.Views(), s.options);
  EXPECT_NE(result.notScanned.find("files.dat"), std::string::npos) << result.notScanned;
  EXPECT_EQ(s.prompts.CountOf(Msg::ComputerCleanMessage), 0u);
}

// The startup keys' list is what the startup values are checked by: without it, or with a
// damaged one, they are not, and the scan says so instead of "clean".
TEST_P(QuickScanOnMachine, AMissingOrDamagedListOfStartupKeysIsTold) {
  const struct {
    const char* name;
    const char* content;  // nullptr: no file
    const char* reason;
  } cases[] = {
      {"missing", nullptr, ""},  // the system's words: Windows and Wine word it apart
      {"no count", "two\r\n1\r\nSoftware\r\n\r\n", "its first line is no count"},
      {"short", "3\r\n1\r\nSoftware\\A\r\n\r\n", "1 of 3 keys"},
  };
  const std::string regBase = Scanner::Folder(M()) + "RegBase.rgk";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scanner s(M());
    if (c.content) {
      ASSERT_TRUE(P().files.WriteAll(regBase, c.content));
    } else {
      ASSERT_TRUE(P().files.DeleteFile(regBase));
    }
    const QuickScanResult result = s.Scan({});
    EXPECT_FALSE(result.found);
    const auto& noted = s.Session().Scan().NotExamined();
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].path, regBase);
    EXPECT_NE(platform::AsciiLower(noted[0].reason).find(c.reason), std::string::npos) << noted[0].reason;
    EXPECT_TRUE(platform::EndsWith(noted[0].reason, "; the startup values of the keys it lists were not checked"))
        << noted[0].reason;
    EXPECT_FALSE(platform::StartsWith(noted[0].reason, ";")) << "no reason given";
    EXPECT_EQ(s.Captions(), std::vector<std::string>{kNotAllExamined});
    EXPECT_TRUE(std::any_of(s.log.lines.begin(), s.log.lines.end(), [&](const std::string& l) {
      return platform::Contains(l, noted[0].reason) && platform::EndsWith(l, regBase);
    }));
    EXPECT_TRUE(std::any_of(s.log.lines.begin(), s.log.lines.end(), [&](const std::string& l) {
      return platform::EndsWith(l, "1 place could not be examined.");
    }));
    EXPECT_EQ(s.prompts.CountOf(Msg::ComputerCleanMessage), 0u);
    ASSERT_EQ(s.prompts.shown.size(), 1u);
    EXPECT_EQ(s.prompts.shown[0].kind, PromptKind::Warning);
  }
}

// A file another program holds for itself inside a flagged folder: not "infected" with the
// digest of nothing, but noted as not examined with the system's reason.
TEST_P(QuickScanOnMachine, ALockedFileInAFlaggedFolderIsNotedNotGivenTheEmptyDigest) {
  auto p = P();
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("badapp")));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("badapp\\main.exe"), "x"));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("badapp\\held.dll"), "held by its own program"));
  auto lock = p.files.OpenExclusive(M().ScratchPath("badapp\\held.dll"));
  ASSERT_TRUE(lock);
  Scanner s(M());
  s.Scan({"[Trojan.Dir]:" + M().ScratchPath("badapp") + "\\\\"});
  EXPECT_EQ(s.Captions(), std::vector<std::string>{"Infected with Trojan.Dir"});
  EXPECT_FALSE(s.Alerts().IsAlertPath(M().ScratchPath("badapp\\held.dll")));
  for (const auto& alert : s.Alerts()) EXPECT_NE(alert.Md5, scan::kEmptyDigest) << alert.Path;
  const auto& noted = s.Session().Scan().NotExamined();
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0].path, M().ScratchPath("badapp\\held.dll"));
  EXPECT_FALSE(noted[0].reason.empty());
  EXPECT_TRUE(std::any_of(s.log.lines.begin(), s.log.lines.end(), [&](const std::string& l) {
    return platform::Contains(l, ": Cannot open file (" + noted[0].reason + ") ");
  }));
  EXPECT_FALSE(std::any_of(s.log.lines.begin(), s.log.lines.end(), [&](const std::string& l) {
    return platform::Contains(l, "Infected file") && platform::Contains(l, "held.dll");
  }));
}

// A folder without access inside a flagged folder is counted and named with the reason.
TEST_P(QuickScanOnMachine, AFolderWithoutAccessInAFlaggedFolderIsCounted) {
  auto p = P();
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("badapp")));
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("badapp\\shut")));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("badapp\\shut\\x.exe"), "x"));
  std::string why;
  if (!M().DenyAccess(M().ScratchPath("badapp\\shut"), why))
    GTEST_SKIP() << "no folder without access can be made here: " << why;
  Scanner s(M());
  s.Scan({"[Trojan.Dir]:" + M().ScratchPath("badapp") + "\\\\"});
  const auto& noted = s.Session().Scan().NotExamined();
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0].path, M().ScratchPath("badapp\\shut"));
  EXPECT_TRUE(std::any_of(s.log.lines.begin(), s.log.lines.end(), [&](const std::string& l) {
    return platform::EndsWith(l, ": Cannot list folder (" + noted[0].reason + ") " +
                                     M().ScratchPath("badapp\\shut"));
  }));
  EXPECT_TRUE(std::any_of(s.log.lines.begin(), s.log.lines.end(), [&](const std::string& l) {
    return platform::EndsWith(l, "1 place could not be examined.");
  }));
  // An entry whose name pattern lists that folder says so too, rather than matching nothing.
  Scanner pattern(M());
  pattern.Scan({"[Worm.Pattern]:" + M().ScratchPath("badapp\\shut\\x<>.exe")});
  const auto& listed = pattern.Session().Scan().NotExamined();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].path, M().ScratchPath("badapp\\shut"));
  EXPECT_EQ(pattern.Captions(), std::vector<std::string>{kNotAllExamined});
}

}  // namespace
}  // namespace morvanta::runs
