// The fix and the full drive scan on every machine: the fake, and under Wine the real system
// with real files, folders, Run values and processes in the test's own places.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "common/memory_views.h"
#include "contract_test.h"
#include "platform/fake/fake_platform.h"
#include "platform/text.h"
#include "runs/fix.h"
#include "runs/full_drive_scan.h"
#include "runs/quick_scan.h"
#include "results_page.h"
#include "scan/file_digest.h"

namespace morvanta::runs {
namespace {

using common::Msg;
using common::PromptKind;
using platform::RegRoot;
using platform::RegValue;

// The TEST_P cases named FixOnMachine below need this fixture declared before them.
MORVANTA_CONTRACT_SUITE(FixOnMachine);

// The text of the fix's summary box; empty when none was shown.
std::string SummaryText(const Page& page) {
  // Only the first prompt of the AlertsCleaned entry is returned, so a test reading the summary
  // sees the first one shown.
  for (const auto& shown : page.prompts.shown)
    if (shown.entry == Msg::AlertsCleaned) return shown.text;
  return "";
}

// Two file entries and one folder entry are scanned. One file line is then unticked, and Fix must
// remove a.exe and the whole folder tree while keeping b.exe.
TEST_P(FixOnMachine, RemovesWhatIsTickedAndEverythingInFlaggedFolders) {
  auto p = P();
  // The folder gets a subfolder, so removal has to go depth first: the files, then sub, then dir
  // itself.
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("dir")));
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("dir\\sub")));
  for (const char* name : {"a.exe", "b.exe", "dir\\inner.dll", "dir\\sub\\deep.txt"})
    ASSERT_TRUE(p.files.WriteAll(M().ScratchPath(name), std::string("worm ") + name));
  Page page(M());
  // An entry of the form "/0/[Name]:path" flags one file. The "[Name]:path" entry ending in two
  // backslashes flags the folder. That gives one line per entry, three in all, in entry order.
  page.QuickScan({"/0/[Worm.A]:" + M().ScratchPath("a.exe"), "/0/[Worm.B]:" + M().ScratchPath("b.exe"),
                  "[Worm.Dir]:" + M().ScratchPath("dir") + "\\\\"});
  ASSERT_EQ(page.results.RowCount(), 3);
  // Rows follow the order of the entries, so row 1 is b.exe. With its tick off, Fix must leave
  // both the file and its caption as they were.
  page.results.rows[1].checked = false;  // the user keeps b.exe
  const FixResult result = page.Fix();
  EXPECT_FALSE(p.files.Exists(M().ScratchPath("a.exe")));
  EXPECT_TRUE(p.files.FileExists(M().ScratchPath("b.exe")));
  EXPECT_FALSE(p.files.Exists(M().ScratchPath("dir")));  // its files, its subfolder, itself
  // Each removed item counts once: a.exe (1), plus inner.dll and deep.txt (2), plus sub and dir
  // (2), makes 5. That is also the number the summary text shows.
  EXPECT_EQ(result.cleaned, 5u);  // a.exe, two files, two folders
  EXPECT_EQ(result.failed, 0u);
  // A cleaned file line gets "Clean..." followed by the time in brackets. The folder line at row 2
  // reads plain "Clean..." with no time.
  EXPECT_TRUE(platform::StartsWith(page.results.Caption(0), "Clean...["));
  EXPECT_EQ(page.results.Caption(1), "Infected with Worm.B");
  EXPECT_EQ(page.results.Caption(2), "Clean...");
  EXPECT_TRUE(page.Logged(": Directory removed " + M().ScratchPath("dir")));
  // Exactly one prompt is shown, the urgent summary; nothing else is asked in this run.
  ASSERT_EQ(page.prompts.shown.size(), 1u);
  EXPECT_EQ(page.prompts.shown[0].kind, PromptKind::UrgentInformation);
  EXPECT_EQ(page.prompts.shown[0].text,
            "5 alerts have been cleaned!\r\rNotes:\r1. If some viruses has not been cleaned please "
            "try to delete those files manually or restart your computer in Safe Mode then Scan "
            "again.");
  EXPECT_TRUE(page.Logged(" Cleaning process finished!"));
  // The last log line points the user back to Quick Scan.
  EXPECT_EQ(page.log.lines.back(), "If you wish Click on \"Quick Scan\" button to start scan again.");
  // After the run Fix is disabled, so it cannot be repeated over the same lines. Scan and Back are
  // enabled and Abort is not.
  EXPECT_FALSE(page.controls.fix);
  EXPECT_TRUE(page.controls.scan && page.controls.back && !page.controls.abort);
  EXPECT_EQ(page.status.text, "Fix process finished.");
}

// After a scan and a full scan, each action touches only what a ticked line stands for: a
// flagged folder's files and subfolders follow the folder's line, and a copy has a line of
// its own (ticked, since the database names its digest) that the user can untick too.
TEST_P(FixOnMachine, NothingWithoutATickedLineIsRemovedOrStored) {
  auto p = P();
  const std::string worm = "the worm's bytes, which the database knows";
  // The digest entry built from this text lets the full scan recognise copy.bin as a copy of a.exe
  // by its content alone.
  const std::string digest =
      scan::DigestBytes(reinterpret_cast<const uint8_t*>(worm.data()), worm.size());
  // Each action is a callable returning its own count. The same checks then apply to removal by
  // Fix and to storing by Quarantine.
  const struct {
    const char* folder;
    std::function<size_t(Page&)> act;  // what it removed or stored
    bool removes;
  } actions[] = {
      {"fixed", [](Page& page) { return page.Fix().cleaned; }, true},
      {"stored", [](Page& page) { return page.Quarantine().added; }, false},
  };
  // Each action works in its own subfolder named after it, so the second pass starts from a fresh
  // tree rather than from what the first pass left.
  for (const auto& action : actions) {
    SCOPED_TRACE(action.folder);
    const auto at = [&](const std::string& name) {
      return M().ScratchPath(std::string(action.folder) + "\\" + name);
    };
    for (const char* folder : {"", "dir", "dir\\sub", "copies"})
      ASSERT_TRUE(p.files.CreateDirectory(*folder ? at(folder) : M().ScratchPath(action.folder)));
    ASSERT_TRUE(p.files.WriteAll(at("a.exe"), worm));
    ASSERT_TRUE(p.files.WriteAll(at("copies\\copy.bin"), worm));
    ASSERT_TRUE(p.files.WriteAll(at("dir\\inner.dll"), "inside the flagged folder"));
    ASSERT_TRUE(p.files.WriteAll(at("dir\\sub\\deep.txt"), "deeper inside"));
    Page page(M());
    // The second entry carries the digest and an empty path after "::", so it flags content rather
    // than a location. fullScanAfter prepares the page for the FullScan call below.
    page.QuickScan({"/0/[Worm.A]:" + at("a.exe"), "/" + digest + "/[Worm.A]::",
                    "[Worm.Dir]:" + at("dir") + "\\\\"},
                   /*fullScanAfter=*/true);
    ASSERT_EQ(page.FullScan(at("copies") + ";").copies, 1u);
    // After the full scan the header line is gone. That leaves the two quick-scan lines and the
    // copy's own line, which names both the copy and the file it copies.
    ASSERT_EQ(page.results.Captions(),
              (std::vector<std::string>{"Infected with Worm.A", "Infected with Worm.Dir",
                                        "Infected with Worm.A - " + at("copies\\copy.bin") +
                                            " (copy of " + at("a.exe") + ")"}));
    EXPECT_TRUE(page.results.rows[2].checked);
    // An empty hint goes with a copy ticked by default; the name-only copy in a later test carries
    // a hint instead.
    EXPECT_EQ(page.results.rows[2].hint, "");

    // Every line unticked: nothing at all.
    for (auto& row : page.results.rows) row.checked = false;
    // From here every question an action asks, such as a log upload, is answered no.
    page.prompts.SetDefaultAnswer(false);
    // With no ticks the action counts nothing, although all four files are alerts or lie inside a
    // flagged folder.
    EXPECT_EQ(action.act(page), 0u);
    for (const char* name : {"a.exe", "copies\\copy.bin", "dir\\inner.dll", "dir\\sub\\deep.txt"})
      EXPECT_TRUE(p.files.FileExists(at(name))) << name;
    // The folder's line keeps its caption because an unticked line is not touched.
    EXPECT_EQ(page.results.Caption(1), "Infected with Worm.Dir");
    if (action.removes) {
      // Fix still shows its summary, with a count of 0.
      EXPECT_TRUE(platform::StartsWith(page.prompts.shown.back().text, "0 alerts have been cleaned!"));
    }

    // The copy's line alone: the copy alone.
    page.results.rows[2].checked = true;
    // Now exactly one line is ticked, so exactly one item is removed or stored.
    EXPECT_EQ(action.act(page), 1u);
    // Removal deletes copy.bin, while storing leaves the file in place, so whether it exists flips
    // with action.removes.
    EXPECT_EQ(p.files.FileExists(at("copies\\copy.bin")), !action.removes);
    for (const char* name : {"a.exe", "dir\\inner.dll", "dir\\sub\\deep.txt"})
      EXPECT_TRUE(p.files.FileExists(at(name))) << name;
    if (!action.removes) {
      // Storing adds exactly one entry to the quarantine index. Its source path is compared
      // without regard to case.
      const auto& index = page.Session().Quarantine().Index();
      ASSERT_EQ(index.size(), 1u);
      EXPECT_TRUE(platform::EqualsNoCase(index[0].SourcePath, at("copies\\copy.bin")));
    }
  }
}

