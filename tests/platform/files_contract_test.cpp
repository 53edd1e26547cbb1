/*
 * Exercises the file layer's shared contract as a value-parameterised GoogleTest suite, so each
 * case runs once for every parameter the suite is given, with IsReal() selecting the few steps
 * that differ between a real system and the fake. Every case works inside a scratch folder reached
 * through ScratchPath and checks results as sets of names or as text. Names and Text turn listings
 * and reads into values that compare in one expectation. Cases that touch state beyond that
 * folder, such as the restart-delete list, read-only attributes and the current directory, put it
 * back before their final checks.
 */
#include <algorithm>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "contract_test.h"
#include "platform/text.h"
#include "test_paths.h"

namespace morvanta::testing {
namespace {

using platform::EqualsNoCase;
using platform::OpenMode;
namespace attr = platform::attr;

MORVANTA_CONTRACT_SUITE(FilesContract);

// Collects names into a set, so listing order does not matter to any comparison.
std::set<std::string> Names(const std::vector<platform::DirEntry>& entries) {
  std::set<std::string> names;
  for (const auto& e : entries) names.insert(e.name);
  return names;
}

std::string Text(const std::optional<std::vector<uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

TEST_P(FilesContract, WritesReadsAndReportsFiles) {
  auto& f = P().files;
  const std::string path = M().ScratchPath("Report.TXT");
  ASSERT_TRUE(f.WriteAll(path, "line one\r\nline two\r\n"));
  EXPECT_EQ(Text(f.ReadAll(path)), "line one\r\nline two\r\n");
  EXPECT_EQ(Text(f.ReadAll(M().ScratchPath("report.txt"))), "line one\r\nline two\r\n");
  EXPECT_TRUE(f.FileExists(M().ScratchPath("REPORT.txt")));
  // The name with a trailing blank opens the same file, while a trailing backslash or " /" asks
  // for a folder, and a file is never found that way.
  EXPECT_TRUE(f.FileExists(M().ScratchPath("Report.TXT ")));  // trailing blanks are dropped
  EXPECT_FALSE(f.Exists(M().ScratchPath("Report.TXT\\")));    // but a file is no folder
  EXPECT_FALSE(f.Exists(M().ScratchPath("Report.TXT /")));
  EXPECT_FALSE(f.DirectoryExists(path));
  EXPECT_TRUE(f.DirectoryExists(M().Scratch()));
  EXPECT_FALSE(f.FileExists(M().Scratch()));
  // value_or(0) turns a missing attribute set into 0, so the mask check fails instead of
  // dereferencing nothing.
  EXPECT_EQ(f.GetAttributes(path).value_or(0) & attr::Archive, attr::Archive);
  EXPECT_FALSE(f.GetAttributes(M().ScratchPath("missing.txt")));
  EXPECT_FALSE(f.ReadAll(M().ScratchPath("missing.txt")));

  auto appender = f.Open(path, OpenMode::Append);
  ASSERT_TRUE(appender);
  EXPECT_TRUE(appender->Write("tail", 4));
  appender.reset();
  // Append mode starts writing at the end, so the four bytes follow the twenty already there.
  EXPECT_EQ(Text(f.ReadAll(path)), "line one\r\nline two\r\ntail");

  auto file = f.Open(path, OpenMode::Read);
  ASSERT_TRUE(file);
  // The size is 10 + 10 + 4 = 24 bytes: two lines with CR LF each, then "tail". Seek(10) skips
  // "line one\r\n" and lands on the start of "line two".
  EXPECT_EQ(file->Size(), 24u);
  char buffer[8] = {};
  ASSERT_TRUE(file->Seek(10));
  EXPECT_EQ(file->Read(buffer, 8), 8u);
  EXPECT_EQ(std::string(buffer, 8), "line two");
  // A handle opened for reading refuses writes.
  EXPECT_FALSE(file->Write("x", 1));
}

TEST_P(FilesContract, ListsByPatternWithoutRegardToCase) {
  auto& f = P().files;
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("Agent.EXE"), "MZ"));
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("notes.txt"), "n"));
  ASSERT_TRUE(f.CreateDirectory(M().ScratchPath("Sub")));

  auto all = f.List(M().ScratchPath("*.*"));
  ASSERT_TRUE(all);
  // A pattern listing includes "." and ".." and keeps each name in the case it was written in.
  EXPECT_EQ(Names(*all), (std::set<std::string>{".", "..", "Agent.EXE", "notes.txt", "Sub"}));
  for (const auto& e : *all) {
    if (e.name == "Sub" || e.name == "." || e.name == "..") {
      EXPECT_TRUE(e.IsDirectory()) << e.name;
    } else {
      EXPECT_FALSE(e.IsDirectory()) << e.name;
    }
    if (e.name == "Agent.EXE") {
      EXPECT_EQ(e.size, 2u);
    }
  }
  auto star = f.List(M().ScratchPath("*"));
  ASSERT_TRUE(star);
  // "*" and "*.*" match the same entries, including names that have no dot at all.
  EXPECT_EQ(star->size(), all->size());

  auto exes = f.List(M().ScratchPath("*.exe"));
  ASSERT_TRUE(exes);
  EXPECT_EQ(Names(*exes), std::set<std::string>{"Agent.EXE"});
  auto one = f.List(M().ScratchPath("agent.exe"));
  ASSERT_TRUE(one);
  EXPECT_EQ(Names(*one), std::set<std::string>{"Agent.EXE"});
  auto q = f.List(M().ScratchPath("note?.txt"));
  ASSERT_TRUE(q);
  EXPECT_EQ(Names(*q), std::set<std::string>{"notes.txt"});

  // List gives no value when nothing matches and also when the folder is missing. ListFolder,
  // tested next, tells these two cases apart.
  EXPECT_FALSE(f.List(M().ScratchPath("*.dll")));
  EXPECT_FALSE(f.List(M().ScratchPath("nowhere\\*.*")));
}

