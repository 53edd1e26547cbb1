// Ending the processes of a file and DeleteRegBaseValues on every machine, and the removal's
// scale on the fake.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "contract_test.h"
#include "platform/fake/fake_platform.h"
#include "remedy/process_ending.h"

namespace morvanta::remedy {
namespace {

using platform::EndOutcome;
using platform::RegRoot;
using platform::RegValue;
using testing::Machine;

MORVANTA_CONTRACT_SUITE(ProcessEnding);

// Also false when no snapshot can be taken, so a failed listing reads as "not running".
bool Running(platform::Processes& processes, uint32_t pid) {
  auto snapshot = processes.Snapshot();
  return snapshot && std::any_of(snapshot->begin(), snapshot->end(),
                                 [&](const platform::ProcessEntry& e) { return e.pid == pid; });
}

// A copy of the sleeper running from `path`; ended by its id when the test is over.
class RunningCopy {
 public:
  // Copies the sleeper helper to `path` and starts it with argument 60. If the copy or the start
  // fails, pid_ stays 0, which each test checks before going on.
  RunningCopy(Machine& m, const std::string& path) : m_(m), p_(m.Get()) {
    if (m.CopyHelper("sleeper.exe", path)) pid_ = m_.StartProgram("\"" + path + "\" 60").value_or(0);
  }
  // Ends the copy only if it still runs, since the test may already have ended it, then waits up
  // to 10000 for it to exit.
  ~RunningCopy() {
    if (pid_ && Running(p_.processes, pid_)) {
      m_.TerminateProcess(pid_);
      m_.WaitForExit(pid_, 10000);
    }
  }
  uint32_t Pid() const { return pid_; }

 private:
  Machine& m_;
  // Its own Platform from the machine, used only to check whether the copy still runs.
  platform::Platform p_;
  uint32_t pid_ = 0;
};

// The flagged program and another of the same name from another folder.
TEST_P(ProcessEnding, OnlyTheProcessOfTheFlaggedPathEnds) {
  auto p = P();
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("Tools")));
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("Toolsmith")));
  // "Toolsmith" begins with "Tools", so a match on a text prefix instead of whole components would
  // also hit the other copy.
  RunningCopy flagged(M(), M().ScratchPath("Toolsmith\\MvTwin.exe"));
  RunningCopy other(M(), M().ScratchPath("Tools\\MvTwin.exe"));
  ASSERT_TRUE(flagged.Pid() && other.Pid());

  // The path in other letters is the same file.
  const EndedProcesses ending =
      EndProcessesOf(p.processes, M().ScratchPath("TOOLSMITH\\mvtwin.EXE"), scan::IgnoredPaths());
  // listed is true when the process list could be read; Ended() counts the entries whose outcome
  // is Ended.
  EXPECT_TRUE(ending.listed);
  ASSERT_EQ(ending.processes.size(), 1u);
  EXPECT_EQ(ending.processes[0].pid, flagged.Pid());
  EXPECT_EQ(ending.processes[0].outcome, EndOutcome::Ended);
  EXPECT_EQ(ending.Ended(), 1u);
  // True here because the one matching process ended.
  EXPECT_TRUE(ending.NoneLeft());
  EXPECT_TRUE(M().WaitForExit(flagged.Pid(), 10000));
  EXPECT_TRUE(Running(p.processes, other.Pid()));

  // Where nothing runs, nothing ends, and nothing is left either.
  const EndedProcesses none =
      EndProcessesOf(p.processes, M().ScratchPath("Toolsmith\\MvTwin.exe"), scan::IgnoredPaths());
  // The flagged copy has already exited, and the copy of the same name elsewhere does not match,
  // so the list is empty.
  EXPECT_TRUE(none.processes.empty());
  EXPECT_TRUE(none.NoneLeft());
  EXPECT_TRUE(Running(p.processes, other.Pid()));
}

