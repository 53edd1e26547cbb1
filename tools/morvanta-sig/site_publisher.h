// The update site publisher of morvanta-sig: a key pair for signing, and a complete update
// site under a folder, ready to be copied to any static web server:
//
//   updr2/list.htm       the update list: "Morvanta Pro", the database's date line, the
//                        version of the program the site serves (or, with none, the
//                        version string older programs know), an empty line, "1" or "0" (scan logs
//                        wanted), the lowest local counter the pieces serve (may be empty)
//   updr2/files2.htm     the whole database, bzip2 and scrambled ("files.dat" form)
//   updr2/upd/N.htm      piece N (N the counter after ", Upd " in the date line): scrambled
//                        text of the new date line, the entry lines added since the database
//                        the site served before, and the end line. Older pieces stay.
//   updr2/kavup.htm      a copy of the program file, when one is given
//
// After the six lines the list carries its manifest (update/manifest.h): its sequence
// number, its publication time and every file above with its size and SHA-256.
//
// and beside each of them its Ed25519 signature (the same name + ".sig"). The new files are
// made in a staging folder beside the site (DIR.staging) with, last, the list of them in
// order; only then are they moved into the site, the update list last, so a site copied
// while being published names only files already there. A run interrupted while moving is
// completed by the next run, which finds the staging complete; an incomplete staging never
// touched the site and is dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "update/manifest.h"

namespace morvanta::tools {

// Files written into the site folder, their paths relative to it, with '/'.
inline constexpr char kSiteListFile[] = "updr2/list.htm";
inline constexpr char kSiteDatabaseFile[] = "updr2/files2.htm";
inline constexpr char kSiteProgramFile[] = "updr2/kavup.htm";
inline constexpr char kSitePieceFolder[] = "updr2/upd";
std::string SitePieceFile(uint64_t number);

// The program ignores a downloaded database file or piece below this size.
constexpr size_t kSmallestDownload = 100;

struct SiteFile {
  std::string path;  // relative to the site folder
  std::vector<uint8_t> bytes;
};

// What a site is made of, read from the inputs and the site as it stands.
struct SiteInputs {
  std::vector<uint8_t> databaseText;                 // the new database, decoded
  std::optional<std::vector<uint8_t>> previousText;  // the site's database, decoded
  // Numbers of the pieces on the site that its own list names and that match it; only
  // these are chained.
  std::vector<uint64_t> existingPieces;
  // The manifest entries of the files that stay on the site as they are (those pieces, and
  // the program when no new one is given).
  std::vector<update::ManifestEntry> keptEntries;
  std::optional<std::vector<uint8_t>> program;
  bool logUploadWanted = false;
  std::optional<uint64_t> lowest;  // line 6 as given; worked out from the pieces otherwise
  // Line 3: the program version the site serves (X.Y.Z). Empty: the program version string
  // of the lists before manifests, which names no program newer than any release.
  std::string programVersion;
  uint64_t sequence = 1;           // the new list's; one above the site's
  uint64_t published = 0;          // seconds since 1970 UTC
};

struct SitePlan {
  std::string error;               // set when nothing may be published
  std::vector<std::string> notes;  // what the maker should know about the site
  std::vector<SiteFile> files;     // without signatures, the update list last
  std::string dateLine;
  uint64_t counter = 0;
  std::optional<uint64_t> piece;   // the piece written, if any
  std::string lowestLine;          // line 6 as written
  std::string programVersion;      // line 3 as written
  update::Manifest manifest;       // the lines after the sixth
};

// The files of the new site. Refused (error set) when the database has no date line or end
// line, when its counter is not above the previous database's, or when its packed form
// is too small for the program to take. No piece is written, and the note says why, when
// the new entries are not the previous ones followed by additions, or when the piece would
// be too small for the program to take; line 6 is then empty, so the program fetches the
// whole database. Otherwise line 6 is the lowest local counter from which the pieces on
// the site lead without a gap to the new one (at least 1). A given lowest counter is
// refused when a piece from it on to the new one is not there. The list's manifest names
// every file the site then serves.
SitePlan PlanSite(const SiteInputs& inputs);

struct PublishRequest {
  std::string databaseFile;  // plain text or either container form
  std::string siteFolder;
  std::string keyFile;       // the private key file
  std::string programFile;   // empty: no program in the site
  // The program's version (X.Y.Z); empty: read from the program's version resource.
  std::string programVersion;
  bool logUploadWanted = false;
  std::optional<uint64_t> lowest;
  std::optional<uint64_t> published;  // the publication time; now when not given
  // For tests: the run ends after this many moves into the site, as one cut off there.
  std::optional<size_t> stopAfterMoves;
};

// Exit statuses, as the rest of morvanta-sig: 0 published, 2 refused or unusable input.
// Each file written is named on `out`; notes, problems and errors go to `err`.
int PublishSite(const PublishRequest& request, std::ostream& out, std::ostream& err);

// Writes a new key pair: `keyFile` the private key, `keyFile` + ".pub" the public key. An
// existing key file is never replaced (2). The public key goes to `out` as well.
int GenerateKeyFiles(const std::string& keyFile, std::ostream& out, std::ostream& err);

}  // namespace morvanta::tools
