/*
 * Tests the scan layer against fake machines and in-memory views: file digests on known,
 * unreadable, unmappable and aborted reads; the scan log and alert lists with their case-blind
 * uniqueness; the saturating counter; what StartRun clears and keeps; the folder walker
 * FlagFolderContents; and the running-process and running-object lookups. Walker tests share one
 * folder tree built in WalkerTest's constructor, walk it under the threat name Bad.X, and check
 * the alerts, the counter, the log lines and the places noted as not examined. Log lines begin
 * with the fake system's time text, so the fixture sets that text before any walk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/memory_views.h"
#include "common/message_catalog.h"
#include "platform/text.h"
#include "scan/alerts.h"
#include "scan/file_digest.h"
#include "scan/scan_log.h"
#include "scan/walker.h"
#include "scan_fixture.h"

namespace morvanta::scan {
namespace {

// Each pair is an input text and its expected MD5 in lower-case hex; the file route and the
// in-memory route must both give it.
TEST(FileDigest, KnownAnswersFromRfc1321) {
  const std::pair<std::string, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  testing::FakeMachine machine;
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.first);
    // The same path is rewritten on every pass, so each check reads only the current vector's
    // bytes.
    machine.Fake().files.PutFile("C:\\d.bin", v.first);
    EXPECT_EQ(ReadFileDigest(machine.Fake().files, "C:\\d.bin"), v.second);
    // DigestBytes hashes a buffer directly, so a fault in file reading cannot hide behind a
    // correct hash.
    EXPECT_EQ(DigestBytes(reinterpret_cast<const uint8_t*>(v.first.data()), v.first.size()),
              v.second);
  }
}

// A file that was not read has no digest, and says why: never the empty file's digest.
TEST(FileDigest, UnreadableFilesGiveTheSystemsReasonNotTheEmptyDigest) {
  // The table pairs each path with its digest, or nullptr where the file must not be read at all,
  // and with the expected start of the system's reason.
  testing::FakeMachine machine;
  auto& files = machine.Fake().files;
  files.PutFile("C:\\abc.txt", "abc");
  files.PutFile("C:\\empty.txt", "");
  files.PutFile("C:\\denied.exe", "abc");
  files.DenyAccess("C:\\denied.exe");
  files.PutFile("C:\\locked.exe", "abc");
  auto lock = files.OpenExclusive("C:\\locked.exe");
  ASSERT_TRUE(lock);
  files.MakeFolders("C:\\dir");
  // The folder C:\dir is opened like a file and fails with access denied rather than hashing as
  // empty.
  const struct {
    const char* path;
    const char* md5;     // nullptr: not read
    const char* reason;  // the start of the reason
  } cases[] = {
      {"C:\\abc.txt", "900150983cd24fb0d6963f7d28e17f72", ""},
      {"C:\\empty.txt", kEmptyDigest, ""},
      {"C:\\missing", nullptr, "The system cannot find the file specified."},
      {"C:\\dir", nullptr, "Access is denied."},
      {"C:\\denied.exe", nullptr, "Access is denied."},
      {"C:\\locked.exe", nullptr, "The process cannot access the file because it is being used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const FileDigestResult result = FileDigest(files, c.path);
    EXPECT_EQ(result.Read(), c.md5 != nullptr);
    if (c.md5) {
      EXPECT_EQ(result.md5, c.md5);
    }
    // rfind(prefix, 0) == 0 tests "starts with"; an empty prefix always passes, so files that are
    // read need no particular reason text.
    EXPECT_EQ(result.reason.rfind(c.reason, 0), 0u) << result.reason;
    EXPECT_EQ(ReadFileDigest(files, c.path).has_value(), c.md5 != nullptr);
  }
  // FileSize gives 0 both for a missing path and for a folder, the same value an empty file has.
  EXPECT_EQ(FileSize(files, "C:\\abc.txt"), 3);
  EXPECT_EQ(FileSize(files, "C:\\missing"), 0);
  EXPECT_EQ(FileSize(files, "C:\\dir"), 0);
  // A file another program is writing is still read.
  auto writer = files.Open("C:\\abc.txt", platform::OpenMode::Append);
  ASSERT_TRUE(writer);
  EXPECT_EQ(ReadFileDigest(files, "C:\\abc.txt"), "900150983cd24fb0d6963f7d28e17f72");
}

// Files that open but will not map (out of address space, say) are read through a handle.
class UnmappableFiles : public platform::fake::FakeFiles {
 public:
  // Returning nullptr for every mapping forces the digest code onto its handle-reading path.
  std::unique_ptr<platform::MappedFile> MapReadOnly(const std::string&) override { return nullptr; }
};

TEST(FileDigest, AFileThatCannotBeMappedIsReadThroughAHandle) {
  UnmappableFiles files;
  files.PutFile("C:\\abc.txt", "abc");
  // A file of 200000 bytes is read through the handle path over many reads rather than one small
  // one.
  std::string big(200000, 'x');
  files.PutFile("C:\\big.bin", big);
  EXPECT_EQ(ReadFileDigest(files, "C:\\abc.txt"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(ReadFileDigest(files, "C:\\big.bin"),
            DigestBytes(reinterpret_cast<const uint8_t*>(big.data()), big.size()));
}

// A run aborted meanwhile stops reading, mapped or through a handle: no digest then, and the
// reason says why; not aborted, the digest is the whole file's.
TEST(FileDigest, AnAbortedRunStopsReading) {
  platform::fake::FakeFiles mappable;
  UnmappableFiles unmappable;
  // 9 << 20 is 9437184 bytes, so the file is read over many steps in either mode.
  const std::string big(9 << 20, 'x');
  const std::string digest = DigestBytes(reinterpret_cast<const uint8_t*>(big.data()), big.size());
  // The same checks run once with mapping available and once with every mapping refused.
  for (platform::fake::FakeFiles* files : {&mappable, static_cast<platform::fake::FakeFiles*>(&unmappable)}) {
    files->PutFile("C:\\big.bin", big);
    files->PutFile("C:\\empty.bin", "");
    common::AbortFlag stop;
    EXPECT_EQ(FileDigest(*files, "C:\\big.bin", stop).md5, digest);
    // Setting the flag before the call stops the read at its first check, so no partial digest
    // comes back.
    stop.Set();
    const FileDigestResult stopped = FileDigest(*files, "C:\\big.bin", stop);
    EXPECT_FALSE(stopped.Read());
    EXPECT_EQ(stopped.reason, "the run was aborted before the file was read to its end");
    // An empty file still gets the empty-file digest while aborted, since there is nothing left to
    // read.
    EXPECT_EQ(FileDigest(*files, "C:\\empty.bin", stop).md5, kEmptyDigest);
  }
}

// Lines are kept sorted, rejected when they match an existing line without regard to case, and
// capped at kCapacity.
TEST(ScanLogList, SortedWithoutDuplicatesAtMostSixteenFoundByName) {
  ScanLogList log;
  EXPECT_TRUE(log.Add("!Infected b.exe=;c:\\;t;d;1;"));
  EXPECT_TRUE(log.Add("!Infected a.exe=;c:\\;t;d;1;"));
  EXPECT_FALSE(log.Add("!INFECTED A.EXE=;C:\\;T;D;1;"));  // the same line in other letters
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"!Infected a.exe=;c:\\;t;d;1;",
                                                   "!Infected b.exe=;c:\\;t;d;1;"}));
  // Twenty more adds go past the cap; the extra lines are dropped and Full reports it.
  for (int i = 0; i < 20; ++i) log.Add("!Infected n" + std::to_string(i) + ".exe=;");
  EXPECT_EQ(log.Size(), ScanLogList::kCapacity);
  EXPECT_TRUE(log.Full());
  // Find matches the part before '=' without regard to case and returns the line's index, or
  // nothing.
  const auto at = log.Find("!infected B.EXE");
  ASSERT_TRUE(at);
  log.AppendTo(*at, "Ok;");
  EXPECT_EQ(log.Lines()[*at], "!Infected b.exe=;c:\\;t;d;1;Ok;");
  // "!Infected b" is a prefix of a name part, not a whole one, so Find gives nothing.
  EXPECT_FALSE(log.Find("!Infected b"));  // the whole name part, not a prefix of it
  log.Clear();
  EXPECT_EQ(log.Size(), 0u);
}

// AlertList keeps the first entry for a path and rejects later paths that differ only in case.
TEST(AlertList, PathsAreUniqueWithoutRegardToCase) {
  AlertList list;
  EXPECT_TRUE(list.AddAlert("c:\\a\\X.EXE", "T", "d", 4, false, false, false, false));
  EXPECT_TRUE(list.IsAlertPath("C:\\A\\x.exe"));
  // The duplicate is refused, so the stored alert keeps threat T, line index 4 and the path's
  // first spelling.
  EXPECT_FALSE(list.AddAlert("C:\\A\\x.exe", "U", "e", 5, true, false, false, false));
  ASSERT_EQ(list.Size(), 1u);
  EXPECT_EQ(list[0].Path, "c:\\a\\X.EXE");
  EXPECT_EQ(list[0].ThreatName, "T");
  EXPECT_EQ(list[0].LineIndex, 4);
  EXPECT_FALSE(list.IsAlertPath("C:\\A\\x.ex"));
  // The last flag passed to AddAlert is the one read back as IsScanDir here.
  EXPECT_TRUE(list.AddAlert("C:\\A", "F", "", -1, false, false, false, true));
  EXPECT_TRUE(list[1].IsScanDir);
  // Case folding reaches Cyrillic letters: Ё and ё match, but Е is a different letter from Ё and
  // does not.
  EXPECT_TRUE(list.AddAlert("C:\\Пётр\\Плохой.exe", "T", "", -1, false, false, false, false));
  EXPECT_FALSE(list.AddAlert("c:\\пЁТР\\плохой.EXE", "T", "", -1, false, false, false, false));
  EXPECT_TRUE(list.IsAlertPath("C:\\ПЁТР\\ПЛОХОЙ.EXE"));
  EXPECT_FALSE(list.IsAlertPath("C:\\Петр\\Плохой.exe"));
  list.Clear();
  EXPECT_FALSE(list.IsAlertPath("C:\\A\\x.exe"));
  EXPECT_TRUE(list.AddAlert("C:\\A\\x.exe", "T", "", 0, false, false, false, false));
}

// Counting up from 2147483646 reaches 2147483647, the largest 32-bit signed value, and stays there
// instead of wrapping.
TEST(FlaggedCount, SaturatesAtTheEndOfThe32BitRange) {
  FlaggedCount count(2147483646);
  count.CountUp();
  EXPECT_EQ(count.Value(), 2147483647);
  count.CountUp();
  EXPECT_EQ(count.Value(), 2147483647);
  EXPECT_EQ(FlaggedCount().Value(), 0);
}

// Fills every part of a session, then checks which parts StartRun resets for the next run and
// which it keeps.
TEST(ScanSession, StartRunClearsWhatThePreviousRunLeftButTheReportFlagAndTheLists) {
  ScanSession session;
  session.UseIgnored(IgnoredPaths({"C:\\Tools"}));
  session.Stamp("10:11:12");
  EXPECT_TRUE(session.AddAlert("p", "t", "", -1, false, false, false, false));
  session.CountUp();
  session.CountUp();
  EXPECT_EQ(session.AlertCounter(), 2);
  session.Skip("C:\\Tools\\a.exe");
  EXPECT_TRUE(session.RecordNotExamined("C:\\x", "Access is denied."));
  session.Abort().Set();
  session.MarkFound();
  session.BeginReport();
  session.MarkReportHeaderWritten();
  // Cleared: alerts, counter, skipped and unexamined paths, the abort flag, the found mark and the
  // header-written mark.
  session.StartRun();
  EXPECT_TRUE(session.Alerts().Empty());
  EXPECT_FALSE(session.Alerts().IsAlertPath("p"));
  EXPECT_EQ(session.AlertCounter(), 0);
  EXPECT_TRUE(session.Skipped().Paths().empty());
  EXPECT_TRUE(session.NotExamined().empty());
  EXPECT_FALSE(session.Abort().IsSet() || session.Found() || session.ReportHeaderWritten());
  // Kept: the report-in-progress flag, the ignored list, which still covers a path below C:\Tools
  // in other case, and the time stamp.
  EXPECT_TRUE(session.ReportInProgress());
  EXPECT_TRUE(session.Ignored().Covers("C:\\tools\\b.exe"));
  EXPECT_EQ(session.TimeStamp(), "10:11:12");
  // What was skipped or not examined before may be noted again.
  EXPECT_TRUE(session.RecordNotExamined("C:\\x", "Access is denied."));
  session.Skip("C:\\Tools\\a.exe");
  EXPECT_EQ(session.Skipped().Paths().size(), 1u);
  session.EndReport();
  EXPECT_FALSE(session.ReportInProgress());
}

// Unexamined places are unique without regard to case, kept in order of first note, with the first
// reason.
TEST(ScanSession, APlaceNotExaminedIsNotedOnceWhateverItsCase) {
  ScanSession session;
  EXPECT_TRUE(session.RecordNotExamined("C:\\Bad\\a.exe", "Access is denied."));
  EXPECT_FALSE(session.RecordNotExamined("c:\\bad\\A.EXE", "Another reason."));
  EXPECT_TRUE(session.RecordNotExamined("C:\\Bad\\b.exe", "Locked."));
  ASSERT_EQ(session.NotExamined().size(), 2u);
  EXPECT_EQ(session.NotExamined()[0].path, "C:\\Bad\\a.exe");
  EXPECT_EQ(session.NotExamined()[0].reason, "Access is denied.");
  EXPECT_EQ(session.NotExamined()[1].path, "C:\\Bad\\b.exe");
}

// A file system whose mappings of one path fail hard (out of memory, for example).
class FailingMapFiles : public platform::fake::FakeFiles {
 public:
  // Only the one exact path in failPath throws; every other mapping goes through the normal fake.
  std::unique_ptr<platform::MappedFile> MapReadOnly(const std::string& path) override {
    if (path == failPath) throw std::runtime_error("mapping failed");
    return FakeFiles::MapReadOnly(path);
  }
  std::string failPath;
};

// Five files under C:\bad: two at the top, one in sub, one in the folder .cache, and a file named
// .cache.txt.
class WalkerTest : public ::testing::Test {
 protected:
  WalkerTest() {
    machine.Fake().system.SetTimeText("10:11:12");
    auto& files = machine.Fake().files;
    files.PutFile("C:\\bad\\a.exe", "abc");
    files.PutFile("C:\\bad\\b.dll", "");
    files.PutFile("C:\\bad\\sub\\c.txt", "c");
    files.PutFile("C:\\bad\\.cache\\d.txt", "d");
    files.PutFile("C:\\bad\\.cache.txt", "e");
  }
  // Walks with threat name Bad.X through the fake machine's full platform.
  bool Walk(const std::string& folder, bool recurse) {
    return FlagFolderContents(machine.Get(), session, log, catalog, folder, "Bad.X", recurse);
  }
  // Renders each alert as its path, then " file " or " dir " for walk entries, the digest, and "
  // line?" when LineIndex is not -1; walk alerts therefore carry -1.
  std::vector<std::string> Alerts() const {
    std::vector<std::string> seen;
    for (const auto& a : session.Alerts())
      seen.push_back(a.Path + (a.IsWalkFile ? " file " : "") + (a.IsWalkDir ? " dir " : "") +
                     a.Md5 + (a.LineIndex == -1 ? "" : " line?"));
    return seen;
  }
  testing::FakeMachine machine;
  ScanSession session;
  common::MemoryLog log;
  common::MessageCatalog catalog;
};

// Entries come in listing order, each folder's contents right after the folder. Neither the folder
// .cache nor its d.txt appears, while the file .cache.txt does.
TEST_F(WalkerTest, FlagsFilesAndSubfoldersDepthFirstInListingOrder) {
  EXPECT_TRUE(Walk("C:\\bad", true));
  EXPECT_EQ(Alerts(), (std::vector<std::string>{
                          "C:\\bad\\.cache.txt file e1671797c52e15f763380b45e841ec32",
                          "C:\\bad\\a.exe file 900150983cd24fb0d6963f7d28e17f72",
                          "C:\\bad\\b.dll file d41d8cd98f00b204e9800998ecf8427e",
                          "C:\\bad\\sub dir ",
                          "C:\\bad\\sub\\c.txt file 4a8a08f09d37b73795649038408b5f33",
                      }));
  // The counter counts only files, so four files give 4 although five alerts are listed; the
  // folder entry sub is not counted.
  EXPECT_EQ(session.AlertCounter(), 4);
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[1], "10:11:12: Infected file (Bad.X) C:\\bad\\a.exe");
}

// A trailing backslash is accepted; without recursion only the three top-level files are flagged,
// and sub is not even listed as an entry.
TEST_F(WalkerTest, WithoutRecursionSubfoldersAreLeftAlone) {
  EXPECT_TRUE(Walk("C:\\bad\\", false));
  EXPECT_EQ(session.Alerts().Size(), 3u);
  EXPECT_EQ(session.AlertCounter(), 3);
}

TEST_F(WalkerTest, FilesAlreadyListedAreNotCountedAgain) {
  session.AddAlert("c:\\BAD\\A.EXE", "Earlier", "", 0, false, false, false, false);
  EXPECT_TRUE(Walk("C:\\bad", true));
  // The earlier a.exe alert stays first with its own threat name; the walk adds the other four
  // entries.
  EXPECT_EQ(session.Alerts().Size(), 5u);
  EXPECT_EQ(session.Alerts()[0].ThreatName, "Earlier");
  EXPECT_EQ(session.AlertCounter(), 3);  // one fewer than a whole walk: a.exe was counted when listed
  for (const auto& line : log.lines) EXPECT_EQ(line.find("a.exe"), std::string::npos) << line;
}

// Links are flagged as entries like any folder, but their targets are never listed.
TEST_F(WalkerTest, LinksAreFlaggedButNeverEntered) {
  auto& files = machine.Fake().files;
  // Two links back to the folder itself would double the work at every level for ever; a
  // link out of it leads to files that were never inside it.
  files.MakeFolderLink("C:\\bad\\loop1", "C:\\bad");
  files.MakeFolderLink("C:\\bad\\sub\\loop2", "C:\\bad");
  files.PutFile("C:\\windows\\system32\\kernel32.dll", "MZ system library");
  files.MakeFolderLink("C:\\bad\\out", "C:\\windows");
  EXPECT_TRUE(Walk("C:\\bad", true));
  for (const auto& alert : session.Alerts())
    EXPECT_FALSE(platform::Contains(platform::AsciiLower(alert.Path), "kernel32")) << alert.Path;
  // Each link shows up as an alert of its own, while nothing under a link is flagged.
  EXPECT_TRUE(session.Alerts().IsAlertPath("C:\\bad\\loop1"));
  EXPECT_TRUE(session.Alerts().IsAlertPath("C:\\bad\\out"));
  EXPECT_TRUE(session.Alerts().IsAlertPath("C:\\bad\\sub\\loop2"));
  EXPECT_FALSE(session.Alerts().IsAlertPath("C:\\bad\\loop1\\a.exe"));
  EXPECT_EQ(session.AlertCounter(), 4);  // the four files really inside

  // A flagged folder that is itself a link is not walked.
  ScanSession other;
  // Walking from a path that is itself a link returns false and flags nothing.
  EXPECT_FALSE(FlagFolderContents(machine.Get(), other, log, catalog, "C:\\bad\\out", "X", true));
  EXPECT_TRUE(other.Alerts().Empty());
}

// Both a missing path and a file path return false, with no alerts, log lines, count or unexamined
// notes.
TEST_F(WalkerTest, AFolderThatIsNotThereAddsNothing) {
  EXPECT_FALSE(Walk("C:\\nothere", true));
  EXPECT_FALSE(Walk("C:\\bad\\a.exe", true));
  EXPECT_TRUE(session.Alerts().Empty());
  EXPECT_EQ(session.AlertCounter(), 0);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(session.NotExamined().empty());
}

// Every place the walk could not look at is noted with the system's reason and logged once;
// what it could look at is flagged as ever.
TEST_F(WalkerTest, WhatCannotBeListedOrReadIsNotedWithItsReason) {
  auto& files = machine.Fake().files;
  files.PutFile("C:\\bad\\shut\\e.exe", "e");
  files.DenyAccess("C:\\bad\\shut");
  files.PutFile("C:\\bad\\net\\1.exe", "1");
  files.PutFile("C:\\bad\\net\\2.exe", "2");
  files.PutFile("C:\\bad\\net\\3.exe", "3");
  // The listing of net fails after three entries, so 1.exe is seen while 2.exe and 3.exe are not.
  files.BreakListing("C:\\bad\\net", 3);  // ".", ".." and 1.exe
  files.DenyAccess("C:\\bad\\a.exe");
  auto lock = files.OpenExclusive("C:\\bad\\sub\\c.txt");
  ASSERT_TRUE(lock);
  // The walk still returns true: the failures are noted, not fatal.
  EXPECT_TRUE(Walk("C:\\bad", true));
  // The expected order is listing order: a.exe, then net, then shut, then sub's c.txt.
  const std::vector<Unexamined> expected = {
      {"C:\\bad\\a.exe", "Access is denied."},
      {"C:\\bad\\net", "listed 3 entries, then: The specified network name is no longer available."},
      {"C:\\bad\\shut", "Access is denied."},
      {"C:\\bad\\sub\\c.txt",
       "The process cannot access the file because it is being used by another process."},
  };
  ASSERT_EQ(session.NotExamined().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(session.NotExamined()[i].path, expected[i].path);
    EXPECT_EQ(session.NotExamined()[i].reason, expected[i].reason);
    // Paths ending in .exe or .txt were files that could not be opened; the others were folders
    // that could not be listed.
    const std::string what = platform::EndsWith(expected[i].path, ".exe") ||
                                     platform::EndsWith(expected[i].path, ".txt")
                                 ? "Cannot open file ("
                                 : "Cannot list folder (";
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                        "10:11:12: " + what + expected[i].reason + ") " + expected[i].path),
              log.lines.end())
        << expected[i].path;
  }
  // Neither the file not read nor the locked one is flagged, least of all with the empty digest.
  EXPECT_FALSE(session.Alerts().IsAlertPath("C:\\bad\\a.exe"));
  EXPECT_FALSE(session.Alerts().IsAlertPath("C:\\bad\\sub\\c.txt"));
  // 1.exe came before the listing broke, so it is flagged; 2.exe never came.
  EXPECT_TRUE(session.Alerts().IsAlertPath("C:\\bad\\net\\1.exe"));
  EXPECT_FALSE(session.Alerts().IsAlertPath("C:\\bad\\net\\2.exe"));
  // A folder that cannot be listed is still flagged as an entry of its parent.
  EXPECT_TRUE(session.Alerts().IsAlertPath("C:\\bad\\shut"));

  // A folder that cannot be listed at all is not walked, and says so.
  ScanSession other;
  // Started directly on a folder that cannot be listed, the walk returns false but still notes the
  // reason.
  EXPECT_FALSE(FlagFolderContents(machine.Get(), other, log, catalog, "C:\\bad\\shut", "X", true));
  ASSERT_EQ(other.NotExamined().size(), 1u);
  EXPECT_EQ(other.NotExamined()[0].reason, "Access is denied.");
  // The next run starts without them.
  session.StartRun();
  EXPECT_TRUE(session.NotExamined().empty());
}

// The exception from one file's mapping is caught; the file is logged with the exception's
// message, skipped, and the walk goes on.
TEST(Walker, AFileThatFailsIsLoggedAndNotCounted) {
  platform::fake::FakePlatform fake;
  FailingMapFiles files;
  files.PutFile("C:\\bad\\1.exe", "1");
  files.PutFile("C:\\bad\\2.exe", "2");
  files.failPath = "C:\\bad\\1.exe";
  // The platform is built from the fake's parts with only the file system swapped for
  // FailingMapFiles.
  platform::Platform p{fake.registry, files, fake.folders, fake.processes, fake.services,
                       fake.shell, fake.system, fake.dialogs, fake.sockets,
                       fake.internet};
  ScanSession session;
  common::MemoryLog log;
  common::MessageCatalog catalog;
  EXPECT_TRUE(FlagFolderContents(p, session, log, catalog, "C:\\bad", "T", true));
  EXPECT_EQ(session.AlertCounter(), 1);
  ASSERT_EQ(session.Alerts().Size(), 1u);
  EXPECT_EQ(session.Alerts()[0].Path, "C:\\bad\\2.exe");
  // 12:00:00 is the fake system's time text when none is set.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "12:00:00: Cannot open file (mapping failed) C:\\bad\\1.exe",
                           "12:00:00: Infected file (T) C:\\bad\\2.exe"}));
}

// Two hundred nested folders with one file at the bottom; the walk must complete and flag 200
// folders plus the file.
TEST(Walker, DeepFoldersDoNotExhaustTheStack) {
  testing::FakeMachine machine;
  std::string folder = "C:\\deep";
  for (int i = 0; i < 200; ++i) folder += "\\d";
  machine.Fake().files.PutFile(folder + "\\x.exe", "x");
  ScanSession session;
  common::MemoryLog log;
  common::MessageCatalog catalog;
  EXPECT_TRUE(FlagFolderContents(machine.Get(), session, log, catalog, "C:\\deep", "T", true));
  EXPECT_EQ(session.AlertCounter(), 1);
  EXPECT_EQ(session.Alerts().Size(), 201u);
}

class RunningLookupTest : public ::testing::Test {
 protected:
  testing::FakeMachine machine;
};

// The fragment is matched without regard to case; c:\gone\svch0st.exe is passed over because no
// file is there.
TEST_F(RunningLookupTest, FindRunningProcessByFragmentThenByDigest) {
  machine.PutProgram("c:\\windows\\svchost.exe");
  machine.Fake().files.PutFile("c:\\windows\\svch0st.exe", "abc");
  FixedRunningProcesses processes({"c:\\windows\\svchost.exe", "c:\\gone\\svch0st.exe",
                                   "C:\\WINDOWS\\SVCH0ST.EXE"});
  auto& p = machine.Get();
  EXPECT_EQ(FindRunningProcess(p, processes, "\\svch0st.exe", ""), "C:\\WINDOWS\\SVCH0ST.EXE");
  // A fragment match wins, and the digest argument is not used for it.
  EXPECT_EQ(FindRunningProcess(p, processes, "\\svchost.exe", "ignored"),
            "c:\\windows\\svchost.exe");
  EXPECT_EQ(FindRunningProcess(p, processes, "\\other.exe", ""), "");
  // With no fragment, the digest of each running program's file is compared; "abc" hashes to this
  // value, as the first test shows.
  EXPECT_EQ(FindRunningProcess(p, processes, "", "900150983cd24fb0d6963f7d28e17f72"),
            "C:\\WINDOWS\\SVCH0ST.EXE");
  EXPECT_EQ(FindRunningProcess(p, processes, "", "00000000000000000000000000000000"), "");
  // With neither fragment nor digest, nothing is found.
  EXPECT_EQ(FindRunningProcess(p, processes, "", ""), "");
}

// By the end of the path: a name that only contains the entry's name is another program.
TEST_F(RunningLookupTest, FindByTailMatchesWholeTrailingNames) {
  // Every path but C:\gone\helper.exe exists on the machine.
  for (const char* path : {"C:\\x\\helper.exe.d\\a.exe", "C:\\x\\myhelper.exe", "C:\\Apps\\HELPER.EXE",
                           "C:\\Wins\\dllhost.exe"})
    machine.PutProgram(path);
  FixedRunningProcesses processes({"C:\\x\\helper.exe.d\\a.exe", "C:\\x\\myhelper.exe",
                                   "C:\\gone\\helper.exe", "C:\\Apps\\HELPER.EXE",
                                   "C:\\Wins\\dllhost.exe"});
  RunningProcessIndex index(machine.Get(), processes);
  // A tail must match whole path components at the end: myhelper.exe does not match helper.exe,
  // and Wins does not match ins.
  const struct {
    const char* tail;
    const char* found;
  } cases[] = {
      {"helper.exe", "C:\\Apps\\HELPER.EXE"},  // the first one present
      {"wins\\dllhost.exe", "C:\\Wins\\dllhost.exe"},
      {"ins\\dllhost.exe", ""},
      {"a.exe", "C:\\x\\helper.exe.d\\a.exe"},
      {"", ""},
  };
  // An empty tail finds nothing rather than matching every path.
  for (const auto& c : cases) EXPECT_EQ(index.FindByTail(c.tail), c.found) << c.tail;
}

TEST_F(RunningLookupTest, SnapshotProcessesSkipsUnqueryablePaths) {
  auto& fake = machine.Fake().processes;
  fake.AddProcess("a.exe", std::string("C:\\a.exe"));
  // This process's image path cannot be queried, so it is left out of the snapshot.
  fake.AddProcess("b.exe", std::nullopt);
  SnapshotProcesses processes(fake);
  auto paths = processes.ImagePaths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "C:\\a.exe"), 1);
  // A failed snapshot yields an empty list rather than the previous one.
  fake.FailSnapshots(true);
  EXPECT_TRUE(processes.ImagePaths().empty());
}

// Each object reads "kind path[digest][number]"; the path may be quoted and followed by arguments.
TEST_F(RunningLookupTest, FindRunningObjectByDigest) {
  machine.PutProgram("c:\\dir\\file.exe");
  FixedRunningObjects objects({"Proc c:\\dir\\gone.exe[aaa][1]",
                               "RegRun \"C:\\DIR\\FILE.EXE\" /x[bbb][15]",
                               "Proc c:\\dir\\file.exe[aaa][15]"});
  auto& p = machine.Get();
  // The quoted path is taken out of the RegRun entry with its /x argument dropped, and the result
  // is compared as c:\dir\file.exe.
  EXPECT_EQ(FindRunningObjectByDigest(p, objects, "bbb"), "c:\\dir\\file.exe");
  // Only the first object holding a digest counts: its file gone.exe is missing, so the later
  // file.exe with aaa is not returned.
  EXPECT_EQ(FindRunningObjectByDigest(p, objects, "aaa"), "");  // the first holder is gone
  EXPECT_EQ(FindRunningObjectByDigest(p, objects, "ccc"), "");
  EXPECT_EQ(FindRunningObjectByDigest(p, objects, ""), "");
}

}  // namespace
}  // namespace morvanta::scan