// A scan keeps one watch for every file it finds: a program started after one file was looked
// at is still seen for the next.
TEST_P(ProcessEnding, OneWatchForManyFilesSeesProgramsStartedInBetween) {
  auto p = P();
  // The watch is taken before the program starts, and the second call below goes through the same
  // watch.
  auto watch = p.processes.Watch();
  const std::string later = M().ScratchPath("MvLater.exe");
  // Nothing runs from that path yet, so the account is empty and NoneLeft holds.
  const EndedProcesses before = EndProcessesOf(*watch, later, scan::IgnoredPaths());
  EXPECT_TRUE(before.processes.empty());
  EXPECT_TRUE(before.NoneLeft());

  RunningCopy started(M(), later);
  ASSERT_TRUE(started.Pid());
  // The program started after the first call is still found through the watch taken before it.
  const EndedProcesses ending = EndProcessesOf(*watch, later, scan::IgnoredPaths());
  ASSERT_EQ(ending.processes.size(), 1u);
  EXPECT_EQ(ending.processes[0].pid, started.Pid());
  EXPECT_EQ(ending.processes[0].outcome, EndOutcome::Ended) << ending.processes[0].reason;
  EXPECT_TRUE(M().WaitForExit(started.Pid(), 10000));
}

TEST_P(ProcessEnding, AProgramInAnIgnoredFolderRunsOn) {
  auto p = P();
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("Kept")));
  RunningCopy kept(M(), M().ScratchPath("Kept\\MvKept.exe"));
  ASSERT_TRUE(kept.Pid());
  // The ignored folder is given in lower case with a trailing backslash and still covers the
  // program's folder.
  const scan::IgnoredPaths ignored({M().ScratchPath("kept") + "\\"});
  const EndedProcesses ending = EndProcessesOf(p.processes, M().ScratchPath("Kept\\MvKept.exe"), ignored);
  // When the ignore list covers the file, nothing is listed or ended, and NoneLeft is false
  // because the process may still run.
  EXPECT_TRUE(ending.ignored);
  EXPECT_TRUE(ending.processes.empty());
  EXPECT_FALSE(ending.NoneLeft());
  EXPECT_TRUE(Running(p.processes, kept.Pid()));
}