TEST_P(FixOnMachine, NamesOfEveryScriptAndLongPathsAreWalkedWithTheirDigestsAndRemoved) {
  auto p = P();
  // The folder and file names use Cyrillic, Chinese, French and German letters, so paths must
  // survive text conversion on the way in and out.
  const std::string folder = M().ScratchPath("плохая папка");
  std::string deep = folder;
  // Four long parts are appended one at a time, and each pass creates the folder before the newest
  // part.
  for (const char* part : {"\\длинная папка номер один для проверки длинных путей",
                           "\\第二个很长的文件夹名称用于测试路径长度限制的行为和结果",
                           "\\troisième dossier très long pour dépasser la limite",
                           "\\vierter sehr langer Ordner für Pfade über dem Limit"}) {
    deep += part;
    // After the append, the text before the last backslash is the previous step's path. So the
    // first pass creates the base folder, each later pass the part before, and the deepest part is
    // made after the loop.
    ASSERT_TRUE(p.files.CreateDirectory(deep.substr(0, deep.rfind('\\')))) << deep;
  }
  ASSERT_TRUE(p.files.CreateDirectory(deep));
  // A plain subfolder beside the long chain adds one more folder to remove.
  ASSERT_TRUE(p.files.CreateDirectory(folder + "\\папка"));
  const std::vector<std::pair<std::string, std::string>> planted = {
      {folder + "\\плохой.exe", "bad"},
      {folder + "\\正常.txt", "normal"},
      {folder + "\\папка\\x.txt", "inner"},
      {folder + "\\\xF0\x9F\x98\x80.bin", "emoji"},
      {folder + "\\Ärger.EXE", "accented"},
      {deep + "\\конец.txt", "deep"},
  };
  // The deepest file path exceeds 300 characters, beyond the classic 260-character Windows path
  // limit, so both the walk and the removal must handle long paths.
  ASSERT_GT(planted.back().first.size(), 300u);
  for (const auto& [path, content] : planted) ASSERT_TRUE(p.files.WriteAll(path, content)) << path;
  Page page(M());
  // The name entry is in lower case while the file is "Ärger.EXE", so matching must ignore case
  // beyond ASCII. The folder entry flags everything else below the folder.
  page.QuickScan({"/0/[Worm.Named]:" + folder + "\\ärger.exe", "[Worm.Dir]:" + folder + "\\\\"});
  // Every planted file, whether flagged by name or as part of the folder, is an alert whose Md5
  // field holds the digest of its own content.
  for (const auto& [path, content] : planted) {
    const auto index = page.Session().Scan().Alerts().IndexOf(path);
    ASSERT_TRUE(index) << path << " was not flagged";
    EXPECT_EQ(page.Session().Scan().Alerts()[*index].Md5,
              scan::DigestBytes(reinterpret_cast<const uint8_t*>(content.data()), content.size()))
        << path;
  }
  const FixResult result = page.Fix();
  EXPECT_EQ(result.failed, 0u);
  for (const auto& [path, content] : planted) EXPECT_FALSE(p.files.Exists(path)) << path;
  EXPECT_FALSE(p.files.Exists(folder));
  // Six files plus six folders make 12: папка, the four long parts and the base folder.
  EXPECT_EQ(result.cleaned, planted.size() + 6);  // the files, five subfolders and the folder
}

TEST_P(FixOnMachine, AFileAlreadyGoneIsCleanedAndALockedOneStaysWithItsValuesGone) {
  auto p = P();
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("gone.exe"), "will vanish"));
  // The entry below names "mvlock<>.exe". The scan resolves it to this file and gives it the
  // threat name "Lock:Sys32.mvlockq7".
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("mvlockq7.exe"), "found by a pattern"));
  // The value name ends with the scratch folder's name, so runs in different scratch folders do
  // not clash in the user's Run key.
  const std::string value = "MorvantaFixTest-" + platform::FileNamePart(M().Scratch());
  // The Run value quotes the file path and adds an argument, so the path has to be found inside a
  // command line.
  ASSERT_TRUE(p.registry.CreateKey(RegRoot::CurrentUser, kRun)
                  ->WriteValue(value, RegValue::FromString("\"" + M().ScratchPath("mvlockq7.exe") + "\" /s")));
  Page page(M());
  // With log upload asked for, Fix offers the log once after its summary; this is checked through
  // SendLogAfterFix.
  page.Session().AskForLogUpload(true);
  page.QuickScan({"/0/[Worm.Gone]:" + M().ScratchPath("gone.exe"),
                  "[Worm.Locked]:" + M().ScratchPath("mvlock<>.exe")});
  ASSERT_EQ(page.Session().Scan().Alerts().Size(), 2u);
  ASSERT_EQ(page.Session().Scan().Alerts()[1].ThreatName, "Lock:Sys32.mvlockq7");
  // The file is deleted after the scan, so Fix meets a missing file that is still an alert. It is
  // counted as cleaned, not failed.
  ASSERT_TRUE(p.files.DeleteFile(M().ScratchPath("gone.exe")));
  page.prompts.SetDefaultAnswer(false);  // no log upload
  const FixResult result = page.Fix();
  // The value is read and then deleted before any expectation, so a failing check cannot leave it
  // behind in the real Run key.
  auto key = p.registry.OpenKey(RegRoot::CurrentUser, kRun, platform::RegAccess::All);
  const bool valueLeft = key && key->ReadValue(value).has_value();
  if (key) key->DeleteValue(value);
  // gone.exe counts as cleaned and the pattern-found file is the one failure. Its startup value is
  // still deleted.
  EXPECT_EQ(result.cleaned, 1u);
  EXPECT_EQ(result.failed, 1u);
  EXPECT_TRUE(page.Logged(": File cleaned " + M().ScratchPath("gone.exe")));
  EXPECT_TRUE(p.files.FileExists(M().ScratchPath("mvlockq7.exe")));  // never deleted
  EXPECT_FALSE(valueLeft) << "its startup value is removed all the same";
  // A failed line's caption becomes "[Err] " followed by the path.
  EXPECT_EQ(page.results.Caption(1), "[Err] " + M().ScratchPath("mvlockq7.exe"));
  ASSERT_GE(page.prompts.shown.size(), 1u);
  // The first prompt is the urgent error for the file left in place, shown before the summary.
  EXPECT_EQ(page.prompts.shown[0].kind, PromptKind::UrgentError);
  EXPECT_EQ(page.prompts.shown[0].text, "Cannot clean file " + M().ScratchPath("mvlockq7.exe") +
                                            " please try to delete this file manually.");
  // The scan log lines carry the outcomes; the log is offered after the summary.
  const auto& log = page.Session().ScanLog();
  // Each alert's scan log line ends with its outcome: ";Locked_Err;" for the kept file and ";Ok;"
  // for the missing one.
  ASSERT_TRUE(log.Find("!Infected mvlockq7.exe"));
  EXPECT_TRUE(platform::EndsWith(log.Lines()[*log.Find("!Infected mvlockq7.exe")], ";Locked_Err;"));
  EXPECT_TRUE(platform::EndsWith(log.Lines()[*log.Find("!Infected gone.exe")], ";Ok;"));
  EXPECT_EQ(page.prompts.CountOf(Msg::SendLogAfterFix), 1u);
  // Why it stays reaches the result, the log and the summary.
  ASSERT_EQ(result.notRemoved.size(), 1u);
  EXPECT_EQ(result.notRemoved[0].path, M().ScratchPath("mvlockq7.exe"));
  EXPECT_TRUE(platform::StartsWith(result.notRemoved[0].why, "found by a name pattern"));
  EXPECT_TRUE(page.Logged(": Not removed, " + result.notRemoved[0].why + " " + M().ScratchPath("mvlockq7.exe")));
  EXPECT_TRUE(platform::Contains(SummaryText(page), "\r\rNot removed: 1\r" + M().ScratchPath("mvlockq7.exe") +
                                                        " (found by a name pattern"))
      << SummaryText(page);
}

