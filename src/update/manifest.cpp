/*
 * Reads and writes the manifest lines of an update list and checks downloads against them.
 * ReadManifest cuts the text into lines and blank-separated fields, and turns each file line into
 * an entry through ReadFileLine, which requires the path that RolePath gives for the entry's role.
 * ManifestText writes the same lines back. Find and Matches then pick an entry and compare bytes
 * with it.
 */
#include "update/manifest.h"

#include <cryptopp/sha.h>

#include <set>
#include <utility>

#include "update/signature.h"
#include "update/update_list.h"

namespace morvanta::update {

namespace {

// Plain digits only; a cap of 19 digits means even "9999999999999999999" fits in 64 bits, so no
// per-digit overflow check is needed.
std::optional<uint64_t> Decimal(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;  // 19 digits stay within 64 bits
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// Every single blank separates, so "a  b" gives "a", "", "b", and an empty line gives one empty
// field; f[0] therefore always exists.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// "file ROLE [N] SIZE SHA256 PATH" without the first field.
std::optional<ManifestEntry> ReadFileLine(const std::vector<std::string_view>& f) {
  ManifestEntry entry;
  size_t at = 2;
  // f[0] is still "file", so database and program lines have five fields and piece lines have six.
  if (f.size() == 5 && f[1] == "database") {
    entry.role = FileRole::Database;
  } else if (f.size() == 5 && f[1] == "program") {
    entry.role = FileRole::Program;
  } else if (f.size() == 6 && f[1] == "piece") {
    entry.role = FileRole::Piece;
    const auto n = Decimal(f[2]);
    // Piece 0 is refused, which keeps 0 for the roles without a number.
    if (!n || *n == 0) return std::nullopt;
    entry.piece = *n;
    at = 3;
  } else {
    return std::nullopt;
  }
  const auto size = Decimal(f[at]);
  const auto sha = KeyFromHex(f[at + 1]);
  // A line naming /updr2/upd/3.htm as piece 4 fails here.
  if (!size || !sha || f[at + 2] != RolePath(entry.role, entry.piece)) return std::nullopt;
  entry.size = *size;
  entry.sha256 = *sha;
  return entry;
}

std::string RoleWords(const ManifestEntry& e) {
  switch (e.role) {
    case FileRole::Database:
      return "database";
    case FileRole::Piece:
      return "piece " + std::to_string(e.piece);
    case FileRole::Program:
      return "program";
  }
  return "";
}

}  // namespace

// A null pointer hashes as empty input, whatever size is.
Sha256 Sha256Of(const uint8_t* data, size_t size) {
  static const uint8_t kNothing = 0;
  Sha256 digest{};
  CryptoPP::SHA256().CalculateDigest(digest.data(), data ? data : &kNothing, data ? size : 0);
  return digest;
}

std::string RolePath(FileRole role, uint64_t piece) {
  switch (role) {
    case FileRole::Database:
      return kWholeDatabasePath;
    case FileRole::Piece:
      return PiecePath(piece);
    case FileRole::Program:
      return kProgramPath;
  }
  return "";
}

bool Matches(const ManifestEntry& entry, const uint8_t* data, size_t size) {
  return size == entry.size && Sha256Of(data, size) == entry.sha256;
}

const ManifestEntry* Manifest::Find(FileRole role, uint64_t piece) const {
  for (const ManifestEntry& e : files)
    if (e.role == role && e.piece == (role == FileRole::Piece ? piece : 0)) return &e;
  return nullptr;
}

std::optional<Manifest> ReadManifest(std::string_view lines) {
  Manifest manifest;
  bool haveSequence = false, havePublished = false;
  std::set<std::pair<FileRole, uint64_t>> roles;
  size_t at = 0;
  while (at < lines.size()) {
    size_t end = at;
    while (end < lines.size() && lines[end] != '\r' && lines[end] != '\n') ++end;
    const std::string_view line = lines.substr(at, end - at);
    if (end < lines.size() && lines[end] == '\r') ++end;
    if (end < lines.size() && lines[end] == '\n') ++end;
    at = end;
    const std::vector<std::string_view> f = Fields(line);
    if (f[0] == "sequence" || f[0] == "published") {
      bool& seen = f[0] == "sequence" ? haveSequence : havePublished;
      const auto value = f.size() == 2 ? Decimal(f[1]) : std::nullopt;
      if (seen || !value) return std::nullopt;
      seen = true;
      (f[0] == "sequence" ? manifest.sequence : manifest.published) = *value;
    } else if (f[0] == "file") {
      const auto entry = ReadFileLine(f);
      // The (role, piece) set makes a second line for the same file reject the whole manifest.
      if (!entry || !roles.insert({entry->role, entry->piece}).second) return std::nullopt;
      manifest.files.push_back(*entry);
    }
  }
  // Lines of unknown kinds were passed over, but a manifest still needs both values and a sequence
  // of at least 1.
  if (!haveSequence || !havePublished || manifest.sequence == 0) return std::nullopt;
  return manifest;
}

std::string ManifestText(const Manifest& manifest) {
  std::string text = "sequence " + std::to_string(manifest.sequence) + "\r\npublished " +
                     std::to_string(manifest.published) + "\r\n";
  for (const ManifestEntry& e : manifest.files) {
    text += "file " + RoleWords(e) + " " + std::to_string(e.size) + " " + KeyToHex(e.sha256) +
            " " + RolePath(e.role, e.piece) + "\r\n";
  }
  return text;
}

}  // namespace morvanta::update
