// The keyboard filter list and its removal, and the INI lines with their toggle, on the fake.
#include <gtest/gtest.h>

#include "inspect/ini_lines.h"
#include "inspect/keyboard_filters.h"
#include "page_test_util.h"
#include "platform/fake/fake_platform.h"

namespace morvanta::inspect {
namespace {

using platform::RegRoot;
using platform::RegType;
using platform::RegValue;
using platform::fake::FakePlatform;

// Copies every byte of s, embedded NULs included, for the tests that build raw value data.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Each case is built with an explicit length so its NULs survive; names come out in stored order
// with blanks trimmed (" spy " gives "spy"), a missing final NUL still ends the last name, and the
// first empty string ends the walk, so "hidden" after "a\0\0" is never read.
TEST(UpperFilterWalk, EveryNameInOrder) {
  using S = std::string;
  struct Case {
    std::string data;
    std::vector<std::string> names;
  } cases[] = {
      {S("kbdclass\0\0", 10), {"kbdclass"}},
      {S("kbdclass\0spy\0\0", 14), {"kbdclass", "spy"}},
      {S("evilfirst\0kbdclass\0\0", 20), {"evilfirst", "kbdclass"}},
      {S("kbdclass\0 spy \0logger\0\0", 24), {"kbdclass", "spy", "logger"}},
      {S("k\0spy\0\0", 7), {"k", "spy"}},
      // no final NUL: the padding blanks name nothing
      {S("kbdclass\0spy\0", 13), {"kbdclass", "spy"}},
      {S("kbdclass", 8), {"kbdclass"}},
      // the empty string ends the list
      {S("a\0\0hidden\0\0", 12), {"a"}},
      {S("\0\0", 2), {}},
      {S(""), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(UpperFilterNames(Bytes(c.data)), c.names) << c.data.size();
  // a name running to the end of the buffer is still taken
  std::string full = S("a\0", 2) + std::string(kUpperFiltersBufferBytes - 2, 'x');
  EXPECT_EQ(UpperFilterNames(Bytes(full)),
            (std::vector<std::string>{"a", std::string(kUpperFiltersBufferBytes - 2, 'x')}));
  // The class driver check ignores case and surrounding blanks but wants the whole name:
  // "kbdclass2" and "kbd" do not match, and neither does the empty name.
  for (const char* name : {"kbdclass", "KbdClass", " KBDCLASS "}) EXPECT_TRUE(IsKeyboardClassDriver(name));
  for (const char* name : {"kbdclass2", "kbd", ""}) EXPECT_FALSE(IsKeyboardClassDriver(name));
}

// Each test gets a fresh fake platform; SetValue creates the keyboard class key when needed and
// writes any typed UpperFilters value, and Value() reads it back, or gives nullopt when the key is
// missing.
class KeyboardFilterTest : public ::testing::Test {
 protected:
  void SetFilters(const std::vector<std::string>& names) {
    SetValue(RegValue::FromMultiString(names));
  }
  void SetValue(const RegValue& v) {
    auto key = fake.registry.CreateKey(RegRoot::LocalMachine, kKeyboardClassKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteValue("UpperFilters", v));
  }
  std::optional<RegValue> Value() {
    auto key = fake.registry.OpenKey(RegRoot::LocalMachine, kKeyboardClassKey,
                                     platform::RegAccess::Read);
    return key ? key->ReadValue("UpperFilters") : std::nullopt;
  }
  FakePlatform fake;
  platform::Platform p = fake.Get();
  // Constructed with false: a prompt with no queued answer is answered No.
  ScriptedPrompts prompts{false};
  const std::string sys = "C:\\windows\\system32";
};

TEST_F(KeyboardFilterTest, Listing) {
  // With no key, and again with an empty list, the listing is a single row carrying the notice
  // text rather than an empty table.
  auto listing = ListKeyboardFilters(p);  // no key
  ASSERT_EQ(listing.rows.size(), 1u);
  EXPECT_TRUE(listing.notice);
  EXPECT_EQ(listing.rows[0].name, "No Keyboard Filter driver found!");

  SetFilters({});
  listing = ListKeyboardFilters(p);
  ASSERT_EQ(listing.rows.size(), 1u);
  EXPECT_EQ(listing.rows[0].name, "No Keyboard Filter driver found!");

  // spy.sys exists both in Drivers and in the system folder itself, and the Drivers copy is the
  // one reported; logger.sys exists only in the system folder and is still found; ghost has no
  // file, so its path is empty and its cell shows "File not found".
  fake.files.PutFile(sys + "\\Drivers\\spy.sys", "driver");
  fake.files.PutFile(sys + "\\spy.sys", "driver");
  fake.files.PutFile(sys + "\\logger.sys", "driver");
  SetFilters({"spy", "kbdclass", "logger", "ghost"});
  listing = ListKeyboardFilters(p);
  EXPECT_FALSE(listing.notice);
  ASSERT_EQ(listing.rows.size(), 4u);
  EXPECT_EQ(listing.rows[0].file, sys + "\\Drivers\\spy.sys");
  EXPECT_EQ(listing.rows[1].name, "kbdclass");
  EXPECT_TRUE(listing.rows[1].classDriver);
  EXPECT_FALSE(listing.rows[0].classDriver);
  EXPECT_EQ(listing.rows[2].file, sys + "\\logger.sys");
  EXPECT_EQ(listing.rows[3].name, "ghost");
  EXPECT_EQ(listing.rows[3].file, "");
  EXPECT_EQ(FilterPathCellText(listing.rows[3]), "File not found");
  EXPECT_EQ(FilterPathCellText(listing.rows[0]), sys + "\\Drivers\\spy.sys");
}

// Values that are not a readable multi-string become one notice row: a name of 300 characters, a
// plain string and a DWORD. Binary data laid out as a multi-string is read like one, giving two
// rows and no notice.
TEST_F(KeyboardFilterTest, UnreadableValuesAreANoticeRow) {
  struct Case {
    RegValue value;
    bool notice;
    size_t rows;
  } cases[] = {
      {RegValue::FromMultiString({"kbdclass", std::string(300, 'x')}), true, 1},
      {RegValue::FromString("kbdclass"), true, 1},
      {RegValue::FromDword(1), true, 1},
      {RegValue::FromBinary(Bytes(std::string("kbdclass\0bin\0\0", 14))), false, 2},
  };
  for (const auto& c : cases) {
    SetValue(c.value);
    auto listing = ListKeyboardFilters(p);
    EXPECT_EQ(listing.notice, c.notice);
    ASSERT_EQ(listing.rows.size(), c.rows);
    if (c.notice) {
      EXPECT_EQ(listing.rows[0].name, "UpperFilters can not be read!");
    }
  }
}

// The refused, confirmed and last-filter removals all run against one listing, which each removal
// updates in place.
TEST_F(KeyboardFilterTest, RemovalAsksRewritesAndRenames) {
  fake.files.PutFile(sys + "\\Drivers\\spy.sys", "driver");
  SetFilters({"kbdclass", "spy", "logger"});
  auto listing = ListKeyboardFilters(p);
  ASSERT_EQ(listing.rows.size(), 3u);
  const KeyboardFilterRow spy = listing.rows[1];

  // the default answer is No: nothing changes
  EXPECT_EQ(RemoveKeyboardFilter(p, spy, prompts, listing), FilterRemoval::Refused);
  ASSERT_EQ(prompts.shown.size(), 1u);
  const auto& asked = prompts.shown[0];
  EXPECT_EQ(asked.text, "Disable [spy] ?");
  EXPECT_EQ(asked.kind, PromptKind::Irreversible);
  EXPECT_EQ(Value()->data, RegValue::FromMultiString({"kbdclass", "spy", "logger"}).data);

  prompts.Answer({true});
  // After a yes, the value is rewritten as a multi-string without spy, spy.sys gets ".del"
  // appended, and the spy row leaves the listing, so logger becomes rows[1].
  EXPECT_EQ(RemoveKeyboardFilter(p, spy, prompts, listing), FilterRemoval::Removed);
  EXPECT_EQ(Value()->type, RegType::MultiString);
  EXPECT_EQ(Value()->data, RegValue::FromMultiString({"kbdclass", "logger"}).data);
  EXPECT_TRUE(fake.files.FileExists(sys + "\\Drivers\\spy.sys.del"));
  EXPECT_FALSE(fake.files.Exists(sys + "\\Drivers\\spy.sys"));
  ASSERT_EQ(listing.rows.size(), 2u);
  EXPECT_EQ(listing.rows[1].name, "logger");

  // the last one: the class driver stays alone, a "File not found" has nothing to rename
  prompts.Answer({true});
  // logger has no file in this fixture, so only the value changes, leaving kbdclass alone.
  EXPECT_EQ(RemoveKeyboardFilter(p, listing.rows[1], prompts, listing), FilterRemoval::Removed);
  EXPECT_EQ(Value()->data, RegValue::FromMultiString({"kbdclass"}).data);
  ASSERT_EQ(listing.rows.size(), 1u);
  EXPECT_EQ(listing.rows[0].name, "kbdclass");
}

TEST_F(KeyboardFilterTest, AFilterInFrontOfTheClassDriverIsShownAndTheClassDriverNeverGoes) {
  // Put first, a filter was hidden behind the walk that skipped the first name, and its
  // removal kept it while dropping and renaming the class driver.
  fake.files.PutFile(sys + "\\Drivers\\evilfirst.sys", "driver");
  fake.files.PutFile(sys + "\\Drivers\\kbdclass.sys", "the keyboard class driver");
  SetFilters({"evilfirst", "kbdclass"});
  auto listing = ListKeyboardFilters(p);
  ASSERT_EQ(listing.rows.size(), 2u);
  EXPECT_EQ(listing.rows[0].name, "evilfirst");

  // Two yes answers are queued, yet removing the class driver returns ClassDriver before any
  // prompt and changes nothing, so both answers remain for the removals below.
  prompts.Answer({true, true});
  EXPECT_EQ(RemoveKeyboardFilter(p, listing.rows[1], prompts, listing), FilterRemoval::ClassDriver);
  EXPECT_TRUE(prompts.shown.empty());  // not even asked
  EXPECT_EQ(Value()->data, RegValue::FromMultiString({"evilfirst", "kbdclass"}).data);

  // The first yes removes evilfirst: its file gets ".del" while kbdclass.sys stays untouched.
  EXPECT_EQ(RemoveKeyboardFilter(p, listing.rows[0], prompts, listing), FilterRemoval::Removed);
  EXPECT_EQ(Value()->data, RegValue::FromMultiString({"kbdclass"}).data);
  EXPECT_TRUE(fake.files.FileExists(sys + "\\Drivers\\evilfirst.sys.del"));
  EXPECT_TRUE(fake.files.FileExists(sys + "\\Drivers\\kbdclass.sys"));
  EXPECT_FALSE(fake.files.Exists(sys + "\\Drivers\\kbdclass.sys.del"));

  // A row named otherwise whose file is the class driver's renames nothing either.
  SetFilters({"kbdclass", "spy"});
  listing = ListKeyboardFilters(p);
  // The row is named spy but its file is the class driver's in capitals; the second yes drops the
  // row from the value, but the file comparison ignores case, so nothing is renamed.
  KeyboardFilterRow disguised = listing.rows[1];
  disguised.file = sys + "\\Drivers\\KBDCLASS.SYS";
  EXPECT_EQ(RemoveKeyboardFilter(p, disguised, prompts, listing), FilterRemoval::Removed);
  EXPECT_TRUE(fake.files.FileExists(sys + "\\Drivers\\kbdclass.sys"));
}

// KbdSpy and kbdspy name one driver: after the second is removed the first still loads kbdspy.sys,
// so the result is StillListed, the value keeps KbdSpy, and the file keeps its name.
TEST_F(KeyboardFilterTest, ADriverStillRegisteredIsNeverRenamed) {
  // The same driver twice, once as the first name in other letters: removing the listed one
  // leaves the first, which still loads the file.
  fake.files.PutFile(sys + "\\Drivers\\kbdspy.sys", "driver");
  SetFilters({"KbdSpy", "kbdspy", "logger"});
  auto listing = ListKeyboardFilters(p);
  ASSERT_EQ(listing.rows.size(), 3u);
  prompts.Answer({true});
  EXPECT_EQ(RemoveKeyboardFilter(p, listing.rows[1], prompts, listing), FilterRemoval::StillListed);
  EXPECT_EQ(Value()->data, RegValue::FromMultiString({"KbdSpy", "logger"}).data);
  EXPECT_TRUE(fake.files.FileExists(sys + "\\Drivers\\kbdspy.sys"));
  EXPECT_FALSE(fake.files.Exists(sys + "\\Drivers\\kbdspy.sys.del"));
}

// The ghost row has an empty file, so its removal must not fall back to the displayed text "File
// not found" as a path.
TEST_F(KeyboardFilterTest, ARowWithoutItsFileTouchesNoFile) {
  // A file whose name is the placeholder text must survive the removal of a "File not
  // found" row.
  fake.files.PutFile("File not found", "a user's file");
  SetFilters({"kbdclass", "ghost"});
  auto listing = ListKeyboardFilters(p);
  ASSERT_EQ(listing.rows.size(), 2u);
  prompts.Answer({true});
  EXPECT_EQ(RemoveKeyboardFilter(p, listing.rows[1], prompts, listing), FilterRemoval::Removed);
  EXPECT_EQ(Value()->data, RegValue::FromMultiString({"kbdclass"}).data);
  EXPECT_TRUE(fake.files.FileExists("File not found"));
  EXPECT_FALSE(fake.files.Exists("File not found.del"));
}

// With writes to the class key denied, removal returns NoAccess before any prompt, reports the
// access-denied code through why, and leaves the value as it was.
TEST_F(KeyboardFilterTest, NoWriteAccessAsksNothing) {
  SetFilters({"kbdclass", "spy"});
  fake.registry.DenyWrite(RegRoot::LocalMachine, kKeyboardClassKey);
  auto listing = ListKeyboardFilters(p);
  prompts.Answer({true});
  platform::SystemError why;
  EXPECT_EQ(RemoveKeyboardFilter(p, listing.rows[1], prompts, listing, &why), FilterRemoval::NoAccess);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(why.code, platform::kErrorAccessDenied);  // the reason the window shows
  EXPECT_EQ(platform::DescribeError(why), "Access is denied. (error 5)");
  EXPECT_EQ(Value()->data, RegValue::FromMultiString({"kbdclass", "spy"}).data);
}

// Read gives the file text, or "<missing>" when there is none; Lines prefixes each row with '+' or
// '-' by its tick, so a whole listing compares as one vector.
class IniTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& path) {
    auto data = fake.files.ReadAll(path);
    return data ? std::string(data->begin(), data->end()) : "<missing>";
  }
  std::vector<std::string> Lines(const IniListing& l) {
    std::vector<std::string> out;
    for (const auto& r : l.rows) out.push_back((r.ticked ? "+" : "-") + r.line);
    return out;
  }
  FakePlatform fake;
  platform::Platform p = fake.Get();
  ScriptedPrompts prompts{false};
  const std::string win = "C:\\windows\\win.ini";
};

// Lines are trimmed, lower-cased and picked by a leading load, run or device, so "loader=1" and
// the run line under [other] count too; ';' right before the key gives an unticked row, "; load=c"
// after the lone '\r' gives none, and the last line counts without a line end.
TEST_F(IniTest, ListingPicksLoadRunDeviceLines) {
  fake.files.PutFile(win,
                     "[windows]\r\n  LOAD=C:\\A.EXE  \r\n;run=b.exe\nrun=\r\nDevice=x\r; load=c\r\n"
                     "loader=1\r\n[other]\r\nrun=d.exe");
  auto listing = ListIniLines(p, "Win.ini", prompts);
  ASSERT_TRUE(listing);
  EXPECT_FALSE(listing->notice);
  EXPECT_EQ(Lines(*listing), (std::vector<std::string>{"+load=c:\\a.exe", "-;run=b.exe", "+run=",
                                                      "+device=x", "+loader=1", "+run=d.exe"}));
}

// win.ini with no such line lists one ticked placeholder that a click cannot change; a missing
// system.ini lists a notice naming its path; with no Windows folder, listing and changing both
// fail, each adding one warning.
TEST_F(IniTest, PlaceholderMissingFileAndUnknownWindowsFolder) {
  fake.files.PutFile(win, "[windows]\r\nfoo=1\r\n");
  auto listing = ListIniLines(p, "win.ini", prompts);
  ASSERT_TRUE(listing);
  EXPECT_TRUE(listing->notice);
  EXPECT_EQ(Lines(*listing), std::vector<std::string>{"+No additional driver found!"});
  EXPECT_FALSE(IniLineAfterCheck(listing->rows[0], true));  // the placeholder changes nothing

  listing = ListIniLines(p, "system.ini", prompts);  // no such file
  ASSERT_TRUE(listing);
  EXPECT_TRUE(listing->notice);
  ASSERT_EQ(listing->rows.size(), 1u);
  EXPECT_EQ(listing->rows[0].line, "Can not read C:\\windows\\system.ini!");

  fake.folders.SetWindowsDirectory("");
  EXPECT_FALSE(ListIniLines(p, "win.ini", prompts));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Error get Windows Dir!");
  EXPECT_EQ(prompts.shown[0].kind, PromptKind::Warning);
  EXPECT_EQ(prompts.shown[0].caption, "Scan INI files...");
  EXPECT_FALSE(ChangeIniLine(p, "win.ini", "run=", ";run=", prompts));
  EXPECT_EQ(prompts.shown.size(), 2u);
}

// Each row starts ticked the other way from the click; a line is rewritten only when the new tick
// disagrees with its ';' prefix, and a click that agrees with it gives nullopt.
TEST(IniCheckRule, WhatAClickWrites) {
  struct Case {
    const char* line;
    bool tickedNow;
    std::optional<std::string> want;
  } cases[] = {
      {";run=a.exe", true, "run=a.exe"},
      {"run=a.exe", false, ";run=a.exe"},
      {"run=a.exe", true, std::nullopt},
      {";run=a.exe", false, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(IniLineAfterCheck({c.line, !c.tickedNow}, c.tickedNow), c.want);
}

// Both run lines match the listed text once trimmed and lower-cased, and both are rewritten;
// afterwards every line, the last included, ends in "\r\n", and the load line is kept.
TEST_F(IniTest, ToggleRewritesEveryMatchingLineInPlace) {
  fake.files.PutFile(win, "[windows]\r\n  RUN=C:\\Tool.exe \r\nload=\r\nrun=c:\\tool.exe\nlast");
  auto listing = ListIniLines(p, "win.ini", prompts);
  ASSERT_TRUE(listing);
  const IniRow run = listing->rows[0];
  auto disabled = IniLineAfterCheck(run, false);
  ASSERT_TRUE(disabled);
  EXPECT_TRUE(ChangeIniLine(p, "win.ini", run.line, *disabled, prompts));
  EXPECT_EQ(Read(win), "[windows]\r\n;run=c:\\tool.exe\r\nload=\r\n;run=c:\\tool.exe\r\nlast\r\n");
  EXPECT_FALSE(fake.files.Exists(win + ".new"));
  listing = ListIniLines(p, "win.ini", prompts);
  EXPECT_EQ(Lines(*listing),
            (std::vector<std::string>{"-;run=c:\\tool.exe", "+load=", "-;run=c:\\tool.exe"}));

  // Turning them back on matches the ';' form and restores both lines.
  EXPECT_TRUE(ChangeIniLine(p, "win.ini", ";run=c:\\tool.exe", "run=c:\\tool.exe", prompts));
  listing = ListIniLines(p, "win.ini", prompts);
  EXPECT_EQ(Lines(*listing),
            (std::vector<std::string>{"+run=c:\\tool.exe", "+load=", "+run=c:\\tool.exe"}));
}

TEST_F(IniTest, KeepsTheFilesOwnEncodingLineForLine) {
  // The system reads these files in the ANSI code page (Windows-1252 on the fake), or as
  // UTF-16 after its byte order mark; a rewrite keeps the file as the system reads it.
  const std::string ansi = "[windows]\r\nrun=C:\\M\xFCller\\a.exe\r\nload=\xE9t\xE9.exe\r\n";
  fake.files.PutFile(win, ansi);
  auto listing = ListIniLines(p, "win.ini", prompts);
  ASSERT_TRUE(listing);
  EXPECT_EQ(Lines(*listing),
            (std::vector<std::string>{"+run=c:\\müller\\a.exe", "+load=été.exe"}));
  // The rewritten line is stored in the file's own code page, and the other lines keep their
  // bytes.
  EXPECT_TRUE(ChangeIniLine(p, "win.ini", "run=c:\\müller\\a.exe", ";run=c:\\müller\\a.exe",
                            prompts));
  EXPECT_EQ(Read(win), "[windows]\r\n;run=c:\\m\xFCller\\a.exe\r\nload=\xE9t\xE9.exe\r\n");
  // A line the code page cannot hold is refused, never written with '?' in it.
  EXPECT_FALSE(ChangeIniLine(p, "win.ini", "load=été.exe", "load=пётр.exe", prompts));
  EXPECT_EQ(Read(win), "[windows]\r\n;run=c:\\m\xFCller\\a.exe\r\nload=\xE9t\xE9.exe\r\n");

  const std::string unicode = std::string("\xFF\xFE") +
      std::string("[\0w\0]\0\r\0\n\0r\0u\0n\0=\0\x1F\x04\x51\x04.\0e\0x\0e\0\r\0\n\0", 34);
  fake.files.PutFile(win, unicode);
  listing = ListIniLines(p, "win.ini", prompts);
  ASSERT_TRUE(listing);
  // The listed row keeps its non-ASCII capital, yet the change named in small letters still finds
  // the line; the rewritten line holds the new text as passed, still UTF-16 after the same byte
  // order mark.
  EXPECT_EQ(Lines(*listing), std::vector<std::string>{"+run=Пё.exe"});
  EXPECT_TRUE(ChangeIniLine(p, "win.ini", "run=пё.exe", ";run=пё.exe", prompts));
  EXPECT_EQ(Read(win), std::string("\xFF\xFE") +
      std::string("[\0w\0]\0\r\0\n\0;\0r\0u\0n\0=\0\x3F\x04\x51\x04.\0e\0x\0e\0\r\0\n\0", 36));
}

// Three failures in turn, each leaving the original bytes: the file held open, a folder where the
// ".new" file would go, and a disk that fills while writing; once the space limit is lifted, the
// same change succeeds.
TEST_F(IniTest, AFailedRewriteKeepsTheFile) {
  const std::string original = "[windows]\r\nrun=a.exe\r\n";
  fake.files.PutFile(win, original);
  {
    // the file is held open: it cannot be moved out of the way
    auto held = fake.files.Open(win, platform::OpenMode::Read);
    ASSERT_TRUE(held);
    EXPECT_FALSE(ChangeIniLine(p, "win.ini", "run=a.exe", ";run=a.exe", prompts));
  }
  EXPECT_EQ(Read(win), original);
  EXPECT_FALSE(fake.files.Exists(win + ".new"));

  // the ".new" file cannot be created
  fake.files.MakeFolders(win + ".new");
  EXPECT_FALSE(ChangeIniLine(p, "win.ini", "run=a.exe", ";run=a.exe", prompts));
  EXPECT_EQ(Read(win), original);
  ASSERT_TRUE(fake.files.RemoveDirectory(win + ".new"));

  // the disk fills up while the new content is written
  fake.files.SetFreeSpace(4);
  EXPECT_FALSE(ChangeIniLine(p, "win.ini", "run=a.exe", ";run=a.exe", prompts));
  EXPECT_EQ(Read(win), original);
  // No ".new" file remains after the failed write.
  EXPECT_FALSE(fake.files.Exists(win + ".new"));
  fake.files.SetFreeSpace(std::nullopt);
  EXPECT_TRUE(ChangeIniLine(p, "win.ini", "run=a.exe", ";run=a.exe", prompts));
  EXPECT_EQ(Read(win), "[windows]\r\n;run=a.exe\r\n");
}

}  // namespace
}  // namespace morvanta::inspect
