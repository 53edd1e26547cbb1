// A scan's folder listings answer each presence test and wildcard listing exactly as the
// system does test by test: on the made-up machine, and under Wine on files planted in a
// scratch folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"
#include "platform/fake/fake_platform.h"
#include "scan/folder_listings.h"
#include "scan/name_patterns.h"
#include "scan/path_tokens.h"

namespace morvanta::scan {
namespace {

using morvanta::testing::Machine;
using morvanta::testing::MachineKind;

class FolderListingsOnMachine : public ::testing::TestWithParam<MachineKind> {
 protected:
  void SetUp() override {
    machine = Machine::Create(GetParam());
    auto& f = Files();
    const struct {
      const char* name;
      std::string content;
      uint32_t attributes;
    } planted[] = {
        {"present.exe", "a file of more than ten bytes", 0},
        {"empty.dat", "", 0},
        {"ten.bin", "0123456789", 0},
        {"eleven.bin", "0123456789A", 0},
        {"hidden.sys", "hidden", platform::attr::Hidden},
        {"system.dll", "system", platform::attr::System | platform::attr::Hidden},
        {"MixedCase.EXE", "mixed", 0},
        {"файл.exe", "cyrillic", 0},
        {"文件.dll", "cjk", 0},
        {"a long name of a file.executable", "long", 0},
    };
    for (const auto& p : planted) {
      ASSERT_TRUE(f.WriteAll(Path(p.name), p.content)) << p.name;
      if (p.attributes) {
        ASSERT_TRUE(f.SetAttributes(Path(p.name), p.attributes)) << p.name;
      }
    }
    ASSERT_TRUE(f.CreateDirectory(Path("folder.exe")));
    ASSERT_TRUE(f.CreateDirectory(Path("sub")));
    ASSERT_TRUE(f.WriteAll(Path("sub\\inner.exe"), "inner file"));
  }
  platform::Files& Files() { return machine->Get().files; }
  std::string Path(const std::string& name) { return machine->ScratchPath(name); }