// A listing says how it ended: a folder with nothing that matches is listed, whole and
// empty; one that is not there is no empty folder.
TEST_P(FilesContract, AListingTellsAnEmptyFolderFromOneNotThere) {
  auto& f = P().files;
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("file.txt"), "x"));
  ASSERT_TRUE(f.CreateDirectory(M().ScratchPath("empty")));
  using End = platform::Listing::End;
  const struct {
    const char* pattern;
    End end;
    size_t entries;
  } cases[] = {
      {"*.*", End::Complete, 4},  // ".", "..", the file and the folder
      {"*.dll", End::Complete, 0},
      {"empty\\*.dll", End::Complete, 0},
      {"nowhere\\*.*", End::NotFound, 0},
      {"nowhere\\deeper\\*.*", End::NotFound, 0},
      {"file.txt\\*.*", End::NotFound, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const platform::Listing listing = f.ListFolder(M().ScratchPath(c.pattern));
    EXPECT_EQ(listing.end, c.end) << listing.reason;
    EXPECT_EQ(listing.entries.size(), c.entries);
    // reason is empty, and code is 0, exactly when the listing is Complete, so every other ending
    // explains itself.
    EXPECT_EQ(listing.reason.empty(), c.end == End::Complete) << listing.reason;
    EXPECT_EQ(listing.code == 0, c.end == End::Complete) << listing.code;
  }
}

// A folder this process may not look into is told from one that is not there, with the
// system's words.
TEST_P(FilesContract, AFolderWithoutAccessIsDeniedNotEmpty) {
  auto& f = P().files;
  ASSERT_TRUE(f.CreateDirectory(M().ScratchPath("shut")));
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("shut\\inside.txt"), "x"));
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("shut.txt"), "x"));
  std::string why;
  // Taking access away can fail where the test runs, so the case is skipped with the reason
  // instead of failing.
  if (!M().DenyAccess(M().ScratchPath("shut"), why) ||
      !M().DenyAccess(M().ScratchPath("shut.txt"), why))
    GTEST_SKIP() << "no folder without access can be made here: " << why;
  const platform::Listing listing = f.ListFolder(M().ScratchPath("shut\\*.*"));
  EXPECT_EQ(listing.end, platform::Listing::End::Denied) << listing.reason;
  EXPECT_EQ(listing.code, 5u);  // ERROR_ACCESS_DENIED
  EXPECT_TRUE(listing.entries.empty());
  EXPECT_FALSE(listing.reason.empty());
  // The denied file also refuses an open and a mapping, and LastErrorText gives the system's
  // wording.
  EXPECT_FALSE(f.Open(M().ScratchPath("shut.txt"), OpenMode::Read));
  EXPECT_FALSE(f.LastErrorText().empty());
  EXPECT_FALSE(f.MapReadOnly(M().ScratchPath("shut.txt")));
}

// A file another handle holds for itself alone cannot be read, and the system says why.
TEST_P(FilesContract, AFileHeldForOneHandleAloneCannotBeReadAndSaysWhy) {
  auto& f = P().files;
  const std::string path = M().ScratchPath("held.bin");
  ASSERT_TRUE(f.WriteAll(path, "abc"));
  auto lock = f.OpenExclusive(path);
  ASSERT_TRUE(lock);
  EXPECT_FALSE(f.MapReadOnly(path));
  EXPECT_FALSE(f.Open(path, OpenMode::Read));
  const std::string reason = f.LastErrorText();
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(f.ReadAll(path));
  // Still there, and listed as ever.
  EXPECT_TRUE(f.FileExists(path));
  // ListFolder given the path of a plain file lists that single file, so the exclusive hold does
  // not hide it from listings.
  const platform::Listing listing = f.ListFolder(path);
  EXPECT_TRUE(listing.Complete()) << listing.reason;
  EXPECT_EQ(listing.entries.size(), 1u);
  // The system's text is printed so that each run shows the wording it returned.
  std::cout << "[ reason   ] " << reason << "\n";
}

TEST_P(FilesContract, OpenFilesAreSharedForReadingOnly) {
  auto& f = P().files;
  const std::string path = M().ScratchPath("locked.dat");
  auto writer = f.Open(path, OpenMode::Write);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->Write("abc", 3));
  // While one writer is open, other writers and appenders are refused but readers are let in.
  // Deleting and moving the file are refused as well.
  EXPECT_FALSE(f.Open(path, OpenMode::Write));
  EXPECT_FALSE(f.Open(path, OpenMode::Append));
  EXPECT_TRUE(f.Open(path, OpenMode::Read));
  EXPECT_EQ(Text(f.ReadAll(path)), "abc");
  EXPECT_FALSE(f.DeleteFile(path));
  EXPECT_FALSE(f.MoveFile(path, M().ScratchPath("moved.dat")));
  writer.reset();

  auto reader = f.Open(path, OpenMode::Read);
  // An open reader also blocks deletion. Only after every handle is closed does DeleteFile
  // succeed, and a second DeleteFile then fails because nothing is left.
  EXPECT_FALSE(f.DeleteFile(path));
  reader.reset();
  EXPECT_TRUE(f.DeleteFile(path));
  EXPECT_FALSE(f.Exists(path));
  EXPECT_FALSE(f.DeleteFile(path));
}

TEST_P(FilesContract, FileLockedByAnotherProcessCanStillBeRead) {
  auto p = P();
  const std::string path = M().ScratchPath("held.log");
  ASSERT_TRUE(p.files.WriteAll(path, "held by another process"));
  // The command line quotes both the helper path and the locked path, so spaces inside the scratch
  // folder do not split the arguments.
  auto pid = M().StartProgram("\"" + M().HelperPath("sleeper.exe") + "\" 30 --lock \"" + path + "\"");
  ASSERT_TRUE(pid);
  std::unique_ptr<platform::File> held;
  if (M().IsReal()) {
    // The helper opens the file once it runs; wait until a writer is refused.
    for (int i = 0; i < 100 && p.files.Open(path, OpenMode::ReadWrite); ++i) p.system.Sleep(50);
  } else {
    // The fake's helper does nothing; take its lock by hand.
    held = p.files.Open(path, OpenMode::Write);
    ASSERT_TRUE(held->Write("held by another process", 23));
  }
  // Even with another writer holding the file, ReadAll and MapReadOnly still read it, but writing
  // and deleting are refused.
  EXPECT_FALSE(p.files.Open(path, OpenMode::Write));
  EXPECT_FALSE(p.files.DeleteFile(path));
  EXPECT_EQ(Text(p.files.ReadAll(path)), "held by another process");
  auto view = p.files.MapReadOnly(path);
  ASSERT_TRUE(view);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->Data()), view->Size()),
            "held by another process");
  // The view and the hand-made lock are released before the helper is ended, so the file is no
  // longer in use once the test finishes.
  view.reset();
  held.reset();
  // The helper is ended explicitly and then waited on for up to 10 s, so it cannot outlive the
  // test.
  EXPECT_TRUE(M().TerminateProcess(*pid));
  EXPECT_TRUE(M().WaitForExit(*pid, 10000));
}

