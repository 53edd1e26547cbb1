// What the test machine does that the platform's interfaces do not carry, since only tests do
// it: starting, waiting for and terminating programs, deleting key trees, copying files. The
// other suites set up and clean up through these, so they must work alike on every machine.
#include <optional>
#include <string>
#include <vector>

#include "contract_test.h"

namespace morvanta::testing {
namespace {

using platform::RegRoot;
using platform::RegValue;

MORVANTA_CONTRACT_SUITE(MachineOperations);

std::string Text(const std::optional<std::vector<uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

TEST_P(MachineOperations, AStartedProgramRunsUntilTerminated) {
  auto pid = M().StartProgram("\"" + M().HelperPath("sleeper.exe") + "\" 30");
  ASSERT_TRUE(pid);
  EXPECT_FALSE(M().WaitForExit(*pid, 0));
  EXPECT_TRUE(M().TerminateProcess(*pid));
  EXPECT_TRUE(M().WaitForExit(*pid, 10000));
}

TEST_P(MachineOperations, MissingProgramsAndProcessesAreRefused) {
  EXPECT_FALSE(M().StartProgram("\"" + M().ScratchPath("absent.exe") + "\""));
  EXPECT_FALSE(M().TerminateProcess(0xFFFFFFF0u));
  EXPECT_TRUE(M().WaitForExit(0xFFFFFFF0u, 0));
}

TEST_P(MachineOperations, DeleteKeyTreeRemovesEverythingBelow) {
  auto child = P().registry.CreateKey(RegRoot::CurrentUser, M().ScratchKey() + "\\x\\y");
  ASSERT_TRUE(child);
  ASSERT_TRUE(child->WriteValue("v", RegValue::FromString("data")));
  EXPECT_TRUE(M().DeleteKeyTree(RegRoot::CurrentUser, M().ScratchKey() + "\\x"));
  EXPECT_FALSE(P().registry.OpenKey(RegRoot::CurrentUser, M().ScratchKey() + "\\x\\y"));
  EXPECT_FALSE(P().registry.OpenKey(RegRoot::CurrentUser, M().ScratchKey() + "\\x"));
  EXPECT_FALSE(M().DeleteKeyTree(RegRoot::CurrentUser, M().ScratchKey() + "\\x"));
  EXPECT_FALSE(M().DeleteKeyTree(RegRoot::CurrentUser, ""));
}

TEST_P(MachineOperations, CopiesOverAnExistingFileOnlyWhenAllowed) {
  auto& f = P().files;
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("a.exe"), "first"));
  ASSERT_TRUE(f.WriteAll(M().ScratchPath("b.exe"), "second"));
  EXPECT_FALSE(M().CopyFile(M().ScratchPath("a.exe"), M().ScratchPath("b.exe"), true));
  EXPECT_EQ(Text(f.ReadAll(M().ScratchPath("b.exe"))), "second");
  EXPECT_TRUE(M().CopyFile(M().ScratchPath("a.exe"), M().ScratchPath("b.exe"), false));
  EXPECT_EQ(Text(f.ReadAll(M().ScratchPath("b.exe"))), "first");
  EXPECT_EQ(Text(f.ReadAll(M().ScratchPath("a.exe"))), "first");
}

}  // namespace
}  // namespace morvanta::testing
