/*
 * Tests two pieces of start-up state on the fake platform. One is the chooser flag:
 * ReadShowChooser reads it from DWORD value "0" under a current-user options key, and
 * WriteShowChooser stores it there. The other is the program-entry helpers. They decide upgrade
 * mode from the executable's path and delete a leftover kavup.exe and partial downloads from the
 * program folder. They also copy the upgrade over morvanta.exe and then start the installed
 * program, giving up after a bounded wait.
 */
#include <gtest/gtest.h>

#include "app/program_entry.h"
#include "app/settings.h"
#include "platform/fake/fake_platform.h"

namespace morvanta::app {
namespace {

using platform::RegRoot;
using platform::RegValue;

// ReadShowChooser has three outcomes: nullopt only when the key is missing, true when the value is
// missing or is not a DWORD, and otherwise whether the DWORD is non-zero, so 7 reads as true.
TEST(ChooserSetting, AbsentStoredAndWrongTyped) {
  platform::fake::FakePlatform machine;
  EXPECT_EQ(ReadShowChooser(machine.registry), std::nullopt);  // key missing: design state

  // The key handle stays open; each value written through it is seen by the next ReadShowChooser.
  auto key = machine.registry.CreateKey(RegRoot::CurrentUser, kChooserOptionsKey);
  EXPECT_EQ(ReadShowChooser(machine.registry), true);  // value missing
  key->WriteValue("0", RegValue::FromString("0"));
  EXPECT_EQ(ReadShowChooser(machine.registry), true);  // not a DWORD
  key->WriteValue("0", RegValue::FromDword(0));
  EXPECT_EQ(ReadShowChooser(machine.registry), false);
  key->WriteValue("0", RegValue::FromDword(7));
  EXPECT_EQ(ReadShowChooser(machine.registry), true);
}

// WriteShowChooser creates the key when it is missing and stores 0 or 1; a handle opened after the
// first write sees the second write's 1.
TEST(ChooserSetting, ClosingCreatesTheKeyAndStoresTheBox) {
  platform::fake::FakePlatform machine;
  ASSERT_TRUE(WriteShowChooser(machine.registry, false));
  // The registry reached through machine.Get() is the same store as machine.registry: the key
  // written through one is found through the other.
  auto key = machine.Get().registry.OpenKey(RegRoot::CurrentUser, "software\\quorrin\\morvanta pro\\options");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadValue("0")->AsDword(), 0u);
  ASSERT_TRUE(WriteShowChooser(machine.registry, true));
  EXPECT_EQ(key->ReadValue("0")->AsDword(), 1u);
  EXPECT_EQ(ReadShowChooser(machine.registry), true);
}

// Upgrade mode depends on the last path component alone, matched exactly and with its case:
// "KAVUP.EXE", a folder named kavup.exe and "kavup.exe.bak" all give Normal, and a bare
// "kavup.exe" gives Upgrade.
TEST(ProgramEntry, UpgradeModeOnlyUnderItsExactName) {
  struct Case {
    const char* path;
    EntryMode mode;
  } cases[] = {
      {"C:\\Program Files\\Morvanta Pro\\kavup.exe", EntryMode::Upgrade},
      {"kavup.exe", EntryMode::Upgrade},
      {"C:\\Program Files\\Morvanta Pro\\KAVUP.EXE", EntryMode::Normal},
      {"C:\\Program Files\\Morvanta Pro\\morvanta.exe", EntryMode::Normal},
      {"C:\\kavup.exe\\morvanta.exe", EntryMode::Normal},
      {"C:\\x\\kavup.exe.bak", EntryMode::Normal},
  };
  for (const auto& c : cases) EXPECT_EQ(DecideEntryMode(c.path), c.mode) << c.path;
}

// The second call runs on a folder without the file and checks that nothing there is tolerated.
TEST(ProgramEntry, LeftoverUpgradeIsDeleted) {
  platform::fake::FakePlatform machine;
  machine.files.PutFile("C:\\Program Files\\Morvanta Pro\\kavup.exe", "MZ");
  DeleteLeftoverUpgrade(machine.files, "C:\\Program Files\\Morvanta Pro\\");
  EXPECT_FALSE(machine.files.Exists("C:\\Program Files\\Morvanta Pro\\kavup.exe"));
  DeleteLeftoverUpgrade(machine.files, "C:\\Program Files\\Morvanta Pro\\");  // nothing there
}

// Only names ending in ".part" plus digits, optionally followed by ".sig", are deleted:
// "Upd.dat.part1" and "list.htm.part12.sig" go, while ".part" without digits, "partly" and
// ".part2.txt" stay.
TEST(ProgramEntry, LeftoverDownloadsAreDeletedAndNothingElse) {
  platform::fake::FakePlatform machine;
  const std::string folder = "C:\\Program Files\\Morvanta Pro\\";
  for (const char* name : {"filess.dat.part3", "list.htm.part12.sig", "Upd.dat.part1",
                           "files.dat", "notes.part", "notes.partly", "report.part2.txt"})
    machine.files.PutFile(folder + name, "x");
  DeleteLeftoverDownloads(machine.files, folder);
  for (const char* gone : {"filess.dat.part3", "list.htm.part12.sig", "Upd.dat.part1"})
    EXPECT_FALSE(machine.files.Exists(folder + gone)) << gone;
  for (const char* kept : {"files.dat", "notes.part", "notes.partly", "report.part2.txt"})
    EXPECT_TRUE(machine.files.Exists(folder + kept)) << kept;
}

// ReplaceInstalledProgram copies kavup.exe's bytes over morvanta.exe and then opens the installed
// path through the shell exactly once.
TEST(ProgramEntry, TheUpgradeReplacesTheInstalledProgramThenStartsIt) {
  platform::fake::FakePlatform machine;
  auto p = machine.Get();
  const std::string folder = "C:\\Program Files\\Morvanta Pro\\";
  machine.files.PutFile(folder + "kavup.exe", "MZ the new program");
  machine.files.PutFile(folder + "morvanta.exe", "MZ the old one");
  EXPECT_TRUE(ReplaceInstalledProgram(p, folder + "kavup.exe"));
  const auto installed = machine.files.ReadAll(folder + "morvanta.exe");
  ASSERT_TRUE(installed);
  EXPECT_EQ(std::string(installed->begin(), installed->end()), "MZ the new program");
  EXPECT_EQ(machine.shell.Opened(), std::vector<std::string>{folder + "morvanta.exe"});
}

// A folder at morvanta.exe's path makes every copy fail. With the options {250, 30000}, the
// elapsed ticks must land between 30000 and 31000, matching the second number. The call then
// returns false, still starts the old program and leaves kavup.exe in place.
TEST(ProgramEntry, AnUpgradeThatCanNeverBeCopiedGivesUpAndStartsTheOldProgram) {
  platform::fake::FakePlatform machine;
  auto p = machine.Get();
  const std::string folder = "C:\\Program Files\\Morvanta Pro\\";
  machine.files.PutFile(folder + "kavup.exe", "MZ the new program");
  ASSERT_TRUE(machine.files.CreateDirectory(folder + "morvanta.exe"));  // never replaceable
  const uint32_t start = p.system.TickCount();
  EXPECT_FALSE(ReplaceInstalledProgram(p, folder + "kavup.exe", {250, 30000}));
  const uint32_t waited = p.system.TickCount() - start;
  EXPECT_GE(waited, 30000u);
  EXPECT_LT(waited, 31000u);  // bounded: it gave up
  EXPECT_EQ(machine.shell.Opened(), std::vector<std::string>{folder + "morvanta.exe"});
  EXPECT_TRUE(machine.files.Exists(folder + "kavup.exe"));
}

}  // namespace
}  // namespace morvanta::app