// A lock file: while one handle has it, no other open succeeds, in this process or another;
// once closed it can be taken again, and it stays where it is.
TEST_P(FilesContract, AnExclusiveOpenShutsOutEveryOtherOpen) {
  auto p = P();
  const std::string path = M().ScratchPath("store.lock");
  auto lock = p.files.OpenExclusive(path);
  ASSERT_TRUE(lock) << p.files.LastErrorText();
  EXPECT_TRUE(p.files.FileExists(path));
  // While the lock is held, a second exclusive open, an open in any of the four modes, and a
  // delete are all refused.
  EXPECT_FALSE(p.files.OpenExclusive(path));
  for (const OpenMode mode : {OpenMode::Read, OpenMode::Write, OpenMode::ReadWrite, OpenMode::Append})
    EXPECT_FALSE(p.files.Open(path, mode)) << static_cast<int>(mode);
  EXPECT_FALSE(p.files.DeleteFile(path));
  if (M().IsReal()) {
    // Another process cannot open it either: the helper gives up at once instead of sleeping.
    const auto pid = M().StartProgram("\"" + M().HelperPath("sleeper.exe") + "\" 30 --lock \"" + path + "\"");
    ASSERT_TRUE(pid);
    // The helper should exit by itself once its open is refused. If it is still running after 20 s
    // it is ended here, so no process is left behind, and the case fails.
    const bool ended = M().WaitForExit(*pid, 20000);
    if (!ended) M().TerminateProcess(*pid);
    EXPECT_TRUE(ended);
  }
  lock.reset();
  // Closing the lock leaves the file in place, so the same path can be locked again.
  EXPECT_TRUE(p.files.FileExists(path));
  lock = p.files.OpenExclusive(path);
  EXPECT_TRUE(lock);
  lock.reset();

  // Held open by another handle: the exclusive open is refused until that one closes.
  auto reader = p.files.Open(path, OpenMode::Read);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(p.files.OpenExclusive(path));
  reader.reset();
  // The exclusive handle is a temporary that closes at the end of this statement, which leaves the
  // path free for the later checks.
  EXPECT_TRUE(p.files.OpenExclusive(path));
  // A missing folder cannot hold one.
  EXPECT_FALSE(p.files.OpenExclusive(M().ScratchPath("no such folder\\store.lock")));
  // A user who may not write the file can take it all the same.
  ASSERT_TRUE(p.files.SetAttributes(path, attr::ReadOnly));
  EXPECT_TRUE(p.files.OpenExclusive(path));
  ASSERT_TRUE(p.files.SetAttributes(path, attr::Normal));
}

TEST_P(FilesContract, MapsWholeFilesButNotEmptyOnes) {
  auto& f = P().files;
  // 70000 bytes is more than 65536, and byte i holds i*7 mod 256, so the pattern varies across the
  // whole file and memcmp would catch a shifted or zeroed region.
  std::string content(70000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("big.bin"), content));
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("empty.bin"), ""));
  {
    auto view = f.MapReadOnly(M().ScratchPath("big.bin"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->Size(), content.size());
    EXPECT_EQ(std::memcmp(content.data(), view->Data(), content.size()), 0);
  }
  // An empty file, a missing file and a folder each produce no view.
  EXPECT_FALSE(f.MapReadOnly(M().ScratchPath("empty.bin")));
  EXPECT_FALSE(f.MapReadOnly(M().ScratchPath("missing.bin")));
  EXPECT_FALSE(f.MapReadOnly(M().Scratch()));
}

TEST_P(FilesContract, MovesAndRemoves) {
  auto& f = P().files;
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("a.exe"), "first"));
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("b.exe"), "second"));
  // MoveFile does not overwrite an existing target, even when the target is named in other letter
  // case, as "B.EXE" is here for b.exe.
  EXPECT_FALSE(f.MoveFile(M().ScratchPath("a.exe"), M().ScratchPath("B.EXE")));
  EXPECT_TRUE(f.MoveFile(M().ScratchPath("a.exe"), M().ScratchPath("a.exe.del")));
  EXPECT_FALSE(f.Exists(M().ScratchPath("a.exe")));
  EXPECT_EQ(Text(f.ReadAll(M().ScratchPath("a.exe.del"))), "first");

  ASSERT_TRUE(f.CreateDirectory(M().ScratchPath("dir")));
  EXPECT_FALSE(f.CreateDirectory(M().ScratchPath("dir")));
  EXPECT_FALSE(f.CreateDirectory(M().ScratchPath("no\\such\\parent")));
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("dir\\inner.txt"), "x"));
  // A folder that still holds a file cannot be removed, but MoveFile can rename the folder with
  // its contents.
  EXPECT_FALSE(f.RemoveDirectory(M().ScratchPath("dir")));
  EXPECT_TRUE(f.MoveFile(M().ScratchPath("dir"), M().ScratchPath("dir2")));
  EXPECT_EQ(Text(f.ReadAll(M().ScratchPath("dir2\\inner.txt"))), "x");
  EXPECT_TRUE(f.DeleteFile(M().ScratchPath("dir2\\inner.txt")));
  EXPECT_TRUE(f.RemoveDirectory(M().ScratchPath("dir2")));
}

TEST_P(FilesContract, ReplacesAFileInOneStep) {
  auto& f = P().files;
  const std::string path = M().ScratchPath("files.dat");
  const std::string fresh = M().ScratchPath("files.dat.new");
  // A file that is not there yet is made; one that is there is replaced whole.
  ASSERT_TRUE(f.WriteAtomically(path, "first version"));
  EXPECT_EQ(Text(f.ReadAll(path)), "first version");
  ASSERT_TRUE(f.WriteAtomically(path, "second"));
  EXPECT_EQ(Text(f.ReadAll(path)), "second");
  EXPECT_FALSE(f.Exists(fresh));

  ASSERT_TRUE(f.WriteAll(M().ScratchPath("download"), "third"));
  ASSERT_TRUE(f.ReplaceFile(M().ScratchPath("download"), path));
  EXPECT_EQ(Text(f.ReadAll(path)), "third");
  EXPECT_FALSE(f.Exists(M().ScratchPath("download")));
  // With the source gone, ReplaceFile fails and the target keeps "third".
  EXPECT_FALSE(f.ReplaceFile(M().ScratchPath("download"), path));  // nothing to move
  EXPECT_EQ(Text(f.ReadAll(path)), "third");
}