TEST(ProcessEndingFake, ImagePathsCompareAsPaths) {
  const struct {
    const char* image;
    const char* file;
    bool same;
  } cases[] = {
      {"C:\\Tools\\t1.exe", "c:\\tools\\T1.EXE", true},
      {"C:\\Tools\\t1.exe", "C:\\Toolsmith\\t1.exe", false},
      {"C:\\Tools\\t1.exe", "t1.exe", false},  // a bare name is no path
      {"C:\\Tools\\t1.exe", "C:\\Tools\\t1.exe.bak", false},
      {"\\\\?\\C:\\Tools\\t1.exe", "C:\\TOOLS\\t1.exe", true},
      {"\\??\\C:\\Tools\\t1.exe", "C:\\Tools\\t1.exe", true},
      {"\\\\?\\UNC\\srv\\share\\t1.exe", "\\\\SRV\\share\\t1.exe", true},
      {"C:\\Café\\СВЧОСТ.exe", "c:\\cafÉ\\свчост.EXE", true},
      {"C:\\Café\\a.exe", "C:\\Cafe\\a.exe", false},  // accents stay
      {"", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsImageOf(c.image, c.file), c.same) << c.image << " / " << c.file;
}

// Processes the system will not end or will not tell about: left as they are, and told.
TEST(ProcessEndingFake, WhatCannotBeEndedOrReadIsToldNotGuessed) {
  platform::fake::FakePlatform machine;
  const std::string file = "C:\\Bad\\worm.exe";
  // The fake adds a process with a name and an image path; canTerminate=false makes its end fail.
  const uint32_t stubborn = machine.processes.AddProcess("worm.exe", file, /*canTerminate=*/false);
  // No image path can be read for this one. It is still reported because its name matches the
  // file's name, ignoring case.
  const uint32_t unread = machine.processes.AddProcess("WORM.EXE", std::nullopt);
  machine.processes.AddProcess("other.exe", std::nullopt);  // not of the file's name: not told
  const EndedProcesses ending = EndProcessesOf(machine.processes, file, scan::IgnoredPaths());
  // The entries follow the order the processes were added: the refused one first, then the
  // unreadable one.
  ASSERT_EQ(ending.processes.size(), 2u);
  EXPECT_EQ(ending.processes[0].outcome, EndOutcome::Refused);
  EXPECT_EQ(ending.processes[1].outcome, EndOutcome::NoImagePath);
  EXPECT_TRUE(Running(machine.processes, stubborn));
  EXPECT_TRUE(Running(machine.processes, unread));
  EXPECT_EQ(ending.Ended(), 0u);
  EXPECT_FALSE(ending.NoneLeft());
  EXPECT_EQ(DescribeEnding(ending, file),
            (std::vector<std::string>{
                "Process " + std::to_string(stubborn) + " not ended (Access is denied.): " + file,
                "Process " + std::to_string(unread) +
                    " (WORM.EXE) left running, its image path cannot be read (Access is denied.)"}));

  // From here every snapshot fails, so EndProcessesOf cannot list processes at all.
  machine.processes.FailSnapshots(true);
  const EndedProcesses unlisted = EndProcessesOf(machine.processes, file, scan::IgnoredPaths());
  EXPECT_FALSE(unlisted.listed);
  // Nothing is known about what runs, so NoneLeft is false.
  EXPECT_FALSE(unlisted.NoneLeft());
  EXPECT_EQ(DescribeEnding(unlisted, file),
            std::vector<std::string>{"No process ended, the process list cannot be read: " + file});
  // "c:\\bad" in lower case covers the file, so DescribeEnding gives the single line about the
  // ignore list instead of per-process lines.
  EXPECT_EQ(DescribeEnding(EndProcessesOf(machine.processes, file, scan::IgnoredPaths({"c:\\bad"})), file),
            std::vector<std::string>{"Processes left running, the ignore list covers the file: " + file});
}

TEST(ProcessEndingFake, RetriesMergeIntoOneAccount) {
  platform::fake::FakePlatform machine;
  const std::string file = "C:\\Bad\\worm.exe";
  const uint32_t first = machine.processes.AddProcess("worm.exe", file);
  // The first run ends the first worm, so this account holds one Ended entry.
  EndedProcesses account = EndProcessesOf(machine.processes, file, scan::IgnoredPaths());
  // The worm started again meanwhile, and will not end this time.
  const uint32_t again = machine.processes.AddProcess("worm.exe", file, /*canTerminate=*/false);
  // Merge keeps the earlier entries and appends the new run's entries, so the account covers both
  // runs.
  account.Merge(EndProcessesOf(machine.processes, file, scan::IgnoredPaths()));
  ASSERT_EQ(account.processes.size(), 2u);
  EXPECT_EQ(account.processes[0].pid, first);
  EXPECT_EQ(account.processes[0].outcome, EndOutcome::Ended);  // kept, though not seen again
  EXPECT_EQ(account.processes[1].pid, again);
  EXPECT_EQ(account.processes[1].outcome, EndOutcome::Refused);
  // Only the first worm counts as ended; the second, refused, is why NoneLeft is false.
  EXPECT_EQ(account.Ended(), 1u);
  EXPECT_FALSE(account.NoneLeft());
}

TEST_P(ProcessEnding, DeleteRegBaseValuesRemovesWhatPointsAtTheFile) {
  auto p = P();
  const std::string regBase = M().ScratchPath("RegBase.rgk");
  // A listed key that does not exist comes first: it is passed over.
  ASSERT_TRUE(p.files.WriteAll(regBase, "2\r\n1\r\n" + M().ScratchKey() + "\\Absent\r\n\r\n1\r\n" +
                                            M().ScratchKey() + "\r\nscratch run key\r\n"));
  const std::string file = "C:\\Program Files\\Mv Bad\\EvilTool.exe";
  {
    auto key = p.registry.CreateKey(RegRoot::CurrentUser, M().ScratchKey());
    ASSERT_TRUE(key);
    // Three values name the file: a quoted path in other letter case followed by a switch, the
    // bare file name, and an expand-string type. The others are a different file whose name ends
    // the same way, binary data holding the name, and an empty string.
    key->WriteValue("switches", RegValue::FromString("\"c:\\program files\\MV BAD\\eviltool.EXE\" /min"));
    key->WriteValue("bare", RegValue::FromString("EVILTOOL.exe"));
    key->WriteValue("expand", RegValue::FromString(file, platform::RegType::ExpandString));
    key->WriteValue("suffix", RegValue::FromString("c:\\other\\NotEvilTool.exe"));
    key->WriteValue("binary", RegValue::FromBinary({'E', 'v', 'i', 'l', 'T', 'o', 'o', 'l', '.',
                                                    'e', 'x', 'e', 0}));
    key->WriteValue("empty", RegValue::FromString(""));
  }
  std::vector<std::string> told;
  EXPECT_TRUE(DeleteRegBaseValues(p.files, p.registry, regBase, file, IgnoreLists{},
                                  [&](const ValueDeletion& value) {
                                    told.push_back(value.value + (value.deleted ? " deleted" : " stays"));
                                  }));

  auto key = p.registry.OpenKey(RegRoot::CurrentUser, M().ScratchKey(), platform::RegAccess::Read);
  ASSERT_TRUE(key);
  auto names = key->ListValueNames();
  std::sort(names.begin(), names.end());
  // The suffix match, the binary value and the empty value stay. Unlike IsImageOf, a bare file
  // name here counts as naming the file.
  EXPECT_EQ(names, (std::vector<std::string>{"binary", "empty", "suffix"}));
  // Each value that named the file, told by its root, key and name.
  std::sort(told.begin(), told.end());
  const std::string prefix = "HKEY_CURRENT_USER\\" + M().ScratchKey() + "\\";
  EXPECT_EQ(told, (std::vector<std::string>{prefix + "bare deleted", prefix + "expand deleted",
                                            prefix + "switches deleted"}));

  // Nothing left to delete: false.
  EXPECT_FALSE(DeleteRegBaseValues(p.files, p.registry, regBase, file));
  // No file at all: false, silently.
  EXPECT_FALSE(DeleteRegBaseValues(p.files, p.registry, M().ScratchPath("none.rgk"), file));
}

// A key everyone may read but no one change, as a standard user meets HKLM's Run key: its
// value is still seen, stays, and is told with the registry's reason; a value of a writable
// key listed after it goes all the same.
TEST_P(ProcessEnding, AValueThatCannotBeDeletedIsToldWithTheReason) {
  auto p = P();
  const std::string readOnly = M().ScratchKey() + "\\ReadOnly";
  const std::string writable = M().ScratchKey() + "\\Writable";
  const std::string regBase = M().ScratchPath("RegBase.rgk");
  // Both keys are listed with empty labels; the read-only key comes first, so its failure must not
  // stop the walk.
  ASSERT_TRUE(p.files.WriteAll(regBase, "2\r\n1\r\n" + readOnly + "\r\n\r\n1\r\n" + writable + "\r\n\r\n"));
  const std::string file = "C:\\Mv Bad\\worm.exe";
  for (const std::string& key : {readOnly, writable})
    ASSERT_TRUE(p.registry.CreateKey(RegRoot::CurrentUser, key)
                    ->WriteValue("worm", RegValue::FromString(file + " -x")));
  // Restored gives the key its access back in its destructor, so this happens even when an
  // assertion below ends the test early.
  ASSERT_TRUE(M().MakeKeyReadOnly(RegRoot::CurrentUser, readOnly));
  struct Restored {
    Machine& m;
    std::string key;
    ~Restored() { m.RestoreKeyAccess(RegRoot::CurrentUser, key); }
  } restored{M(), readOnly};

  std::vector<ValueDeletion> told;
  // True because the value in the writable key was deleted.
  EXPECT_TRUE(DeleteRegBaseValues(p.files, p.registry, regBase, file, IgnoreLists{},
                                  [&](const ValueDeletion& value) { told.push_back(value); }));
  ASSERT_EQ(told.size(), 2u);  // each once, though the walk went over the list twice
  // The values are reported in the order of the RegBase file.
  EXPECT_EQ(told[0].value, "HKEY_CURRENT_USER\\" + readOnly + "\\worm");
  EXPECT_FALSE(told[0].deleted);
  EXPECT_EQ(told[0].error.code, platform::kErrorAccessDenied);
  EXPECT_EQ(DescribeValueDeletion(told[0]),
            "Startup value HKEY_CURRENT_USER\\" + readOnly + "\\worm not deleted (" +
                platform::DescribeError(told[0].error) + ").");
  // The description ends with the error's number in brackets, inside the bracket that
  // DescribeValueDeletion adds.
  EXPECT_NE(DescribeValueDeletion(told[0]).find("(error 5))."), std::string::npos);
  EXPECT_TRUE(told[1].deleted);
  EXPECT_EQ(DescribeValueDeletion(told[1]),
            "Startup value HKEY_CURRENT_USER\\" + writable + "\\worm deleted.");

  auto kept = p.registry.OpenKey(RegRoot::CurrentUser, readOnly, platform::RegAccess::Read);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->ReadValue("worm"));
  auto emptied = p.registry.OpenKey(RegRoot::CurrentUser, writable, platform::RegAccess::Read);
  ASSERT_TRUE(emptied);
  EXPECT_FALSE(emptied->ReadValue("worm"));
}

