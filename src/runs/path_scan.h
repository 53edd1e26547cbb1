// The scan of the files and folders a user names (a download, a USB stick): every file in
// and below them, checked against the database's digest entries (by its MD5) and against
// its file entries whose path, expanded as the quick scan expands it, names that very file.
// Folder links (junctions, symbolic links, mount points) are never entered, and what the
// ignore lists cover is neither read nor flagged. Each finding becomes an alert with a
// ticked line of the result list, so the fix and "Add to Quarantine" act on it as on the
// quick scan's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/session.h"
#include "common/views.h"
#include "runs/quick_scan.h"

namespace morvanta::runs {

struct PathScanViews {
  common::CheckList& results;  // one ticked line per finding, its id the alert's index
  common::LogLines& log;
  common::MessagePump& pump;
  ScanProgress* progress = nullptr;  // files examined, the folder being walked
};

struct PathFinding {
  std::string path;
  std::string threatName;
  std::string md5;       // empty when the file could not be read
  bool byDigest = false;  // found by its bytes, not by where it lies
};

// What a path scan found and passed over, as data; the front end words it.
struct PathScanResult {
  std::vector<PathFinding> findings;  // in the order met
  uint64_t entriesRead = 0;           // database entry lines taken up
  uint64_t filesExamined = 0;         // files read for their digest (or tried)
  uint64_t foldersListed = 0;
  std::vector<std::string> linksNotEntered;  // folder links met in the walk
  bool aborted = false;
};

// Scans `paths` (full paths of files or folders, as the user named them); a path that is
// not there, a folder that cannot be listed and a file that cannot be read go to the
// session's places not examined with the system's reason, what the ignore lists cover to
// its skipped paths. Starts the session's scan afresh (alerts, places, skipped).
PathScanResult ScanPaths(app::Session& session, PathScanViews views,
                         const std::vector<std::string>& paths);

}  // namespace morvanta::runs