// Compares without regard to case, because the pending list may spell the path in other letters
// than the caller did.
bool MarkedForRestart(Machine& machine, const std::string& path) {
  const auto marked = machine.RestartDeletes();
  return std::any_of(marked.begin(), marked.end(),
                     [&](const std::string& p) { return EqualsNoCase(p, path); });
}

TEST_P(FilesContract, RemovesFilesAndEmptyFoldersAndSaysWhyNot) {
  auto& f = P().files;
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("plain.exe"), "worm"));
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("guard.sys"), "read-only worm"));
  ASSERT_TRUE(f.SetAttributes(M().ScratchPath("guard.sys"), attr::ReadOnly | attr::Hidden));
  ASSERT_TRUE(f.CreateDirectory(M().ScratchPath("empty")));
  ASSERT_TRUE(f.CreateDirectory(M().ScratchPath("full")));
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("full\\inside.txt"), "keeps the folder"));
  using Outcome = platform::Removal::Outcome;
  struct Case {
    const char* name;
    Outcome outcome;
    bool staysThere;
  } cases[] = {
      {"plain.exe", Outcome::Removed, false},
      {"GUARD.SYS", Outcome::Removed, false},  // read-only, named in other letter case
      {"empty", Outcome::Removed, false},
      {"full", Outcome::NotEmpty, true},
      {"missing.exe", Outcome::NotFound, false},
      {"no folder\\missing.exe", Outcome::NotFound, false},
  };
  // Each name is removed with WhenHeld::Fail and then checked for its outcome, for a reason
  // whenever it was not removed, for no other names, and for whether it is still there.
  for (const auto& c : cases) {
    const std::string path = M().ScratchPath(c.name);
    const platform::Removal removal = f.Remove(path, platform::WhenHeld::Fail);
    EXPECT_EQ(removal.outcome, c.outcome) << c.name << ": " << removal.reason;
    // reason is empty exactly when Gone() holds, so every refusal carries a reason.
    EXPECT_EQ(removal.reason.empty(), removal.Gone()) << c.name << ": " << removal.reason;
    EXPECT_EQ(removal.otherNames, 0u) << c.name;
    EXPECT_EQ(f.Exists(path), c.staysThere) << c.name;
  }
  // Refusing to remove "full" also leaves its contents untouched.
  EXPECT_TRUE(f.FileExists(M().ScratchPath("full\\inside.txt")));
}

TEST_P(FilesContract, AHeldFileIsInUseOrLeftForTheRestart) {
  auto& f = P().files;
  const std::string path = M().ScratchPath("stubborn.exe");
  ASSERT_TRUE(f.WriteAll(path, "still in use"));
  auto holder = f.Open(path, OpenMode::Read);
  ASSERT_TRUE(holder);
  // With a reader open, Fail reports InUse and adds nothing to the restart list.
  const platform::Removal held = f.Remove(path, platform::WhenHeld::Fail);
  EXPECT_EQ(held.outcome, platform::Removal::Outcome::InUse) << held.reason;
  EXPECT_FALSE(held.reason.empty());
  EXPECT_FALSE(MarkedForRestart(M(), path));
  const platform::Removal later = f.Remove(path, platform::WhenHeld::AtRestart);
  // The mark is read first and removed at once, before the expectations run, so a failing check
  // still leaves no real deletion pending on the machine.
  const bool marked = MarkedForRestart(M(), path);
  M().ForgetRestartDelete(path);
  EXPECT_EQ(later.outcome, platform::Removal::Outcome::LeftForRestart) << later.reason;
  EXPECT_TRUE(marked);
  EXPECT_TRUE(f.FileExists(path));  // until the system starts again
  EXPECT_FALSE(MarkedForRestart(M(), path));
  holder.reset();
  // Once the holder is closed, the same path is removed outright.
  EXPECT_EQ(f.Remove(path, platform::WhenHeld::Fail).outcome, platform::Removal::Outcome::Removed);
}

