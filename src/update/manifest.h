// The manifest of the update site: the lines after the update list's six, naming every file
// of the site by its role and path with its size and SHA-256, the list's own sequence number
// and its publication time. The list is signed, so these lines tie each signed file to the
// one role it may be taken for: a piece served as another piece, the list served as the
// program or an older database served as the current one no longer match.
//
//   sequence N                           N counts the lists the publisher has written
//   published T                          T seconds since 1970-01-01 00:00 UTC
//   file database SIZE SHA256 /updr2/files2.htm
//   file piece N SIZE SHA256 /updr2/upd/N.htm
//   file program SIZE SHA256 /updr2/kavup.htm
//
// SIZE in decimal bytes, SHA256 as 64 hexadecimal digits; one blank between the fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvanta::update {

using Sha256 = std::array<uint8_t, 32>;
Sha256 Sha256Of(const uint8_t* data, size_t size);

enum class FileRole { Database, Piece, Program };

// The server path a role is fetched from.
std::string RolePath(FileRole role, uint64_t piece = 0);

struct ManifestEntry {
  FileRole role = FileRole::Database;
  uint64_t piece = 0;  // the piece's number; 0 for the other roles
  uint64_t size = 0;
  Sha256 sha256{};
};

// True when the bytes are exactly the file the entry names.
bool Matches(const ManifestEntry& entry, const uint8_t* data, size_t size);

struct Manifest {
  uint64_t sequence = 0;
  uint64_t published = 0;
  std::vector<ManifestEntry> files;

  const ManifestEntry* Find(FileRole role, uint64_t piece = 0) const;
};

// The manifest from the list's lines after the sixth (any line ends). Nothing when a
// sequence (at least 1) or the publication time is missing, when a known line is malformed
// or given twice, or when a file line names another path than its role's. Lines of other
// kinds are passed over, so later publishers may add some.
std::optional<Manifest> ReadManifest(std::string_view lines);

// The lines as the publisher writes them, each ended by CR LF.
std::string ManifestText(const Manifest& manifest);

}  // namespace morvanta::update
