// The ignore list files in their layouts, what a damaged file still yields, the rules the
// scans and removals ask, and on every machine: loading, the atomic save, and a Run value
// the registry list names surviving the startup value removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contract_test.h"
#include "platform/text.h"
#include "remedy/ignore_lists.h"
#include "remedy/process_ending.h"
#include "scan/ignored_paths.h"

namespace morvanta::remedy {
namespace {

using platform::RegRoot;
using platform::RegValue;

// Hands the parser the string's own bytes with its length and no added ending zero, so each test
// can write a list as text and read it back.
FileIgnoreList ParseFiles(const std::string& text) {
  return ParseFileIgnoreList(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
RegIgnoreList ParseRegistry(const std::string& text) {
  return ParseRegIgnoreList(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Every field differs from what Folder sets: a negative and the largest 32-bit number, both spare
// strings, and the flags true then false. Its brace order (path, kind, text, number, number, text,
// flag, flag) differs from the line order below, so a round trip checks that each field lands on
// its own line.
const TFileIgnoreList kOdd = {"D:\\Odd", "File", "one", -7, 2147483647, "two", true, false};
// Root 2, which DisplayLine at the end of the first test writes as HKEY_LOCAL_MACHINE; the rule
// and machine tests below reuse it.
const TRegIgnoreList kRunValue = {2, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Tool",
                                  "kept on purpose", "c:\\tools\\tool.exe /s", true};

TEST(IgnoreListFiles, FieldsGoInTheFileOrderWithCrLfLines) {
  const FileIgnoreList files = {TFileIgnoreList::Folder("C:\\Tools"), kOdd};
  // A file entry takes eight lines: kind, path, the two spare strings, the two numbers, then the
  // two flags written as 1 or 0. Folder adds a ';' after the path and sets only the last flag.
  EXPECT_EQ(FormatFileIgnoreList(files),
            "2\r\n"
            "Folder\r\nC:\\Tools;\r\n\r\n\r\n0\r\n0\r\n0\r\n1\r\n"
            "File\r\nD:\\Odd\r\none\r\ntwo\r\n-7\r\n2147483647\r\n1\r\n0\r\n");
  EXPECT_EQ(ParseFiles(FormatFileIgnoreList(files)), files);
  const RegIgnoreList registry = {kRunValue, {0, "", "", "", "", false}};
  // A registry entry takes six lines: root, key, value name, two strings, flag. An all-empty entry
  // still writes its zero root and flag.
  EXPECT_EQ(FormatRegIgnoreList(registry),
            "2\r\n"
            "2\r\nSoftware\\Microsoft\\Windows\\CurrentVersion\\Run\r\nTool\r\nkept on purpose\r\n"
            "c:\\tools\\tool.exe /s\r\n1\r\n"
            "0\r\n\r\n\r\n\r\n\r\n0\r\n");
  EXPECT_EQ(ParseRegistry(FormatRegIgnoreList(registry)), registry);
  // An empty list still writes its count line.
  EXPECT_EQ(FormatFileIgnoreList({}), "0\r\n");
  EXPECT_EQ(FormatRegIgnoreList({}), "0\r\n");
  EXPECT_EQ(kRunValue.DisplayLine(),
            "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Tool");
  // Root 9 gets no root name, so the line starts with the backslash before the key.
  EXPECT_EQ((TRegIgnoreList{9, "K", "V", "", "", false}).DisplayLine(), "\\K\\V");
}

TEST(IgnoreListFiles, DamagedFilesYieldTheEntriesBeforeTheDamage) {
  const std::string two = FormatFileIgnoreList({TFileIgnoreList::Folder("C:\\A"), kOdd});
  // "2\r\n" is three bytes, so this drops exactly the count line and leaves the two entries.
  const std::string body = two.substr(3);  // without the count line
  const struct {
    const char* what;
    std::string text;
    size_t entries;
  } cases[] = {
      {"empty", "", 0},
      {"no count", "Folder\r\nC:\\A;\r\n", 0},
      {"count 0 with entries after it", "0\r\n" + body, 0},
      {"negative count", "-3\r\n" + body, 0},
      {"count larger than the lines", "5\r\n" + body, 2},
      {"absurd count", "2000000000\r\n" + body, 2},
      {"count beyond 32 bits", "99999999999999999999\r\n" + body, 2},
      {"second entry cut short", two.substr(0, two.size() - 6), 1},
      {"a number that does not read", "2\r\n" + body.substr(0, body.find("-7")) + "x7\r\n", 1},
      {"LF line ends", "1\nFolder\nC:\\A;\n\n\n0\n0\n0\n1\n", 1},
      {"no end on the last line", "1\r\nFolder\r\nC:\\A;\r\n\r\n\r\n0\r\n0\r\n0\r\n1", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseFiles(c.text).size(), c.entries) << c.what;
  // A flag other than "1" reads as false.
  EXPECT_FALSE(ParseFiles("1\r\nk\r\np\r\n\r\n\r\n0\r\n0\r\nyes\r\n2\r\n").at(0).SpareFlag2);

  const std::string reg = FormatRegIgnoreList({kRunValue, kRunValue});
  // Count 9 over two whole entries yields the two.
  EXPECT_EQ(ParseRegistry("9\r\n" + reg.substr(3)).size(), 2u);
  // Dropping "1\r\n" removes the second entry's flag line, which leaves one entry.
  EXPECT_EQ(ParseRegistry(reg.substr(0, reg.size() - 3)).size(), 1u);
  // The root line "HKLM" does not read as a number, so not even the only entry is kept.
  EXPECT_EQ(ParseRegistry("1\r\nHKLM\r\nkey\r\nname\r\n\r\n\r\n0\r\n").size(), 0u);
  EXPECT_EQ(ParseRegIgnoreList(nullptr, 0).size(), 0u);
}

TEST(IgnoreListRules, PathsAreTheFieldsOfEachEntry) {
  IgnoreLists lists;
  lists.ReplaceFiles({TFileIgnoreList::Folder("C:\\Tools"), TFileIgnoreList::Folder("D:\\")});
  // Each EntryPath is split at ';'. Blank or space-only pieces are dropped, and so is a trailing
  // backslash: "D:\\" becomes "D:" and "E:\\Two\\" becomes "E:\\Two". The result keeps entry
  // order, then piece order.
  for (const char* path : {"E:\\One;E:\\Two\\;", "F:\\single.exe", ";  ;"}) {
    // Folder("") and then an overwrite puts the raw text in EntryPath, without the ';' that Folder
    // would add.
    TFileIgnoreList entry = TFileIgnoreList::Folder("");
    entry.EntryPath = path;
    lists.AddFile(entry);
  }
  EXPECT_EQ(lists.IgnoredPaths(),
            (std::vector<std::string>{"C:\\Tools", "D:", "E:\\One", "E:\\Two", "F:\\single.exe"}));
}

TEST(IgnoreListRules, APathIsCoveredOnWholeComponentsWithoutRegardToCase) {
  const scan::IgnoredPaths ignored(
      {"C:\\Tools", "d:\\", "E:\\Keep\\me.exe", "C:\\Users\\Пётр\\Инструменты", "F:\\Ärger"});
  const struct {
    const char* path;
    bool covered;
  } cases[] = {
      {"C:\\Tools", true},           {"c:\\TOOLS\\", true},
      {"C:\\tools\\a\\b.exe", true}, {"C:\\Toolsmith", false},
      {"C:\\Toolsmith\\a.exe", false}, {"C:\\Tool", false},
      {"C:\\", false},               {"D:\\anything\\x.dll", true},
      {"D:", true},                  {"E:\\Keep\\ME.EXE", true},
      {"E:\\Keep\\me.exe.bak", false}, {"E:\\Keep", false},
      {"", false},
      {"c:\\users\\ПЁТР\\инструменты\\x.exe", true},
      {"C:\\Users\\Пётр\\Инструмент", false},
      {"C:\\Users\\Пётр\\Инструменты2", false},
      {"C:\\Users\\Петр\\Инструменты", false},  // another letter, not another case
      {"f:\\äRGER\\", true},
      {"F:\\Arger", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ignored.Covers(c.path), c.covered) << c.path;
  EXPECT_FALSE(scan::IgnoredPaths().Covers("C:\\Tools"));
  // Entries that are empty or only a backslash leave nothing to compare against.
  EXPECT_TRUE(scan::IgnoredPaths({"", "\\"}).Empty());

  scan::SkippedPaths skipped;
  // The second path differs from the first only in case and is dropped; the first spelling is
  // kept.
  for (const char* path : {"C:\\Tools\\a", "c:\\tools\\A", "C:\\Tools\\b"}) skipped.Add(path);
  EXPECT_EQ(skipped.Paths(), (std::vector<std::string>{"C:\\Tools\\a", "C:\\Tools\\b"}));
}

TEST(IgnoreListRules, AValueIsNamedByRootKeyAndNameWithoutRegardToCase) {
  IgnoreLists lists;
  // A match needs the same root number, the key ignoring case and a trailing backslash, and the
  // whole value name ignoring case.
  lists.ReplaceValues({kRunValue});
  const std::string run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  EXPECT_TRUE(lists.IgnoresValue(2, run, "tool"));
  EXPECT_TRUE(lists.IgnoresValue(2, run + "\\", "TOOL"));
  EXPECT_FALSE(lists.IgnoresValue(1, run, "Tool"));
  EXPECT_FALSE(lists.IgnoresValue(2, run + "Once", "Tool"));
  EXPECT_FALSE(lists.IgnoresValue(2, run, "Tool2"));
  EXPECT_FALSE(IgnoreLists{}.IgnoresValue(2, run, "Tool"));
}

MORVANTA_CONTRACT_SUITE(IgnoreListsOnMachine);

TEST_P(IgnoreListsOnMachine, LoadingLeavesAListWhoseFileIsMissingAndSavingReplacesWhole) {
  auto p = P();
  const std::string folder = M().Scratch() + "\\";
  IgnoreLists lists;
  lists.ReplaceFiles({TFileIgnoreList::Folder("C:\\Kept")});
  // With no files in the scratch folder, Load leaves the list set just before it untouched.
  lists.Load(p.files, folder);  // neither file: both lists as they were
  ASSERT_EQ(lists.Files().size(), 1u);

  ASSERT_TRUE(lists.Save(p.files, folder));
  // The save goes through a ".new" file, and none is left once it succeeds.
  EXPECT_FALSE(p.files.Exists(folder + kFileIgnoreFileName + std::string(".new")));
  const auto saved = p.files.ReadAll(folder + kRegIgnoreFileName);
  ASSERT_TRUE(saved);
  // The registry list is empty and is still written, as just its count line.
  EXPECT_EQ(std::string(saved->begin(), saved->end()), "0\r\n");

  // A second entry for the same path is kept, and the reload at the end finds two.
  lists.AddFile(TFileIgnoreList::Folder("C:\\Kept"));
  ASSERT_TRUE(lists.Save(p.files, folder));
  IgnoreLists again;
  // The value set here must be replaced by the file's empty registry list on Load.
  again.ReplaceValues({kRunValue});
  again.Load(p.files, folder);
  EXPECT_EQ(again.Files(), lists.Files());
  EXPECT_TRUE(again.Registry().empty());  // its file holds none

  // A save that cannot be done leaves the file as it was.
  ASSERT_TRUE(p.files.CreateDirectory(folder + kFileIgnoreFileName + std::string(".new")));
  lists.ReplaceFiles({});
  EXPECT_FALSE(lists.Save(p.files, folder));
  again.Load(p.files, folder);
  EXPECT_EQ(again.Files().size(), 2u);
  EXPECT_TRUE(p.files.RemoveDirectory(folder + kFileIgnoreFileName + std::string(".new")));
}

TEST_P(IgnoreListsOnMachine, NamesOfEveryScriptAreStoredInUtf8AndOldAnsiFilesStillRead) {
  auto p = P();
  const std::string folder = M().Scratch() + "\\";
  IgnoreLists lists;
  // One path has Cyrillic and CJK letters, the other a four-byte UTF-8 character, so every UTF-8
  // length is written and read back.
  lists.ReplaceFiles({TFileIgnoreList::Folder("C:\\Users\\Пётр\\正常"),
                 TFileIgnoreList::Folder("D:\\\xF0\x9F\x98\x80")});
  TRegIgnoreList renamed = kRunValue;
  renamed.ValueName = "Автозапуск";
  lists.ReplaceValues({renamed});
  ASSERT_TRUE(lists.Save(p.files, folder));
  const auto saved = p.files.ReadAll(folder + kFileIgnoreFileName);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(platform::Contains(std::string(saved->begin(), saved->end()), "Пётр\\正常;"));
  IgnoreLists again;
  again.Load(p.files, folder);
  EXPECT_EQ(again.Files(), lists.Files());
  EXPECT_EQ(again.Registry(), lists.Registry());

  // A list an earlier version wrote in the ANSI code page keeps its meaning.
  const auto ansi = p.files.AnsiCodePage().FromUtf8(FormatFileIgnoreList({TFileIgnoreList::Folder("C:\\Müller")}));
  ASSERT_TRUE(ansi) << "the ANSI code page holds no \"ü\"";
  ASSERT_TRUE(p.files.WriteAll(folder + kFileIgnoreFileName, *ansi));
  again.Load(p.files, folder);
  ASSERT_EQ(again.Files().size(), 1u);
  EXPECT_EQ(again.Files()[0].EntryPath, "C:\\Müller;");
}

TEST_P(IgnoreListsOnMachine, AnIgnoredRunValueSurvivesTheStartupValueRemoval) {
  auto p = P();
  const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string regBase = M().ScratchPath("RegBase.rgk");
  // The RegBase file has count 1, then root 1, the Run key and the label "Run"; root 1 is the
  // current user's hive, where the values are written below.
  ASSERT_TRUE(p.files.WriteAll(regBase, "1\r\n1\r\n" + run + "\r\nRun\r\n"));
  const std::string file = M().ScratchPath("mvkept.exe");
  const std::string kept = "MorvantaIgnored-" + M().Tag(), gone = "MorvantaRemoved-" + M().Tag();
  {
    auto key = p.registry.CreateKey(RegRoot::CurrentUser, run);
    ASSERT_TRUE(key);
    // Both values name the same file, so only the ignore list can keep one of them.
    ASSERT_TRUE(key->WriteValue(kept, RegValue::FromString("\"" + file + "\" /start")));
    ASSERT_TRUE(key->WriteValue(gone, RegValue::FromString("\"" + file + "\"")));
  }
  IgnoreLists lists;
  // The key is in capitals with a trailing backslash and the name in lower case, so only a
  // case-blind, slash-tolerant match keeps the value.
  lists.ReplaceValues({{1, platform::AsciiUpper(run) + "\\", platform::AsciiLower(kept), "", "", false}});
  const bool deleted = DeleteRegBaseValues(p.files, p.registry, regBase, file, lists);
  auto key = p.registry.OpenKey(RegRoot::CurrentUser, run, platform::RegAccess::All);
  ASSERT_TRUE(key);
  // Both values are read and deleted before any expectation, so a failing check still leaves the
  // Run key without the test's values.
  const bool keptThere = key->ReadValue(kept).has_value();
  const bool goneThere = key->ReadValue(gone).has_value();
  key->DeleteValue(kept);
  key->DeleteValue(gone);
  // True because the other value was deleted.
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(keptThere);
  EXPECT_FALSE(goneThere);
}

}  // namespace
}  // namespace morvanta::remedy