// A folder holding links out of it, as a worm's folder may, and a folder that became a link.
TEST_P(FilesContract, NothingIsRemovedThroughALink) {
  auto& f = P().files;
  for (const char* folder : {"victim", "victim\\inner", "victim\\empty", "bad"})
    ASSERT_TRUE(f.CreateDirectory(M().ScratchPath(folder)));
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("victim\\precious.exe"), "the user's program"));
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("victim\\inner\\x.txt"), "the user's file"));
  ASSERT_TRUE(M().MakeFileLink(M().ScratchPath("bad\\flink.exe"),
                               M().ScratchPath("victim\\precious.exe")));
  ASSERT_TRUE(M().MakeFolderLink(M().ScratchPath("bad\\dlink"), M().ScratchPath("victim\\inner")));
  ASSERT_TRUE(M().MakeFolderLink(M().ScratchPath("bad\\elink"), M().ScratchPath("victim\\empty")));
  // What the link leads to is read through it, as the scan reads it.
  EXPECT_EQ(Text(f.ReadAll(M().ScratchPath("bad\\flink.exe"))), "the user's program");
  // Two reason forms are accepted: one names the link itself, and the other names the file the
  // link opens.
  const std::string itself = "it is a link";
  const std::string opensVictim = "it opens " + M().ScratchPath("victim\\precious.exe");
  // A link met partway along the path is named by its own path, spelled the way the caller spelled
  // it, as the upper-case case shows.
  const std::string dlinkOnTheWay = M().ScratchPath("bad\\dlink") + " is a link";
  struct Case {
    const char* name;
    std::vector<std::string> reasons;  // what Windows (and the fake) says, what Wine says
  } cases[] = {
      // Windows marks a link to a file; Wine shows it as the file, whose own path tells.
      {"bad\\flink.exe", {itself, opensVictim}},
      {"bad\\dlink\\x.txt", {dlinkOnTheWay}},
      {"BAD\\DLINK\\X.TXT", {M().ScratchPath("BAD\\DLINK") + " is a link"}},
      {"bad\\dlink", {itself}},
      {"bad\\elink", {itself}},  // Wine would remove the empty folder it leads to
  };
  for (const auto& c : cases) {
    // Both modes are tried for each case. Neither removes anything through a link, and neither
    // marks the link for the restart.
    for (const auto held : {platform::WhenHeld::Fail, platform::WhenHeld::AtRestart}) {
      const platform::Removal removal = f.Remove(M().ScratchPath(c.name), held);
      EXPECT_EQ(removal.outcome, platform::Removal::Outcome::LeadsElsewhere) << c.name;
      EXPECT_TRUE(std::any_of(c.reasons.begin(), c.reasons.end(),
                              [&](const std::string& r) { return EqualsNoCase(r, removal.reason); }))
          << c.name << ": " << removal.reason;
      EXPECT_FALSE(MarkedForRestart(M(), M().ScratchPath(c.name))) << c.name;
    }
  }
  // After all of these refusals, the target file, the target's contents and the empty target
  // folder are still there.
  EXPECT_TRUE(f.FileExists(M().ScratchPath("victim\\precious.exe")));
  EXPECT_TRUE(f.FileExists(M().ScratchPath("victim\\inner\\x.txt")));
  EXPECT_TRUE(f.DirectoryExists(M().ScratchPath("victim\\empty")));
  // Held by another program, a link is not left for the restart either.
  auto holder = f.Open(M().ScratchPath("victim\\precious.exe"), OpenMode::Read);
  // Even while the target is held open, AtRestart on the link reports LeadsElsewhere, and neither
  // the link nor its target is put on the restart list.
  const platform::Removal held =
      f.Remove(M().ScratchPath("bad\\flink.exe"), platform::WhenHeld::AtRestart);
  EXPECT_EQ(held.outcome, platform::Removal::Outcome::LeadsElsewhere) << held.reason;
  EXPECT_FALSE(MarkedForRestart(M(), M().ScratchPath("bad\\flink.exe")));
  EXPECT_FALSE(MarkedForRestart(M(), M().ScratchPath("victim\\precious.exe")));
  holder.reset();
  // The links are taken down through the machine's own helpers, not through Remove, which the
  // checks above show refusing them.
  EXPECT_TRUE(M().RemoveFileLink(M().ScratchPath("bad\\flink.exe")));
  EXPECT_TRUE(M().RemoveFolderLink(M().ScratchPath("bad\\dlink")));
  EXPECT_TRUE(M().RemoveFolderLink(M().ScratchPath("bad\\elink")));
  EXPECT_TRUE(f.FileExists(M().ScratchPath("victim\\precious.exe")));
  EXPECT_TRUE(f.DirectoryExists(M().ScratchPath("victim\\empty")));
}

// Deleting a name of a file with others deletes that name: the content stays under the
// others. Its attributes belong to all names, so a read-only one is left as it is.
TEST_P(FilesContract, AFileWithOtherNamesLosesOnlyThisName) {
  auto& f = P().files;
  const std::string original = M().ScratchPath("original.dll");
  const std::string second = M().ScratchPath("second.dll");
  ASSERT_TRUE(f.WriteAll(original, "shared content"));
  if (!M().MakeHardLink(second, original)) GTEST_SKIP() << "this machine keeps one name per file";
  // Removing one of two names reports the one remaining name in otherNames and keeps the content
  // reachable through the original.
  platform::Removal removal = f.Remove(second, platform::WhenHeld::Fail);
  EXPECT_EQ(removal.outcome, platform::Removal::Outcome::Removed) << removal.reason;
  EXPECT_EQ(removal.otherNames, 1u);
  EXPECT_FALSE(f.Exists(second));
  EXPECT_EQ(Text(f.ReadAll(original)), "shared content");

  ASSERT_TRUE(M().MakeHardLink(second, original));
  // Attributes are shared by all names, so making the original read-only makes the second name
  // read-only too. Remove then reports Denied and leaves the attribute as it was.
  ASSERT_TRUE(f.SetAttributes(original, attr::ReadOnly));
  removal = f.Remove(second, platform::WhenHeld::Fail);
  EXPECT_EQ(removal.outcome, platform::Removal::Outcome::Denied) << removal.reason;
  EXPECT_FALSE(removal.reason.empty());
  EXPECT_TRUE(f.FileExists(second));
  EXPECT_EQ(f.GetAttributes(original).value_or(0) & attr::ReadOnly, attr::ReadOnly);
  ASSERT_TRUE(f.SetAttributes(original, attr::Normal));
  // Once the attribute is cleared, the second name goes with one other name left, and the original
  // goes last with none.
  EXPECT_EQ(f.Remove(second, platform::WhenHeld::Fail).otherNames, 1u);
  EXPECT_EQ(f.Remove(original, platform::WhenHeld::Fail).otherNames, 0u);
}

TEST_P(FilesContract, AFailedReplacementLeavesTheOldFile) {
  auto& f = P().files;
  const std::string path = M().ScratchPath("settings.txt");
  const std::string fresh = path + ".new";
  ASSERT_TRUE(f.WriteAll(path, "old content"));

  // The new file cannot be made: a folder holds its name.
  ASSERT_TRUE(f.CreateDirectory(fresh));
  EXPECT_FALSE(f.WriteAtomically(path, "new content"));
  EXPECT_EQ(Text(f.ReadAll(path)), "old content");
  ASSERT_TRUE(f.RemoveDirectory(fresh));

  // The old file is held open by another program: it cannot be replaced.
  {
    auto held = f.Open(path, OpenMode::Read);
    ASSERT_TRUE(held);
    // An open reader on the target blocks the replacement. The ".new" file is gone afterwards as
    // well.
    EXPECT_FALSE(f.WriteAtomically(path, "new content"));
  }
  EXPECT_EQ(Text(f.ReadAll(path)), "old content");
  EXPECT_FALSE(f.Exists(fresh));

  // A folder is never replaced by a file.
  ASSERT_TRUE(f.CreateDirectory(M().ScratchPath("folder")));
  // A folder at the target path is neither replaced nor given a ".new" companion.
  EXPECT_FALSE(f.WriteAtomically(M().ScratchPath("folder"), "x"));
  EXPECT_TRUE(f.DirectoryExists(M().ScratchPath("folder")));
  EXPECT_FALSE(f.Exists(M().ScratchPath("folder.new")));
}