// A startup value in a key the user may read but not change (HKLM's Run key for a standard
// user): the file goes, the value stays, and the log, the result and the summary say which
// value and why; a value of a writable key goes with the file.
TEST_P(FixOnMachine, AStartupValueThatCannotBeDeletedIsToldAndCounted) {
  auto p = P();
  const std::string worm = M().ScratchPath("mvvalue.exe");
  ASSERT_TRUE(p.files.WriteAll(worm, "started at every logon"));
  // Both keys live under the test's own HKCU key. One of them is made read-only, so deleting a
  // value there fails.
  const std::string readOnly = M().ScratchKey() + "\\Machine Run";
  const std::string writable = M().ScratchKey() + "\\User Run";
  for (const std::string& key : {readOnly, writable})
    ASSERT_TRUE(p.registry.CreateKey(RegRoot::CurrentUser, key)
                    ->WriteValue("mvvalue", RegValue::FromString("\"" + worm + "\" /autostart")));
  // The Restored guard gives the key its access back when it leaves scope, including when an
  // ASSERT returns early.
  ASSERT_TRUE(M().MakeKeyReadOnly(RegRoot::CurrentUser, readOnly));
  struct Restored {
    testing::Machine& m;
    std::string key;
    ~Restored() { m.RestoreKeyAccess(RegRoot::CurrentUser, key); }
  } restored{M(), readOnly};
  Page page(M());
  // RegBase.rgk in the scratch folder names both keys, each followed by "Run". The results show
  // Fix looks for startup values in the keys it lists.
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("RegBase.rgk"),
                               "2\r\n1\r\n" + readOnly + "\r\nRun\r\n1\r\n" + writable + "\r\nRun\r\n"));
  page.QuickScan({"/0/[Worm.Value]:" + worm});
  ASSERT_EQ(page.Session().Scan().Alerts().Size(), 1u);
  const FixResult result = page.Fix();

  // The file goes even though one of its values cannot.
  EXPECT_FALSE(p.files.Exists(worm));
  EXPECT_EQ(result.cleaned, 1u);
  auto kept = p.registry.OpenKey(RegRoot::CurrentUser, readOnly, platform::RegAccess::Read);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->ReadValue("mvvalue").has_value());
  auto emptied = p.registry.OpenKey(RegRoot::CurrentUser, writable, platform::RegAccess::Read);
  ASSERT_TRUE(emptied);
  EXPECT_FALSE(emptied->ReadValue("mvvalue").has_value());

  // The value is reported as the root's full name, the key path and the value name, joined with
  // backslashes.
  const std::string value = "HKEY_CURRENT_USER\\" + readOnly + "\\mvvalue";
  ASSERT_EQ(result.valuesLeft.size(), 1u);
  EXPECT_EQ(result.valuesLeft[0].path, value);
  // The reason ends with the system error code; 5 is the Windows access-denied error.
  EXPECT_TRUE(platform::EndsWith(result.valuesLeft[0].why, "(error 5)")) << result.valuesLeft[0].why;
  const std::string line = "Startup value " + value + " not deleted (" + result.valuesLeft[0].why + ").";
  // Exactly one log line ends with the message, so the value is reported once.
  EXPECT_EQ(std::count_if(page.log.lines.begin(), page.log.lines.end(),
                          [&](const std::string& l) { return platform::EndsWith(l, line); }),
            1);
  // The writable key's value gets a "deleted." line instead.
  EXPECT_TRUE(page.Logged("Startup value HKEY_CURRENT_USER\\" + writable + "\\mvvalue deleted."));
  EXPECT_TRUE(platform::Contains(SummaryText(page), "\r\rNot removed: 1\rStartup value " + value + " (" +
                                                        result.valuesLeft[0].why + ")"))
      << SummaryText(page);
}

TEST_P(FixOnMachine, AFileThatStaysIsLeftForTheRestartAndItsFolderReported) {
  auto p = P();
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("heldDir")));
  const std::string worm = M().ScratchPath("heldDir\\held.dat");
  ASSERT_TRUE(p.files.WriteAll(worm, "held open by another program"));
  Page page(M());
  // The file and its folder are both flagged, with one line each.
  page.QuickScan({"/0/[Worm.Held]:" + worm, "[Worm.Dir]:" + M().ScratchPath("heldDir") + "\\\\"});
  ASSERT_EQ(page.results.RowCount(), 2);
  std::unique_ptr<platform::File> holder;
  std::optional<uint32_t> other;
  // On the real machine another process holds the file. Otherwise the test itself holds it open
  // for writing through platform::Files.
  if (M().IsReal()) {
    // Another program holds it open, and is not ended: it runs another file.
    other = M().StartProgram("\"" + M().HelperPath("sleeper.exe") + "\" 30 --lock \"" + worm + "\"");
    ASSERT_TRUE(other);
    // Half a second lets the helper open the file before Fix starts.
    p.system.Sleep(500);
  } else {
    holder = p.files.Open(worm, platform::OpenMode::Write);
  }
  const uint32_t before = p.system.TickCount();
  const FixResult result = page.Fix();
  // Unsigned subtraction gives the right span even if the tick counter wraps between the two
  // reads.
  const uint32_t spent = p.system.TickCount() - before;
  // The helper is ended only after Fix returns, so the file stays held for the whole run.
  if (other) {
    M().TerminateProcess(*other);
    M().WaitForExit(*other, 10000);
  }
  // The pending restart deletions are read before the worm is taken off that list, so the machine
  // is not left with it.
  const auto restart = M().RestartDeletes();
  M().ForgetRestartDelete(worm);
  EXPECT_EQ(result.failed, 1u);
  EXPECT_EQ(result.leftForRestart, std::vector<std::string>{worm});
  EXPECT_EQ(result.foldersLeft, 1u);
  // At least 4000 ms shows Fix kept retrying before it gave up and scheduled the deletion.
  EXPECT_GE(spent, 4000u);  // it kept trying for the retry time
  EXPECT_TRUE(p.files.Exists(worm));
  EXPECT_EQ(page.results.Caption(0), "[Err] " + worm);
  // The folder line reads "Err..." because the held file keeps the folder from being removed;
  // foldersLeft counts it.
  EXPECT_EQ(page.results.Caption(1), "Err...");
  EXPECT_TRUE(page.Logged(": Cannot clean file."));
  EXPECT_TRUE(page.Logged(": File will be removed when the computer restarts " + worm));
  EXPECT_TRUE(std::any_of(restart.begin(), restart.end(),
                          [&](const std::string& r) { return platform::EqualsNoCase(r, worm); }));
  EXPECT_TRUE(page.Logged(": Cannot remove directory " + M().ScratchPath("heldDir")));
  EXPECT_EQ(page.prompts.CountOf(Msg::CannotCleanFile), 1u);
  // The folder stays with the system's reason, in the log and in the summary with the file.
  ASSERT_EQ(result.notRemoved.size(), 1u);
  EXPECT_EQ(result.notRemoved[0].path, M().ScratchPath("heldDir"));
  EXPECT_FALSE(result.notRemoved[0].why.empty());
  EXPECT_TRUE(page.Logged(": Not removed, " + result.notRemoved[0].why + " " + M().ScratchPath("heldDir")));
  const std::string summary = SummaryText(page);
  // Two items are not removed: the folder with the system's reason, and the file with "removed
  // when the computer restarts".
  EXPECT_TRUE(platform::Contains(summary, "\r\rNot removed: 2\r")) << summary;
  EXPECT_TRUE(platform::Contains(summary, M().ScratchPath("heldDir") + " (" + result.notRemoved[0].why + ")"))
      << summary;
  EXPECT_TRUE(platform::Contains(summary, worm + " (removed when the computer restarts)")) << summary;
}