TEST(ProcessEndingFake, ThousandsOfMatchingValuesAcrossKeysAreAllRemoved) {
  platform::fake::FakePlatform machine;
  const std::string file = "c:\\bad\\worm.exe";
  std::string regBase = "2\r\n";
  for (int k = 0; k < 2; ++k) {
    // Each of the 2 keys gets 2500 matching values, odd ones as a path in capitals with a switch
    // and even ones as the bare name, plus a non-matching "keep" value at i = 0, 500, 1000, 1500
    // and 2000.
    const std::string keyPath = "Software\\Many\\" + std::to_string(k);
    regBase += "1\r\n" + keyPath + "\r\n\r\n";
    auto key = machine.registry.CreateKey(RegRoot::CurrentUser, keyPath);
    for (int i = 0; i < 2500; ++i) {
      key->WriteValue("v" + std::to_string(i),
                      RegValue::FromString(i % 2 ? "C:\\BAD\\WORM.EXE -x" : "worm.exe"));
      if (i % 500 == 0)
        key->WriteValue("keep" + std::to_string(i), RegValue::FromString("c:\\good.exe"));
    }
  }
  machine.files.PutFile("C:\\prog\\RegBase.rgk", regBase);
  EXPECT_TRUE(DeleteRegBaseValues(machine.files, machine.registry, "C:\\prog\\RegBase.rgk", file));
  for (int k = 0; k < 2; ++k) {
    auto key = machine.registry.OpenKey(RegRoot::CurrentUser, "Software\\Many\\" + std::to_string(k),
                                        platform::RegAccess::Read);
    // Only the five "keep" values may remain in each key.
    EXPECT_EQ(key->ListValueNames().size(), 5u) << k;
  }
}