TEST_P(FilesContract, ReadOnlyFilesResistDeletion) {
  auto& f = P().files;
  const std::string path = M().ScratchPath("guard.sys");
  ASSERT_TRUE(f.WriteAll(path, "driver"));
  ASSERT_TRUE(f.SetAttributes(path, attr::ReadOnly | attr::Hidden));
  EXPECT_EQ(f.GetAttributes(path).value_or(0) & (attr::ReadOnly | attr::Hidden),
            attr::ReadOnly | attr::Hidden);
  // Unlike Remove, DeleteFile refuses a read-only file until the attribute is cleared.
  EXPECT_FALSE(f.DeleteFile(path));
  ASSERT_TRUE(f.SetAttributes(path, attr::Normal));
  EXPECT_EQ(f.GetAttributes(path).value_or(0) & attr::ReadOnly, 0u);
  EXPECT_TRUE(f.DeleteFile(path));
}

TEST_P(FilesContract, WriteTimesConvertToLocalDosTime) {
  auto& f = P().files;
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("dated.txt"), "x"));
  auto written = f.LastWriteTime(M().ScratchPath("dated.txt"));
  ASSERT_TRUE(written);
  auto dos = f.ToLocalDosDateTime(*written);
  ASSERT_TRUE(dos);
  // In the standard DOS date-time packing, bits 25–31 hold the year minus 1980, bits 21–24 the
  // month, bits 16–20 the day, bits 11–15 the hour, bits 5–10 the minutes, and bits 0–4 the
  // seconds divided by two.
  uint32_t year = 1980 + (*dos >> 25);
  EXPECT_GE(year, 2020u);
  // 2026-03-04 10:20:30 UTC; the local zone may move it by at most a day.
  const platform::FileTime t = 134170932300000000ULL;
  auto fixed = f.ToLocalDosDateTime(t);
  ASSERT_TRUE(fixed);
  EXPECT_EQ(1980 + (*fixed >> 25), 2026u);
  EXPECT_EQ((*fixed >> 21) & 0xF, 3u);
  // Only the day may differ by one, because the local zone shifts the hour; the hour itself is
  // never checked.
  EXPECT_NEAR(static_cast<int>((*fixed >> 16) & 0x1F), 4, 1);
  EXPECT_EQ((*fixed >> 5) & 0x3F, 20u);       // minutes
  // The 30 seconds are stored as 15, so the field is doubled before the comparison.
  EXPECT_EQ((*fixed & 0x1F) * 2, 30u);        // seconds, in steps of two
  // A FileTime of 0 is the start of 1601, which lies before the 1980 start of DOS time, so no
  // value is returned.
  EXPECT_FALSE(f.ToLocalDosDateTime(0));      // 1601 is before DOS time begins
  EXPECT_FALSE(f.LastWriteTime(M().ScratchPath("missing.txt")));
}

// Names in Cyrillic, CJK, beyond U+FFFF and with accents, each with a spelling in other
// letter case that names the same file.
struct NamedFile {
  const char* name;
  const char* otherCase;
};
constexpr NamedFile kNamesOutsideAscii[] = {
    {"\xD0\xBF\xD0\xBB\xD0\xBE\xD1\x85\xD0\xBE\xD0\xB9.exe",  // плохой.exe
     "\xD0\x9F\xD0\x9B\xD0\x9E\xD0\xA5\xD0\x9E\xD0\x99.EXE"},  // ПЛОХОЙ.EXE
    {"\xE6\xAD\xA3\xE5\xB8\xB8.txt", "\xE6\xAD\xA3\xE5\xB8\xB8.TXT"},  // 正常.txt
    {"\xF0\x9F\x98\x80.bin", "\xF0\x9F\x98\x80.BIN"},                  // 😀.bin
    {"Caf\xC3\xA9", "CAF\xC3\x89"},                                      // Café, CAFÉ
    {"M\xC3\xBCller.dat", "m\xC3\x9CLLER.DAT"},                           // Müller.dat
};
const std::string kFolder = "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";  // папка

