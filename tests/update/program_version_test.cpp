// Program versions as line 3 names them, the one compare that decides whether a program is
// offered, what the program remembers of the lists it took, and the file version the
// publisher reads from a program's version resource.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exe_version.h"
#include "platform/fake/fake_platform.h"
#include "update/accepted_list.h"
#include "update/program_version.h"

namespace morvanta::update {
namespace {

// The version is taken from the first run of digits and dots anywhere in the text, with missing
// parts set to zero. A trailing dot, an empty part, a fifth part or a ten-digit part makes the
// text unreadable.
TEST(ProgramVersionRead, Forms) {
  struct Case {
    const char* text;
    std::optional<ProgramVersion> version;
  } cases[] = {
      {"7.1.0", ProgramVersion{7, 1, 0, 0}},
      {"10.0.2.15", ProgramVersion{10, 0, 2, 15}},
      {"7", ProgramVersion{7, 0, 0, 0}},
      {"Morvanta Pro v7 - SE (Build date: 20.10.2011)", ProgramVersion{7, 0, 0, 0}},
      {"version 8.2 for all", ProgramVersion{8, 2, 0, 0}},
      {"", std::nullopt},
      {"no digits", std::nullopt},
      {"7.", std::nullopt},
      {"7..1", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"1234567890.0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadProgramVersion(c.text), c.version) << c.text;
  // A zero fourth part is left out of the text, but a zero third part is kept.
  EXPECT_EQ(ProgramVersionText({7, 1, 0, 0}), "7.1.0");
  EXPECT_EQ(ProgramVersionText({7, 1, 0, 3}), "7.1.0.3");
}

TEST(ProgramVersionRead, OnlyANewerVersionIsOffered) {
  ASSERT_EQ(RunningProgramVersionText(), "7.0.0");  // the release this build is
  struct Case {
    const char* line3;
    bool newer;
  } cases[] = {
      {"7.0.1", true},  {"7.1", true},   {"8.0.0", true},  {"7.0.0.1", true},
      {"7.0.0", false}, {"7", false},    {"6.99.99", false}, {"0.0.1", false},
      {"", false},      {"garbage", false}, {"Morvanta Pro v7 - SE (Build date: 20.10.2011)", false},
      {"Morvanta Pro v6 - SE (Build date: 01.01.2010)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNewerProgram(c.line3), c.newer) << c.line3;
}

TEST(AcceptedListFile, RaisedAtomicallyAndNeverLowered) {
  platform::fake::FakePlatform fake;
  fake.files.MakeFolders("C:\\P\\");
  const std::string path = "C:\\P\\update.state";
  // A missing state file loads as sequence 0, so any list is newer than it.
  EXPECT_EQ(LoadAcceptedList(fake.files, path).sequence, 0u);  // nothing taken yet
  ASSERT_TRUE(SaveAcceptedList(fake.files, path, {5, 1000}));
  EXPECT_EQ(LoadAcceptedList(fake.files, path).sequence, 5u);
  // Saving a lower sequence still succeeds, but the stored sequence 5 and its publication time
  // 1000 stay.
  ASSERT_TRUE(SaveAcceptedList(fake.files, path, {3, 900}));  // an older list raises nothing
  EXPECT_EQ(LoadAcceptedList(fake.files, path).sequence, 5u);
  EXPECT_EQ(LoadAcceptedList(fake.files, path).published, 1000u);
  ASSERT_TRUE(SaveAcceptedList(fake.files, path, {6, 1200}));
  EXPECT_EQ(LoadAcceptedList(fake.files, path).sequence, 6u);
  // No ".new" file is left once a save returns.
  EXPECT_FALSE(fake.files.Exists(path + ".new"));

  struct Case {
    uint64_t sequence, published;
    ListAge age;
  } cases[] = {{6, 1200, ListAge::Current}, {7, 1300, ListAge::Current},
               {5, 1300, ListAge::LowerSequence}, {7, 1199, ListAge::EarlierPublished}};
  const AcceptedList taken = LoadAcceptedList(fake.files, path);
  for (const auto& c : cases) {
    EXPECT_EQ(CompareWithAccepted(taken, c.sequence, c.published), c.age) << c.sequence;
    EXPECT_FALSE(ListAgeText(c.age, taken, c.sequence, c.published).empty());
  }

  // A damaged state text reads as sequence 0 rather than failing.
  const std::string damaged = "sequence x\r\n";
  EXPECT_EQ(ReadAcceptedList(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size())
                .sequence,
            0u);
}

TEST(AcceptedListFile, AListOlderThan14DaysIsStale) {
  constexpr uint64_t kDay = 24 * 60 * 60, published = 1765584000;
  struct Case {
    uint64_t now;
    bool stale;
  } cases[] = {{published, false},           {published + 14 * kDay, false},
               {published + 14 * kDay + 1, true}, {published + 40 * kDay, true},
               {published - 5 * kDay, false}};  // a clock behind the site's
  for (const auto& c : cases) EXPECT_EQ(IsStale(published, c.now), c.stale) << c.now;
  // 20 days and 7 seconds are told as 20 days, so the text shows whole days only.
  EXPECT_EQ(StaleText(published, published + 20 * kDay + 7),
            "The newest update list is 20 days old: the database may be stale.");
  EXPECT_GT(SecondsNow(), published - 365 * kDay);
}

std::vector<uint8_t> FixedInfo(uint32_t structureVersion) {
  // The bytes are 64 of filler, with four little-endian 32-bit words written at offset 20, so they
  // end at byte 36. The third word gives 7.2 and the fourth gives 3.9, one 16-bit part each.
  std::vector<uint8_t> bytes(64, 0x11);
  const uint32_t words[] = {0xFEEF04BD, structureVersion, (7u << 16) | 2u, (3u << 16) | 9u};
  for (size_t i = 0; i < 4; ++i)
    for (size_t b = 0; b < 4; ++b) bytes[20 + i * 4 + b] = static_cast<uint8_t>(words[i] >> (8 * b));
  return bytes;
}

TEST(ExeFileVersion, TheFixedVersionBlock) {
  auto bytes = FixedInfo(0x00010000);
  EXPECT_EQ(tools::ReadExeFileVersion(bytes.data(), bytes.size()), (ProgramVersion{7, 2, 3, 9}));
  // 30 bytes end inside the words, which run to byte 36, so no version is read.
  EXPECT_EQ(tools::ReadExeFileVersion(bytes.data(), 30), std::nullopt);  // cut inside it
  bytes = FixedInfo(0x00020000);
  // Only the structure version 0x00010000 is accepted; 0x00020000 gives no version.
  EXPECT_EQ(tools::ReadExeFileVersion(bytes.data(), bytes.size()), std::nullopt);
  EXPECT_EQ(tools::ReadExeFileVersion(nullptr, 0), std::nullopt);
}

}  // namespace
}  // namespace morvanta::update
