// The scan engine on a whole machine: the made-up one, and under Wine the real system with
// its special folders, real files and folders, and real running programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/memory_views.h"
#include "common/message_catalog.h"
#include "machine.h"
#include "platform/text.h"
#include "platform/types.h"
#include "scan/file_digest.h"
#include "scan/name_patterns.h"
#include "scan/path_tokens.h"
#include "scan/text_fields.h"
#include "scan/walker.h"

namespace morvanta::scan {
namespace {

using morvanta::testing::Machine;
using morvanta::testing::MachineKind;
using platform::AsciiLower;

// Runs every test once for each machine kind that Machine::Available lists, with a fresh machine
// made in SetUp, so no files or links carry over from one test to the next.
class ScanOnMachine : public ::testing::TestWithParam<MachineKind> {
 protected:
  void SetUp() override { machine = Machine::Create(GetParam()); }
  // Returns the platform by value on each call; the tests take one copy into a local at their
  // start and use it throughout.
  platform::Platform P() { return machine->Get(); }
  std::string Scratch(const std::string& name) { return machine->ScratchPath(name); }
  // Writes a file into the machine's scratch folder; the ASSERT ends only this helper on failure,
  // so a caller goes on to its next line after a failed write.
  void Put(const std::string& name, const std::string& content) {
    ASSERT_TRUE(P().files.WriteAll(Scratch(name), content)) << name;
  }
  std::unique_ptr<Machine> machine;
};

using LogLines = common::MemoryLog;

TEST_P(ScanOnMachine, TokensExpandToTheSpecialFolders) {
  auto p = P();
  std::string temp = p.folders.TempPath();
  // TempPath may end in a backslash; dropping it lets the expected value be built as folder plus
  // "\a.exe" without a doubled separator.
  if (!temp.empty() && temp.back() == '\\') temp.pop_back();
  // The short and the long token must expand to the same folder.
  EXPECT_EQ(ExpandPathTokens(p, "%%wt%%\\a.exe"), temp + "\\a.exe");
  EXPECT_EQ(ExpandPathTokens(p, "%%WinTemp%%\\a.exe"), temp + "\\a.exe");
  // Each token with the folder id it must expand to; %%pf%% and %%md%% both lead to the same
  // Personal folder, and every folder must also exist on disk.
  const std::pair<const char*, int> special[] = {
      {"%%af%%", platform::csidl::AppData}, {"%%pf%%", platform::csidl::Personal},
      {"%%md%%", platform::csidl::Personal}, {"%%caf%%", platform::csidl::CommonAppData}};
  for (const auto& s : special) {
    const std::string folder = p.folders.SpecialFolder(s.second);
    EXPECT_FALSE(folder.empty()) << s.first;
    EXPECT_EQ(ExpandPathTokens(p, s.first), folder) << s.first;
    EXPECT_TRUE(p.files.DirectoryExists(folder)) << folder;
  }
  // %%rt%% gives only the first two characters of the Windows directory, so C:\Windows gives C:.
  EXPECT_EQ(ExpandPathTokens(p, "%%rt%%"), p.folders.WindowsDirectory().substr(0, 2));
  EXPECT_EQ(ExpandPathTokens(p, "%%User%%"), p.system.UserName());
}

TEST_P(ScanOnMachine, ResolveCommandPathFindsRealFiles) {
  auto p = P();
  Put("lib x.dll", "a library of more than ten bytes");
  const std::string lib = AsciiLower(Scratch("lib x.dll"));
  // The result is the lower-cased path of the file that exists; the name written in upper case,
  // the rundll32 in front and the ",Entry 1" tail do not change it.
  EXPECT_EQ(ResolveCommandPath(p, "rundll32.exe " + Scratch("LIB X.DLL") + ",Entry 1"), lib);
  // The real system opens "name " as "name"; the blank before the switch is not kept.
  EXPECT_EQ(ResolveCommandPath(p, "\"" + Scratch("lib x.dll") + "\" /s"), lib);
  // A leading word and bracketed suffixes around the path still lead to the file.
  EXPECT_EQ(ResolveCommandPath(p, "Proc " + Scratch("lib x.dll") + "[d41d8][33]"), lib);
  // A path that names no file resolves to the empty string, not to the text it was given.
  EXPECT_EQ(ResolveCommandPath(p, Scratch("missing.dll") + " /s"), "");
  const std::string helper = machine->HelperPath("sleeper.exe");
  // The helper program's own path, quoted and followed by an argument, resolves the same way.
  EXPECT_EQ(ResolveCommandPath(p, "\"" + helper + "\" 5"), AsciiLower(helper));
}

TEST_P(ScanOnMachine, WildcardListingAndPatternsSeeRealFiles) {
  auto p = P();
  Put("ab1.exe", "1");
  Put("AB22.EXE", "2");
  Put("ab3.dll", "3");
  Put("abx.exe", "4");
  // A folder whose name fits the pattern; the expected list leaves it out, so the listing must
  // give files only.
  ASSERT_TRUE(p.files.CreateDirectory(Scratch("abdir.exe")));
  // The <> part has to match 1, 22 and x alike, while ab3.dll fails on its extension; the listing
  // keeps the case on disk, so the names are lowered and sorted before the comparison.
  auto listed = SplitMatchList(WildcardListing(p.files, Scratch("ab<>.exe")));
  std::vector<std::string> lower;
  for (const auto& path : listed) lower.push_back(AsciiLower(path));
  std::sort(lower.begin(), lower.end());
  EXPECT_EQ(lower, (std::vector<std::string>{AsciiLower(Scratch("ab1.exe")),
                                             AsciiLower(Scratch("ab22.exe")),
                                             AsciiLower(Scratch("abx.exe"))}));
  // No running objects are given, so only files on disk can match the pattern.
  FixedRunningObjects none;
  // The &...! part must take one or two digits but not x, so abx.exe drops out; these results are
  // compared unlowered, with AB22.EXE expected back exactly as Scratch("ab22.exe").
  auto matched = SplitMatchList(MatchNamePattern(p, none, Scratch("ab&0123456789!.exe!")));
  std::sort(matched.begin(), matched.end());
  EXPECT_EQ(matched, (std::vector<std::string>{Scratch("ab1.exe"), Scratch("ab22.exe")}));
}

TEST_P(ScanOnMachine, WalkerFlagsARealFolderTree) {
  auto p = P();
  ASSERT_TRUE(p.files.CreateDirectory(Scratch("bad")));
  ASSERT_TRUE(p.files.CreateDirectory(Scratch("bad\\sub")));
  // .hidden holds a file too, yet nothing under it is expected among the alerts, so the walk must
  // pass it by.
  ASSERT_TRUE(p.files.CreateDirectory(Scratch("bad\\.hidden")));
  Put("bad\\one.exe", "abc");
  Put("bad\\two.dll", "");
  Put("bad\\sub\\three.txt", "3");
  Put("bad\\.hidden\\four.txt", "4");
  ScanSession session;
  LogLines log;
  common::MessageCatalog catalog;
  ASSERT_TRUE(FlagFolderContents(p, session, log, catalog, Scratch("bad"), "T", true));
  // The counter is 3 while the alert list checked below must hold four paths, sub itself among
  // them; the empty two.dll is flagged like the others.
  EXPECT_EQ(session.AlertCounter(), 3);
  std::vector<std::string> expected;  // the order the folder's own listing gives
  auto listing = p.files.List(Scratch("bad\\*.*"));
  ASSERT_TRUE(listing);
  // Each file is placed where the listing puts it, and sub is followed at once by its file, so the
  // walk must report in listing order and give a folder just before its contents.
  for (const auto& e : *listing) {
    if (!e.IsDirectory()) expected.push_back(Scratch("bad\\" + e.name));
    if (e.IsDirectory() && e.name == "sub") {
      expected.push_back(Scratch("bad\\sub"));
      expected.push_back(Scratch("bad\\sub\\three.txt"));
    }
  }
  std::vector<std::string> seen;
  for (const auto& a : session.Alerts()) seen.push_back(a.Path);
  EXPECT_EQ(seen, expected);
  for (const auto& a : session.Alerts()) {
    if (a.Path == Scratch("bad\\one.exe")) {
      // The digest expected for the three bytes "abc" written above, so a flagged file carries its
      // MD5.
      EXPECT_EQ(a.Md5, "900150983cd24fb0d6963f7d28e17f72");
    }
  }
}

TEST_P(ScanOnMachine, WalkerNeverEntersALink) {
  auto p = P();
  ASSERT_TRUE(p.files.CreateDirectory(Scratch("bad")));
  ASSERT_TRUE(p.files.CreateDirectory(Scratch("outside")));
  Put("bad\\one.exe", "abc");
  Put("outside\\keep.txt", "a file that was never inside the folder");
  // Two links back to the folder (the work would double at every level for ever) and one
  // out of it.
  ASSERT_TRUE(machine->MakeFolderLink(Scratch("bad\\loop1"), Scratch("bad")));
  ASSERT_TRUE(machine->MakeFolderLink(Scratch("bad\\loop2"), Scratch("bad")));
  ASSERT_TRUE(machine->MakeFolderLink(Scratch("bad\\out"), Scratch("outside")));
  // Confirms the system really made a reparse point, so the test is about links and not about
  // plain folders.
  auto attributes = p.files.GetAttributes(Scratch("bad\\out"));
  ASSERT_TRUE(attributes && (*attributes & platform::attr::ReparsePoint));

  ScanSession session;
  LogLines log;
  common::MessageCatalog catalog;
  ASSERT_TRUE(FlagFolderContents(p, session, log, catalog, Scratch("bad"), "T", true));
  // Only one.exe counts; each link appears as an entry of its own but is never entered, so neither
  // keep.txt nor the looped copies of one.exe show up.
  EXPECT_EQ(session.AlertCounter(), 1);
  std::vector<std::string> seen;
  for (const auto& a : session.Alerts()) seen.push_back(AsciiLower(a.Path));
  // Sorted and lowered because only the set of entries is checked, not their order or case.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{AsciiLower(Scratch("bad\\loop1")),
                                            AsciiLower(Scratch("bad\\loop2")),
                                            AsciiLower(Scratch("bad\\one.exe")),
                                            AsciiLower(Scratch("bad\\out"))}));
  // A folder entry that names a link is not walked at all.
  ScanSession other;
  EXPECT_FALSE(FlagFolderContents(p, other, log, catalog, Scratch("bad\\out"), "T", true));
  EXPECT_TRUE(other.Alerts().Empty());
  // The links go, the folders they led to stay.
  for (const char* link : {"bad\\loop1", "bad\\loop2", "bad\\out"})
    EXPECT_TRUE(machine->RemoveFolderLink(Scratch(link))) << link;
  EXPECT_TRUE(p.files.FileExists(Scratch("outside\\keep.txt")));
}