  std::unique_ptr<Machine> machine;
};

// Listed from the first test, the listings decide what they can; each answer is the system's.
TEST_P(FolderListingsOnMachine, AnswerEveryPresenceTestAsTheSystemDoes) {
  FolderListings listings(Files(), {1});
  std::string shortName;  // the system's 8.3 name of the long one, when it made one
  for (const auto& entry : Files().ListFolder(Path("a long*")).entries) shortName = entry.shortName;
  const struct {
    std::string path;
    bool fromListing;  // the listing decides it, without asking the system
  } cases[] = {
      {Path("present.exe"), true},
      {Path("PRESENT.EXE"), true},
      {Path("absent.exe"), true},
      {Path("folder.exe"), true},
      {Path("empty.dat"), true},
      {Path("ten.bin"), true},
      {Path("eleven.bin"), true},
      {Path("hidden.sys"), true},
      {Path("system.dll"), true},
      {Path("mixedcase.exe"), true},
      {Path("MIXEDCASE.exe"), true},
      {Path("файл.exe"), true},
      {Path("文件.dll"), true},
      {Path("ФАЙЛ.EXE"), false},  // other scripts' case by the volume's own table
      {Path("отсутствует.exe"), false},
      {Path("sub\\inner.exe"), true},
      {Path("sub\\INNER.EXE"), true},
      {Path("missing\\x.exe"), true},  // a folder that is not there
      {Path("present.exe\\x.exe"), true},  // a file named as a folder
      {Path("present.exe."), false},
      {Path("present.exe  "), false},
      {Path("present.exe::$DATA"), false},
      {Path("present.exe:stream"), false},
      {Path("pres*.exe"), false},
      {Path("pres?nt.exe"), false},
      {Path("sub\\..\\present.exe"), false},
      {Path(".\\present.exe"), false},
      {Path("sub\\\\inner.exe"), false},
      {Path("sub/inner.exe"), false},
      {Path("nul"), false},
      {Path("con.txt"), false},
      {Path("COM1.exe"), false},
      {Path("sub\\"), true},
      {Path("folder.exe\\"), true},
      {Path("absent\\"), true},
      {Path("present.exe\\"), false},
      {Path(""), true},
      {Path("x~1.exe"), false},
      {"present.exe", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const bool expected = IsFilePresent(Files(), c.path);
    const uint64_t answered = listings.Counts().answered;
    EXPECT_EQ(listings.IsFilePresent(c.path), expected);
    EXPECT_EQ(listings.Counts().answered - answered, c.fromListing ? 1u : 0u);
  }
  if (!shortName.empty()) {
    EXPECT_EQ(listings.IsFilePresent(Path(shortName)), IsFilePresent(Files(), Path(shortName)));
    EXPECT_TRUE(listings.IsFilePresent(Path(shortName)));
  }
  // The answers the table rests on.
  EXPECT_TRUE(listings.IsFilePresent(Path("empty.dat")));
  EXPECT_FALSE(listings.IsFilePresent(Path("folder.exe")));
  EXPECT_TRUE(listings.IsFilePresent(Path("ФАЙЛ.EXE")));
  EXPECT_FALSE(listings.IsFilePresent(Path("absent.exe")));
}

// The folder test by the same rules: a name with a backslash after it is looked for as the
// name, but what a file's path with one gives is the system's to say.
TEST_P(FolderListingsOnMachine, AnswerEveryFolderTestAsTheSystemDoes) {
  FolderListings listings(Files(), {1});
  const struct {
    std::string path;
    bool fromListing;
  } cases[] = {
      {Path("sub"), true},           {Path("SUB\\"), true},          {Path("folder.exe"), true},
      {Path("folder.exe\\"), true},  {Path("present.exe"), true},    {Path("absent"), true},
      {Path("absent\\"), true},      {Path("missing\\x\\"), true},   {Path("present.exe\\"), false},
      {Path("sub\\\\"), false},      {Path("sub\\.."), false},       {Path("sub."), false},
      {machine->Scratch(), true},    {machine->Scratch() + "\\", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const bool expected = Files().DirectoryExists(c.path);
    const uint64_t answered = listings.Counts().answered;
    EXPECT_EQ(listings.DirectoryExists(c.path), expected);
    EXPECT_EQ(listings.Counts().answered - answered, c.fromListing ? 1u : 0u);
  }
  EXPECT_TRUE(listings.DirectoryExists(Path("sub\\")));
  EXPECT_FALSE(listings.DirectoryExists(Path("present.exe")));
}

// The same answers when a folder is listed only from a later test, and after Forget.
TEST_P(FolderListingsOnMachine, ListFromALaterTestAndForgetWhenTold) {
  FolderListings listings(Files());
  for (int round = 0; round < 4; ++round) {
    EXPECT_TRUE(listings.IsFilePresent(Path("present.exe"))) << round;
    EXPECT_FALSE(listings.IsFilePresent(Path("later.exe"))) << round;
  }
  EXPECT_EQ(listings.Counts().listings, 1u);
  EXPECT_EQ(listings.Counts().asked, FolderListingLimits{}.listFromTest - 1);
  // A wildcard listing lists the folder at once.
  FolderListings patterns(Files());
  EXPECT_EQ(patterns.ListFolder(Path("*.exe")).entries.size(),
            Files().ListFolder(Path("*.exe")).entries.size());
  EXPECT_TRUE(patterns.IsFilePresent(Path("present.exe")));
  EXPECT_EQ(patterns.Counts().listings, 1u);
  EXPECT_EQ(patterns.Counts().asked, 0u);
  // Kept for the scan: a file made meanwhile is seen once the listing is dropped.
  ASSERT_TRUE(Files().WriteAll(Path("later.exe"), "made after the listing"));
  EXPECT_FALSE(listings.IsFilePresent(Path("later.exe")));
  listings.Forget();
  for (int round = 0; round < 4; ++round)
    EXPECT_TRUE(listings.IsFilePresent(Path("later.exe"))) << round;
}

// A folder this process may not list is asked about name by name.
TEST_P(FolderListingsOnMachine, AFolderThatCannotBeListedIsAskedNameByName) {
  ASSERT_TRUE(Files().CreateDirectory(Path("shut")));
  ASSERT_TRUE(Files().WriteAll(Path("shut\\inside.exe"), "a file of more than ten bytes"));
  std::string why;
  if (!machine->DenyAccess(Path("shut"), why))
    GTEST_SKIP() << "no folder without access can be made here: " << why;
  FolderListings listings(Files(), {1});
  for (const std::string name : {"inside.exe", "absent.exe"}) {
    const std::string path = Path("shut\\" + name);
    EXPECT_EQ(listings.IsFilePresent(path), IsFilePresent(Files(), path)) << name;
  }
  EXPECT_EQ(listings.Counts().answered, 0u);
  EXPECT_EQ(listings.Counts().asked, 2u);
}

// A listing of a pattern is the system's own listing of it, entry by entry in its order.
TEST_P(FolderListingsOnMachine, ListAPatternAsTheSystemDoes) {
  ASSERT_TRUE(Files().WriteAll(Path("ab1.exe"), "1"));
  ASSERT_TRUE(Files().WriteAll(Path("AB22.EXE"), "2"));
  ASSERT_TRUE(Files().WriteAll(Path("ab3.dll"), "3"));
  FolderListings listings(Files(), {1});
  const struct {
    std::string mask;
    bool fromListing;
  } cases[] = {
      {"*", true},          {"ab*", true},       {"AB*.exe", true},    {"*.exe", true},
      {"*.EXE", true},      {"*ent.exe", true},  {"a long*", true},    {"*.exec", true},
      {"ab*x", true},       {"none*", true},     {"*.", false},        {"*.*", false},
      {"ab?.exe", false},   {"ab.*", false},     {"файл*", false},     {"ab*.exe ", false},
      {"missing\\*", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    const platform::Listing expected = Files().ListFolder(Path(c.mask));
    const uint64_t answered = listings.Counts().answered;
    const platform::Listing listed = listings.ListFolder(Path(c.mask));
    EXPECT_EQ(listings.Counts().answered - answered, c.fromListing ? 1u : 0u);
    EXPECT_EQ(listed.end, expected.end);
    EXPECT_EQ(listed.code, expected.code);
    EXPECT_EQ(listed.reason, expected.reason);
    std::vector<std::string> names, expectedNames;
    for (const auto& e : listed.entries) names.push_back(e.name + "|" + e.shortName);
    for (const auto& e : expected.entries) expectedNames.push_back(e.name + "|" + e.shortName);
    EXPECT_EQ(names, expectedNames);
  }
  // A name whose 8.3 name fits the pattern is listed with it, as the system lists it.
  const std::string longName = "a long name of a file.executable";
  for (const auto& e : Files().ListFolder(Path("a long*")).entries) {
    if (e.shortName.empty()) continue;
    bool listed = false;
    for (const auto& f : listings.ListFolder(Path("*.exe")).entries) listed |= f.name == longName;
    EXPECT_TRUE(listed) << e.shortName;
  }
  // The wildcard entries of the scan read the same.
  EXPECT_EQ(WildcardListing(listings, Path("ab<>.exe")), WildcardListing(Files(), Path("ab<>.exe")));
}

INSTANTIATE_TEST_SUITE_P(Machines, FolderListingsOnMachine,
                         ::testing::ValuesIn(Machine::Available()),
                         [](const auto& info) { return Machine::KindName(info.param); });

// A listing that broke off part of the way shows no more than what came before: the names
// it may have missed are asked of the system. The made-up machine breaks one on purpose.
TEST(FolderListingsOnFake, AListingBrokenOffIsNotTrusted) {
  platform::fake::FakePlatform fake;
  fake.files.PutFile("C:\\data\\a.exe", "a file of more than ten bytes");
  fake.files.PutFile("C:\\data\\b.exe", "a file of more than ten bytes");
  fake.files.BreakListing("C:\\data", 1);
  FolderListings listings(fake.files, {1});
  EXPECT_TRUE(listings.IsFilePresent("C:\\data\\a.exe"));
  EXPECT_TRUE(listings.IsFilePresent("C:\\data\\b.exe"));
  EXPECT_FALSE(listings.IsFilePresent("C:\\data\\c.exe"));
  EXPECT_EQ(listings.Counts().answered, 0u);
  EXPECT_EQ(listings.ListFolder("C:\\data\\*.exe").end, platform::Listing::End::Broken);
}

// Memory stays bounded: the folder used longest ago is dropped for a new one, and answers
// stay right.
TEST(FolderListingsOnFake, KeepNoMoreNamesThanAllowed) {
  platform::fake::FakePlatform fake;
  for (const char* folder : {"C:\\one", "C:\\two", "C:\\three"})
    for (int i = 0; i < 5; ++i)
      fake.files.PutFile(std::string(folder) + "\\f" + std::to_string(i) + ".exe", "");
  FolderListings listings(fake.files, {1, 20});
  for (int round = 0; round < 2; ++round)
    for (const char* folder : {"C:\\one", "C:\\two", "C:\\three"}) {
      EXPECT_TRUE(listings.IsFilePresent(std::string(folder) + "\\f4.exe")) << folder;
      EXPECT_FALSE(listings.IsFilePresent(std::string(folder) + "\\f5.exe")) << folder;
    }
  // Two folders fit at a time: each is listed again in the second round.
  EXPECT_EQ(listings.Counts().listings, 6u);
  EXPECT_EQ(listings.Counts().asked, 0u);
}

}  // namespace
}  // namespace morvanta::scan
