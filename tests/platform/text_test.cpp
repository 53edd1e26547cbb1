// UTF-8 and UTF-16 conversion, the stored-text decoding, and folding names without regard
// to case. Natively the fold is the table; under Wine it is the system's, and the table
// must agree with it for every code unit.
#include <gtest/gtest.h>

#include <string>

#include "platform/case_table.h"
#include "platform/text.h"
#include "platform/utf8.h"

namespace morvanta::platform {
namespace {

const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, outside the BMP

TEST(Utf8, RoundTripsEveryScriptThroughUtf16) {
  for (const std::string& text : {std::string("plain.exe"), std::string("Пётр"),
                                 std::string("正常.txt"), std::string("café ß"), kEmoji + ".bin",
                                 std::string("\xEF\xBB\xBF")}) {
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text) << text;
  }
  EXPECT_EQ(Utf8ToUtf16(kEmoji), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(Utf8ToUtf16("Пё"), (std::u16string{0x041F, 0x0451}));
}

TEST(Utf8, KeepsUnpairedSurrogatesOfWindowsNames) {
  // A file system name may hold a lone surrogate; it must come back the same to be removed.
  for (const std::u16string& name : {std::u16string{u'a', 0xD800, u'b'},
                                    std::u16string{0xDC00}, std::u16string{0xDBFF, 0xDBFF}}) {
    const std::string utf8 = Utf16ToUtf8(name);
    EXPECT_EQ(Utf8ToUtf16(utf8), name);
    EXPECT_FALSE(IsValidUtf8(utf8));
  }
}

TEST(Utf8, ReplacesBytesThatAreNotUtf8OneByOne) {
  EXPECT_EQ(Utf8ToUtf16("a\xFF" "b\xC3"), (std::u16string{u'a', 0xFFFD, u'b', 0xFFFD}));
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), (std::u16string{0xFFFD, 0xFFFD}));  // overlong '/'
}

TEST(Utf8, TellsValidText) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},           {"ascii", true},        {"Пётр", true},     {kEmoji, true},
      {"\xFC" "ber", false}, {"\xC3", false},        {"\xE0\x80\x80", false},
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xED\xA0\x80", false},      // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(Utf8, Windows1252BothWays) {
  const CodePage& page = Windows1252();
  EXPECT_EQ(page.ToUtf8("\xDC" "ber \x80 \x9F"), "Über € Ÿ");
  EXPECT_EQ(page.FromUtf8("Über € Ÿ").value_or("?"), "\xDC" "ber \x80 \x9F");
  EXPECT_FALSE(page.FromUtf8("Пётр"));  // never written as "????"
  EXPECT_FALSE(page.FromUtf8(kEmoji));
}

TEST(Utf8, DecodesStoredTextLineByLine) {
  // A file written in the ANSI code page by an earlier version, extended by this one.
  const std::string stored = "C:\\M\xFC" "ller\\a.exe\r\nC:\\Пётр\\b.exe\r\nplain\r\n";
  EXPECT_EQ(DecodeStoredText(stored, Windows1252()),
            "C:\\Müller\\a.exe\r\nC:\\Пётр\\b.exe\r\nplain\r\n");
  EXPECT_EQ(DecodeStoredText("no newline \xE9", Windows1252()), "no newline é");
  // An editor's byte order mark is no part of the first line.
  EXPECT_EQ(DecodeStoredText("\xEF\xBB\xBF" "1\r\nC:\\Müller\r\n", Windows1252()), "1\r\nC:\\Müller\r\n");
}

TEST(CaseFold, FoldsEveryScriptAsWindowsComparesNames) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"C:\\USERS\\ПЁТР\\Desktop", "c:\\users\\пётр\\desktop", true},
      {"Ärger.EXE", "ärger.exe", true},
      {"ΣΊΣΥΦΟΣ", "σίσυφοσ", true},
      {"ＡＢＣ", "ａｂｃ", true},  // fullwidth
      {"正常.txt", "正常.TXT", true},
      {"Straße", "STRASSE", false},  // no expansion: one unit stays one unit
      {"Пётр", "Петр", false},
      {"a", "b", false},
      {"abc", "abcd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EqualsNoCase(c.a, c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(FoldCase("пётр.exe"), "ПЁТР.EXE");
  EXPECT_EQ(FoldCase(kEmoji + "x"), kEmoji + "X");  // beyond U+FFFF nothing folds
  EXPECT_TRUE(ContainsNoCase("C:\\Users\\Пётр\\Desktop", "пЁтр\\DESK"));
  EXPECT_TRUE(StartsWithNoCase("C:\\Users\\Пётр", "c:\\USERS\\п"));
}

TEST(CaseFold, TableAgreesWithTheSystemForEveryCodeUnit) {
  std::u16string all;
  for (char32_t c = 1; c < 0x10000; ++c) all += static_cast<char16_t>(c);
  std::u16string system = all;
  SystemFoldCase(system);
  std::u16string table = all;
  TableFoldCase(table);
  int differences = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (system[i] == table[i]) continue;
    if (++differences <= 20)
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(all[i]) << ": system U+"
                    << static_cast<unsigned>(system[i]) << ", table U+"
                    << static_cast<unsigned>(table[i]);
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace morvanta::platform