// The flagged program ends and goes; one of its name in another folder runs on.
TEST_P(FixOnMachine, ARunningProgramIsEndedAndRemovedNotItsNamesakeElsewhere) {
  auto p = P();
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("other")));
  const std::string worm = M().ScratchPath("runworm.exe");
  const std::string namesake = M().ScratchPath("other\\runworm.exe");
  // Both copies are the sleeper helper, so either can run; only the one at the flagged path is an
  // alert.
  ASSERT_TRUE(M().CopyFile(M().HelperPath("sleeper.exe"), worm, true));
  ASSERT_TRUE(M().CopyFile(M().HelperPath("sleeper.exe"), namesake, true));
  Page page(M());
  page.QuickScan({"/0/[Worm.Run]:" + worm});
  ASSERT_EQ(page.results.RowCount(), 1);
  // Started again after the scan, as a worm's watchdog would.
  const auto pid = M().StartProgram("\"" + worm + "\" 30");
  ASSERT_TRUE(pid);
  const auto other = M().StartProgram("\"" + namesake + "\" 30");
  ASSERT_TRUE(other);
  const FixResult result = page.Fix();
  // Fix must have ended the process. The test waits five seconds and terminates it only so that
  // nothing is left running.
  const bool ended = M().WaitForExit(*pid, 5000);
  if (!ended) M().TerminateProcess(*pid);
  // A zero wait returns at once, and false means the namesake is still running.
  const bool otherRan = !M().WaitForExit(*other, 0);
  M().TerminateProcess(*other);
  M().WaitForExit(*other, 10000);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(otherRan);
  EXPECT_TRUE(p.files.Exists(namesake));
  EXPECT_EQ(result.cleaned, 1u);
  EXPECT_EQ(result.failed, 0u);
  EXPECT_FALSE(p.files.Exists(worm));
}

TEST_P(FixOnMachine, AnEmptyListEndsWithTheSummaryOfNothing) {
  // No scan is run, so Fix starts with no alerts and no lines.
  Page page(M());
  const FixResult result = page.Fix();
  EXPECT_EQ(result.cleaned, 0u);
  // Four lines: an empty one, the start message, the finish message, and a last one not checked
  // here.
  ASSERT_EQ(page.log.lines.size(), 4u);
  EXPECT_EQ(page.log.lines[0], "");
  EXPECT_TRUE(platform::EndsWith(page.log.lines[1], ": Cleaning please wait..."));
  EXPECT_TRUE(platform::EndsWith(page.log.lines[2], " Cleaning process finished!"));
  ASSERT_EQ(page.prompts.shown.size(), 1u);
  EXPECT_TRUE(platform::StartsWith(page.prompts.shown[0].text, "0 alerts have been cleaned!"));
}

TEST_P(FixOnMachine, AbortLeavesTheRestAndSaysSo) {
  auto p = P();
  std::vector<std::string> entries;
  for (int i = 0; i < 4; ++i) {
    const std::string name = "ab" + std::to_string(i) + ".exe";
    ASSERT_TRUE(p.files.WriteAll(M().ScratchPath(name), "worm " + name));
    entries.push_back("/0/[Worm.Abort]:" + M().ScratchPath(name));
  }
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("emptydir")));
  // The empty folder is the last entry, so an early abort must leave it standing.
  entries.push_back("[Worm.Dir]:" + M().ScratchPath("emptydir") + "\\\\");
  Page page(M());
  page.QuickScan(entries);
  // "Abort" is pressed while the first file is being cleaned.
  page.pump.onPump = [&](size_t) { page.Session().Abort().Set(); };
  // The hook above runs whenever the window is served during Fix. Setting the abort on its first
  // call acts as the button pressed while the first file is cleaned.
  const FixResult result = page.Fix();
  EXPECT_TRUE(result.aborted);
  // ab1 and ab3 stay. ab0 was being cleaned when the abort came, so it is checked neither way.
  EXPECT_TRUE(p.files.FileExists(M().ScratchPath("ab1.exe")));
  EXPECT_TRUE(p.files.FileExists(M().ScratchPath("ab3.exe")));
  EXPECT_TRUE(p.files.DirectoryExists(M().ScratchPath("emptydir")));
  EXPECT_TRUE(page.Logged(": Cleaning process aborted!"));
  EXPECT_FALSE(page.Logged(" Cleaning process finished!"));
  // An aborted run shows no summary and logs "aborted" in place of "finished".
  EXPECT_TRUE(page.prompts.shown.empty());  // no summary
  EXPECT_EQ(page.status.text, "Fix process aborted.");
}

TEST(FixLines, TheCleanTimeUsesTheUsersDecimalSeparator) {
  common::MessageCatalog catalog;
  // Two decimals are always shown: 0.0 gives "0.00".
  EXPECT_EQ(CleanLine(catalog, 0.0, "."), "Clean...[0.00 sec]");
  // 1.256 rounds to 1.26, and the given separator "," replaces the point.
  EXPECT_EQ(CleanLine(catalog, 1.256, ","), "Clean...[1,26 sec]");
}

// The TEST_P cases named FullScanOnMachine below need this fixture declared before them.
MORVANTA_CONTRACT_SUITE(FullScanOnMachine);

TEST_P(FullScanOnMachine, CopiesBySizeAndDigestBecomeAlertsWithTickedLines) {
  auto p = P();
  const std::string content = "the worm's own bytes, copied around";
  const std::string digest =
      scan::DigestBytes(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  // copies\.hidden starts with ".", so the walk skips it, and copy3.exe is never counted although
  // its bytes are identical.
  for (const char* folder : {"bad", "copies", "copies\\a", "copies\\b", "copies\\.hidden"})
    ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath(folder)));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("bad\\worm.exe"), content));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("copies\\a\\copy1.bin"), content));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("copies\\b\\COPY2.dat"), content));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("copies\\.hidden\\copy3.exe"), content));
  // same-size.bin matches the worm's length but not its digest, and empty.bin matches neither, so
  // size alone must not make a copy.
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("copies\\same-size.bin"), std::string(content.size(), 'x')));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("copies\\empty.bin"), ""));
  // The link points back at copies\, a loop the walk must not follow. Following it would count the
  // two copies again.
  ASSERT_TRUE(M().MakeFolderLink(M().ScratchPath("copies\\loop"), M().ScratchPath("copies")));
  Page page(M());
  // The worm is flagged by path and its content by digest. fullScanAfter makes the quick scan
  // offer one full scan, counted in offers.fullScans.
  page.QuickScan({"/0/[Worm.Copy]:" + M().ScratchPath("bad\\worm.exe"), "/" + digest + "/[Worm.Copy]::"},
                 /*fullScanAfter=*/true);
  ASSERT_EQ(page.offers.fullScans, 1);
  // Before the full scan there are two lines: the worm's and a header line.
  ASSERT_EQ(page.results.RowCount(), 2);  // the header line is still there
  // The root list is the scratch folder with a trailing backslash, closed by ';'.
  const FullScanResult result = page.FullScan(M().Scratch() + "\\;");
  EXPECT_FALSE(result.aborted);
  EXPECT_EQ(result.copies, 2u);
  EXPECT_TRUE(result.nameOnlyCopies.empty());
  // 1 flagged file plus 2 copies gives 3 alerts.
  EXPECT_EQ(page.Session().Scan().AlertCounter(), 3);
  // The header leaves and the two copy lines arrive: 2 - 1 + 2 = 3.
  ASSERT_EQ(page.results.RowCount(), 3);  // the header went on the way out, the copies came
  EXPECT_EQ(page.results.Caption(0), "Infected with Worm.Copy");
  std::vector<std::string> copies;
  const scan::AlertList& alerts = page.Session().Scan().Alerts();
  for (size_t i = 0; i < alerts.Size(); ++i) {
    // IsFullScanFile marks alerts added by the walk, so the quick-scan alert is passed over here.
    if (!alerts[i].IsFullScanFile) continue;
    copies.push_back(platform::AsciiLower(alerts[i].Path));
    EXPECT_EQ(alerts[i].ThreatName, "Worm.Copy");
    // A line of its own, ticked, naming the file it copies.
    const int row = alerts[i].LineIndex;
    ASSERT_TRUE(row >= 1 && row < 3) << row;
    // A row's id is the index of its alert in the list, which links line and alert both ways.
    EXPECT_EQ(page.results.IdAt(row), i);
    EXPECT_TRUE(page.results.IsChecked(row));
    EXPECT_EQ(page.results.Caption(row), "Infected with Worm.Copy - " + alerts[i].Path + " (copy of " +
                                             M().ScratchPath("bad\\worm.exe") + ")");
  }
  // Both lists are sorted and lowered before comparing, so the walk's order and the letter case do
  // not matter.
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<std::string>{platform::AsciiLower(M().ScratchPath("copies\\a\\copy1.bin")),
                                              platform::AsciiLower(M().ScratchPath("copies\\b\\COPY2.dat"))}));
  ASSERT_EQ(page.prompts.shown.size(), 1u);
  // The alert prompt counts all three dangerous files, from the quick scan and the full scan
  // together.
  EXPECT_EQ(page.prompts.shown[0].text,
            "You have 3 dangerous files in your computer, click \"Fix\" button to fix this tasks!");
  EXPECT_EQ(page.prompts.shown[0].caption, "Alert");
  EXPECT_TRUE(page.Logged(": 3 Dangerous files have been found on your computer."));
  EXPECT_EQ(page.status.text, "Scan process finished.");
  EXPECT_TRUE(page.controls.fix && page.controls.scan && page.controls.back);

  // Again: the copies are alerts already, so nothing is added or counted.
  EXPECT_EQ(page.FullScan(M().Scratch() + "\\;").copies, 0u);
  // The second walk finds the same copies, but they are alerts already, so the counter stays at 3.
  EXPECT_EQ(page.Session().Scan().AlertCounter(), 3);
  EXPECT_EQ(page.results.RowCount(), 3);
  // No drives: nothing walked, the quick scan's count reported.
  EXPECT_EQ(page.FullScan("").files, 0u);
  // The fix removes the copies by their ticked lines, and marks them with the outcome.
  page.prompts.SetDefaultAnswer(false);
  // The worm and its two copies are all ticked, so 3 are cleaned. same-size.bin was never an alert
  // and stays.
  EXPECT_EQ(page.Fix().cleaned, 3u);
  EXPECT_FALSE(p.files.Exists(M().ScratchPath("copies\\a\\copy1.bin")));
  EXPECT_FALSE(p.files.Exists(M().ScratchPath("copies\\b\\COPY2.dat")));
  EXPECT_TRUE(p.files.FileExists(M().ScratchPath("copies\\same-size.bin")));
  // Every row then starts with "Clean...[" followed by its time.
  for (int row = 0; row < 3; ++row)
    EXPECT_TRUE(platform::StartsWith(page.results.Caption(row), "Clean...[")) << row;
  // The link is removed last; left behind, it would point back into the scratch tree.
  EXPECT_TRUE(M().RemoveFolderLink(M().ScratchPath("copies\\loop")));
}

