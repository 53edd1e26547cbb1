// The database update without questions, on the made-up machine and network: the partial
// and the whole path, and every download that is not signed by the maker, cut short or
// damaged refused with "files.dat" left as it was.
#include <gtest/gtest.h>

#include <string>

#include "app/server_settings.h"
#include "runs/database_update.h"
#include "signed_site.h"

namespace morvanta::runs {
namespace {

using namespace update_testing;

class DatabaseUpdate : public SignedSite {};

// The local counter is 5 and the list names database 7 with lowest piece 3. Since 3 <= 5, pieces 6
// and 7 can be merged. The whole database is served as well, but it must never be asked for.
TEST_F(DatabaseUpdate, PiecesFromTheLocalCounterOnAreMergedAndSavedOnce) {
  ServeList(7, "3");
  ServePiece(6);
  ServePiece(7);
  ServeWhole(7);
  const auto r = UpdateDatabase(session);
  ASSERT_EQ(r.outcome, UpdateOutcome::Updated) << r.error;
  EXPECT_FALSE(r.whole);
  EXPECT_EQ(r.piecesApplied, 2u);
  EXPECT_TRUE(Requested("/updr2/upd/6.htm") && Requested("/updr2/upd/7.htm"));
  EXPECT_FALSE(Requested("/updr2/files2.htm"));
  // Merging the local file with pieces 6 and 7 must give exactly the text of the whole database 7.
  EXPECT_EQ(LoadedText(), WholeText(7));
  EXPECT_EQ(session.DatabaseDate(), DateLine(7));
  EXPECT_TRUE(session.LogUploadWanted());
  // Success still reports UpdateOffered, because the check found something newer. Only the second
  // run below, with nothing newer, reports UpToDate.
  EXPECT_EQ(session.LastUpdateCheck(), app::UpdateCheckState::UpdateOffered);
  EXPECT_EQ(r.listPublished, manifest.published);  // for the console's word on its age
  // The downloaded list, the piece file and their signatures are temporary and must be gone after
  // success.
  for (const char* left : {"list.htm", "Upd.dat", "Upd.dat.sig", "list.htm.sig"})
    EXPECT_FALSE(fake.files.Exists(kFolder + left)) << left;

  // Checked again: up to date.
  fake.internet.ClearRequests();
  // The list still names 7 and the local database is now 7, so this run finds nothing to take.
  EXPECT_EQ(UpdateDatabase(session).outcome, UpdateOutcome::UpToDate);
  EXPECT_EQ(session.LastUpdateCheck(), app::UpdateCheckState::UpToDate);
}

TEST_F(DatabaseUpdate, TheWholeDatabaseWhenTheCountersDoNotAllowPieces) {
  const struct Case {
    const char* name;
    // A "lowest" of 6 is above the local 5, so pieces cannot bridge the gap. An empty or
    // non-numeric lowest line also sends the update to the whole database.
    std::string lowest;
  } cases[] = {{"lowest above local", "6"}, {"no line 6", ""}, {"line 6 no number", "x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ServeList(7, c.lowest);
    ServeWhole(7);
    // Requests are cleared after serving, so Requested sees only what UpdateDatabase itself
    // fetched.
    fake.internet.ClearRequests();
    const auto r = UpdateDatabase(session);
    ASSERT_EQ(r.outcome, UpdateOutcome::Updated) << r.error;
    EXPECT_TRUE(r.whole);
    EXPECT_FALSE(Requested("/updr2/upd/6.htm"));
    EXPECT_EQ(LoadedText(), WholeText(7));
    // "filess.dat" is where the whole download lands. It must not be left beside the saved
    // "files.dat".
    EXPECT_FALSE(fake.files.Exists(kFolder + "filess.dat"));
  }
}

// Each case spoils one download in a different way. Every case must end Failed with an error text
// and leave the file, the session's date and the loaded text exactly as they were.
TEST_F(DatabaseUpdate, WhatIsNotTheMakersChangesNothing) {
  const struct Case {
    const char* name;
    void (*arrange)(DatabaseUpdate&);
  } cases[] = {
      {"tampered list", [](DatabaseUpdate& t) {
         t.ServeList(7, "");
         t.ServeWhole(7);
         // This replaces the list's body after it was signed, claiming counter 9, so the served
         // signature no longer matches the bytes.
         t.fake.internet.Put(kHost, update::kListPath,
                             "Morvanta Pro\r\n" + DateLine(9) + "\r\n" + update::kProgramVersion +
                                 "\r\n\r\n1\r\n\r\n");
       }},
      {"tampered piece", [](DatabaseUpdate& t) {
         t.ServeList(6, "3");
         t.ServePiece(6, /*signedByMaker=*/false);
       }},
      {"tampered database", [](DatabaseUpdate& t) {
         t.ServeList(7, "");
         t.ServeWhole(7, /*signedByMaker=*/false);
       }},
      {"missing signature", [](DatabaseUpdate& t) {
         t.ServeList(7, "");
         t.ServeWhole(7);
         // The list and the database are intact, but the database's signature file is removed, so
         // there is nothing to check it against.
         t.fake.internet.Remove(kHost, update::SignaturePath(update::kWholeDatabasePath));
       }},
      {"cut short", [](DatabaseUpdate& t) {
         t.ServeList(7, "");
         t.ServeWhole(7);
         // This fetches the honest database through the fake and puts back only its first half
         // while announcing the full length. For example, n = 1000 serves 500 bytes but announces
         // 1000.
         platform::HttpRequest request;
         request.host = kHost;
         request.path = update::kWholeDatabasePath;
         const auto whole = t.fake.internet.Send(request);
         platform::fake::FakeInternet::Resource cut;
         std::vector<uint8_t> buffer(1 << 16);
         const size_t n = *whole->Read(buffer.data(), buffer.size());
         cut.body.assign(buffer.begin(), buffer.begin() + n / 2);
         cut.announcedLength = n;
         t.fake.internet.Put(kHost, update::kWholeDatabasePath, cut);
       }},
      {"signed but damaged", [](DatabaseUpdate& t) {
         t.ServeList(7, "");
         // Serve signs these 300 bytes properly, so the signature holds. The run must still fail,
         // because the bytes are not a packed database.
         t.Serve(update::kWholeDatabasePath, Bytes(300, 'x'));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::string before = FilesDat();
    c.arrange(*this);
    const auto r = UpdateDatabase(session);
    EXPECT_EQ(r.outcome, UpdateOutcome::Failed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(FilesDat(), before);
    EXPECT_EQ(session.DatabaseDate(), DateLine(5));
    EXPECT_EQ(LoadedText(), localText_);
    for (const char* left : {"filess.dat", "Upd.dat", "list.htm"})
      EXPECT_FALSE(fake.files.Exists(kFolder + left)) << left;
  }
}

// Files the maker signed, each taken for a role the list does not give it.
TEST_F(DatabaseUpdate, ASignedFileIsTakenOnlyForTheRoleTheListNamesItFor) {
  // Every file here carries a valid maker's signature, yet each sits where the list does not name
  // it. The signature alone must not be enough.
  const struct Case {
    const char* name;
    void (*arrange)(DatabaseUpdate&);
  } cases[] = {
      {"piece 7 served as piece 6", [](DatabaseUpdate& t) {
         t.ServeList(7, "3");
         t.ServePiece(6);
         t.ServePiece(7);
         const std::string text = DateLine(7) + "\r\n" + Entries(7) + "_end\r\n";
         // Piece 7's content is signed and placed at piece 6's path.
         t.PutSigned(update::PiecePath(6), database::PackPiece(AsBytes(text).data(), text.size()));
       }},
      {"a piece the list does not name", [](DatabaseUpdate& t) {
         t.ServeList(6, "3");
         const std::string text = DateLine(6) + "\r\n" + Entries(6) + "_end\r\n";
         // Piece 6 is signed, but the list was never told of it, since only PutSigned is used, not
         // ServePiece.
         t.PutSigned(update::PiecePath(6), database::PackPiece(AsBytes(text).data(), text.size()));
       }},
      {"an older signed database with the current list", [](DatabaseUpdate& t) {
         t.ServeList(7, "");
         t.ServeWhole(7);
         // Database 6, validly signed, is placed where the list names database 7.
         const std::string older = t.WholeText(6);
         t.PutSigned(update::kWholeDatabasePath,
                     database::PackDatabase(AsBytes(older).data(), older.size()));
       }},
      {"the signed list served as the database", [](DatabaseUpdate& t) {
         t.ServeList(7, "");
         t.ServeWhole(7);
         // The signed list's own bytes are placed at the database's path.
         t.PutSigned(update::kWholeDatabasePath, t.ListBytes());
       }},
      {"a list without its manifest", [](DatabaseUpdate& t) {
         t.ServeWhole(7);
         // The list is written by hand, with no ServeList beforehand, and ends after its header
         // with no manifest.
         t.PutSigned(update::kListPath, AsBytes("Morvanta Pro\r\n" + DateLine(7) + "\r\n" +
                                                update::kProgramVersion + "\r\n\r\n1\r\n\r\n"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::string before = FilesDat();
    c.arrange(*this);
    const auto r = UpdateDatabase(session);
    EXPECT_EQ(r.outcome, UpdateOutcome::Failed);
    // The refusal comes before any piece is merged.
    EXPECT_EQ(r.piecesApplied, 0u);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(FilesDat(), before);
    EXPECT_EQ(LoadedText(), localText_);
    for (const char* left : {"filess.dat", "Upd.dat", "list.htm"})
      EXPECT_FALSE(fake.files.Exists(kFolder + left)) << left;
  }
}

// Piece 6 is good, piece 7 is not signed by the maker, and piece 8 is good. The run keeps piece 6
// and stops at 7.
TEST_F(DatabaseUpdate, APieceThatFailsEndsTheRunWithWhatCameBeforeIt) {
  ServeList(8, "3");
  ServePiece(6);
  ServePiece(7, /*signedByMaker=*/false);
  ServePiece(8);
  const auto r = UpdateDatabase(session);
  EXPECT_EQ(r.outcome, UpdateOutcome::Failed);
  EXPECT_EQ(r.piecesApplied, 1u);
  EXPECT_FALSE(Requested("/updr2/upd/8.htm"));  // never on top of a piece that is missing
  // Piece 6 stays applied: the date moves from 5 to 6 and the loaded text holds Entries(6).
  EXPECT_EQ(session.DatabaseDate(), DateLine(6));
  EXPECT_EQ(LoadedText(), DateLine(6) + "\r\n[Worm.Old]:C:\\old.exe\r\n" + Entries(6) + "_end\r\n");
}

// Per the case comments, the running version is 7.0.0. Only a newer version stops the run with
// ProgramOutOfDate and leaves the database untouched. Equal, older and unparsable versions, or a
// list with no program file, go on to update the database.
TEST_F(DatabaseUpdate, OnlyANewerProgramComesBeforeTheDatabase) {
  const struct Case {
    const char* version;
    bool programServed;
    UpdateOutcome outcome;
  } cases[] = {
      {"7.0.1", true, UpdateOutcome::ProgramOutOfDate},
      {"Morvanta Pro v8 - SE (Build date: 01.12.2026)", true, UpdateOutcome::ProgramOutOfDate},
      {"7.0.0", true, UpdateOutcome::Updated},     // this one
      {"6.9.9", true, UpdateOutcome::Updated},     // an older one is never offered
      {"Morvanta Pro v7 - SE (Build date: 20.10.2011)", true, UpdateOutcome::Updated},
      {"no version here", true, UpdateOutcome::Updated},
      {"8.0.0", false, UpdateOutcome::Updated},    // a list that names no program file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    SetUp();
    ServeList(7, "", c.version);
    ServeWhole(7);
    if (c.programServed) Serve(update::kProgramPath, Bytes(3000, 'M'));
    const std::string before = FilesDat();
    const auto r = UpdateDatabase(session);
    EXPECT_EQ(r.outcome, c.outcome) << r.error;
    // serverProgram echoes the list's version line whatever the outcome.
    EXPECT_EQ(r.serverProgram, c.version);
    EXPECT_FALSE(Requested(update::kProgramPath));  // the console never fetches a program
    if (c.outcome == UpdateOutcome::ProgramOutOfDate) {
      EXPECT_FALSE(Requested(update::kWholeDatabasePath));
      EXPECT_EQ(FilesDat(), before);
    } else {
      EXPECT_EQ(LoadedText(), WholeText(7));
    }
  }
}

// What was taken once is never undone by what a server between here and the site replays.
TEST_F(DatabaseUpdate, AnOlderListOrDatabaseIsNeverTaken) {
  // "update.state" records the sequence and published time of the last list taken. Each case
  // arranges what a replay would look like.
  const struct Case {
    const char* name;
    void (*arrange)(DatabaseUpdate&);
    UpdateOutcome outcome;
    const char* error;
  } cases[] = {
      {"a lower list sequence", [](DatabaseUpdate& t) {
         t.fake.files.PutFile(kFolder + "update.state", "sequence 5\r\npublished 1\r\n");
         // The stored sequence is 5 and this list carries 4, so the error names "below 5".
         t.manifest.sequence = 4;
         t.ServeList(7, "");
         t.ServeWhole(7);
       }, UpdateOutcome::Failed, "below 5"},
      {"a list published before the last taken", [](DatabaseUpdate& t) {
         t.fake.files.PutFile(kFolder + "update.state", "sequence 1\r\npublished 1765590000\r\n");
         // Sequence 2 is above the stored 1, so only the stored published time, later than the
         // list's, refuses it.
         t.manifest.sequence = 2;
         t.ServeList(7, "");
         t.ServeWhole(7);
       }, UpdateOutcome::Failed, "before the one taken already"},
      {"a server behind this database", [](DatabaseUpdate& t) {
         // Counter 4 is below the local 5, which is not an error. The expected error "" is found
         // at position 0, so that check passes for any error text.
         t.ServeList(4, "");
         t.ServeWhole(4);
       }, UpdateOutcome::UpToDate, ""},
      {"a piece whose date line carries another number", [](DatabaseUpdate& t) {
         t.ServeList(6, "3");
         // The date line says 7 while the file sits at piece 6's path.
         const std::string text = DateLine(7) + "\r\n" + Entries(6) + "_end\r\n";
         t.Serve(update::PiecePath(6), database::PackPiece(AsBytes(text).data(), text.size()));
       }, UpdateOutcome::Failed, "piece 6"},
      {"pieces that do not end at the list's database", [](DatabaseUpdate& t) {
         t.ServeList(7, "3");
         t.ServePiece(6);
         // The date line is not DateLine(7), so merging 6 and 7 does not reach the database the
         // list names.
         const std::string text = "Friday, 11.12.2026, Upd 0007     \r\n" + Entries(7) + "_end\r\n";
         t.Serve(update::PiecePath(7), database::PackPiece(AsBytes(text).data(), text.size()));
       }, UpdateOutcome::Failed, "not the one the update list names"},
      {"a whole database that is not the list's", [](DatabaseUpdate& t) {
         t.ServeList(7, "");
         const std::string text = t.WholeText(8);
         t.Serve(update::kWholeDatabasePath, database::PackDatabase(AsBytes(text).data(), text.size()));
       }, UpdateOutcome::Failed, "not the one the update list names"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Removing "update.state" leaves only the state a case writes itself.
    fake.files.DeleteFile(kFolder + "update.state");
    const std::string before = FilesDat();
    c.arrange(*this);
    fake.internet.ClearRequests();
    const auto r = UpdateDatabase(session);
    EXPECT_EQ(r.outcome, c.outcome) << r.error;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_EQ(FilesDat(), before);
    EXPECT_EQ(LoadedText(), localText_);
  }
}

TEST_F(DatabaseUpdate, AReplayedOlderSiteAfterANewerOneChangesNothing) {
  // The site as it was: list 1 with database 6.
  ServeList(6, "");
  ServeWhole(6);
  // The old list and the packed database 6 are captured before the site moves on, so they can be
  // replayed later.
  const Bytes oldList = ListBytes();
  const std::string oldText = WholeText(6);
  const Bytes oldWholeBytes = database::PackDatabase(AsBytes(oldText).data(), oldText.size());
  // The site now: list 2 with database 7, taken.
  manifest.sequence = 2;
  // The list's sequence and published time both go past list 1.
  manifest.published += 3600;
  ServeList(7, "");
  ServeWhole(7);
  ASSERT_EQ(UpdateDatabase(session).outcome, UpdateOutcome::Updated);
  // After the update is taken, the state file records list 2's sequence and published time.
  EXPECT_EQ(fake.files.ReadAll(kFolder + "update.state"),
            AsBytes("sequence 2\r\npublished " + std::to_string(manifest.published) + "\r\n"));
  const std::string updated = FilesDat();

  // Someone between here and the site serves the old signed files again, to this program and
  // to a fresh one that has the old database but has seen list 2.
  PutSigned(update::kListPath, oldList);
  PutSigned(update::kWholeDatabasePath, oldWholeBytes);
  auto r = UpdateDatabase(session);
  EXPECT_EQ(r.outcome, UpdateOutcome::Failed);
  EXPECT_NE(r.error.find("an older list"), std::string::npos) << r.error;
  EXPECT_EQ(FilesDat(), updated);
  EXPECT_EQ(session.DatabaseDate(), DateLine(7));
}

// A server that sends more than the list says a file holds is cut off there, and nothing
// of it stays on disk.
TEST_F(DatabaseUpdate, NoTransferWritesMoreThanTheListSays) {
  const struct Case {
    const char* name;
    const char* path;
    bool announceHuge;
  } cases[] = {
      {"a database announcing 10^12 bytes", update::kWholeDatabasePath, true},
      {"a database without end", update::kWholeDatabasePath, false},
      {"a list announcing 10^12 bytes", update::kListPath, true},
      {"a list without end", update::kListPath, false},
      {"a signature without end", "/updr2/files2.htm.sig", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ServeList(7, "");
    ServeWhole(7);
    platform::HttpRequest request;
    request.host = kHost;
    request.path = c.path;
    const auto honest = fake.internet.Send(request);
    platform::fake::FakeInternet::Resource hostile;
    std::vector<uint8_t> buffer(1 << 16);
    // A single Read of up to 65536 bytes takes the honest body that the hostile resource then
    // repeats.
    const size_t n = *honest->Read(buffer.data(), buffer.size());
    hostile.body.assign(buffer.begin(), buffer.begin() + n);
    // 10^12 bytes are announced, far above the size the list gives.
    if (c.announceHuge) hostile.announcedLength = 1000000000000ull;
    // endless makes the fake keep sending past the body, with or without an announced length.
    hostile.endless = true;
    fake.internet.Put(kHost, c.path, hostile);
    const std::string before = FilesDat();
    const auto r = UpdateDatabase(session);
    EXPECT_EQ(r.outcome, UpdateOutcome::Failed);
    EXPECT_NE(r.error.find("more than"), std::string::npos) << r.error;
    EXPECT_EQ(FilesDat(), before);
    // The signature downloads are temporary too, and none may remain.
    for (const char* left : {"filess.dat", "filess.dat.sig", "list.htm", "list.htm.sig"})
      EXPECT_FALSE(fake.files.Exists(kFolder + left)) << left;
  }
}

TEST_F(DatabaseUpdate, EveryRequestCarriesTheSettingsTimeLimits) {
  // The settings give 3 and 4 seconds, and every request must carry them as 3000 and 4000
  // milliseconds.
  fake.files.PutFile(kFolder + "morvanta.ini",
                     "[UpdateServer]\r\nHost=" + kHost +
                         "\r\nConnectTimeoutSeconds=3\r\nReceiveTimeoutSeconds=4\r\n");
  ServeList(5, "");
  EXPECT_EQ(UpdateDatabase(session).outcome, UpdateOutcome::UpToDate);
  EXPECT_EQ(fake.internet.LastRequest().connectTimeoutMs, 3000u);
  EXPECT_EQ(fake.internet.LastRequest().receiveTimeoutMs, 4000u);
  // Without settings, the limits are 15 seconds to connect, 30 to receive and 600 for a whole
  // transfer.
  const app::UpdateServerSettings defaults;
  EXPECT_EQ(defaults.connectTimeoutSeconds, 15u);
  EXPECT_EQ(defaults.receiveTimeoutSeconds, 30u);
  EXPECT_EQ(defaults.transferTimeoutSeconds, 600u);
}

TEST_F(DatabaseUpdate, AnUnreachableServerFails) {
  // The fake has nothing at this host, so the run fails, records the check as Failed and names the
  // host in its error.
  fake.files.PutFile(kFolder + "morvanta.ini", "[UpdateServer]\r\nHost=nowhere.test\r\n");
  const auto r = UpdateDatabase(session);
  EXPECT_EQ(r.outcome, UpdateOutcome::Failed);
  EXPECT_EQ(session.LastUpdateCheck(), app::UpdateCheckState::Failed);
  EXPECT_NE(r.error.find("nowhere.test"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace morvanta::runs