// A registry whose deletions report success but leave the value, as when a watchdog
// process rewrites its start-up value at once: the run still ends.

TEST(ProcessEndingFake, AValueThatComesBackDoesNotHangTheRun) {
  platform::fake::FakePlatform machine;
  // The key always lists "w" and reads it back as the bare worm name. Each delete is counted and
  // reported as a success, yet the value stays.
  class Key : public platform::RegistryKey {
   public:
    std::vector<std::string> ListValueNames() override { return {"w"}; }
    std::vector<std::string> ListSubKeys() override { return {}; }
    std::optional<RegValue> ReadValue(const std::string&) override {
      return RegValue::FromString("worm.exe");
    }
    bool WriteValue(const std::string&, const RegValue&) override { return true; }
    bool DeleteValue(const std::string&) override {
      ++deletions;
      return true;
    }
    bool Flush() override { return true; }
    platform::SystemError LastError() const override { return {}; }
    int& deletions;
    explicit Key(int& d) : deletions(d) {}
  };
  // Each OpenKey gives a new Key that shares the registry's counter, so deletions add up over all
  // passes.
  class Reg : public platform::Registry {
   public:
    std::unique_ptr<platform::RegistryKey> OpenKey(RegRoot, const std::string&,
                                                   platform::RegAccess) override {
      return std::make_unique<Key>(deletions);
    }
    std::unique_ptr<platform::RegistryKey> CreateKey(RegRoot, const std::string&) override {
      return nullptr;
    }
    platform::SystemError LastError() const override { return {}; }
    int deletions = 0;
  } reg;
  // One key, root 1, path "Run", empty label.
  machine.files.PutFile("C:\\RegBase.rgk", "1\r\n1\r\nRun\r\n\r\n");
  EXPECT_TRUE(DeleteRegBaseValues(machine.files, reg, "C:\\RegBase.rgk", "c:\\x\\worm.exe"));
  // The value is deleted once per pass, so the count equals the pass limit: the walk stops there
  // and does not loop while the value keeps coming back.
  EXPECT_EQ(reg.deletions, kMaxRegBasePasses);
}

}  // namespace
}  // namespace morvanta::remedy