// A copy of a file of the system folder put under a name the database lists for Temp: the
// name-only entry flags it, and the full scan finds the system's own file as its copy. The
// line of that copy stays unticked, says why, and the fix with the ticks as they came
// leaves the system's file.
TEST_P(FullScanOnMachine, ACopyOfAFileFoundByNameOnlyIsListedUntickedAndKept) {
  auto p = P();
  const std::string system = p.folders.SystemDirectory();
  const std::string own = system + "\\mvsys-" + M().Tag() + ".dll";
  const std::string planted = p.folders.TempPath() + "mvlisted-" + M().Tag() + ".dll";
  ASSERT_TRUE(p.files.WriteAll(own, "a library of the system's own, " + M().Tag()));
  // The system folder is not the test's scratch: the file goes whatever happens.
  struct Removed {
    platform::Files& files;
    std::string path;
    // The guard runs at scope exit, so both files in the system and Temp folders go even when an
    // ASSERT below ends the test.
    ~Removed() { files.DeleteFile(path); }
  } ownRemoved{p.files, own}, plantedRemoved{p.files, planted};
  // planted has the same bytes as own, so the full scan of the system folder finds own as its
  // copy.
  ASSERT_TRUE(M().CopyFile(own, planted, true));
  Page page(M());
  // No digest entry is given: the file is flagged only by its name under %%wt%%, and IsAlertPath
  // confirms the planted path resolves to it.
  page.QuickScan({"[Trojan.Listed]:%%wt%%\\mvlisted-" + M().Tag() + ".dll"}, /*fullScanAfter=*/true);
  ASSERT_TRUE(page.Session().Scan().Alerts().IsAlertPath(planted));
  const FullScanResult result = page.FullScan(system + "\\;");
  EXPECT_EQ(result.copies, 1u);
  const auto copy = page.Session().Scan().Alerts().IndexOf(own);
  ASSERT_TRUE(copy);
  // nameOnlyCopies holds the alert index of own: a copy of a file whose bytes the database does
  // not list.
  EXPECT_EQ(result.nameOnlyCopies, std::vector<size_t>{*copy});
  ASSERT_EQ(page.results.RowCount(), 2);
  EXPECT_TRUE(page.results.IsChecked(0));
  // Row 0, the planted file, is ticked; row 1, the system's file, is not.
  EXPECT_FALSE(page.results.IsChecked(1));
  const std::string path = page.Session().Scan().Alerts()[*copy].Path;
  EXPECT_EQ(page.results.Caption(1), "Infected with Trojan.Listed - " + path + " (copy of " + planted + ")");
  EXPECT_EQ(page.results.Hint(1), "Not ticked: copy of a file found by name only");
  EXPECT_EQ(page.results.Hint(0), "");
  // The log line explains the missing tick and names both files, with the flagged one in brackets.
  EXPECT_TRUE(page.Logged(": Not ticked, a copy of a file found by its name only, whose bytes the "
                          "database does not know: it may be a file of your own (" + planted + ") " + path));

  page.prompts.SetDefaultAnswer(false);
  // With the ticks as they came, only the planted file goes (cleaned 1), and own keeps its caption
  // unchanged.
  const FixResult fix = page.Fix();
  EXPECT_EQ(fix.cleaned, 1u);
  EXPECT_FALSE(p.files.Exists(planted));
  EXPECT_TRUE(p.files.FileExists(own));
  EXPECT_EQ(page.results.Caption(1), "Infected with Trojan.Listed - " + path + " (copy of " + planted + ")");
}

// A file of a flagged file's size that another program holds, and a folder this user may
// not list: neither passes for clean, each is named with the system's reason and counted.
TEST_P(FullScanOnMachine, WhatTheWalkCannotReadOrListIsNotedAndCounted) {
  auto p = P();
  const std::string content = "the worm's own bytes";
  for (const char* folder : {"bad", "drive", "drive\\shut"})
    ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath(folder)));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("bad\\worm.exe"), content));
  // held.bin has the worm's size but other bytes, so only reading it could decide. Held open
  // exclusively, it cannot be read.
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("drive\\held.bin"), std::string(content.size(), 'h')));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("drive\\shut\\copy.bin"), content));
  auto held = p.files.OpenExclusive(M().ScratchPath("drive\\held.bin"));
  ASSERT_TRUE(held);
  std::string why;
  // DenyAccess may fail to take access away. shut records which happened, and why gets the reason
  // for the printed note.
  const bool shut = M().DenyAccess(M().ScratchPath("drive\\shut"), why);
  Page page(M());
  page.QuickScan({"/0/[Worm.A]:" + M().ScratchPath("bad\\worm.exe")}, /*fullScanAfter=*/true);
  const FullScanResult result = page.FullScan(M().ScratchPath("drive") + ";");
  // The copy inside shut is found only where the folder stays listable.
  EXPECT_EQ(result.copies, shut ? 0u : 1u);
  const auto& noted = page.Session().Scan().NotExamined();
  // held.bin is noted first and, when access was denied, the folder second, each with the system's
  // reason.
  ASSERT_EQ(noted.size(), shut ? 2u : 1u);
  EXPECT_EQ(noted[0].path, M().ScratchPath("drive\\held.bin"));
  EXPECT_TRUE(page.Logged(": Cannot open file (" + noted[0].reason + ") " + M().ScratchPath("drive\\held.bin")));
  if (shut) {
    EXPECT_EQ(noted[1].path, M().ScratchPath("drive\\shut"));
    EXPECT_TRUE(page.Logged(": Cannot list folder (" + noted[1].reason + ") " + M().ScratchPath("drive\\shut")));
  } else {
    std::cout << "[ note     ] no folder without access here: " << why << "\n";
  }
  // One gives "1 place could not be examined."; two gives "2 places could not be examined."
  const std::string count = std::to_string(noted.size()) + (noted.size() == 1 ? " place" : " places") +
                            " could not be examined.";
  EXPECT_TRUE(page.Logged(count));
  ASSERT_FALSE(page.prompts.shown.empty());
  // The last prompt ends with the same count line.
  EXPECT_TRUE(platform::EndsWith(page.prompts.shown.back().text, count)) << page.prompts.shown.back().text;
}

