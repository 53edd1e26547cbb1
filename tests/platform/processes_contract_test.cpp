#include <algorithm>

#include "contract_test.h"
#include "platform/text.h"
#include "test_paths.h"

namespace morvanta::testing {
namespace {

MORVANTA_CONTRACT_SUITE(ProcessesContract);

std::optional<platform::ProcessEntry> FindPid(platform::Processes& processes, uint32_t pid) {
  auto snapshot = processes.Snapshot();
  if (!snapshot) return std::nullopt;
  for (const auto& e : *snapshot)
    if (e.pid == pid) return e;
  return std::nullopt;
}

TEST_P(ProcessesContract, StartedProgramIsListedWithItsImageAndEnds) {
  auto p = P();
  const std::string helper = M().HelperPath("sleeper.exe");
  auto pid = M().StartProgram("\"" + helper + "\" 30");
  ASSERT_TRUE(pid);
  auto entry = FindPid(p.processes, *pid);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(platform::EqualsNoCase(entry->exeName, "sleeper.exe")) << entry->exeName;
  auto image = p.processes.ImagePath(*pid);
  ASSERT_TRUE(image);
  EXPECT_TRUE(platform::EqualsNoCase(*image, helper)) << *image;

  EXPECT_TRUE(M().TerminateProcess(*pid));
  EXPECT_TRUE(M().WaitForExit(*pid, 10000));
  EXPECT_FALSE(FindPid(p.processes, *pid));
}

TEST_P(ProcessesContract, RunningProgramFileCannotBeDeleted) {
  auto p = P();
  const std::string copy = M().ScratchPath("runner.exe");
  ASSERT_TRUE(M().CopyFile(M().HelperPath("sleeper.exe"), copy, true));
  auto pid = M().StartProgram("\"" + copy + "\" 30");
  ASSERT_TRUE(pid);
  EXPECT_FALSE(p.files.DeleteFile(copy));
  EXPECT_TRUE(M().TerminateProcess(*pid));
  ASSERT_TRUE(M().WaitForExit(*pid, 10000));
  // The image may stay mapped for a moment after the process has ended.
  bool deleted = false;
  for (int i = 0; i < 50 && !(deleted = p.files.DeleteFile(copy)); ++i) p.system.Sleep(100);
  EXPECT_TRUE(deleted);
}

TEST_P(ProcessesContract, MissingProcessesHaveNoImagePath) {
  auto p = P();
  EXPECT_FALSE(p.processes.ImagePath(0xFFFFFFF0u));
  auto snapshot = p.processes.Snapshot();
  ASSERT_TRUE(snapshot);
  EXPECT_GE(snapshot->size(), 1u);
}

const platform::WatchedProcess* Watched(const platform::ProcessWatch& watch, uint32_t pid) {
  for (const platform::WatchedProcess& p : watch.Processes())
    if (p.pid == pid) return &p;
  return nullptr;
}

// A watch reads each process once, sees new ones only when refreshed, and ends only what
// it holds: one ended leaves the view, one that ended by itself meanwhile is gone.
TEST_P(ProcessesContract, AWatchSeesProcessesAtEachRefreshAndEndsWhatItHolds) {
  auto p = P();
  const std::string copy = M().ScratchPath("mvender.exe");
  ASSERT_TRUE(M().CopyHelper("sleeper.exe", copy));
  auto first = M().StartProgram("\"" + copy + "\" 30");
  ASSERT_TRUE(first);
  auto watch = p.processes.Watch();
  ASSERT_TRUE(watch->Refresh());
  const platform::WatchedProcess* seen = Watched(*watch, *first);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(platform::EqualsNoCase(seen->exeName, "mvender.exe")) << seen->exeName;
  ASSERT_TRUE(seen->imagePath) << seen->reason;
  EXPECT_TRUE(platform::EqualsNoCase(*seen->imagePath, copy)) << *seen->imagePath;

  auto second = M().StartProgram("\"" + copy + "\" 30");
  ASSERT_TRUE(second);
  EXPECT_FALSE(Watched(*watch, *second));
  ASSERT_TRUE(watch->Refresh());
  ASSERT_TRUE(Watched(*watch, *first));
  ASSERT_TRUE(Watched(*watch, *second));

  const platform::EndResult ended = watch->End(*first, 10000);
  EXPECT_EQ(ended.outcome, platform::EndOutcome::Ended) << ended.reason;
  EXPECT_TRUE(platform::EqualsNoCase(ended.imagePath, copy)) << ended.imagePath;
  EXPECT_FALSE(Watched(*watch, *first));
  EXPECT_FALSE(FindPid(p.processes, *first));

  // Ended by someone else while watched: nothing left to end.
  ASSERT_TRUE(M().TerminateProcess(*second));
  ASSERT_TRUE(M().WaitForExit(*second, 10000));
  EXPECT_EQ(watch->End(*second, 0).outcome, platform::EndOutcome::Gone);
  ASSERT_TRUE(watch->Refresh());
  EXPECT_FALSE(Watched(*watch, *second));
  // Never watched: nothing to end.
  EXPECT_EQ(watch->End(0xFFFFFFF0u, 0).outcome, platform::EndOutcome::Gone);
}

// Deletes a program file once its process has let go of it; the image may stay mapped for
// a moment after the process has ended.
bool DeleteOnceReleased(platform::Platform p, const std::string& path) {
  for (int i = 0; i < 50; ++i) {
    if (p.files.DeleteFile(path)) return true;
    p.system.Sleep(100);
  }
  return false;
}

// A program named outside ASCII, in a folder so named, and at paths up to the longest the
// system starts a program from: MAX_PATH less the NUL, in UTF-16 code units (the folders hold
// characters beyond U+FFFF, so in UTF-8 bytes the path is longer).
TEST_P(ProcessesContract, StartsProgramsNamedOutsideAsciiUpToMaxPath) {
  auto p = P();
  const std::string exe = "\xD1\x81\xD0\xB2\xD1\x87\xD0\xBE\xD1\x81\xD1\x82.exe";  // свчост.exe
  struct Case {
    std::string path;
    bool starts;
  } cases[] = {
      {M().ScratchPath("\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 \xF0\x9F\x98\x80\\" + exe), true},
      {PathOfUnits(M().ScratchPath("fits"), 259, exe), true},
      {PathOfUnits(M().ScratchPath("over"), 260, exe), false},
      {PathOfUnits(M().ScratchPath("far"), 320, exe), false},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.path.empty());
    ASSERT_TRUE(MakeParents(p.files, M().Scratch(), c.path)) << c.path;
    ASSERT_TRUE(M().CopyHelper("sleeper.exe", c.path)) << c.path;
    auto pid = M().StartProgram("\"" + c.path + "\" 30");
    EXPECT_EQ(pid.has_value(), c.starts) << Units(c.path) << " units: " << c.path;
    if (!pid) continue;
    auto entry = FindPid(p.processes, *pid);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->exeName, exe);
    auto image = p.processes.ImagePath(*pid);
    ASSERT_TRUE(image);
    EXPECT_TRUE(platform::EqualsNoCase(*image, c.path)) << *image;
    EXPECT_TRUE(M().TerminateProcess(*pid));
    EXPECT_TRUE(M().WaitForExit(*pid, 10000));
    EXPECT_TRUE(DeleteOnceReleased(p, c.path)) << c.path;
  }
}

}  // namespace
}  // namespace morvanta::testing