TEST_P(FilesContract, NamesOutsideAsciiComeBackExactly) {
  auto& f = P().files;
  const std::string folder = M().ScratchPath(kFolder);
  ASSERT_TRUE(f.CreateDirectory(folder));
  // A listing of the folder holds "." and ".." besides the files written into it.
  std::set<std::string> expected = {".", ".."};
  for (const auto& n : kNamesOutsideAscii) {
    const std::string path = folder + "\\" + n.name;
    ASSERT_TRUE(f.WriteAll(path, std::string("content of ") + n.name)) << n.name;
    expected.insert(n.name);
  }
  auto listed = f.List(folder + "\\*");
  ASSERT_TRUE(listed);
  EXPECT_EQ(Names(*listed), expected);
  for (const auto& n : kNamesOutsideAscii) {
    // Every call here uses the other-case spelling, so each call is shown to fold case beyond
    // ASCII.
    const std::string path = folder + "\\" + n.otherCase;
    const std::string content = std::string("content of ") + n.name;
    EXPECT_EQ(Text(f.ReadAll(path)), content) << n.otherCase;
    auto view = f.MapReadOnly(path);
    ASSERT_TRUE(view) << n.otherCase;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->Data()), view->Size()), content);
    auto file = f.Open(path, OpenMode::Read);
    ASSERT_TRUE(file) << n.otherCase;
    EXPECT_EQ(file->Size(), content.size());
    EXPECT_TRUE(f.LastWriteTime(path)) << n.otherCase;
    ASSERT_TRUE(f.SetAttributes(path, attr::Hidden)) << n.otherCase;
    // The attribute set through one spelling is read back through the other.
    EXPECT_EQ(f.GetAttributes(folder + "\\" + n.name).value_or(0) & attr::Hidden, attr::Hidden);
    ASSERT_TRUE(f.SetAttributes(path, attr::Normal)) << n.otherCase;
  }
  // Patterns take letter case as names do; '?' stands for one UTF-16 code unit, so a
  // character beyond U+FFFF takes two.
  struct Pattern {
    std::string mask;
    std::set<std::string> names;
  } patterns[] = {
      {"*.EXE", {kNamesOutsideAscii[0].name}},
      {"\xD0\x9F*", {kNamesOutsideAscii[0].name}},  // П*
      {"??.bin", {kNamesOutsideAscii[2].name}},
      {"?.bin", {}},
      {"caf?", {kNamesOutsideAscii[3].name}},
      {"*\xC3\x9C*", {kNamesOutsideAscii[4].name}},  // *Ü*
  };
  for (const auto& pattern : patterns) {
    auto found = f.List(folder + "\\" + pattern.mask);
    // List gives no value when nothing matches, and that is compared as an empty set.
    EXPECT_EQ(found ? Names(*found) : std::set<std::string>{}, pattern.names) << pattern.mask;
  }
  // The upper-case pattern finds the folder, and the listing returns the folder's name as it was
  // created.
  auto outer = f.List(M().ScratchPath("\xD0\x9F\xD0\x90\xD0\x9F*"));  // ПАП*
  ASSERT_TRUE(outer);
  EXPECT_EQ(Names(*outer), std::set<std::string>{kFolder});

  // Renamed, copied and removed by the same names.
  const std::string renamed = folder + "\\\xD0\x9F\xD1\x91\xD1\x82\xD1\x80 \xF0\x9F\x98\x80.exe";  // Пётр 😀.exe
  const std::string copy = folder + "\\\xE5\x89\xAF\xE6\x9C\xAC.txt";  // 副本.txt
  // Entry 0 is renamed, entry 1 is copied, and the copy then replaces entry 4, so entry 4 ends up
  // holding entry 1's content. Entry 2 is deleted by its other spelling, which leaves the renamed
  // file and entries 1, 3 and 4.
  ASSERT_TRUE(f.MoveFile(folder + "\\" + kNamesOutsideAscii[0].otherCase, renamed));
  ASSERT_TRUE(M().CopyFile(folder + "\\" + kNamesOutsideAscii[1].name, copy, true));
  EXPECT_TRUE(f.ReplaceFile(copy, folder + "\\" + kNamesOutsideAscii[4].name));
  EXPECT_EQ(Text(f.ReadAll(folder + "\\" + kNamesOutsideAscii[4].name)),
            std::string("content of ") + kNamesOutsideAscii[1].name);
  EXPECT_TRUE(f.DeleteFile(folder + "\\" + kNamesOutsideAscii[2].otherCase));
  listed = f.List(folder + "\\*");
  ASSERT_TRUE(listed);
  EXPECT_EQ(Names(*listed),
            (std::set<std::string>{".", "..", platform::FileNamePart(renamed), kNamesOutsideAscii[1].name,
                                   kNamesOutsideAscii[3].name, kNamesOutsideAscii[4].name}));
  // The files are deleted one by one so that the folder is empty before RemoveDirectory.
  for (const auto& e : *listed) {
    if (e.IsDirectory()) continue;
    EXPECT_TRUE(f.DeleteFile(folder + "\\" + e.name)) << e.name;
  }
  // The folder is removed by an upper-case spelling of its name.
  EXPECT_TRUE(f.RemoveDirectory(M().ScratchPath("\xD0\x9F\xD0\x90\xD0\x9F\xD0\x9A\xD0\x90")));  // ПАПКА
  EXPECT_FALSE(f.Exists(folder));
}

// Beyond MAX_PATH the file calls work as they do on short paths.
TEST_P(FilesContract, PathsBeyondMaxPathWorkLikeShortOnes) {
  auto& f = P().files;
  // The path is 320 UTF-16 units long, beyond the usual 260, and the assertion checks the count.
  const std::string path = PathOfUnits(M().Scratch(), 320, "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt");  // файл.txt
  ASSERT_EQ(Units(path), 320u);
  ASSERT_TRUE(MakeParents(f, M().Scratch(), path));
  const std::string folder = platform::FolderPart(path);
  ASSERT_TRUE(f.DirectoryExists(folder));
  ASSERT_TRUE(f.WriteAll(path, "far down"));
  EXPECT_TRUE(f.FileExists(path));
  EXPECT_EQ(Text(f.ReadAll(path)), "far down");
  auto view = f.MapReadOnly(path);
  ASSERT_TRUE(view);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->Data()), view->Size()), "far down");
  view.reset();
  auto appender = f.Open(path, OpenMode::Append);
  ASSERT_TRUE(appender);
  EXPECT_TRUE(appender->Write(", further", 9));
  appender.reset();
  EXPECT_TRUE(f.LastWriteTime(path));
  ASSERT_TRUE(f.SetAttributes(path, attr::ReadOnly));
  EXPECT_FALSE(f.DeleteFile(path));
  ASSERT_TRUE(f.SetAttributes(path, attr::Normal));

  auto listed = f.List(folder + "\\*.TXT");
  ASSERT_TRUE(listed);
  EXPECT_EQ(Names(*listed), std::set<std::string>{platform::FileNamePart(path)});
  const std::string copy = folder + "\\copy.txt", moved = folder + "\\moved.txt";
  ASSERT_TRUE(M().CopyFile(path, copy, true));
  ASSERT_TRUE(f.MoveFile(copy, moved));
  ASSERT_TRUE(f.WriteAtomically(path, "replaced"));
  EXPECT_EQ(Text(f.ReadAll(path)), "replaced");
  // The moved copy keeps the content from before the replacement: "far down" followed by ",
  // further".
  EXPECT_EQ(Text(f.ReadAll(moved)), "far down, further");
  ASSERT_TRUE(f.CreateDirectory(folder + "\\sub"));
  EXPECT_TRUE(f.RemoveDirectory(folder + "\\sub"));
  EXPECT_TRUE(f.DeleteFile(moved));
  // The fix's removal looks at what the handle opened, by a path as long.
  ASSERT_TRUE(f.SetAttributes(path, attr::ReadOnly));
  const platform::Removal removal = f.Remove(path, platform::WhenHeld::Fail);
  EXPECT_EQ(removal.outcome, platform::Removal::Outcome::Removed) << removal.reason;
  EXPECT_FALSE(f.Exists(path));
  const platform::Removal folderRemoval = f.Remove(folder, platform::WhenHeld::Fail);
  EXPECT_EQ(folderRemoval.outcome, platform::Removal::Outcome::Removed) << folderRemoval.reason;
  EXPECT_FALSE(f.Exists(folder));
}

