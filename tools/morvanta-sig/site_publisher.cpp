#include "site_publisher.h"

#include "exe_version.h"
#include "file_path.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "database/container.h"
#include "database/threat_database.h"
#include "scan/lint.h"
#include "update/database_check.h"
#include "update/signature.h"
#include "update/update_list.h"

namespace morvanta::tools {

namespace {

namespace db = morvanta::database;
namespace fs = std::filesystem;

constexpr int kPublished = 0;
constexpr int kRefused = 2;

// The lines of a checked text (CR LF after each), the date line first, the end line last.
std::vector<std::string> Lines(const std::vector<uint8_t>& text) {
  std::vector<std::string> lines;
  const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
  size_t start = 0;
  while (start < view.size()) {
    size_t end = view.find("\r\n", start);
    if (end == std::string_view::npos) end = view.size();
    lines.emplace_back(view.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

bool IsUsable(const std::vector<uint8_t>& text) {
  return update::CheckDatabaseText(text.data(), text.size()) == update::DatabaseCheck::Usable;
}

std::string ListText(const SitePlan& plan, bool logUploadWanted) {
  std::string list;
  for (const std::string& line :
       {std::string(update::kListMagic), plan.dateLine, plan.programVersion, std::string(),
        std::string(logUploadWanted ? "1" : "0"), plan.lowestLine}) {
    list += line + "\r\n";
  }
  return list + update::ManifestText(plan.manifest);
}

update::ManifestEntry EntryOf(update::FileRole role, uint64_t piece,
                              const std::vector<uint8_t>& bytes) {
  update::ManifestEntry entry;
  entry.role = role;
  entry.piece = piece;
  entry.size = bytes.size();
  entry.sha256 = update::Sha256Of(bytes.data(), bytes.size());
  return entry;
}

std::optional<std::vector<uint8_t>> ReadFile(const fs::path& path, std::ostream& err) {
  std::error_code error;
  if (fs::is_directory(path, error)) {
    err << path.u8string() << ": is a folder, not a file\n";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    err << path.u8string() << ": cannot open file\n";
    return std::nullopt;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > db::kMaxDecodedSize) {
    err << path.u8string() << ": cannot read file\n";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (!in || in.gcount() != size) {
    err << path.u8string() << ": cannot read file\n";
    return std::nullopt;
  }
  return bytes;
}

// Through a new file beside it, so that a failed write leaves the old file whole.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::ostream& err) {
  fs::path fresh = path;
  fresh += ".new";
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      err << path.u8string() << ": cannot write file\n";
      std::error_code ignored;
      fs::remove(fresh, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(fresh, path, error);
  if (error) {
    // Where renaming does not replace an existing file.
    fs::remove(path, error);
    fs::rename(fresh, path, error);
  }
  if (error) {
    err << path.u8string() << ": cannot replace file: " << error.message() << "\n";
    return false;
  }
  return true;
}

// The numbers of the pieces in the site's piece folder ("N.htm", N decimal).
std::vector<uint64_t> ListPieces(const fs::path& folder) {
  std::vector<uint64_t> numbers;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return numbers;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const fs::path& path = entry.path();
    if (path.extension() != ".htm") continue;
    const std::string stem = path.stem().u8string();
    const uint64_t number = update::ReadLowestCounter(stem);
    if (number != 0 && stem.find_first_not_of("0123456789") == std::string::npos) {
      numbers.push_back(number);
    }
  }
  return numbers;
}

// The bytes of a site file whose signature beside it this key made; nothing otherwise.
std::optional<std::vector<uint8_t>> ReadSignedSiteFile(const fs::path& path,
                                                       const update::PublicKey& key) {
  std::ostringstream ignored;
  fs::path sigPath = path;
  sigPath += update::kSignatureSuffix;
  std::error_code error;
  if (!fs::is_regular_file(path, error) || !fs::is_regular_file(sigPath, error))
    return std::nullopt;
  const auto bytes = ReadFile(path, ignored);
  const auto sig = ReadFile(sigPath, ignored);
  if (!bytes || !sig ||
      !update::VerifyUpdateSignature(bytes->data(), bytes->size(), sig->data(), sig->size(), key))
    return std::nullopt;
  return bytes;
}

// The files of the site that its own signed list names and that match it: those pieces are
// its history, and only they are chained; the program stays named while it is not replaced.
bool ReadSiteHistory(const fs::path& site, const update::PublicKey& key,
                     const std::optional<std::vector<uint8_t>>& siteDatabase, SiteInputs& inputs,
                     uint64_t& lastPublished, std::string& lastVersion, std::ostream& err) {
  const auto listBytes = ReadSignedSiteFile(site / kSiteListFile, key);
  const auto list =
      listBytes ? update::ReadUpdateList(listBytes->data(), listBytes->size()) : std::nullopt;
  const std::vector<uint64_t> onDisk = ListPieces(site / kSitePieceFolder);
  if (!list || !list->manifest) {
    if (!onDisk.empty()) {
      err << "note: " << (site / kSiteListFile).u8string()
          << " names none of the site's files: its pieces are not chained\n";
    }
    return true;
  }
  // The database extended must be the one the site's list names.
  const update::ManifestEntry* database = list->manifest->Find(update::FileRole::Database);
  if (siteDatabase && (!database || !update::Matches(*database, siteDatabase->data(),
                                                     siteDatabase->size()))) {
    err << (site / kSiteDatabaseFile).u8string()
        << ": not the database the site's list names: not published\n";
    return false;
  }
  inputs.sequence = list->manifest->sequence + 1;
  lastPublished = list->manifest->published;
  lastVersion = list->programVersion;
  for (const update::ManifestEntry& entry : list->manifest->files) {
    if (entry.role == update::FileRole::Database) continue;
    const std::string file =
        entry.role == update::FileRole::Piece ? SitePieceFile(entry.piece) : kSiteProgramFile;
    std::ostringstream ignored;
    const auto bytes = ReadFile(site / FilePath(file), ignored);
    if (!bytes || !update::Matches(entry, bytes->data(), bytes->size())) {
      err << "note: " << file << " is not the file the site's list names: left out\n";
      continue;
    }
    inputs.keptEntries.push_back(entry);
    if (entry.role == update::FileRole::Piece) inputs.existingPieces.push_back(entry.piece);
  }
  return true;
}

constexpr char kStagedList[] = "staged";

// Beside the site, on the same file system, so that every move into the site is a rename.
fs::path StagingFolder(const fs::path& site) {
  fs::path folder = site.lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  folder += ".staging";
  return folder;
}

// Moves what a complete staging holds into the site in the order its list of files gives
// (the update list last), each signature before its file, then removes the staging. Files
// moved already by an earlier, interrupted run are gone from it and passed over.
// `movesLeft` counts down and ends the run at 0, as an interruption there would.
bool MoveStagedIntoSite(const fs::path& staging, const fs::path& site,
                        std::optional<size_t>& movesLeft, std::ostream& out, std::ostream& err) {
  std::vector<std::string> files;
  {
    // Closed before the staging is removed: Windows deletes no file that is open.
    std::ifstream list(staging / kStagedList);
    for (std::string line; std::getline(list, line);)
      if (!line.empty()) files.push_back(line);
  }
  for (const std::string& file : files) {
    for (const std::string& name : {file + update::kSignatureSuffix, file}) {
      const fs::path from = staging / FilePath(name), to = site / FilePath(name);
      std::error_code error;
      if (!fs::exists(from, error)) continue;
      if (movesLeft && (*movesLeft)-- == 0) {
        err << "publish stopped before " << name << "\n";
        return false;
      }
      fs::create_directories(to.parent_path(), error);
      fs::rename(from, to, error);
      if (error) {
        err << to.u8string() << ": cannot move into the site: " << error.message()
            << "; run publish again to complete it\n";
        return false;
      }
    }
    out << file << "\n";
  }
  std::error_code error;
  fs::remove_all(staging, error);
  if (error) {
    // The site is complete; only the next run would find the staging and move nothing.
    err << "note: " << staging.u8string() << ": cannot remove: " << error.message() << "\n";
  }
  return true;
}

// A staging left by an earlier run: complete (its list of files written) it is moved in; an
// incomplete one never touched the site and is dropped.
bool FinishEarlierRun(const fs::path& site, std::optional<size_t>& movesLeft, std::ostream& out,
                      std::ostream& err) {
  const fs::path staging = StagingFolder(site);
  std::error_code error;
  if (!fs::exists(staging, error)) return true;
  if (!fs::exists(staging / kStagedList, error)) {
    fs::remove_all(staging, error);
    if (error) {
      err << staging.u8string() << ": cannot remove: " << error.message() << "\n";
      return false;
    }
    return true;
  }
  err << "note: completing the publish interrupted before\n";
  return MoveStagedIntoSite(staging, site, movesLeft, out, err);
}

}  // namespace

std::string SitePieceFile(uint64_t number) {
  return std::string(kSitePieceFolder) + "/" + std::to_string(number) + ".htm";
}

SitePlan PlanSite(const SiteInputs& inputs) {
  SitePlan plan;
  if (update::CheckDatabaseText(inputs.databaseText.data(), inputs.databaseText.size()) !=
      update::DatabaseCheck::Usable) {
    plan.error = "the database has no date line or does not end with the \"_end\" line";
    return plan;
  }
  const std::vector<std::string> lines = Lines(inputs.databaseText);
  plan.dateLine = lines.front();
  plan.counter = update::PartialUpdateCounter(plan.dateLine);
  // The program takes only a database whose number is above its own.
  if (plan.counter == 0) {
    plan.error = "the date line \"" + plan.dateLine + "\" has no update number after \", Upd \"";
    return plan;
  }
  plan.programVersion =
      inputs.programVersion.empty() ? std::string(update::kProgramVersion) : inputs.programVersion;

  std::vector<std::string> previous;
  if (inputs.previousText) {
    if (!IsUsable(*inputs.previousText)) {
      plan.error = "the site's database has no date line or does not end with the \"_end\" line";
      return plan;
    }
    previous = Lines(*inputs.previousText);
    const uint64_t previousCounter = update::PartialUpdateCounter(previous.front());
    if (plan.counter <= previousCounter) {
      plan.error = "the database's update number " + std::to_string(plan.counter) +
                   " (\"" + plan.dateLine + "\") is not above the site's " +
                   std::to_string(previousCounter) + " (\"" + previous.front() + "\")";
      return plan;
    }
  }

  const std::vector<uint8_t> packed =
      db::PackDatabase(inputs.databaseText.data(), inputs.databaseText.size());
  if (packed.size() < kSmallestDownload) {
    plan.error = "the packed database is " + std::to_string(packed.size()) +
                 " bytes: the program ignores a database below " +
                 std::to_string(kSmallestDownload) + " bytes";
    return plan;
  }

  plan.manifest.sequence = inputs.sequence;
  plan.manifest.published = inputs.published;
  for (const update::ManifestEntry& kept : inputs.keptEntries) {
    if (kept.role == update::FileRole::Program && inputs.program) continue;
    plan.manifest.files.push_back(kept);
  }
  if (inputs.program) {
    plan.files.push_back({kSiteProgramFile, *inputs.program});
    plan.manifest.files.push_back(EntryOf(update::FileRole::Program, 0, *inputs.program));
  }

  if (inputs.previousText) {
    // The entries of both, without date and end lines. A piece only adds in front of the
    // end line, so the old entries must come first, unchanged.
    const auto oldBegin = previous.begin() + 1, oldEnd = previous.end() - 1;
    const auto newBegin = lines.begin() + 1, newEnd = lines.end() - 1;
    const auto oldCount = oldEnd - oldBegin;
    if (newEnd - newBegin < oldCount || !std::equal(oldBegin, oldEnd, newBegin)) {
      plan.notes.push_back(
          "no piece " + std::to_string(plan.counter) +
          ": the database changes or removes entries of the site's, which a piece cannot do; "
          "the program will fetch the whole database");
    } else {
      std::string piece = plan.dateLine + "\r\n";
      for (auto line = newBegin + oldCount; line != newEnd; ++line) piece += *line + "\r\n";
      piece += std::string(db::kEndLine) + "\r\n";
      std::vector<uint8_t> pieceFile = db::PackPiece(
          reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
      if (pieceFile.size() < kSmallestDownload) {
        plan.notes.push_back("no piece " + std::to_string(plan.counter) + ": it would be " +
                             std::to_string(pieceFile.size()) +
                             " bytes, and the program ignores a piece below " +
                             std::to_string(kSmallestDownload) +
                             " bytes; the program will fetch the whole database");
      } else {
        plan.piece = plan.counter;
        plan.manifest.files.push_back(EntryOf(update::FileRole::Piece, plan.counter, pieceFile));
        plan.files.push_back({SitePieceFile(plan.counter), std::move(pieceFile)});
      }
    }
  }
  plan.manifest.files.push_back(EntryOf(update::FileRole::Database, 0, packed));
  plan.files.push_back({kSiteDatabaseFile, packed});

  std::set<uint64_t> pieces(inputs.existingPieces.begin(), inputs.existingPieces.end());
  if (plan.piece) pieces.insert(*plan.piece);
  if (inputs.lowest) {
    // Every piece from the one after it up to the new counter must be there to be fetched.
    for (uint64_t n = *inputs.lowest + 1; n <= plan.counter; ++n) {
      if (!pieces.count(n)) {
        plan.error = "--lowest " + std::to_string(*inputs.lowest) + " needs piece " +
                     std::to_string(n) + ", which the site does not have";
        return plan;
      }
    }
    plan.lowestLine = std::to_string(*inputs.lowest);
  } else if (plan.piece) {
    uint64_t first = *plan.piece;
    while (first > 1 && pieces.count(first - 1)) --first;
    // A database at the counter before the first piece takes every piece from there on.
    plan.lowestLine = std::to_string(std::max<uint64_t>(first - 1, 1));
  }
  plan.files.push_back({kSiteListFile, Bytes(ListText(plan, inputs.logUploadWanted))});
  return plan;
}

int PublishSite(const PublishRequest& request, std::ostream& out, std::ostream& err) {
  const auto keyFile = ReadFile(FilePath(request.keyFile), err);
  if (!keyFile) return kRefused;
  const auto key = update::ReadPrivateKeyFile(keyFile->data(), keyFile->size());
  if (!key) {
    err << request.keyFile << ": not a private key file (64 hexadecimal digits)\n";
    return kRefused;
  }
  const update::PublicKey publicKey = update::PublicKeyOf(*key);

  const auto database = ReadFile(FilePath(request.databaseFile), err);
  if (!database) return kRefused;
  SiteInputs inputs;
  db::DecodedDatabase decoded = db::DecodeAnyForm(database->data(), database->size());
  if (decoded.form == db::ContainerForm::Damaged) {
    err << request.databaseFile << ": " << db::FormName(decoded.form) << "\n";
    return kRefused;
  }
  const auto problems = scan::LintDatabaseText(decoded.text.data(), decoded.text.size());
  for (const auto& p : problems) {
    err << request.databaseFile;
    if (p.line != 0) err << ":" << p.line;
    err << ": " << p.message << "\n";
  }
  if (!problems.empty()) {
    err << request.databaseFile << ": " << problems.size() << " problem"
        << (problems.size() == 1 ? "" : "s") << ": not published\n";
    return kRefused;
  }
  inputs.databaseText = std::move(decoded.text);

  const fs::path site = FilePath(request.siteFolder);
  std::optional<size_t> movesLeft = request.stopAfterMoves;
  if (!FinishEarlierRun(site, movesLeft, out, err)) return kRefused;
  const fs::path previousFile = site / kSiteDatabaseFile;
  std::error_code error;
  std::optional<std::vector<uint8_t>> previous;
  if (fs::exists(previousFile, error)) {
    // What the site serves now must be ours: its signature must match this key.
    previous = ReadFile(previousFile, err);
    if (!previous) return kRefused;
    fs::path sigPath = previousFile;
    sigPath += update::kSignatureSuffix;
    std::vector<uint8_t> sig;
    if (fs::exists(sigPath, error)) {
      const auto read = ReadFile(sigPath, err);
      if (!read) return kRefused;
      sig = *read;
    }
    if (!update::VerifyUpdateSignature(previous->data(), previous->size(), sig.data(),
                                       sig.size(), publicKey)) {
      err << previousFile.u8string() << ": its signature is missing or was not made with "
          << request.keyFile << ": not published\n";
      return kRefused;
    }
    const db::DecodedDatabase old = db::DecodeAnyForm(previous->data(), previous->size());
    if (old.form != db::ContainerForm::Packed) {
      err << previousFile.u8string() << ": " << db::FormName(old.form)
          << ", not a packed database: not published\n";
      return kRefused;
    }
    inputs.previousText = old.text;
    // Run again after it was completed: nothing is left to do.
    if (old.text == inputs.databaseText && request.programFile.empty()) {
      err << "note: the site serves this database already\n";
      return kPublished;
    }
  }
  uint64_t lastPublished = 0;
  std::string lastVersion;
  if (!ReadSiteHistory(site, publicKey, previous, inputs, lastPublished, lastVersion, err))
    return kRefused;
  // Never before the list it follows, whatever this machine's clock says.
  inputs.published = std::max<uint64_t>(
      lastPublished, request.published ? *request.published
                                       : static_cast<uint64_t>(std::max<std::time_t>(
                                             std::time(nullptr), 0)));
  if (!request.programFile.empty()) {
    inputs.program = ReadFile(FilePath(request.programFile), err);
    if (!inputs.program) return kRefused;
    std::optional<update::ProgramVersion> version;
    if (!request.programVersion.empty()) {
      version = update::ReadProgramVersion(request.programVersion);
      if (!version || update::ProgramVersionText(*version) != request.programVersion) {
        err << request.programVersion << ": not a program version (X.Y.Z): not published\n";
        return kRefused;
      }
    } else {
      version = ReadExeFileVersion(inputs.program->data(), inputs.program->size());
      if (!version) {
        err << request.programFile
            << ": no version resource: give its version with --program-version X.Y.Z: not "
               "published\n";
        return kRefused;
      }
    }
    inputs.programVersion = update::ProgramVersionText(*version);
  } else {
    // The program the site serves stays, and so does its version.
    for (const auto& kept : inputs.keptEntries)
      if (kept.role == update::FileRole::Program) inputs.programVersion = lastVersion;
  }
  inputs.logUploadWanted = request.logUploadWanted;
  inputs.lowest = request.lowest;

  const SitePlan plan = PlanSite(inputs);
  if (!plan.error.empty()) {
    err << request.databaseFile << ": " << plan.error << ": not published\n";
    return kRefused;
  }
  for (const auto& note : plan.notes) err << "note: " << note << "\n";

  // Every new file is made in the staging first; only a complete staging is moved in, the
  // list last, so a client between two moves sees the old list, whose manifest the new
  // files do not match: a failed download, never a wrong database.
  const fs::path staging = StagingFolder(site);
  fs::create_directories(staging / kSitePieceFolder, error);
  if (error) {
    err << (staging / kSitePieceFolder).u8string() << ": cannot create folder: "
        << error.message() << "\n";
    return kRefused;
  }
  std::string staged;
  for (const SiteFile& file : plan.files) {
    const update::Signature sig =
        update::SignUpdateFile(file.bytes.data(), file.bytes.size(), *key);
    const fs::path path = staging / FilePath(file.path);
    fs::path sigPath = path;
    sigPath += update::kSignatureSuffix;
    if (!WriteFile(sigPath, std::vector<uint8_t>(sig.begin(), sig.end()), err) ||
        !WriteFile(path, file.bytes, err)) {
      fs::remove_all(staging, error);
      return kRefused;
    }
    staged += file.path + "\n";
  }
  if (!WriteFile(staging / kStagedList, Bytes(staged), err)) {
    fs::remove_all(staging, error);
    return kRefused;
  }
  return MoveStagedIntoSite(staging, site, movesLeft, out, err) ? kPublished : kRefused;
}

int GenerateKeyFiles(const std::string& keyFile, std::ostream& out, std::ostream& err) {
  const fs::path privatePath = FilePath(keyFile);
  fs::path publicPath = privatePath;
  publicPath += ".pub";
  std::error_code error;
  for (const fs::path& path : {privatePath, publicPath}) {
    if (fs::exists(path, error)) {
      err << path.u8string() << ": exists already; a key file is never replaced\n";
      return kRefused;
    }
  }
  const update::KeyPair pair = update::GenerateUpdateKeyPair();
  if (!WriteFile(privatePath, Bytes(update::PrivateKeyFileText(pair.privateKey)), err)) {
    return kRefused;
  }
  // For the owner only, where the file system keeps such rights.
  fs::permissions(privatePath, fs::perms::owner_read | fs::perms::owner_write, error);
  if (!WriteFile(publicPath, Bytes(update::PublicKeyFileText(pair.publicKey)), err)) {
    return kRefused;
  }
  out << update::KeyToHex(pair.publicKey) << "\n";
  return kPublished;
}

}  // namespace morvanta::tools