TEST_P(FullScanOnMachine, AFlaggedFileGoneSinceTheStartMatchesNothingAndAMissingRootIsPassedOver) {
  auto p = P();
  const std::string content = "a worm that its owner removes meanwhile";
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("bad")));
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("later")));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("bad\\worm.exe"), content));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("bad\\other.exe"), "another worm"));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("later\\copy.bin"), content));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("later\\other-copy.bin"), "another worm"));
  Page page(M());
  page.QuickScan({"/0/[Worm.Gone]:" + M().ScratchPath("bad\\worm.exe"),
                  "/0/[Worm.Other]:" + M().ScratchPath("bad\\other.exe")},
                 /*fullScanAfter=*/true);
  bool removed = false;
  // The first window call deletes worm.exe. Once that succeeds, removed stays true and later calls
  // do nothing.
  page.pump.onPump = [&](size_t) {
    if (!removed) removed = p.files.DeleteFile(M().ScratchPath("bad\\worm.exe"));
  };
  // The first root does not exist and is passed over, and the walk goes on with the scratch
  // folder.
  const FullScanResult result = page.FullScan("Q:\\no such folder\\;" + M().Scratch() + "\\;");
  ASSERT_TRUE(removed);
  // copy.bin's original is gone when the walk reaches it, so it matches nothing, while
  // other-copy.bin still matches other.exe.
  EXPECT_EQ(result.copies, 1u);  // the other worm's copy only
  EXPECT_FALSE(page.Session().Scan().Alerts().IsAlertPath(M().ScratchPath("later\\copy.bin")));
  EXPECT_TRUE(page.Session().Scan().Alerts().IsAlertPath(M().ScratchPath("later\\other-copy.bin")));
}

TEST_P(FullScanOnMachine, TheWindowIsServedDuringTheWalkSoAbortEndsIt) {
  auto p = P();
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("worm.exe"), "the worm's own bytes"));
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("many")));
  // 1500 small files make the walk long enough for several window calls.
  constexpr size_t kFiles = 1500;
  for (size_t i = 0; i < kFiles; ++i)
    ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("many\\file" + std::to_string(i) + ".txt"), "x"));
  Page page(M());
  page.QuickScan({"/0/[Worm.Many]:" + M().ScratchPath("worm.exe")}, /*fullScanAfter=*/true);
  // The history is cleared so only status texts from the full scans below are counted.
  page.status.history.clear();
  // Walked to the end, the window is served all along, the status line naming files checked.
  const FullScanResult whole = page.FullScan(M().ScratchPath("many") + ";");
  EXPECT_EQ(whole.files, kFiles);
  EXPECT_GE(page.pump.calls, 3u);
  // Status lines during the walk start with "Checking " and the path of a file in many\.
  const std::string checking = "Checking " + M().ScratchPath("many\\file");
  const auto named = std::count_if(page.status.history.begin(), page.status.history.end(),
                                   [&](const std::string& t) { return platform::StartsWith(t, checking); });
  EXPECT_GE(named, 2);
  EXPECT_EQ(page.status.text, "Scan process finished.");
  // "Abort" pressed during the walk: the scan ends there, long before the last file.
  const size_t before = page.pump.calls;
  // The abort is set on the second window call after this point, early in the walk.
  page.pump.onPump = [&](size_t call) {
    if (call == before + 2) page.Session().Abort().Set();
  };
  const FullScanResult aborted = page.FullScan(M().ScratchPath("many") + ";");
  EXPECT_TRUE(aborted.aborted);
  // Fewer than half of the files, 750, shows the walk stopped well before its end.
  EXPECT_LT(aborted.files, kFiles / 2);
  EXPECT_TRUE(page.Logged(" Scan process abort."));
  EXPECT_EQ(page.status.text, "Scan process aborted.");
  // The hook and the abort flag are reset before the cleanup, so nothing reacts to them
  // afterwards.
  page.pump.onPump = nullptr;
  page.Session().Abort().Clear();
  for (size_t i = 0; i < kFiles; ++i)
    EXPECT_TRUE(p.files.DeleteFile(M().ScratchPath("many\\file" + std::to_string(i) + ".txt")));
  EXPECT_TRUE(p.files.RemoveDirectory(M().ScratchPath("many")));
}

TEST_P(FullScanOnMachine, TheHostsWholeFileSystemIsOfferedUnticked) {
  auto p = P();
  const auto host = M().HostRootDrive();
  const std::vector<OfferedDrive> offered = OfferedDrives(p);
  // With no host root, isHost is false for every root.
  const auto isHost = [&](const std::string& root) { return host && platform::EqualsNoCase(root, *host); };
  if (host) {
    EXPECT_TRUE(std::any_of(offered.begin(), offered.end(),
                            [&](const OfferedDrive& d) { return isHost(d.root); }))
        << *host << " is a fixed drive";
  }
  // Each offered drive is ticked exactly when it is not the host root.
  for (const OfferedDrive& drive : offered) EXPECT_EQ(drive.ticked, !isHost(drive.root)) << drive.root;
  // The system drive is the first two characters of the Windows folder plus a backslash:
  // "C:\Windows" gives "C:\".
  const std::string systemDrive = p.folders.WindowsDirectory().substr(0, 2) + "\\";
  // TickedDrives joins the ticked roots with ';', and SplitDrives cuts the string apart again.
  const std::vector<std::string> ticked = SplitDrives(TickedDrives(offered));
  EXPECT_TRUE(std::any_of(ticked.begin(), ticked.end(),
                          [&](const std::string& r) { return platform::EqualsNoCase(r, systemDrive); }));
  EXPECT_FALSE(std::any_of(ticked.begin(), ticked.end(), isHost));
}

TEST_P(FullScanOnMachine, ClosingTheDriveWindowWithoutScanningAsksWhatToDo) {
  ASSERT_TRUE(P().files.WriteAll(M().ScratchPath("w.exe"), "worm"));
  // answers go in order to the prompts Abort shows, and choice is what Abort must return. No to
  // the abort question means ScanAnyway, yes then yes means Fix, and yes then no means Back.
  struct Case {
    std::initializer_list<bool> answers;
    AbortChoice choice;
  } cases[] = {{{false}, AbortChoice::ScanAnyway}, {{true, true}, AbortChoice::Fix},
               {{true, false}, AbortChoice::Back}};
  for (const auto& c : cases) {
    Page page(M());
    page.QuickScan({"/0/[W]:" + M().ScratchPath("w.exe")}, /*fullScanAfter=*/true);
    page.prompts.Answer(c.answers);
    EXPECT_EQ(page.Abort(), c.choice);
    // Every choice but ScanAnyway leaves a single line, so the header line goes whenever the full
    // scan is given up.
    EXPECT_EQ(page.results.RowCount() == 1, c.choice != AbortChoice::ScanAnyway);
    ASSERT_GE(page.prompts.shown.size(), 1u);
    EXPECT_EQ(page.prompts.shown[0].caption, "Morvanta Pro Scan alert");
    EXPECT_EQ(page.prompts.shown[0].text,
              "Do you want to abort full scan process?\r\rNote:\rIf aborting without full scan "
              "process your computer might not be cleaned 100%!");
  }
}

// The machine's files as they are, but counted (listings made, and under way), and said to be
// safe or not to use from several threads at once: what decides whether the full scan has
// workers of its own.
class CountedFiles : public platform::Files {
 public:
  // Every call is passed on to files, and concurrent is what ConcurrentReads reports.
  CountedFiles(platform::Files& files, bool concurrent) : f_(files), concurrent_(concurrent) {}
  // underWay rises before a listing and falls after it, while listings counts only finished ones.
  // A listing made after an abort therefore shows in one or the other.
  platform::Listing ListFolder(const std::string& pattern) override {
    ++underWay;
    platform::Listing listing = f_.ListFolder(pattern);
    ++listings;
    --underWay;
    return listing;
  }
  // Per the class comment, this answer decides whether the full scan runs workers or a single
  // thread.
  bool ConcurrentReads() const override { return concurrent_; }
  std::optional<uint32_t> GetAttributes(const std::string& path) override { return f_.GetAttributes(path); }
  bool SetAttributes(const std::string& path, uint32_t a) override { return f_.SetAttributes(path, a); }
  bool DeleteFile(const std::string& path) override { return f_.DeleteFile(path); }
  bool CreateDirectory(const std::string& path) override { return f_.CreateDirectory(path); }
  bool RemoveDirectory(const std::string& path) override { return f_.RemoveDirectory(path); }
  bool MoveFile(const std::string& from, const std::string& to) override { return f_.MoveFile(from, to); }
  bool ReplaceFile(const std::string& from, const std::string& to) override { return f_.ReplaceFile(from, to); }
  platform::Removal Remove(const std::string& path, platform::WhenHeld held) override { return f_.Remove(path, held); }
  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override {
    return f_.Open(path, mode);
  }
  std::unique_ptr<platform::File> OpenExclusive(const std::string& path) override { return f_.OpenExclusive(path); }
  std::unique_ptr<platform::MappedFile> MapReadOnly(const std::string& path) override { return f_.MapReadOnly(path); }
  std::optional<platform::FileTime> LastWriteTime(const std::string& path) override { return f_.LastWriteTime(path); }
  std::optional<uint32_t> ToLocalDosDateTime(platform::FileTime time) override { return f_.ToLocalDosDateTime(time); }
  std::string CurrentDirectory() override { return f_.CurrentDirectory(); }
  std::string LastErrorText() override { return f_.LastErrorText(); }
  const platform::CodePage& AnsiCodePage() override { return f_.AnsiCodePage(); }

