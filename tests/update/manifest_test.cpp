// The manifest lines of the update list: what is read, what makes the whole manifest
// unreadable, and what the publisher writes reads back the same.
#include <gtest/gtest.h>

#include <string>

#include "update/manifest.h"
#include "update/signature.h"
#include "update/update_list.h"

namespace morvanta::update {
namespace {

const std::string kHash(64, 'a');

// Two known-answer checks on Sha256Of: a three-byte input, and an empty input passed as a null
// pointer with length zero, which must still give the digest of no bytes.
TEST(UpdateManifest, Sha256KnownAnswers) {
  const std::string abc = "abc";
  EXPECT_EQ(KeyToHex(Sha256Of(reinterpret_cast<const uint8_t*>(abc.data()), abc.size())),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(KeyToHex(Sha256Of(nullptr, 0)),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(UpdateManifest, Forms) {
  // Every readable manifest needs a nonzero sequence and a publication time. Each case below
  // appends file lines to this head or drops one of its lines.
  const std::string head = "sequence 7\r\npublished 1765584000\r\n";
  struct Case {
    const char* what;
    std::string text;
    bool readable;
    size_t files;
  };
  // One bad line makes ReadManifest refuse the whole text rather than skip that line. A piece line
  // carries its number before its size, so "piece 6 5" is piece 6 of 5 bytes. Its path must end in
  // that number: piece 6 at "/upd/6.htm" reads, but at "/upd/7.htm" it does not. The "every role"
  // case ends one line with a bare "\n", so both line endings are read.
  const Case cases[] = {
      {"no files", head, true, 0},
      {"every role", head + "file database 10 " + kHash + " /updr2/files2.htm\r\nfile piece 6 5 " +
                         kHash + " /updr2/upd/6.htm\nfile program 3 " + kHash +
                         " /updr2/kavup.htm\r\n",
       true, 3},
      {"other kinds of line and blank lines", head + "\r\nmirror x\r\n", true, 0},
      {"no sequence", "published 1\r\n", false, 0},
      {"sequence 0", "sequence 0\r\npublished 1\r\n", false, 0},
      {"no publication time", "sequence 1\r\n", false, 0},
      {"sequence twice", head + "sequence 8\r\n", false, 0},
      {"sequence not a number", "sequence 7x\r\npublished 1\r\n", false, 0},
      {"sequence beyond 64 bits", "sequence 99999999999999999999\r\npublished 1\r\n", false, 0},
      {"a role twice", head + "file database 10 " + kHash + " /updr2/files2.htm\r\nfile database 11 " +
                           kHash + " /updr2/files2.htm\r\n",
       false, 0},
      {"a piece under another's path", head + "file piece 6 5 " + kHash + " /updr2/upd/7.htm\r\n",
       false, 0},
      {"the program under the list's path", head + "file program 5 " + kHash + " /updr2/list.htm\r\n",
       false, 0},
      {"piece 0", head + "file piece 0 5 " + kHash + " /updr2/upd/0.htm\r\n", false, 0},
      {"short hash", head + "file database 10 abc /updr2/files2.htm\r\n", false, 0},
      {"no size", head + "file database " + kHash + " /updr2/files2.htm\r\n", false, 0},
      {"two blanks", head + "file database  10 " + kHash + " /updr2/files2.htm\r\n", false, 0},
      {"unknown role", head + "file picture 10 " + kHash + " /updr2/files2.htm\r\n", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto manifest = ReadManifest(c.text);
    // This is an assert inside the loop, so the first case read the wrong way ends the test and
    // the cases after it go unchecked.
    ASSERT_EQ(manifest.has_value(), c.readable);
    if (manifest) {
      EXPECT_EQ(manifest->files.size(), c.files);
    }
  }
}

TEST(UpdateManifest, WrittenLinesReadBackAndFindEachRole) {
  // The fields in order are sequence, publication time and file entries. An entry holds role,
  // number, size and SHA-256 digest, and the database entry uses number 0.
  Manifest written{12, 1765584000, {}};
  const std::string database = "database bytes", piece = "piece bytes";
  written.files.push_back({FileRole::Database, 0, database.size(),
                           Sha256Of(reinterpret_cast<const uint8_t*>(database.data()), database.size())});
  written.files.push_back({FileRole::Piece, 9, piece.size(),
                           Sha256Of(reinterpret_cast<const uint8_t*>(piece.data()), piece.size())});
  const std::string text = ManifestText(written);
  // "piece bytes" is 11 bytes long, so the written line must name piece 9 and then size 11.
  EXPECT_NE(text.find("file piece 9 11 "), std::string::npos) << text;
  const auto read = ReadManifest(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->sequence, 12u);
  EXPECT_EQ(read->published, 1765584000u);
  // Find matches both role and number: piece 8 is absent, and the program role, never written,
  // gives a null entry.
  ASSERT_TRUE(read->Find(FileRole::Piece, 9));
  EXPECT_FALSE(read->Find(FileRole::Piece, 8));
  EXPECT_FALSE(read->Find(FileRole::Program));
  const auto* entry = read->Find(FileRole::Database);
  ASSERT_TRUE(entry);
  const auto* bytes = reinterpret_cast<const uint8_t*>(database.data());
  EXPECT_TRUE(Matches(*entry, bytes, database.size()));
  // A length one byte short fails even though the bytes that remain are the same.
  EXPECT_FALSE(Matches(*entry, bytes, database.size() - 1));
  std::string flipped = database;
  // This flips one bit and keeps the length, so only the digest check can reject it.
  flipped[3] ^= 1;
  EXPECT_FALSE(Matches(*entry, reinterpret_cast<const uint8_t*>(flipped.data()), flipped.size()));
  // The piece's bytes are not the database's, whatever their signature.
  EXPECT_FALSE(Matches(*entry, reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));

  // In the list: after the six lines, which read as before.
  const std::string list = "Morvanta Pro\r\ndate\r\nversion\r\n\r\n1\r\n3\r\n" + text;
  // The manifest follows the six older lines. The fifth line, "1", reads as a log upload wanted
  // and the sixth, "3", as lowestLine.
  const auto parsed = ReadUpdateList(reinterpret_cast<const uint8_t*>(list.data()), list.size());
  ASSERT_TRUE(parsed && parsed->manifest);
  EXPECT_EQ(parsed->lowestLine, "3");
  EXPECT_TRUE(parsed->logUploadWanted);
  EXPECT_EQ(parsed->manifest->sequence, 12u);
  const std::string sixOnly = "Morvanta Pro\r\ndate\r\nversion\r\n\r\n1\r\n3\r\n";
  // A list with only its six lines still reads; it just carries no manifest.
  const auto old = ReadUpdateList(reinterpret_cast<const uint8_t*>(sixOnly.data()), sixOnly.size());
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->manifest);
}

}  // namespace
}  // namespace morvanta::update
