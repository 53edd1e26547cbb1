/*
 * Tests a site publisher that turns a threat database text into an update site folder. The folder
 * holds a packed whole database, scrambled pieces with only the entries added since the site's
 * previous counter, an optional program, and a list. The list's first six lines are what old
 * programs read, followed by a manifest of sizes and hashes, and a signature file sits beside each
 * file. The SitePublisher fixture gives each test its own temporary folder and a freshly generated
 * maker key, and Publish runs PublishSite, collecting the printed file names and the error
 * messages. Snapshot compares whole site folders to show refused runs change nothing, and
 * ClientAfterUpdate serves a site to a fake machine to see what the program ends with. The
 * SitePlan tests call PlanSite directly, with no folders or keys.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "database/container.h"
#include "database/threat_database.h"
#include "platform/fake/fake_platform.h"
#include "runs/database_update.h"
#include "site_publisher.h"
#include "update/signature.h"
#include "update/update_list.h"
#include "update_test_paths.h"
#include "../database/test_util.h"

namespace morvanta::tools {
namespace {

namespace fs = std::filesystem;
using database::testing::ReadHostFile;
using database::testing::Text;

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Binary mode keeps CRLF line ends unchanged on every host, and trunc replaces whatever an earlier
// publish in the same test wrote under that name.
void WriteHostFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The shipped database with its date line changed to `day` and `counter`, and `added`
// entries in front of its end line.
std::string Database(char day, char counter, const std::vector<std::string>& added = {}) {
  // Reads the shipped database and fails the test, without stopping, if its date line does not
  // start as expected.
  std::string text = Text(ReadHostFile(update::kShippedFilesTxtForUpdate));
  const std::string date = "Threat database 2026-01-12, Upd 1";
  EXPECT_EQ(text.compare(0, date.size(), date), 0);
  // The date line is 33 characters, so index 25 is the day's last digit and index 32 the counter;
  // Database('3', '2') thus begins "Threat database 2026-01-13, Upd 2", and only one-digit
  // counters can be set this way.
  text[date.size() - 8] = day;
  text[date.size() - 1] = counter;
  std::string tail;
  for (const auto& line : added) tail += line + "\r\n";
  // The added lines go in front of the last six characters, the "_end\r\n" line that the piece
  // texts below also end with; with no added lines the text keeps only the new date.
  text.insert(text.size() - 6, tail);
  return text;
}

// kSecond are the entries added at counter 2, and kThird those added on top of them at counter 3;
// the expected piece texts are built from exactly these lines.
const std::vector<std::string> kSecond = {"[Start]", "[Worm.Test.One]:%%wt%%\\test-one.exe",
                                          "[Worm.Test.Two]:%%wt%%\\test-two.exe"};
const std::vector<std::string> kThird = {"[Worm.Test.Three]:%%wt%%\\test-three.exe",
                                         "[Worm.Test.Four]:%%wt%%\\test-four.exe"};

// Splits on CRLF only; an empty line between two CRLFs is kept, which Head needs for the list's
// blank fourth line, while a final CRLF adds no empty line because start then passes the end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class SitePublisher : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The random number and the test name keep parallel or leftover runs from sharing a folder;
    // Publish signs with this generated key unless a request names another key file.
    folder_ = fs::temp_directory_path() /
              ("morvanta-site-" + std::to_string(random()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    keys_ = update::GenerateUpdateKeyPair();
    WriteHostFile(folder_ / "maker.key", update::PrivateKeyFileText(keys_.privateKey));
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(folder_, ignored);
  }

  fs::path Site() const { return folder_ / "site"; }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  // Publishes `text` with the maker's key; the exit status.
  int Publish(const std::string& text, PublishRequest request = {}) {
    // Only fields the request leaves empty get defaults, so a test can point at another database,
    // site or key; err_ is emptied first so each message check sees just this run.
    WriteHostFile(folder_ / "files.txt", text);
    if (request.databaseFile.empty()) request.databaseFile = Path("files.txt");
    if (request.siteFolder.empty()) request.siteFolder = Site().string();
    if (request.keyFile.empty()) request.keyFile = Path("maker.key");
    std::ostringstream out;
    err_.str("");
    const int status = PublishSite(request, out, err_);
    written_.clear();
    std::istringstream names(out.str());
    // written_ gets one entry per line the publisher printed, in order, which is how the tests see
    // which files a run wrote.
    for (std::string name; std::getline(names, name);) written_.push_back(name);
    return status;
  }

  std::vector<uint8_t> SiteFile(const std::string& name) const {
    return ReadHostFile((Site() / name).string());
  }

  std::vector<std::string> List() const { return Lines(Text(SiteFile(kSiteListFile))); }
  // The six lines old programs read.
  std::vector<std::string> Head() const {
    auto lines = List();
    // Keeps the six head lines and drops the manifest text that follows them.
    lines.resize(6);
    return lines;
  }
  update::Manifest SiteManifest() const {
    const auto bytes = SiteFile(kSiteListFile);
    const auto list = update::ReadUpdateList(bytes.data(), bytes.size());
    EXPECT_TRUE(list && list->manifest);
    // On an unreadable list, or one without a manifest, the failure is recorded and an empty
    // Manifest is returned so the caller's checks still run.
    return list && list->manifest ? *list->manifest : update::Manifest{};
  }

  // Every file of the site and its bytes.
  std::map<std::string, std::vector<uint8_t>> Snapshot() const {
    std::map<std::string, std::vector<uint8_t>> files;
    std::error_code error;
    // A site that was never written gives an empty map, so "nothing changed" also holds before the
    // first publish.
    if (!fs::exists(Site(), error)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(Site())) {
      if (entry.is_regular_file()) {
        // Keys are relative paths with forward slashes, so two snapshots compare equal only when
        // the same files hold the same bytes.
        files[fs::relative(entry.path(), Site()).generic_string()] =
            ReadHostFile(entry.path().string());
      }
    }
    return files;
  }

  fs::path folder_;
  update::KeyPair keys_;
  std::ostringstream err_;
  std::vector<std::string> written_;
};

TEST_F(SitePublisher, PublishingTwiceAddsThePieceOfTheNewEntries) {
  const std::string first = Database('2', '1');
  PublishRequest logsWanted;
  logsWanted.logUploadWanted = true;
  // The first publish has no earlier site, so no piece is made: only the whole database and the
  // list, and the list's sixth line stays empty.
  ASSERT_EQ(Publish(first, logsWanted), 0) << err_.str();
  EXPECT_EQ(written_, (std::vector<std::string>{kSiteDatabaseFile, kSiteListFile}));
  // Line five reads 1 in this run, where logUploadWanted is set, and 0 in the next, where the
  // request leaves it at its default.
  EXPECT_EQ(Head(), (std::vector<std::string>{"Morvanta Pro", "Threat database 2026-01-12, Upd 1",
                                              update::kProgramVersion, "", "1", ""}));
  const auto whole = SiteFile(kSiteDatabaseFile);
  EXPECT_EQ(Text(database::DecodeContainer(whole.data(), whole.size())), first);
  EXPECT_EQ(database::DecodeAnyForm(whole.data(), whole.size()).form,
            database::ContainerForm::Packed);

  const std::string second = Database('3', '2', kSecond);
  ASSERT_EQ(Publish(second), 0) << err_.str();
  // The new piece is written first, then the whole database, then the list.
  EXPECT_EQ(written_, (std::vector<std::string>{"updr2/upd/2.htm", kSiteDatabaseFile,
                                                kSiteListFile}));
  const auto piece = SiteFile("updr2/upd/2.htm");
  // Pieces are scrambled while the whole database is packed; piece 2 holds the new date line, only
  // the added kSecond lines and the end line.
  EXPECT_EQ(database::DecodeAnyForm(piece.data(), piece.size()).form,
            database::ContainerForm::Scrambled);
  EXPECT_EQ(Text(database::Unscramble(piece.data(), piece.size())),
            "Threat database 2026-01-13, Upd 2\r\n[Start]\r\n"
            "[Worm.Test.One]:%%wt%%\\test-one.exe\r\n[Worm.Test.Two]:%%wt%%\\test-two.exe\r\n"
            "_end\r\n");
  EXPECT_EQ(Head(), (std::vector<std::string>{"Morvanta Pro", "Threat database 2026-01-13, Upd 2",
                                              update::kProgramVersion, "", "0", "1"}));

  const std::string third = Database('4', '3', [] {
    auto lines = kSecond;
    lines.insert(lines.end(), kThird.begin(), kThird.end());
    return lines;
  }());
  ASSERT_EQ(Publish(third), 0) << err_.str();
  // Republishing rewrites neither the bytes of an older piece nor its counter.
  EXPECT_EQ(SiteFile("updr2/upd/2.htm"), piece);  // old pieces stay as they were
  EXPECT_EQ(Text(database::Unscramble(SiteFile("updr2/upd/3.htm").data(),
                                      SiteFile("updr2/upd/3.htm").size())),
            "Threat database 2026-01-14, Upd 3\r\n" + kThird[0] + "\r\n" + kThird[1] +
                "\r\n_end\r\n");
  EXPECT_EQ(List()[1], "Threat database 2026-01-14, Upd 3");
  EXPECT_EQ(List()[5], "1");  // pieces 2 and 3 lead from counter 1

  // What the program makes of it: the first database with both pieces merged is the third.
  database::ThreatDatabase merged;
  // Loading the first whole database and applying pieces 2 and 3 in order must give exactly the
  // third text, date line included.
  merged.LoadBytes(whole.data(), whole.size());
  for (const char* name : {"updr2/upd/2.htm", "updr2/upd/3.htm"}) {
    const auto bytes = SiteFile(name);
    ASSERT_TRUE(merged.ApplyUpdatePieceBytes(bytes.data(), bytes.size())) << name;
  }
  EXPECT_EQ(Text(merged.Content()), third);
}

TEST_F(SitePublisher, TheListNamesEveryFileOfTheSiteWithItsSizeAndHash) {
  // The image content is arbitrary here because the second run gives the version explicitly.
  WriteHostFile(folder_ / "program.exe", "MZ program image");
  PublishRequest request;
  request.published = 1765584000;
  ASSERT_EQ(Publish(Database('2', '1'), request), 0) << err_.str();
  // The sequence starts at 1 and rises by one per publish, so three publishes end at 3.
  EXPECT_EQ(SiteManifest().sequence, 1u);
  EXPECT_EQ(SiteManifest().published, 1765584000u);
  request.programFile = Path("program.exe");
  request.programVersion = "7.1.0";
  request.published = 1765500000;  // a clock behind the site's list: never before it
  ASSERT_EQ(Publish(Database('3', '2', kSecond), request), 0) << err_.str();
  request.programFile.clear();
  request.programVersion.clear();
  request.published = 1765600000;
  ASSERT_EQ(Publish(Database('4', '3', [] {
              auto lines = kSecond;
              lines.insert(lines.end(), kThird.begin(), kThird.end());
              return lines;
            }()),
            request),
            0)
      << err_.str();
  const update::Manifest manifest = SiteManifest();
  EXPECT_EQ(manifest.sequence, 3u);
  EXPECT_EQ(manifest.published, 1765600000u);
  // The program published in the second run is still named after the third, which passes no
  // programFile; the whole database and the program are looked up with piece 0.
  const struct {
    const char* file;
    update::FileRole role;
    uint64_t piece;
  } named[] = {{kSiteDatabaseFile, update::FileRole::Database, 0},
               {"updr2/upd/2.htm", update::FileRole::Piece, 2},
               {"updr2/upd/3.htm", update::FileRole::Piece, 3},
               {kSiteProgramFile, update::FileRole::Program, 0}};
  EXPECT_EQ(manifest.files.size(), std::size(named));
  for (const auto& n : named) {
    SCOPED_TRACE(n.file);
    // Find selects by role and piece, and Matches checks the entry's size and hash against the
    // bytes actually in the site.
    const auto* entry = manifest.Find(n.role, n.piece);
    ASSERT_TRUE(entry);
    const auto bytes = SiteFile(n.file);
    EXPECT_TRUE(update::Matches(*entry, bytes.data(), bytes.size()));
  }
}

TEST_F(SitePublisher, OnlyPiecesTheSitesOwnListNamesAreChained) {
  // These two publishes leave a genuine piece 2, which is kept as stale bytes.
  ASSERT_EQ(Publish(Database('2', '1')), 0) << err_.str();
  ASSERT_EQ(Publish(Database('3', '2', kSecond)), 0) << err_.str();
  // A piece left from another history, signed with the same key, and a named piece changed.
  const auto stale = SiteFile("updr2/upd/2.htm");
  // Removing the site and publishing counter 4 starts a new history with no pieces; the stale
  // piece is then planted as piece 3 with a valid signature, so only the list's manifest shows it
  // is not this site's.
  fs::remove_all(Site());
  ASSERT_EQ(Publish(Database('5', '4', kSecond)), 0) << err_.str();
  fs::create_directories(Site() / "updr2/upd");
  WriteHostFile(Site() / "updr2/upd/3.htm", std::string(stale.begin(), stale.end()));
  const auto sig = update::SignUpdateFile(stale.data(), stale.size(), keys_.privateKey);
  WriteHostFile(Site() / "updr2/upd/3.htm.sig", std::string(sig.begin(), sig.end()));
  auto lines = kSecond;
  lines.insert(lines.end(), kThird.begin(), kThird.end());
  ASSERT_EQ(Publish(Database('6', '5', lines)), 0) << err_.str();
  EXPECT_EQ(List()[5], "4");  // piece 5 alone: 3 is no piece of this site's
  EXPECT_FALSE(SiteManifest().Find(update::FileRole::Piece, 3));
  EXPECT_TRUE(SiteManifest().Find(update::FileRole::Piece, 5));

  // The given lowest counter must lead through pieces that are there.
  PublishRequest request;
  // Lowest 2 would need pieces 3 to 6 while the site has only 5, so the run is refused with status
  // 2 and the site left byte for byte; lowest 4 needs only piece 5 and the new piece 6.
  request.lowest = 2;
  lines.push_back("[Worm.Test.Five]:%%wt%%\\test-five.exe");
  lines.push_back("[Worm.Test.Six]:%%wt%%\\test-six.exe");
  const auto before = Snapshot();
  EXPECT_EQ(Publish(Database('7', '6', lines), request), 2);
  EXPECT_NE(err_.str().find("needs piece 3, which the site does not have"), std::string::npos)
      << err_.str();
  EXPECT_EQ(Snapshot(), before);
  request.lowest = 4;
  EXPECT_EQ(Publish(Database('7', '6', lines), request), 0) << err_.str();
  EXPECT_EQ(List()[5], "4");
}

TEST_F(SitePublisher, Line3NamesTheVersionOfTheProgramTheSiteServes) {
  ASSERT_EQ(Publish(Database('2', '1')), 0) << err_.str();
  EXPECT_EQ(List()[2], update::kProgramVersion);  // no program: nothing newer for anyone

  // A program without a version resource needs its version given.
  WriteHostFile(folder_ / "program.exe", "MZ program image");
  PublishRequest request;
  request.programFile = Path("program.exe");
  // An empty version means reading the program's version resource, which this image lacks; "7.x"
  // and "v7.1" are refused as malformed, and every refusal leaves the site as it was.
  const struct {
    const char* version;
    const char* message;
  } refused[] = {{"", "no version resource"}, {"7.x", "not a program version"},
                 {"v7.1", "not a program version"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.version);
    const auto before = Snapshot();
    request.programVersion = r.version;
    EXPECT_EQ(Publish(Database('3', '2', kSecond), request), 2);
    EXPECT_NE(err_.str().find(r.message), std::string::npos) << err_.str();
    EXPECT_EQ(Snapshot(), before);
  }
  request.programVersion = "7.1.0";
  ASSERT_EQ(Publish(Database('3', '2', kSecond), request), 0) << err_.str();
  EXPECT_EQ(List()[2], "7.1.0");

  // The program stays, and with it its version, while no other is given.
  auto lines = kSecond;
  lines.insert(lines.end(), kThird.begin(), kThird.end());
  // No programFile is given in this run, yet the site keeps the program and line three keeps its
  // version.
  ASSERT_EQ(Publish(Database('4', '3', lines)), 0) << err_.str();
  EXPECT_EQ(List()[2], "7.1.0");
  EXPECT_TRUE(SiteManifest().Find(update::FileRole::Program));

  // Read from the version resource when none is given.
  std::string image = "MZ" + std::string(30, '\0');
  const uint32_t words[] = {0xFEEF04BD, 0x00010000, (7u << 16) | 2u, (0u << 16) | 0u};
  for (const uint32_t w : words)
    for (int b = 0; b < 4; ++b) image += static_cast<char>((w >> (8 * b)) & 0xFF);
  WriteHostFile(folder_ / "program.exe", image);
  request.programVersion.clear();
  lines.push_back("[Worm.Test.Five]:%%wt%%\\test-five.exe");
  ASSERT_EQ(Publish(Database('5', '4', lines), request), 0) << err_.str();
  EXPECT_EQ(List()[2], "7.2.0");
}

// What a program with `localText` as its database ends with after an update from the site
// under `site` as it stands (served as it is by a made-up server).
std::string ClientAfterUpdate(const fs::path& site, const std::string& localText) {
  // Each call builds a fresh fake machine, so clients share no state; every regular file of the
  // site, signatures included, is served at a leading slash plus its relative path, and a missing
  // site leaves the server empty.
  platform::fake::FakePlatform machine;
  const std::string folder = "C:\\Morvanta\\";
  machine.files.MakeFolders(folder);
  machine.files.PutFile(folder + "morvanta.ini", "[UpdateServer]\r\nHost=site.test\r\n");
  const auto packed = database::PackDatabase(
      reinterpret_cast<const uint8_t*>(localText.data()), localText.size());
  machine.files.PutFile(folder + "files.dat", std::string(packed.begin(), packed.end()));
  machine.internet.AddHost("site.test");
  std::error_code error;
  if (fs::exists(site, error)) {
    for (const auto& entry : fs::recursive_directory_iterator(site)) {
      if (!entry.is_regular_file()) continue;
      const auto bytes = ReadHostFile(entry.path().string());
      machine.internet.Put("site.test", "/" + fs::relative(entry.path(), site).generic_string(),
                           std::string(bytes.begin(), bytes.end()));
    }
  }
  app::Session session(machine.Get(), folder);
  // The first load's result is not checked; a second session reads files.dat anew, so the return
  // value is what the update left on disk, or "<cannot load>".
  session.LoadDatabase();
  runs::UpdateDatabase(session);
  app::Session after(machine.Get(), folder);
  if (!after.LoadDatabase().ok()) return "<cannot load>";
  return Text(after.Database().Content());
}

TEST_F(SitePublisher, APublishInterruptedAtAnyMoveIsCompletedByTheNextRun) {
  const std::string first = Database('2', '1');
  const std::string second = Database('3', '2', kSecond);
  // Piece 2, the whole database and the list, each with its signature: six moves.
  for (size_t moves = 0; moves <= 6; ++moves) {
    SCOPED_TRACE("interrupted after " + std::to_string(moves) + " moves");
    PublishRequest request;
    request.keyFile = update::kDevPrivateKeyFile;  // the key the program trusts
    // Each stop count gets its own site folder, so a run cut short at one count leaves nothing
    // behind for the next.
    request.siteFolder = (folder_ / ("site" + std::to_string(moves))).string();
    const fs::path site = request.siteFolder;
    ASSERT_EQ(Publish(first, request), 0) << err_.str();
    request.stopAfterMoves = moves;
    const int status = Publish(second, request);
    // Only when all six moves are allowed does the run finish with 0; any earlier stop reports 2.
    EXPECT_EQ(status, moves == 6 ? 0 : 2) << err_.str();
    // A program fetching in between ends with the old database or the new, never another.
    const std::string between = ClientAfterUpdate(site, first);
    EXPECT_EQ(between, moves == 6 ? second : first);

    // The rerun with no limit finishes the moves and removes the staging folder named after the
    // site plus ".staging"; line six is then 1 because piece 2 leads from counter 1.
    request.stopAfterMoves.reset();
    EXPECT_EQ(Publish(second, request), 0) << err_.str();
    EXPECT_FALSE(fs::exists(folder_ / ("site" + std::to_string(moves) + ".staging")));
    EXPECT_EQ(ClientAfterUpdate(site, first), second);
    const auto list = ReadHostFile((site / kSiteListFile).string());
    EXPECT_EQ(Lines(Text(list))[5], "1");
  }
}

TEST_F(SitePublisher, AMoveTheSiteRefusesIsCompletedByTheNextRun) {
  PublishRequest trusted;
  trusted.keyFile = update::kDevPrivateKeyFile;  // the key the program trusts
  const std::string first = Database('2', '1');
  ASSERT_EQ(Publish(first, trusted), 0) << err_.str();
  // Where the list's signature goes, a folder with something in it: that move fails.
  fs::remove(Site() / "updr2/list.htm.sig");
  // A non-empty folder where the list's signature belongs makes that move fail.
  fs::create_directories(Site() / "updr2/list.htm.sig/in-the-way");
  const std::string second = Database('3', '2', kSecond);
  EXPECT_EQ(Publish(second, trusted), 2);
  EXPECT_NE(err_.str().find("run publish again"), std::string::npos) << err_.str();
  // The staging folder is kept after the failure, and a client meanwhile still ends with the first
  // database.
  EXPECT_TRUE(fs::exists(folder_ / "site.staging"));
  EXPECT_EQ(ClientAfterUpdate(Site(), first), first);
  fs::remove_all(Site() / "updr2/list.htm.sig");
  EXPECT_EQ(Publish(second, trusted), 0) << err_.str();
  // Once the obstacle is gone, the next run reports that it is completing the earlier publish and
  // removes the staging folder.
  EXPECT_NE(err_.str().find("completing the publish interrupted before"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_ / "site.staging"));
  EXPECT_EQ(ClientAfterUpdate(Site(), first), second);

  // A staging an interrupted run left half made never reached the site: dropped.
  fs::create_directories(folder_ / "site.staging" / "updr2");
  // This staging holds only a stray half file under the database's name; the next publish discards
  // it and builds counter 3 from the site as it stands.
  WriteHostFile(folder_ / "site.staging" / "updr2" / "files2.htm", "half");
  auto lines = kSecond;
  lines.insert(lines.end(), kThird.begin(), kThird.end());
  EXPECT_EQ(Publish(Database('4', '3', lines), trusted), 0) << err_.str();
  EXPECT_FALSE(fs::exists(folder_ / "site.staging"));
  EXPECT_EQ(ClientAfterUpdate(Site(), first), Database('4', '3', lines));
  EXPECT_EQ(ClientAfterUpdate(Site(), second), Database('4', '3', lines));  // by piece 3
}

TEST_F(SitePublisher, EveryFileIsSignedWithTheMakersKey) {
  WriteHostFile(folder_ / "program.exe", "MZ program image");
  ASSERT_EQ(Publish(Database('2', '1')), 0) << err_.str();
  PublishRequest request;
  request.programFile = Path("program.exe");
  request.programVersion = "7.1.0";
  ASSERT_EQ(Publish(Database('3', '2', kSecond), request), 0) << err_.str();
  EXPECT_EQ(SiteFile(kSiteProgramFile), Bytes("MZ program image"));

  const auto files = Snapshot();
  size_t signedFiles = 0;
  for (const auto& [name, bytes] : files) {
    // Signature files are skipped as subjects; every other file needs exactly one partner named
    // with ".sig", of kSignatureSize bytes, that verifies under the generated public key.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sig") == 0) continue;
    SCOPED_TRACE(name);
    ++signedFiles;
    ASSERT_EQ(files.count(name + ".sig"), 1u);
    const auto& sig = files.at(name + ".sig");
    EXPECT_EQ(sig.size(), update::kSignatureSize);
    EXPECT_TRUE(update::VerifyUpdateSignature(bytes.data(), bytes.size(), sig.data(),
                                              sig.size(), keys_.publicKey));
    // Another key (the development key this build trusts) does not take it.
    EXPECT_FALSE(update::VerifyUpdateSignature(bytes.data(), bytes.size(), sig.data(),
                                               sig.size()));
    // The 0x20 bit is flipped at the first, middle and last byte in turn, and each change must
    // break the signature.
    for (const size_t at : {size_t{0}, bytes.size() / 2, bytes.size() - 1}) {
      auto tampered = bytes;
      tampered[at] ^= 0x20;
      EXPECT_FALSE(update::VerifyUpdateSignature(tampered.data(), tampered.size(), sig.data(),
                                                 sig.size(), keys_.publicKey))
          << at;
    }
  }
  EXPECT_EQ(signedFiles, 4u);  // list, whole database, piece 2, program
  // Four files and their four signatures make eight; any extra file in the site would break this
  // count.
  EXPECT_EQ(files.size(), 8u);
}

TEST_F(SitePublisher, RefusedPublishingChangesNothing) {
  // The refused cases below all run against a site already at counter 5.
  ASSERT_EQ(Publish(Database('2', '5')), 0) << err_.str();
  const auto before = Snapshot();
  const update::KeyPair stranger = update::GenerateUpdateKeyPair();
  WriteHostFile(folder_ / "stranger.key", update::PrivateKeyFileText(stranger.privateKey));
  WriteHostFile(folder_ / "broken.key", "# no key here\n");

  struct Case {
    const char* what;
    std::string text;
    std::string keyFile;
    std::string databaseFile;
    const char* message;
  };
  const std::string good = Database('3', '6', kSecond);
  std::string badDigest = good;
  // Upper-casing an eight-digit hex run found in the shipped text makes lint reject the database.
  badDigest.replace(badDigest.find("44d88612"), 8, "44D88612");
  const Case cases[] = {
      {"same counter", Database('3', '5', kSecond), "", "", "is not above the site's 5"},
      {"no update number", [&] {
         std::string text = good;
         // Seven spaces replace ", Upd 6", so the date line keeps its length but loses its number.
         text.replace(text.find(", Upd 6"), 7, "       ");
         return text;
       }(), "", "", "has no update number"},
      {"lower counter", Database('3', '4', kSecond), "", "", "is not above the site's 5"},
      {"lint problem", badDigest, "", "", "digest must be 32 lower-case hex digits"},
      {"no end line", good.substr(0, good.size() - 6), "", "", "not published"},
      {"another key", good, Path("stranger.key"), "", "was not made with"},
      {"no key", good, Path("missing.key"), "", "cannot open file"},
      {"broken key", good, Path("broken.key"), "", "not a private key file"},
      {"no database", good, "", Path("missing.txt"), "cannot open file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PublishRequest request;
    request.keyFile = c.keyFile;
    request.databaseFile = c.databaseFile;
    EXPECT_EQ(Publish(c.text, request), 2);
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    // A refused run prints no file names and leaves the site exactly as before.
    EXPECT_TRUE(written_.empty());
    EXPECT_EQ(Snapshot(), before);
  }

  // Nor one whose database, though signed, is not the one its list names.
  {
    // The planted database is validly signed with the maker's key, so only the manifest's size and
    // hash can tell it apart; the listed bytes are put back afterward.
    const auto listed = SiteFile(kSiteDatabaseFile);
    const std::string other = Database('2', '4');
    const auto packed = database::PackDatabase(
        reinterpret_cast<const uint8_t*>(other.data()), other.size());
    WriteHostFile(Site() / kSiteDatabaseFile, std::string(packed.begin(), packed.end()));
    const auto sig = update::SignUpdateFile(packed.data(), packed.size(), keys_.privateKey);
    WriteHostFile(Site() / "updr2/files2.htm.sig", std::string(sig.begin(), sig.end()));
    const auto swapped = Snapshot();
    EXPECT_EQ(Publish(good), 2);
    EXPECT_NE(err_.str().find("not the database the site's list names"), std::string::npos)
        << err_.str();
    EXPECT_EQ(Snapshot(), swapped);
    WriteHostFile(Site() / kSiteDatabaseFile, std::string(listed.begin(), listed.end()));
  }

  // A site whose database lost its signature is not built on either.
  fs::remove(Site() / "updr2/files2.htm.sig");
  const auto unsignedSite = Snapshot();
  EXPECT_EQ(Publish(good), 2);
  EXPECT_NE(err_.str().find("signature is missing"), std::string::npos) << err_.str();
  EXPECT_EQ(Snapshot(), unsignedSite);
}

TEST_F(SitePublisher, KeyFilesAreNeverReplaced) {
  std::ostringstream out, err;
  const std::string keyFile = Path("new.key");
  // GenerateKeyFiles writes the private key and a ".pub" file beside it, and prints the public key
  // in hex followed by a newline.
  ASSERT_EQ(GenerateKeyFiles(keyFile, out, err), 0) << err.str();
  const auto privateFile = ReadHostFile(keyFile);
  const auto publicFile = ReadHostFile(keyFile + ".pub");
  const auto secret = update::ReadPrivateKeyFile(privateFile.data(), privateFile.size());
  const auto publicKey = update::ReadPublicKeyFile(publicFile.data(), publicFile.size());
  ASSERT_TRUE(secret && publicKey);
  EXPECT_EQ(update::PublicKeyOf(*secret), *publicKey);
  EXPECT_EQ(out.str(), update::KeyToHex(*publicKey) + "\n");

  // A second call with the same name is refused with status 2 and leaves the private key file byte
  // for byte as it was.
  EXPECT_EQ(GenerateKeyFiles(keyFile, out, err), 2);
  EXPECT_EQ(ReadHostFile(keyFile), privateFile);
  fs::remove(keyFile);
  EXPECT_EQ(GenerateKeyFiles(keyFile, out, err), 2);  // the public half alone stops it too
  EXPECT_EQ(ReadHostFile(keyFile + ".pub"), publicFile);
}

// The pure plan: when a piece is written and what line 6 says.
TEST(SitePlan, PiecesAndLowestCounter) {
  // The previous site text is at counter 5, so a new database at counter 6 makes piece 6.
  const std::string base = Database('2', '5');
  struct Case {
    const char* what;
    std::string text;
    std::vector<uint64_t> existing;
    std::optional<uint64_t> lowest;
    bool piece;
    std::string lowestLine;
  };
  // Traced cases: with no other pieces line six is 5; with 3, 4 and 5 it is 2; a gap at 4 stops
  // the chain at 4; when the counter jumps to 8, piece 8 has no piece 7 under it, so the line is
  // 7.
  const Case cases[] = {
      {"first piece", Database('3', '6', kSecond), {}, std::nullopt, true, "5"},
      {"after a run", Database('3', '6', kSecond), {3, 4, 5}, std::nullopt, true, "2"},
      {"after a gap", Database('3', '6', kSecond), {2, 3, 5}, std::nullopt, true, "4"},
      {"all pieces from 1", Database('3', '6', kSecond), {1, 2, 3, 4, 5}, std::nullopt, true,
       "1"},
      {"counter skips", Database('3', '8', kSecond), {5, 6}, std::nullopt, true, "7"},
      {"given lowest", Database('3', '6', kSecond), {3, 4, 5}, 4, true, "4"},
      {"piece too small", Database('3', '6', {"[Start]"}), {5}, std::nullopt, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SiteInputs inputs;
    inputs.databaseText = Bytes(c.text);
    inputs.previousText = Bytes(base);
    inputs.existingPieces = c.existing;
    inputs.lowest = c.lowest;
    const SitePlan plan = PlanSite(inputs);
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    EXPECT_EQ(plan.piece.has_value(), c.piece);
    EXPECT_EQ(plan.lowestLine, c.lowestLine);
    // A note is produced exactly when no piece is, as the single "[Start]" case shows.
    EXPECT_EQ(plan.notes.empty(), c.piece);
    EXPECT_EQ(plan.files.back().path, kSiteListFile);
    // The list is always the last planned file, and its sixth line carries lowestLine.
    EXPECT_EQ(Lines(Text(plan.files.back().bytes))[5], c.lowestLine);
  }
}

TEST(SitePlan, ChangedEntriesGetNoPiece) {
  std::string changed = Database('3', '6', kSecond);
  // Renaming an entry, or dropping the kSecond entries the previous text had, cannot be expressed
  // as added lines.
  changed.replace(changed.find("[Worm.Nimda]"), 12, "[Worm.Nimdb]");
  const std::string removed = Database('3', '6');
  for (const std::string& text : {changed, removed}) {
    SiteInputs inputs;
    inputs.databaseText = Bytes(text);
    inputs.previousText = Bytes(Database('2', '5', kSecond));
    inputs.existingPieces = {5};
    const SitePlan plan = PlanSite(inputs);
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    EXPECT_FALSE(plan.piece.has_value());
    ASSERT_EQ(plan.notes.size(), 1u);
    EXPECT_NE(plan.notes[0].find("which a piece cannot do"), std::string::npos);
    EXPECT_EQ(plan.lowestLine, "");
    // Without a piece, line six stays empty and a single note explains why.
    EXPECT_EQ(plan.files.size(), 2u);  // the whole database and the list
  }
}

TEST(SitePlan, ProgramFirstListLast) {
  SiteInputs inputs;
  inputs.databaseText = Bytes(Database('2', '1'));
  inputs.program = Bytes("MZ");
  inputs.logUploadWanted = true;
  const SitePlan plan = PlanSite(inputs);
  ASSERT_TRUE(plan.error.empty()) << plan.error;
  // The program is planned first and the list last; the manifest names only the program and the
  // database, not the list itself.
  ASSERT_EQ(plan.files.size(), 3u);
  EXPECT_EQ(plan.files[0].path, kSiteProgramFile);
  EXPECT_EQ(plan.files[1].path, kSiteDatabaseFile);
  EXPECT_EQ(plan.files[2].path, kSiteListFile);
  EXPECT_EQ(Text(plan.files[2].bytes),
            std::string("Morvanta Pro\r\nThreat database 2026-01-12, Upd 1\r\n") +
                update::kProgramVersion + "\r\n\r\n1\r\n\r\n" +
                update::ManifestText(plan.manifest));
  ASSERT_EQ(plan.manifest.files.size(), 2u);
  EXPECT_TRUE(update::Matches(*plan.manifest.Find(update::FileRole::Program),
                              plan.files[0].bytes.data(), plan.files[0].bytes.size()));
  EXPECT_TRUE(update::Matches(*plan.manifest.Find(update::FileRole::Database),
                              plan.files[1].bytes.data(), plan.files[1].bytes.size()));

  // A database text under 100 bytes is refused through the plan's error string rather than
  // published.
  inputs.databaseText = Bytes("Threat database 2026-01-12, Upd 1\r\n_end\r\n");
  EXPECT_NE(PlanSite(inputs).error.find("ignores a database below 100 bytes"),
            std::string::npos);
}

}  // namespace
}  // namespace morvanta::tools