  // Both counters are atomic because worker threads list folders at the same time.
  std::atomic<size_t> listings{0}, underWay{0};

 private:
  platform::Files& f_;
  bool concurrent_;
};

// Builds a Platform from every part of p except files, which is replaced by the given one, so a
// Page can run over CountedFiles.
platform::Platform WithFiles(platform::Platform p, platform::Files& files) {
  return {p.registry, files, p.folders, p.processes, p.services, p.shell, p.system, p.dialogs, p.sockets, p.internet};
}

// All a full scan leaves behind: the alerts, the lines, the log (without its times), the
// places not examined and those passed over.
struct FullScanOutcome {
  FullScanResult result;
  std::vector<std::string> alerts, rows, log, notExamined, skipped;

  // aborted is not compared. Two outcomes are equal when the file and copy counts, the name-only
  // copies and every recorded list agree.
  bool operator==(const FullScanOutcome& o) const {
    return result.files == o.result.files && result.copies == o.result.copies &&
           result.nameOnlyCopies == o.result.nameOnlyCopies && alerts == o.alerts && rows == o.rows &&
           log == o.log && notExamined == o.notExamined && skipped == o.skipped;
  }
};

// Gives gtest a readable dump of both outcomes when the comparison fails.
std::ostream& operator<<(std::ostream& out, const FullScanOutcome& o) {
  out << o.result.files << " files, " << o.result.copies << " copies\n";
  for (const auto* list : {&o.alerts, &o.rows, &o.log, &o.notExamined, &o.skipped})
    for (const std::string& line : *list) out << "  " << line << "\n";
  return out;
}

// A tree of folders in the scratch folder, with copies of flagged files here and there among
// files of other sizes and of the same size; copies where the walk must not go (a folder whose
// name begins with ".", an ignored folder, behind a folder link), a file of a flagged file's
// size held open by the test, and a folder the process may not list where the machine can
// take the access away. Nine flagged files share a folder, which is listed once for their
// sizes.
class PlantedTree {
 public:
  // kWorm and kTwin are 40 characters each, so the twin has the worm's size but not its bytes;
  // kNamed has 31.
  static constexpr char kWorm[] = "the first worm's bytes, forty long......";
  static constexpr char kTwin[] = "the twin worm of the same size, but not!";
  static constexpr char kNamed[] = "found by its name alone, copied";

  // The whole tree is built in the constructor; folders sets how many tree\dN folders it gets.
  PlantedTree(testing::Machine& m, int folders) : m_(m), p_(m.Get()) {
    for (const char* folder : {"bad", "tree", "tree\\.hidden", "tree\\skip"}) Make(folder);
    Put("bad\\worm.exe", kWorm);
    Put("bad\\twin.exe", kTwin);
    Put("bad\\named.exe", kNamed);
    for (int i = 0; i < kMany; ++i) Put("bad\\m" + std::to_string(i) + ".exe", Many(i));
    // Forty 's' characters, the length of kWorm without its terminating zero.
    const std::string sameSize(sizeof kWorm - 1, 's');
    for (int d = 0; d < folders; ++d) {
      const std::string folder = "tree\\d" + std::to_string(d);
      Make(folder);
      // Folders whose number divides by 3 get deep\deeper, where the twin and the named copy may
      // be put.
      if (d % 3 == 0) Make(folder + "\\deep");
      if (d % 3 == 0) Make(folder + "\\deep\\deeper");
      // Three files per folder, of 1 to 90 bytes; for d = 2 and f = 1 the size is 1 + 15 % 90 =
      // 16.
      for (int f = 0; f < 3; ++f) Put(folder + "\\f" + std::to_string(f) + ".txt", std::string(1 + (d * 7 + f) % 90, 'x'));
      if (d % 4 == 1) Put(folder + "\\same-size.bin", sameSize);
      if (d % 5 == 2) Put(folder + "\\copy.bin", kWorm);
      // When d also divides by 3 (for example d = 3), the twin goes into deep\, which exists for
      // that folder.
      if (d % 7 == 3) Put(folder + (d % 3 == 0 ? "\\deep\\twin.bin" : "\\twin.bin"), kTwin);
      // d % 6 == 0 implies d % 3 == 0, so deep\deeper always exists here.
      if (d % 6 == 0) Put(folder + "\\deep\\deeper\\n.dll", kNamed);
      if (d % 8 == 5) Put(folder + "\\empty.bin", "");
      // Even d below 9 (0, 2, 4, 6, 8) gets a copy of Many(d): five copies, that is (9 + 1) / 2.
      if (d < kMany && d % 2 == 0) Put(folder + "\\m.bin", Many(d));
    }
    Put("tree\\.hidden\\copy.exe", kWorm);
    Put("tree\\skip\\copy.exe", kWorm);
    Put("tree\\held.bin", sameSize);
    // held_ keeps the file open for the tree's whole life, so every Scan finds it unreadable.
    held_ = p_.files.OpenExclusive(m.ScratchPath("tree\\held.bin"));
    Make("tree\\shut");
    Put("tree\\shut\\copy.bin", kWorm);
    std::string why;
    shut = m.DenyAccess(m.ScratchPath("tree\\shut"), why);
    linked = m.MakeFolderLink(m.ScratchPath("tree\\loop"), m.ScratchPath("tree"));
  }
  ~PlantedTree() {
    if (linked) m_.RemoveFolderLink(m_.ScratchPath("tree\\loop"));
  }
  PlantedTree(const PlantedTree&) = delete;
  PlantedTree& operator=(const PlantedTree&) = delete;

  std::vector<std::string> Database() const {
    const auto digest = [](const char* bytes) {
      return scan::DigestBytes(reinterpret_cast<const uint8_t*>(bytes), std::strlen(bytes));
    };
    // kWorm and kTwin are flagged by both path and digest, and kNamed by path only.
    std::vector<std::string> entries{
        "/0/[Worm.One]:" + m_.ScratchPath("bad\\worm.exe"), "/" + digest(kWorm) + "/[Worm.One]::",
        "/0/[Worm.Twin]:" + m_.ScratchPath("bad\\twin.exe"), "/" + digest(kTwin) + "/[Worm.Twin]::",
        "[Trojan.Named]:" + m_.ScratchPath("bad\\named.exe")};
    for (int i = 0; i < kMany; ++i)
      entries.push_back("/0/[Worm.Many]:" + m_.ScratchPath("bad\\m" + std::to_string(i) + ".exe"));
    // Only the first of them is known by its bytes too.
    entries.push_back("/" + digest(Many(0).c_str()) + "/[Worm.Many]::");
    return entries;
  }

