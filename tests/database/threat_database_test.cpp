/*
 * Tests ThreatDatabase on the fake platform's in-memory files: loading files.dat in either stored
 * form, failed loads that keep the content and the read position, replacing the database with a
 * full download, saving to the scrambled form without harming the old file on failure, reading
 * lines through a 255-character window that ends at "_end", reading the date line, merging update
 * pieces, and finding the program folder. Text is set directly with SetText or loaded from a file,
 * and the line reader moves over it with Rewind, Seek and ReadDatabaseLine. The fixture keeps one
 * fake machine and one database for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/message_catalog.h"
#include "database/container.h"
#include "database/threat_database.h"
#include "platform/fake/fake_platform.h"
#include "test_util.h"

namespace morvanta::database {
namespace {

using testing::Bytes;
using testing::CrLf;
using testing::DateLine;
using testing::Text;

// Ends in a backslash, so Path can append a file name directly.
constexpr char kFolder[] = "C:\\Program Files\\Morvanta Pro\\";
// Built with DateLine('2'); other tests build later dates with DateLine('3') and up, which marks
// each text's origin in the results.
const std::string kDate = DateLine('2');
// A date line, a section line, one entry and the end line.
const std::string kText = CrLf({kDate, "[Start]", "[Worm.A]:%%wt%%\\a.exe", "_end"});

// PackDatabase output as a string, the packed form that files.dat can hold.
std::string Packed(const std::string& text) {
  return Text(PackDatabase(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// PackPiece output as a string: the scrambled form that update pieces use and that SaveScrambled
// writes.
std::string Piece(const std::string& text) {
  return Text(PackPiece(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The files reference is declared after machine, so it is initialised once machine exists.
class ThreatDatabaseTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return kFolder + name; }
  platform::fake::FakePlatform machine;
  platform::fake::FakeFiles& files = machine.files;
  ThreatDatabase db;
};

using ThreatDatabaseLoad = ThreatDatabaseTest;

// Each form is loaded into a new database, so the text from the first pass cannot make the second
// pass succeed.
TEST_F(ThreatDatabaseLoad, BothFormsOfFilesDatGiveTheSameText) {
  for (const auto& content : {Packed(kText), Piece(kText)}) {
    files.PutFile(Path("files.dat"), content);
    ThreatDatabase fresh;
    const LoadResult result = fresh.LoadDatabase(files, Path("files.dat"));
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(Text(fresh.Content()), kText);
    // A load starts reading from the beginning of the new text.
    EXPECT_EQ(fresh.Position(), 0u);
  }
}

TEST_F(ThreatDatabaseLoad, UnreadableFileFailsAndKeepsTheContent) {
  files.PutFile(Path("files.dat"), Packed(kText));
  ASSERT_TRUE(db.LoadDatabase(files, Path("files.dat")).ok());
  // A position other than 0, so a failed load can be shown to keep it.
  db.Seek(7);
  // A folder named like a file: it exists but cannot be opened as a file, unlike missing.dat,
  // which does not exist at all.
  files.MakeFolders(Path("folder.dat"));
  for (const std::string name : {"missing.dat", "folder.dat"}) {
    SCOPED_TRACE(name);
    const LoadResult result = db.LoadDatabase(files, Path(name));
    EXPECT_EQ(result.error, LoadError::CannotOpen);
    // The message must name the file that could not be opened.
    EXPECT_NE(result.message.find(Path(name)), std::string::npos) << result.message;
    EXPECT_EQ(Text(db.Content()), kText);
    EXPECT_EQ(db.Position(), 7u);
  }
}

// filess.dat, the full download, must replace the database in memory and then be removed from the
// disk.
TEST_F(ThreatDatabaseLoad, ReplacesWithTheFullDownload) {
  files.PutFile(Path("files.dat"), Packed(kText));
  const std::string newer = CrLf({DateLine('3'), "[Worm.B]:%%wt%%\\b.exe", "_end"});
  files.PutFile(Path("filess.dat"), Packed(newer));
  EXPECT_TRUE(ReplaceWithFullDownload(db, files, kFolder).ok());
  EXPECT_EQ(Text(db.Content()), newer);
  EXPECT_FALSE(files.Exists(Path("filess.dat")));

  // Nothing downloaded: the database on disk and in memory stays, and the failure says so.
  const LoadResult missing = ReplaceWithFullDownload(db, files, kFolder);
  // A second call with no download waiting fails, and both the text in memory and files.dat on
  // disk stay as the first replacement left them.
  EXPECT_EQ(missing.error, LoadError::CannotReplace);
  EXPECT_NE(missing.message.find(Path("files.dat")), std::string::npos) << missing.message;
  EXPECT_EQ(Text(db.Content()), newer);
  EXPECT_EQ(Text(*files.ReadAll(Path("files.dat"))), Packed(newer));

  // The old file cannot be replaced (another program holds it open): it stays whole.
  files.PutFile(Path("filess.dat"), Packed(kText));
  {
    // A read handle kept open for this scope, so files.dat cannot be replaced while the call runs.
    auto held = files.Open(Path("files.dat"), platform::OpenMode::Read);
    EXPECT_EQ(ReplaceWithFullDownload(db, files, kFolder).error, LoadError::CannotReplace);
  }
  // Once the handle is released, files.dat still holds the earlier text, undamaged.
  EXPECT_EQ(Text(*files.ReadAll(Path("files.dat"))), Packed(newer));
  EXPECT_EQ(Text(db.Content()), newer);
}

// The message is "Cannot open file", the quoted path and then the system's own text for the
// failure, here the one for a missing file.
TEST_F(ThreatDatabaseLoad, TheErrorNamesTheSystemsReason) {
  const LoadResult result = db.LoadDatabase(files, Path("absent.dat"));
  EXPECT_EQ(result.message, "Cannot open file \"" + Path("absent.dat") +
                                "\". The system cannot find the file specified.");
}

using DatabaseSave = ThreatDatabaseTest;

// Only 8 bytes of free space, so writing the new file stops part way.
TEST_F(DatabaseSave, AFailedSaveLeavesTheFileAsItWas) {
  files.PutFile(Path("files.dat"), Packed(kText));
  db.SetText(Bytes(CrLf({DateLine('5'), "_end"})));
  files.SetFreeSpace(8);  // the disk fills up part way
  EXPECT_FALSE(db.SaveScrambled(files, Path("files.dat")));
  // The old files.dat is still whole.
  EXPECT_EQ(Text(*files.ReadAll(Path("files.dat"))), Packed(kText));
  // The partly written files.dat.new is removed after the failure.
  EXPECT_FALSE(files.Exists(Path("files.dat.new")));
}

TEST_F(DatabaseSave, ThenLoadGivesTheSameText) {
  db.SetText(Bytes(kText));
  ASSERT_TRUE(db.SaveScrambled(files, Path("files.dat")));
  const auto saved = files.ReadAll(Path("files.dat"));
  ASSERT_TRUE(saved);
  // SaveScrambled writes the PackPiece form, which the load test above accepts as files.dat.
  EXPECT_EQ(Text(*saved), Piece(kText));  // scrambled, not compressed
  ThreatDatabase loaded;
  ASSERT_TRUE(loaded.LoadDatabase(files, Path("files.dat")).ok());
  EXPECT_EQ(Text(loaded.Content()), kText);
}

// Reads from the start until the first "_end" (at most 20 lines).
std::vector<std::string> ReadAll(ThreatDatabase& db) {
  // Rewinds first and stops at the first "_end" or after 20 lines, so a reader that never returned
  // "_end" cannot loop for ever.
  std::vector<std::string> lines;
  db.Rewind();
  while (lines.size() < 20) {
    lines.push_back(db.ReadDatabaseLine());
    if (lines.back() == "_end") break;
  }
  return lines;
}

// The reader takes at most 255 characters at a time and always returns "_end" for the last line of
// the text, so a last entry without its own end line is never seen.
TEST(LineReader, ReadsLinesAsTheScanSeesThem) {
  const std::string a255(255, 'a'), b254(254, 'b');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // Traced for 300 bytes: the first read fills the window with 255 'a', the next returns the
  // remaining 45 up to the CR LF, then "E", then "_end".
  const Case cases[] = {
      {"date line, entry, end line", CrLf({"D", "E1", "_end"}), {"D", "E1", "_end"}},
      {"last entry without end line is lost", CrLf({"D", "E1", "E2"}), {"D", "E1", "_end"}},
      {"final line without CR LF is lost", "D\r\nE1\r\nE2", {"D", "E1", "_end"}},
      {"CR as the last byte", "D\r\nE1\r", {"D", "_end"}},
      {"empty text", "", {"_end"}},
      {"short text without CR", "abc", {"_end"}},
      {"line of 254 bytes", CrLf({"D", b254, "_end"}), {"D", b254, "_end"}},
      // 255 bytes fill the window before the CR is seen; the CR LF then reads as an empty
      // line.
      {"line of 255 bytes", CrLf({a255, "E", "_end"}), {a255, "", "E", "_end"}},
      {"line of 300 bytes",
       CrLf({std::string(300, 'a'), "E", "_end"}),
       {a255, std::string(45, 'a'), "E", "_end"}},
      {"long text without CR", std::string(600, 'a'), {a255, a255, "_end"}},
      {"lone LF belongs to the line", CrLf({"D", "a\nb", "_end"}), {"D", "a\nb", "_end"}},
      {"empty line", CrLf({"D", "", "E", "_end"}), {"D", "", "E", "_end"}},
  };
  // Each case gets its own database, so no position carries over from the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThreatDatabase db;
    db.SetText(Bytes(c.text));
    EXPECT_EQ(ReadAll(db), c.lines);
    // The end stays the end.
    EXPECT_EQ(db.ReadDatabaseLine(), "_end");
    EXPECT_EQ(db.ReadDatabaseLine(), "_end");
    // The position never moves past the end of the text.
    EXPECT_LE(db.Position(), db.Size());
  }
}

// Lines are counted in characters when they are UTF-8: 254 Cyrillic characters (508 bytes) fit in
// one read, while 300 give 255 characters and then the remaining 45, which are 90 bytes; a line
// that is not UTF-8 is read in the legacy code page and returned as UTF-8.
TEST(LineReader, CountsCharactersOfUtf8AndReadsOldLinesInTheLegacyCodePage) {
  std::string zh254, zh300;
  for (int i = 0; i < 254; ++i) zh254 += "ж";
  for (int i = 0; i < 300; ++i) zh300 += "ж";
  ThreatDatabase db;
  db.SetText(Bytes(CrLf({"D", zh254, zh300, "C:\\M\xFCller\\x.exe", "E", "_end"})));
  EXPECT_EQ(ReadAll(db), (std::vector<std::string>{"D", zh254, zh254 + "ж", zh300.substr(0, 45 * 2),
                                                   "C:\\Müller\\x.exe", "E", "_end"}));
  // A text without any CR: runs of 255 characters, never a character cut in two.
  db.SetText(Bytes(zh300 + zh300));
  const auto runs = ReadAll(db);
  ASSERT_EQ(runs.size(), 3u);
  // 510 bytes each: exactly 255 two-byte characters, so no run ends inside a character.
  EXPECT_EQ(runs[0].size(), 255u * 2);
  EXPECT_EQ(runs[1].size(), 255u * 2);
}

// A position beyond the text does not fail; the next read returns "_end", and Rewind returns to
// the date line.
TEST(LineReader, PositionPastTheEndReadsAsTheEnd) {
  ThreatDatabase db;
  db.SetText(Bytes(kText));
  db.Seek(kText.size() + 100);
  EXPECT_EQ(db.ReadDatabaseLine(), "_end");
  db.Rewind();
  EXPECT_EQ(db.ReadDatabaseLine(), kDate);
}

// DatabaseDate returns the first line, or the catalogue's "Error" text when there is no CR within
// the first 255 bytes.
TEST(DatabaseDate, IsTheFirstLineOrError) {
  const common::MessageCatalog catalog;
  struct Case {
    const char* name;
    std::string text;
    std::string date;
  };
  const Case cases[] = {
      {"database", kText, kDate},
      {"date line alone", CrLf({kDate}), kDate},
      {"empty", "", "Error"},
      {"no CR", kDate, "Error"},
      {"no CR within 255 bytes", std::string(300, 'x') + "\r\n_end\r\n", "Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThreatDatabase db;
    db.SetText(Bytes(c.text));
    // Moves to the middle first and reads twice, which shows DatabaseDate always starts from the
    // beginning, whatever the position before the call or after the first read.
    db.Seek(c.text.size() / 2);  // read again from the start each time
    EXPECT_EQ(db.DatabaseDate(catalog), c.date);
    EXPECT_EQ(db.DatabaseDate(catalog), c.date);
  }
}

using UpdatePiece = ThreatDatabaseTest;

// Each piece's date line replaces the database's date line, and its entries are added after the
// existing entries, just before "_end"; two pieces in a row accumulate.
TEST_F(UpdatePiece, ReplacesTheDateLineAndAppendsBeforeTheNewEndLine) {
  db.SetText(Bytes(CrLf({kDate, "[Worm.A]:%%wt%%\\a.exe", "_end"})));
  files.PutFile(
      Path("Upd.dat"),
      Piece(CrLf({DateLine('3'), "[Worm.B]:%%wt%%\\b.exe", "[Worm.C]:%%wt%%\\c.exe", "_end"})));
  ASSERT_TRUE(db.ApplyUpdatePiece(files, Path("Upd.dat")));
  files.PutFile(Path("Upd.dat"), Piece(CrLf({DateLine('4'), "[Worm.D]:%%wt%%\\d.exe", "_end"})));
  ASSERT_TRUE(db.ApplyUpdatePiece(files, Path("Upd.dat")));
  EXPECT_EQ(Text(db.Content()),
            CrLf({DateLine('4'), "[Worm.A]:%%wt%%\\a.exe", "[Worm.B]:%%wt%%\\b.exe",
                  "[Worm.C]:%%wt%%\\c.exe", "[Worm.D]:%%wt%%\\d.exe", "_end"}));
}

// 33 characters of date line and CR LF make 35 bytes, and "_end" with CR LF makes 6, so 41 bytes
// is the shortest piece; scrambling keeps the length, so the scrambled piece is 41 bytes too.
TEST_F(UpdatePiece, ShortestPieceOnShortestDatabaseOnlyChangesTheDate) {
  db.SetText(Bytes(CrLf({kDate, "_end"})));
  const std::string piece = Piece(CrLf({DateLine('5'), "_end"}));
  ASSERT_EQ(piece.size(), 41u);
  ASSERT_TRUE(db.ApplyUpdatePieceBytes(reinterpret_cast<const uint8_t*>(piece.data()), 41));
  EXPECT_EQ(Text(db.Content()), CrLf({DateLine('5'), "_end"}));
}

// Each refused case must leave the database text exactly as it was.
TEST_F(UpdatePiece, RefusesWhatItCannotMergeAndKeepsTheDatabase) {
  const std::string database = CrLf({kDate, "[Worm.A]:%%wt%%\\a.exe", "_end"});
  const std::string piece = CrLf({DateLine('3'), "[Worm.B]:%%wt%%\\b.exe", "_end"});
  struct Case {
    const char* name;
    std::string database;
    // Stored here in plain text and scrambled only when written to the file.
    std::string piece;  // plain; scrambled for the file
  };
  const Case cases[] = {
      {"piece of 40 bytes", database, piece.substr(0, 40)},
      {"empty piece", database, ""},
      {"piece without CR", database, std::string(60, 'p')},
      {"piece whose only CR ends it", database, std::string(60, 'p') + "\r"},
      // The date line is copied over the database's as 33 characters and CR LF: one of
      // 34 or 32 would eat into the first entry or leave part of the old date.
      {"date line of 34 characters", database, CrLf({DateLine('3') + "x", "[W.B]:%%wt%%\\b.exe", "_end"})},
      {"date line of 32 characters", database, CrLf({DateLine('3').substr(1), "[W.B]:%%wt%%\\b.exe", "_end"})},
      {"date line ended by CR alone", database, DateLine('3') + "\r[W.B]:%%wt%%\\b.exe\r\n_end\r\n"},
      {"database of 40 bytes", database.substr(0, 40), piece},
      {"empty database", "", piece},
  };
  // A new database for each case, so a change made by a case that wrongly succeeded cannot affect
  // the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThreatDatabase db;
    db.SetText(Bytes(c.database));
    files.PutFile(Path("Upd.dat"), Piece(c.piece));
    EXPECT_FALSE(db.ApplyUpdatePiece(files, Path("Upd.dat")));
    EXPECT_EQ(Text(db.Content()), c.database);
  }
  // A piece file that does not exist is refused in the same way.
  db.SetText(Bytes(database));
  EXPECT_FALSE(db.ApplyUpdatePiece(files, Path("missing.dat")));
  EXPECT_EQ(Text(db.Content()), database);
}

// The folder is the module path up to and including its last backslash; a path without any
// backslash gives an empty folder.
TEST(ProgramFolder, IsTheExecutablePathWithoutItsName) {
  struct Case {
    const char* module;
    const char* folder;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Morvanta Pro\\morvanta.exe", "C:\\Program Files\\Morvanta Pro\\"},
      {"C:\\morvanta.exe", "C:\\"},
      {"\\\\server\\share\\tools\\morvanta.exe", "\\\\server\\share\\tools\\"},
      {"morvanta.exe", ""},
  };
  for (const auto& c : cases) {
    // A new fake machine for each case, so the module path set for one case cannot leak into the
    // next.
    platform::fake::FakePlatform machine;
    machine.system.SetModulePath(c.module);
    EXPECT_EQ(ProgramFolder(machine.system), c.folder) << c.module;
  }
}

}  // namespace
}  // namespace morvanta::database