// Far down, where Wine gives no final path of the handle, a link is still told apart.
TEST_P(FilesContract, ALinkBeyondMaxPathIsNotRemovedEither) {
  auto& f = P().files;
  const std::string victim = M().ScratchPath("victim.exe");
  const std::string deep = PathOfUnits(M().Scratch(), 400, "link.exe");
  const std::string plain = platform::FolderPart(deep) + "\\plain.exe";
  ASSERT_TRUE(MakeParents(f, M().Scratch(), deep));
  ASSERT_TRUE(f.WriteAll(victim, "the user's program"));
  ASSERT_TRUE(f.WriteAll(plain, "a worm far down"));
  ASSERT_TRUE(M().MakeFileLink(deep, victim));
  const platform::Removal removal = f.Remove(deep, platform::WhenHeld::Fail);
  EXPECT_EQ(removal.outcome, platform::Removal::Outcome::LeadsElsewhere) << removal.reason;
  // Either reason form is accepted: the one that names the link, or the one that names the file it
  // opens.
  EXPECT_TRUE(removal.reason == "it is a link" || EqualsNoCase(removal.reason, "it opens " + victim))
      << removal.reason;
  EXPECT_EQ(Text(f.ReadAll(victim)), "the user's program");
  // A plain file in the same deep folder is removed, so the refusal above comes from the link and
  // not from the depth.
  const platform::Removal plainRemoval = f.Remove(plain, platform::WhenHeld::Fail);
  EXPECT_EQ(plainRemoval.outcome, platform::Removal::Outcome::Removed) << plainRemoval.reason;
  EXPECT_TRUE(M().RemoveFileLink(deep));
}

TEST_P(FilesContract, RefusesNamesTheSystemCannotHold) {
  auto& f = P().files;
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("source.txt"), "s"));
  // 255 units is the longest name accepted. longest + "n" and the 128 emoji, at two units each,
  // both come to 256 units.
  const std::string longest(255, 'n');
  std::string emoji;
  for (int i = 0; i < 128; ++i) emoji += "\xF0\x9F\x98\x80";  // 256 units
  // The refused names each hold one of < > " | ? * or a control character, including a tab.
  const std::string refused[] = {"a<b", "a>b", "a\"b", "a|b", "a?b", "a*b", "a\x01" "b",
                                 "a\x1F" "b", "a\tb", longest + "n", emoji};
  for (const std::string& name : refused) {
    const std::string path = M().ScratchPath(name);
    EXPECT_FALSE(f.CreateDirectory(path)) << name;
    EXPECT_FALSE(f.WriteAll(path, "x")) << name;
    EXPECT_FALSE(M().CopyFile(M().ScratchPath("source.txt"), path, false)) << name;
    EXPECT_FALSE(f.MoveFile(M().ScratchPath("source.txt"), path)) << name;
    // Each failed move leaves the source where it was.
    EXPECT_TRUE(f.FileExists(M().ScratchPath("source.txt"))) << name;
  }
  auto listed = f.List(M().ScratchPath("*"));
  ASSERT_TRUE(listed);
  // None of the refused names left a file or folder behind.
  EXPECT_EQ(Names(*listed), (std::set<std::string>{".", "..", "source.txt"}));
  // Up to 255 units a name is a name.
  EXPECT_TRUE(f.WriteAll(M().ScratchPath(longest), "x"));
  // "d" followed by 254 'n' is a 255-unit folder name that differs from the 255-unit file just
  // written.
  EXPECT_TRUE(f.CreateDirectory(M().ScratchPath("d" + longest.substr(1))));
  // A path is at most 32767 units, whatever its folders.
  std::string tooLong = M().Scratch();
  while (Units(tooLong) <= 32767) tooLong += "\\" + std::string(200, 'q');
  EXPECT_FALSE(f.WriteAll(tooLong, "x"));
  EXPECT_FALSE(f.CreateDirectory(tooLong));
}

// A name may hold a lone half of a surrogate pair: its UTF-8 carries it, and the file can be
// listed, read and removed by that name.
TEST_P(FilesContract, NamesWithUnpairedSurrogatesCanBeListedAndRemoved) {
  auto& f = P().files;
  const std::string names[] = {"high-\xED\xA0\x80.txt", "low-\xED\xB0\x80.txt"};
  for (const std::string& name : names) {
    // Only a real machine may refuse such a name. The fake has to accept it, or the assertion
    // fails.
    if (!f.WriteAll(M().ScratchPath(name), name)) {
      ASSERT_TRUE(M().IsReal()) << name;
      GTEST_SKIP() << "this system makes no file whose name is not well-formed UTF-16 (Wine)";
    }
  }
  auto listed = f.List(M().ScratchPath("*.txt"));
  ASSERT_TRUE(listed);
  EXPECT_EQ(Names(*listed), std::set<std::string>(std::begin(names), std::end(names)));
  for (const std::string& name : names) {
    EXPECT_EQ(Text(f.ReadAll(M().ScratchPath(name))), name);
    EXPECT_TRUE(f.DeleteFile(M().ScratchPath(name))) << name;
    EXPECT_FALSE(f.Exists(M().ScratchPath(name))) << name;
  }
}

// The current folder comes back whole however long it is, and relative paths lead into it.
TEST_P(FilesContract, TheCurrentDirectoryComesBackWhole) {
  auto& f = P().files;
  // The folder path is 300 units long and ends in kFolder. Creating the parents of folder + "\\x"
  // makes that folder itself.
  const std::string folder = PathOfUnits(M().Scratch(), 300, kFolder);
  ASSERT_TRUE(MakeParents(f, M().Scratch(), folder + "\\x"));
  const std::string before = f.CurrentDirectory();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(M().ChangeCurrentDirectory(folder));
  const std::string current = f.CurrentDirectory();
  // The directory is read and the relative write is made first, and the earlier directory is
  // restored before the checks, so the test does not finish inside the scratch folder.
  const bool written = f.WriteAll("relative.txt", "here");
  ASSERT_TRUE(M().ChangeCurrentDirectory(before));
  EXPECT_EQ(current, folder);
  EXPECT_TRUE(written);
  EXPECT_EQ(Text(f.ReadAll(folder + "\\relative.txt")), "here");
}

}  // namespace
}  // namespace morvanta::testing