  // The full scan of the tree over `files`, after a quick scan of the tree's database.
  FullScanOutcome Scan(platform::Files& files) {
    Page page(m_, WithFiles(p_, files));
    page.QuickScan(Database(), /*fullScanAfter=*/true);
    // The skip folder is ignored after the quick scan and before the walk, so it appears in
    // Skipped rather than among the alerts.
    page.Session().Ignore().AddFile(remedy::TFileIgnoreList::Folder(m_.ScratchPath("tree\\skip")));
    // Only the log lines added from here on are recorded.
    const size_t logged = page.log.lines.size();
    FullScanOutcome o;
    o.result = page.FullScan(m_.ScratchPath("tree") + ";");
    const std::string& first = page.log.lines.at(logged);
    // The full scan's first line is a time followed by the "please wait" text. Whatever precedes
    // that text is taken as the time prefix and cut from each later line that starts with it.
    const std::string time = first.substr(0, first.size() - page.Session().Catalog().Text(Msg::ScanningPleaseWait).size());
    for (size_t i = logged; i < page.log.lines.size(); ++i) {
      const std::string& line = page.log.lines[i];
      o.log.push_back(platform::StartsWith(line, time) ? line.substr(time.size()) : line);
    }
    // LineIndex is part of each string, so the lines must come in the same order for two outcomes
    // to match.
    for (const scan::Alert& a : page.Session().Scan().Alerts())
      o.alerts.push_back(a.Path + " " + a.ThreatName + " " + a.Md5 + " " + std::to_string(a.LineIndex));
    for (const auto& row : page.results.rows)
      o.rows.push_back(row.caption + (row.checked ? " [x] " : " [ ] ") + row.hint);
    for (const scan::Unexamined& place : page.Session().Scan().NotExamined())
      o.notExamined.push_back(place.path + ": " + place.reason);
    o.skipped = page.Session().Scan().Skipped().Paths();
    return o;
  }

  // Flagged files of sizes the tree's other files have too.
  static constexpr int kMany = 9;
  // Many(i) is 13 + i characters long (Many(0) is 13). The sizes 13 to 21 also occur among the
  // tree's 1-to-90-byte files.
  static std::string Many(int i) { return "many worm #" + std::to_string(i) + std::string(static_cast<size_t>(i + 1), '#'); }

  bool shut = false, linked = false;

 private:
  void Make(const std::string& folder) { ASSERT_TRUE(p_.files.CreateDirectory(m_.ScratchPath(folder))) << folder; }
  void Put(const std::string& file, const std::string& bytes) {
    ASSERT_TRUE(p_.files.WriteAll(m_.ScratchPath(file), bytes)) << file;
  }

  testing::Machine& m_;
  platform::Platform p_;
  std::unique_ptr<platform::File> held_;
};

// The workers list folders and read files in whatever order they come to them; the scan
// takes up what they did in the order of the walk, so it finds what one thread finds, in the
// same order, with the same lines, log and places passed over or not examined.
TEST_P(FullScanOnMachine, WorkersFindWhatOneThreadFindsInTheSameOrder) {
  // More folders than the workers list ahead of the walk, where planting them is cheap.
  const int folders = M().IsReal() ? 40 : 400;
  PlantedTree tree(M(), folders);
  // Both objects wrap the same files and differ only in ConcurrentReads, so one scan runs without
  // workers and the other with them.
  CountedFiles oneThread(P().files, false), workers(P().files, true);
  const FullScanOutcome alone = tree.Scan(oneThread);
  // The counts are made the way PlantedTree plants; for 40 folders they are 8 copies, 6 twins and
  // 7 named ones.
  int copies = 0, twins = 0, named = 0;
  for (int d = 0; d < folders; ++d) {
    copies += d % 5 == 2;
    twins += d % 7 == 3;
    named += d % 6 == 0;
  }
  // For 40 folders the copies total 8 + 6 + 7 + 5 = 26, plus 1 when the shut folder kept its
  // access.
  const int many = (PlantedTree::kMany + 1) / 2;
  // The copy in the folder that may not be listed is found where the access stays.
  EXPECT_EQ(alone.result.copies, static_cast<size_t>(copies + twins + named + many + (tree.shut ? 0 : 1)));
  // Named copies and Many copies have no digest entry except Many(0)'s: 7 + 5 - 1 = 11 for 40
  // folders.
  EXPECT_EQ(alone.result.nameOnlyCopies.size(), static_cast<size_t>(named + many - 1));
  EXPECT_EQ(alone.skipped, std::vector<std::string>{M().ScratchPath("tree\\skip")});
  ASSERT_EQ(alone.notExamined.size(), tree.shut ? 2u : 1u);
  // held.bin comes first among the places not examined.
  EXPECT_TRUE(platform::StartsWith(alone.notExamined[0], M().ScratchPath("tree\\held.bin") + ": "));
  // No alert may lie in .hidden, in the ignored folder or behind the link.
  for (const std::string& alert : alone.alerts) {
    EXPECT_EQ(alert.find("hidden"), std::string::npos) << alert;
    EXPECT_EQ(alert.find("skip"), std::string::npos) << alert;
    EXPECT_EQ(alert.find("loop"), std::string::npos) << alert;
  }
  // Three rounds are run because the workers' order can vary between runs.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(tree.Scan(workers), alone);
  }
  // No listing may still be under way once the scans are done.
  EXPECT_EQ(workers.underWay, 0u);
}

// "Abort" pressed while a tree is walked: the run returns, and no worker lists anything after.
TEST_P(FullScanOnMachine, AbortStopsEveryWorker) {
  auto p = P();
  // 40 folders of 50 files give 2000 files in all.
  constexpr int kFolders = 40, kFiles = 50;
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("worm.exe"), "the worm's own bytes"));
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("wide")));
  for (int d = 0; d < kFolders; ++d) {
    const std::string folder = M().ScratchPath("wide\\d" + std::to_string(d));
    ASSERT_TRUE(p.files.CreateDirectory(folder));
    for (int f = 0; f < kFiles; ++f) ASSERT_TRUE(p.files.WriteAll(folder + "\\f" + std::to_string(f), "x"));
  }
  CountedFiles files(p.files, true);
  Page page(M(), WithFiles(p, files));
  page.QuickScan({"/0/[Worm.Wide]:" + M().ScratchPath("worm.exe")}, /*fullScanAfter=*/true);
  std::chrono::steady_clock::time_point pressed;
  // The abort is set on the third window call, counting from the reset below.
  page.pump.onPump = [&](size_t call) {
    if (call != 3) return;
    pressed = std::chrono::steady_clock::now();
    page.Session().Abort().Set();
  };
  // The counter is reset so the count starts with the full scan, not the quick scan.
  page.pump.calls = 0;
  const FullScanResult result = page.FullScan(M().ScratchPath("wide") + ";");
  const auto returned = std::chrono::steady_clock::now();
  EXPECT_TRUE(result.aborted);
  EXPECT_LT(result.files, static_cast<size_t>(kFolders * kFiles));
  EXPECT_EQ(files.underWay, 0u);
  // This snapshot holds the listings made up to the return; any later one would come from a worker
  // still running.
  const size_t listings = files.listings;
  std::cout << "[ note     ] returned "
            << std::chrono::duration<double, std::milli>(returned - pressed).count()
            << " ms after the abort, " << result.files << " files checked\n";
  page.Session().Abort().Clear();
  // The tree removed takes a while: long enough for a worker left behind to be seen listing.
  EXPECT_TRUE(testing::DeleteTree(p.files, M().ScratchPath("wide")));
  // Deleting the tree gives such a worker time to list; the count must not have moved.
  EXPECT_EQ(files.listings, listings);
  EXPECT_EQ(files.underWay, 0u);
}

TEST(FullScanDrives, FixedDrivesInTheSystemsOrder) {
  platform::fake::FakePlatform fake;
  fake.folders.SetDrive("D:\\", platform::DriveType::CdRom);
  fake.folders.SetDrive("E:\\", platform::DriveType::Fixed);
  fake.folders.SetHostRoot("Z:\\");
  auto p = fake.Get();
  // Only fixed drives are listed, in drive-letter order, each root closed by ';', and the host
  // root is among them.
  EXPECT_EQ(ListDrives(p, -1, platform::DriveType::Fixed), "C:\\;E:\\;Z:\\;");
  // With no type filter the CD drive is listed too.
  EXPECT_EQ(ListDrives(p, -1, std::nullopt), "C:\\;D:\\;E:\\;Z:\\;");
  EXPECT_EQ(ListDrives(p, 1, platform::DriveType::Fixed), "D:\\");
  EXPECT_EQ(SplitDrives("C:\\;E:\\;"), (std::vector<std::string>{"C:\\", "E:\\"}));
  EXPECT_TRUE(SplitDrives("").empty());
  // The fixed drives are offered, the host's whole file system unticked.
  const std::vector<OfferedDrive> offered = OfferedDrives(p);
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_TRUE(offered[0].ticked && offered[1].ticked);
  EXPECT_EQ(offered[2].root, "Z:\\");
  EXPECT_FALSE(offered[2].ticked);
  EXPECT_EQ(TickedDrives(offered), "C:\\;E:\\;");
  EXPECT_EQ(HostRootNote("Z:\\"), "Z:\\ is not ticked: under Wine it is the whole file system of "
                                   "the host computer, not a drive of this Windows system.");
}

}  // namespace
}  // namespace morvanta::runs