TEST_P(ScanOnMachine, DigestReadsAFileAnotherProgramHoldsOpenForWriting) {
  if (!machine->IsReal()) GTEST_SKIP() << "needs a second real process";
  auto p = P();
  const std::string locked = Scratch("locked.bin");
  Put("locked.bin", "abc");
  // The sleeper gets 60 and --lock with the file's path on its command line.
  const std::string command =
      "\"" + machine->HelperPath("sleeper.exe") + "\" 60 --lock \"" + locked + "\"";
  std::optional<uint32_t> pid;
  bool isLocked = false;
  // The sleeper may lose the race for the file against our probe; start it again then.
  for (int attempt = 0; attempt < 50 && !isLocked; ++attempt) {
    // Starts the sleeper on the first round and again whenever it has already exited (a zero wait
    // returns true for a process that has ended); otherwise the running one is given more time.
    if (!pid || machine->WaitForExit(*pid, 0)) pid = machine->StartProgram(command);
    ASSERT_TRUE(pid);
    p.system.Sleep(100);
    // The file counts as taken once this process can no longer open it for reading and writing; at
    // most 50 rounds of 100 ms, about five seconds.
    isLocked = p.files.Open(locked, platform::OpenMode::ReadWrite) == nullptr;
  }
  ASSERT_TRUE(isLocked) << "the sleeper did not take the file";
  // Digest, size and presence must all still come through although another process holds the file
  // open for writing.
  EXPECT_EQ(ReadFileDigest(p.files, locked), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(FileSize(p.files, locked), 3);
  EXPECT_TRUE(IsFilePresent(p.files, locked));
  machine->TerminateProcess(*pid);
  machine->WaitForExit(*pid, 5000);
}

// A file another handle holds for itself alone is not read: no digest, least of all the
// empty file's, and the system's reason; a missing one says it is not there.
TEST_P(ScanOnMachine, AFileThatCannotBeReadHasNoDigestButAReason) {
  auto p = P();
  Put("held.bin", "abc");
  // This process holds the file exclusively, so the digest's own open is refused as well.
  auto lock = p.files.OpenExclusive(Scratch("held.bin"));
  ASSERT_TRUE(lock);
  // Three ways to fail: a held file, a missing one and the scratch folder, which is a folder and
  // not a file.
  for (const std::string& path : {Scratch("held.bin"), Scratch("missing.bin"), machine->Scratch()}) {
    SCOPED_TRACE(path);
    const FileDigestResult result = FileDigest(p.files, path);
    EXPECT_FALSE(result.Read());
    EXPECT_FALSE(result.reason.empty());
    // Printed so the system's wording for each case shows in the test log.
    std::cout << "[ reason   ] " << result.reason << "\n";
  }
  // Releasing the lock makes the same file readable again, with the digest of "abc".
  lock.reset();
  EXPECT_EQ(FileDigest(p.files, Scratch("held.bin")).md5, "900150983cd24fb0d6963f7d28e17f72");
}

TEST_P(ScanOnMachine, FindRunningProcessSeesARunningProgram) {
  if (!machine->IsReal()) GTEST_SKIP() << "needs a real running program";
  auto p = P();
  const std::string helper = machine->HelperPath("sleeper.exe");
  auto pid = machine->StartProgram("\"" + helper + "\" 60");
  ASSERT_TRUE(pid);
  SnapshotProcesses processes(p.processes);
  std::string byName, byDigest;
  // The new program may not be listed at once, so up to 50 tries 100 ms apart; the name has a
  // leading backslash and a case other than the file's, so the match ignores case.
  for (int attempt = 0; attempt < 50 && byName.empty(); ++attempt) {
    byName = FindRunningProcess(p, processes, "\\SLEEPER.exe", "");
    if (byName.empty()) p.system.Sleep(100);
  }
  // Finds the same program by the MD5 of its file alone; a file that cannot be read gives an empty
  // digest.
  byDigest = FindRunningProcess(p, processes, "", ReadFileDigest(p.files, helper).value_or(""));
  machine->TerminateProcess(*pid);
  machine->WaitForExit(*pid, 5000);
  EXPECT_TRUE(platform::EqualsNoCase(byName, helper)) << byName;
  EXPECT_TRUE(platform::EqualsNoCase(byDigest, helper)) << byDigest;
  // A name that no running process has gives the empty string.
  EXPECT_EQ(FindRunningProcess(p, processes, "\\no-such-program.exe", ""), "");
}

// Each test name carries the kind's name, with one instance per kind this build can run.
INSTANTIATE_TEST_SUITE_P(Machines, ScanOnMachine, ::testing::ValuesIn(Machine::Available()),
                         [](const auto& info) { return Machine::KindName(info.param); });

}  // namespace
}  // namespace morvanta::scan
