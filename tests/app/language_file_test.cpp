/*
 * Tests the language file: LanguageTemplate writes a bare "begin():" marker line, then one line
 * per component caption (followed by its hint where hints are shown), then the catalogue texts.
 * ApplyLanguageText reads such a file back into a ComponentTextTable and a MessageCatalog. It
 * skips every line before the marker, takes one line per expected text and treats the line after
 * the last text as the end, so a file must carry exactly one line beyond its texts. A file that
 * does not fit is refused whole, with a LanguageOutcome naming the result and line, and earlier
 * texts stay as they were. PackLanguage and UnpackLanguage scramble and restore the bytes, and the
 * storage test runs through the fake platform's files.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/language_file.h"
#include "platform/fake/fake_platform.h"

namespace morvanta::app {
namespace {

using common::MessageCatalog;

// Copies the characters byte for byte into the form ApplyLanguageText and PackLanguage take.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Every component that takes part, with its window, in the file's order.
struct Place {
  WindowId window;
  const Component* component;
};
std::vector<Place> Places() {
  std::vector<Place> places;
  // Windows come in LanguageFileWindows order and components in ComponentsOf order, which the
  // layout test holds equal to the file's line order; a hint of "-1" drops a component, leaving
  // 81.
  for (WindowId w : LanguageFileWindows())
    for (const Component& c : ComponentsOf(w))
      if (std::string(c.hint) != "-1") places.push_back({w, &c});
  return places;
}

// The template with every line after the marker given a prefix: a translation whose every
// text differs from the default.
std::string Prefixed(const std::string& text, const std::string& prefix) {
  std::string out;
  size_t at = 0;
  bool first = true;
  // Expects every line, the last included, to end in CR LF, as LanguageTemplate writes it; the
  // first line is the marker and stays bare so the result still reads as a language file.
  while (at < text.size()) {
    size_t cr = text.find("\r\n", at);
    std::string line = text.substr(at, cr - at);
    out += (first ? line : prefix + line) + "\r\n";
    first = false;
    // Steps over the two bytes of CR LF to the start of the next line.
    at = cr + 2;
  }
  return out;
}

// Texts and catalogue as a pair, compared whole.
struct Texts {
  ComponentTextTable components;
  MessageCatalog catalog;

  // Flattens the state into one vector: caption then hint for each Place, then every catalogue
  // entry from 0 to kSize-1, so one comparison shows whether an apply changed anything, entries no
  // line addresses included.
  std::vector<std::string> All() const {
    std::vector<std::string> all;
    for (const Place& p : Places()) {
      all.push_back(components.Caption(p.window, *p.component));
      all.push_back(components.Hint(p.window, *p.component));
    }
    for (int i = 0; i < MessageCatalog::kSize; ++i) all.push_back(catalog.Text(i));
    return all;
  }
};

TEST(LanguageFileLayout, TheTemplateHoldsEveryCaptionThenTheCatalogue) {
  Texts t;
  const std::string text = LanguageTemplate(t.components, t.catalog);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t cr = text.find("\r\n", at);
    ASSERT_NE(cr, std::string::npos) << "every line ends with CR LF";
    lines.push_back(text.substr(at, cr - at));
    at = cr + 2;
  }
  const auto places = Places();
  // Eight windows; the date label and the About labels (hint "-1") are not in the file.
  EXPECT_EQ(places.size(), 81u);
  EXPECT_EQ(ControlLineCount(t.components), places.size());
  // One marker, 81 caption lines (no hint lines, as no component shows a hint by default) and 179
  // catalogue lines: 261 in all.
  ASSERT_EQ(lines.size(), 1 + places.size() + 179);
  EXPECT_EQ(lines[0], "begin():");
  EXPECT_EQ(lines[1], "Morvanta Pro - SE");
  EXPECT_EQ(lines[2], "Scan for viruses");
  for (size_t i = 0; i < places.size(); ++i)
    EXPECT_EQ(lines[1 + i], places[i].component->caption);
  // Catalogue lines follow LanguageFileOrder rather than index order; the last one written is
  // entry 179.
  const auto& order = MessageCatalog::LanguageFileOrder();
  for (size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(lines[1 + places.size() + i], t.catalog.Text(order[i])) << order[i];
  EXPECT_EQ(lines.back(), "Build log about");
  // The main window's date label has hint "-1", so its caption never appears as a line.
  for (const std::string& line : lines) EXPECT_NE(line, "Last update: 13.7.2005");
}

TEST(LanguageFileLayout, HintLinesFollowTheirCaptionWhenAComponentShowsHints) {
  Texts t;
  // Showing hints gives the component a hint line right after its caption line.
  t.components.SetShowsHint(WindowId::Chooser, "scanButton", true);
  const Component& scan = ComponentsOf(WindowId::Chooser)[1];
  t.components.SetHint(WindowId::Chooser, scan, "Starts the scan");
  const std::string text = LanguageTemplate(t.components, t.catalog);
  EXPECT_NE(text.find("\r\nScan for viruses\r\nStarts the scan\r\nFull report log\r\n"),
            std::string::npos);

  Texts other;
  // The reading table must show the same hint: how many lines are expected depends on which
  // components show hints.
  other.components.SetShowsHint(WindowId::Chooser, "scanButton", true);
  // The template's last line would read as the end, so "extra" is added to serve as the end and
  // "Build log about" still lands in entry 179.
  std::string translated = text + "extra\r\n";
  // 15 is the length of "Starts the scan".
  translated.replace(translated.find("Starts the scan"), 15, "Startet die Suche");
  ASSERT_EQ(ApplyLanguageText(Bytes(translated), other.components, other.catalog).result,
            ApplyResult::Applied);
  EXPECT_EQ(other.components.Hint(WindowId::Chooser, scan), "Startet die Suche");
  EXPECT_EQ(other.catalog.Text(179), "Build log about");
}

TEST(LanguageFileApply, TemplatePackedAndReadBackRestoresTheTexts) {
  Texts original;
  const std::string text = LanguageTemplate(original.components, original.catalog);

  // A translation everywhere, then the template applied over it: the defaults are back,
  // except that the file's last line reads as the end.
  Texts t;
  // The prefixed template with "x" as the end line sets every addressed text to its "X " form.
  ASSERT_EQ(ApplyLanguageText(Bytes(Prefixed(text, "X ") + "x\r\n"), t.components, t.catalog).result,
            ApplyResult::Applied);
  EXPECT_EQ(t.catalog.Text(0), "X Sending log...");
  EXPECT_EQ(t.catalog.Text(179), "X Build log about");
  EXPECT_EQ(t.components.Caption(WindowId::LogOptimizer, ComponentsOf(WindowId::LogOptimizer)[5]),
            "X Cancel");

  const std::vector<uint8_t> packed = PackLanguage(Bytes(text));
  // Packing changes the bytes, and unpacking gives them back exactly.
  EXPECT_NE(packed, Bytes(text));
  EXPECT_EQ(UnpackLanguage(packed), Bytes(text));
  // The template as it is: its last line reads as the end, so the last text has no line
  // and the file is refused; the translation stays.
  const auto translated = t.All();
  const LanguageOutcome asIs = ApplyLanguageText(UnpackLanguage(packed), t.components, t.catalog);
  EXPECT_EQ(asIs.result, ApplyResult::TooFew);
  // 261 = marker + 81 captions + 179 entries: that last template line is taken as the end, leaving
  // one text short.
  EXPECT_EQ(asIs.line, 1 + Places().size() + 179);
  EXPECT_EQ(asIs.texts + 1, asIs.expected);
  EXPECT_EQ(t.All(), translated);
  const auto expected = original.All();

  // One more line after the last text: everything comes back.
  Texts again;
  ASSERT_TRUE(ApplyLanguageText(Bytes(Prefixed(text, "X ") + "x\r\n"), again.components,
                                again.catalog).Applied());
  EXPECT_NE(again.All(), expected);
  // An empty final line serves as the end, so all 260 texts are read and the defaults return.
  ASSERT_EQ(ApplyLanguageText(Bytes(text + "\r\n"), again.components, again.catalog).result,
            ApplyResult::Applied);
  EXPECT_EQ(again.All(), expected);
}

// The windows show UTF-8: a Windows-1252 line and a UTF-8 line of one file both arrive as
// UTF-8.
TEST(LanguageFileApply, TextsInTheOldCodePageOrInUtf8ArriveAsUtf8) {
  Texts t;
  std::string text = LanguageTemplate(t.components, t.catalog);
  const std::string first = t.catalog.Text(0), second = t.catalog.Text(1);
  const size_t at = text.find("\r\n" + first + "\r\n" + second + "\r\n");
  ASSERT_NE(at, std::string::npos);
  // The replaced span is both texts plus their three CR LF pairs (6 bytes); the new first line is
  // not valid UTF-8, the second is.
  text.replace(at, first.size() + second.size() + 6,
               "\r\nAuf Viren pr\xfc" "fen \x80\r\n\xd0\x9f\xd1\x91\xd1\x82\xd1\x80 \xe6\xad\xa3\r\n");
  ASSERT_EQ(ApplyLanguageText(Bytes(text + "\r\n"), t.components, t.catalog).result, ApplyResult::Applied);
  // The invalid line is read as Windows-1252, and each of its two high bytes becomes a multi-byte
  // UTF-8 sequence.
  EXPECT_EQ(t.catalog.Text(0), "Auf Viren pr\xc3\xbc" "fen \xe2\x82\xac");
  // The valid UTF-8 line passes through byte for byte.
  EXPECT_EQ(t.catalog.Text(1), "\xd0\x9f\xd1\x91\xd1\x82\xd1\x80 \xe6\xad\xa3");
}

TEST(LanguageFileApply, TranslatedFileSetsOnlyWhatItAddresses) {
  Texts t;
  // The trailing empty line is the end line, so every caption and catalogue line carries "DE ".
  const std::string text = Prefixed(LanguageTemplate(t.components, t.catalog), "DE ") + "\r\n";
  ASSERT_EQ(ApplyLanguageText(Bytes(text), t.components, t.catalog).result, ApplyResult::Applied);
  for (const Place& p : Places())
    EXPECT_EQ(t.components.Caption(p.window, *p.component), std::string("DE ") + p.component->caption);
  MessageCatalog defaults;
  for (int i = 0; i < MessageCatalog::kSize; ++i) {
    if (i == 169 || i >= MessageCatalog::kLanguageEntries)
      EXPECT_EQ(t.catalog.Text(i), defaults.Text(i)) << i;  // no line addresses these
    else
      EXPECT_EQ(t.catalog.Text(i), "DE " + defaults.Text(i)) << i;
  }
  // Components whose hint is "-1" keep their texts and take no line.
  const Component& date = ComponentsOf(WindowId::Main)[1];
  EXPECT_EQ(t.components.Caption(WindowId::Main, date), "Last update: 13.7.2005");
  const Component& drives = ComponentsOf(WindowId::FullScan)[3];
  // The FullScan drives label also has hint "-1" and keeps its caption, trailing blank included.
  EXPECT_EQ(t.components.Caption(WindowId::FullScan, drives), "Scan drives ");
}

TEST(LanguageFileApply, HeaderLinesBeforeTheMarkerChangeNothing) {
  Texts plain, headed;
  const std::string text =
      Prefixed(LanguageTemplate(plain.components, plain.catalog), "T ") + "\r\n";
  ASSERT_TRUE(ApplyLanguageText(Bytes(text), plain.components, plain.catalog).Applied());
  // Only an exact "begin():" line opens the texts: the one with a trailing blank is header, and
  // the 300-character header line escapes the 254-character limit, which holds only after the
  // marker.
  const std::string header =
      "Deutsch\r\nTranslated by someone\r\n\r\nbegin(): \r\n" + std::string(300, 'h') + "\r\n";
  ASSERT_EQ(ApplyLanguageText(Bytes(header + text), headed.components, headed.catalog).result,
            ApplyResult::Applied);
  EXPECT_EQ(headed.All(), plain.All());
}

TEST(LanguageFileApply, AFileWithoutTheMarkerIsRefusedWhole) {
  // A fixed seed makes the noise the same on every run.
  std::mt19937 random(16);
  std::string noise(5000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // Overwriting the first byte of each "begin():" found guarantees the noise holds no marker.
  for (size_t at = noise.find("begin():"); at != std::string::npos; at = noise.find("begin():"))
    noise[at] = 'B';
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"header only", "Deutsch\r\nSome text\r\n"},
      {"marker with a blank", "begin(): \r\nScan\r\n"},
      {"marker in other case", "Begin():\r\nScan\r\n"},
      {"marker inside a line", "xbegin():\r\nScan\r\n"},
      {"marker as the last line", "header\r\nbegin():\r\n"},
      {"marker without its line end", "header\r\nbegin():"},
      {"noise", noise},
  };
  // A marker needs at least one line after it: one that is the last line, or lacks its CR LF,
  // counts as none, and it must match in case and fill its whole line.
  for (const auto& c : cases) {
    Texts t;
    const auto before = t.All();
    EXPECT_EQ(ApplyLanguageText(Bytes(c.text), t.components, t.catalog).result, ApplyResult::NoMarker)
        << c.what;
    // Nothing is set before the refusal, so the defaults are untouched.
    EXPECT_EQ(t.All(), before) << c.what;
  }
}

// A file that does not give every text exactly one whole line would shift texts or set
// them to "_end"; it is refused whole and names the line at fault.
TEST(LanguageFileApply, AFileThatDoesNotFitIsRefusedWhole) {
  Texts design;
  const std::string full = Prefixed(LanguageTemplate(design.components, design.catalog), "Z ");
  const size_t expected = ExpectedLanguageTexts();
  const size_t lastText = 1 + expected;  // the marker is line 1
  // Replaces the content of the line at position, keeping its CR LF, and adds an empty end line.
  auto withText = [&](size_t position, const std::string& replacement) {
    std::string text = full;
    size_t at = 0;
    for (size_t line = 1; line < position; ++line) at = text.find("\r\n", at) + 2;
    text.replace(at, text.find("\r\n", at) - at, replacement);
    return text + "\r\n";
  };
  // Removes the line at position with its CR LF, so the file holds one text line fewer before the
  // added end line.
  auto without = [&](size_t position) {
    std::string text = full;
    size_t at = 0;
    for (size_t line = 1; line < position; ++line) at = text.find("\r\n", at) + 2;
    text.erase(at, text.find("\r\n", at) + 2 - at);
    return text + "\r\n";
  };
  const struct {
    const char* what;
    std::string text;
    ApplyResult result;
    // The line the outcome names; 0 when no marker is found.
    size_t line;
  } cases[] = {
      {"cut short after the marker", "begin():\r\n", ApplyResult::NoMarker, 0},
      {"three lines after the marker", "begin():\r\nEins\r\nZwei\r\nDrei\r\n",
       ApplyResult::TooFew, 4},
      {"the template as it is", full, ApplyResult::TooFew, lastText},
      {"one line too many", full + "one too many\r\nlast\r\n", ApplyResult::TooMany,
       lastText + 1},
      {"a caption line missing", without(3), ApplyResult::TooFew, lastText},
      {"a 255-character line", withText(5, std::string(255, 'a')), ApplyResult::LineTooLong, 5},
      {"a 300-byte line", withText(2, std::string(300, 'b')), ApplyResult::LineTooLong, 2},
      {"a 200 KB line", withText(lastText, std::string(200 * 1024, 'c')),
       ApplyResult::LineTooLong, lastText},
      {"a 200 KB line without line ends", "begin():\r\n" + std::string(200 * 1024, 'd') + "\r\n",
       ApplyResult::TooFew, 2},
  };
  for (const auto& c : cases) {
    Texts t;
    // A translation already in effect stays as it is.
    ASSERT_TRUE(ApplyLanguageText(Bytes(full + "\r\n"), t.components, t.catalog).Applied());
    const auto before = t.All();
    const LanguageOutcome outcome = ApplyLanguageText(Bytes(c.text), t.components, t.catalog);
    EXPECT_EQ(outcome.result, c.result) << c.what;
    EXPECT_EQ(outcome.line, c.line) << c.what;
    EXPECT_EQ(t.All(), before) << c.what;
    for (const std::string& text : t.All()) EXPECT_NE(text, "_end") << c.what;
  }
  // 260 texts: 81 captions and 179 catalogue entries.
  EXPECT_EQ(expected, Places().size() + 179);
}

// Editors save either line end; a file may even mix them.
TEST(LanguageFileApply, LineEndsOfCrLfOrLfAreBothRead) {
  Texts crlf;
  const std::string text = Prefixed(LanguageTemplate(crlf.components, crlf.catalog), "L ") + "\r\n";
  ASSERT_TRUE(ApplyLanguageText(Bytes(text), crlf.components, crlf.catalog).Applied());
  std::string lf = text, mixed = text;
  // Deletes the CR of every pair; the next search starts at the LF left in place.
  for (size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at))
    lf.erase(at, 1);
  // Deletes the CR of every second pair, so CR LF and bare LF alternate.
  for (size_t at = mixed.find("\r\n"), n = 0; at != std::string::npos;
       at = mixed.find("\r\n", at + 1), ++n)
    if (n % 2) mixed.erase(at, 1);
  for (const std::string& variant : {lf, mixed}) {
    Texts t;
    ASSERT_TRUE(ApplyLanguageText(Bytes(variant), t.components, t.catalog).Applied());
    // Both variants read exactly as the CR LF file does.
    EXPECT_EQ(t.All(), crlf.All());
    EXPECT_EQ(t.catalog.Text(0), "L Sending log...");
  }
}

// 254 characters is the longest line, counted in characters: a UTF-8 line takes more bytes.
TEST(LanguageFileApply, TheLongestLineIsTakenWhole) {
  std::string umlauts;
  // 254 two-byte characters make 508 bytes, still accepted as one line.
  for (int i = 0; i < 254; ++i) umlauts += "\xc3\xbc";
  for (const std::string& line : {std::string(254, 'a'), umlauts}) {
    Texts t;
    std::string text = LanguageTemplate(t.components, t.catalog) + "\r\n";
    // The first line after the marker holds the first place's caption.
    text.replace(text.find("\r\n") + 2, std::string("Morvanta Pro - SE").size(), line);
    ASSERT_TRUE(ApplyLanguageText(Bytes(text), t.components, t.catalog).Applied());
    const auto places = Places();
    EXPECT_EQ(t.components.Caption(places[0].window, *places[0].component), line);
    // Entry 179 keeping its default shows the long line did not shift any later text.
    EXPECT_EQ(t.catalog.Text(179), "Build log about");
  }
}

TEST(LanguageFileApply, AnEmptiedCaptionLeavesTheSameFileALineTooMany) {
  Texts t;
  std::string text = LanguageTemplate(t.components, t.catalog);
  // The chooser's title emptied.
  const std::string title = "\r\nWelcome, Morvanta Pro\r\n";
  // Leaves an empty line where the title was.
  text.replace(text.find(title), title.size(), "\r\n\r\n");
  text += "\r\n";
  // The empty line is read as the title, setting its caption to an empty text.
  ASSERT_EQ(ApplyLanguageText(Bytes(text), t.components, t.catalog).result, ApplyResult::Applied);
  const auto& chooser = ComponentsOf(WindowId::Chooser);
  EXPECT_EQ(t.components.Caption(WindowId::Chooser, chooser[0]), "");
  EXPECT_EQ(t.components.Caption(WindowId::Chooser, chooser[1]), "Scan for viruses");
  EXPECT_EQ(t.catalog.Text(179), "Build log about");
  // A component with an empty caption takes no line, so 80 caption lines are now expected.
  EXPECT_EQ(ControlLineCount(t.components), Places().size() - 1);

  // The same file again: the title takes no line now, so the file has one line left over
  // and is refused rather than read one position early.
  const Texts before = t;
  const LanguageOutcome again = ApplyLanguageText(Bytes(text), t.components, t.catalog);
  EXPECT_EQ(again.result, ApplyResult::TooMany);
  // 261 texts found against 260 expected.
  EXPECT_EQ(again.texts, again.expected + 1);
  EXPECT_EQ(t.All(), before.All());
}

TEST(LanguageFileStorage, TemplateWrittenReadAndDamagedFiles) {
  platform::fake::FakePlatform machine;
  machine.files.MakeFolders("C:\\Morvanta\\Languages");
  Texts t;
  // The template is written plain, not packed.
  ASSERT_TRUE(WriteLanguageTemplate(machine.files, "C:\\Morvanta\\Default.txt", t.components,
                                    t.catalog));
  auto written = machine.files.ReadAll("C:\\Morvanta\\Default.txt");
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, Bytes(LanguageTemplate(t.components, t.catalog)));
  // Writing fails when the folder does not exist.
  EXPECT_FALSE(WriteLanguageTemplate(machine.files, "C:\\Missing\\Default.txt", t.components,
                                     t.catalog));

  // Packed as the program reads it.
  std::string translated = Prefixed(LanguageTemplate(t.components, t.catalog), "L ") + "\r\n";
  const auto packed = PackLanguage(Bytes(translated));
  machine.files.PutFile("C:\\Morvanta\\Languages\\L.vlng", std::string(packed.begin(), packed.end()));
  ASSERT_EQ(ApplyLanguageFile(machine.files, "C:\\Morvanta\\Languages\\L.vlng", t.components,
                              t.catalog).result,
            ApplyResult::Applied);
  EXPECT_EQ(t.catalog.Text(2), "L Error");

  Texts fresh;
  const auto before = fresh.All();
  // A missing file gives CannotRead and sets nothing.
  EXPECT_EQ(ApplyLanguageFile(machine.files, "C:\\Morvanta\\Languages\\None.vlng",
                              fresh.components, fresh.catalog).result,
            ApplyResult::CannotRead);
  // The plain template is not a language file: unscrambled it is noise without a marker.
  EXPECT_EQ(ApplyLanguageFile(machine.files, "C:\\Morvanta\\Default.txt", fresh.components,
                              fresh.catalog).result,
            ApplyResult::NoMarker);
  EXPECT_EQ(fresh.All(), before);

  // Cut short anywhere, or with bytes flipped: refused, or applied as far as it reads;
  // never more than the texts it addresses.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> damaged = packed;
    // Cut to a random length from 0 up to the whole file; odd rounds also flip three bytes.
    damaged.resize(random() % (packed.size() + 1));
    if (!damaged.empty() && round % 2)
      for (int flips = 0; flips < 3; ++flips) damaged[random() % damaged.size()] ^= 0x5A;
    Texts d;
    const ApplyResult result = ApplyLanguageText(UnpackLanguage(damaged), d.components, d.catalog).result;
    // CannotRead belongs to reading the file, so text unpacked from any bytes is judged on its
    // lines alone.
    EXPECT_NE(result, ApplyResult::CannotRead);
    // Entries 169 and 180 keep their defaults however the damaged file reads, as no line addresses
    // them.
    EXPECT_EQ(d.catalog.Text(180), "Startup ");
    EXPECT_EQ(d.catalog.Text(169), "");
  }
}

}  // namespace
}  // namespace morvanta::app
