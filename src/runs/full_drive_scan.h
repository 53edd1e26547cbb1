// The full drive scan: after a quick scan that found something, every file of the chosen
// drives is compared with the files the quick scan flagged; one of the same size and digest
// at another path is a copy, and becomes a new alert of the same threat with a line of its
// own. A copy is only as sure as the file it copies: when the database names that file's
// digest, the line is ticked; when the file was found by its name alone, whoever can write
// where that name points chooses which files elsewhere match, so the line is left unticked.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "common/views.h"
#include "runs/quick_scan.h"

namespace morvanta::runs {

struct FullScanViews {
  common::CheckList& results;  // still with its header line, which every way out removes
  common::LogLines& log;
  common::TextLine& status;
  common::Prompts& prompts;
  common::MessagePump& pump;
  ScanPageControls& controls;
};

// `ListDrives(index, driveType)`: drive roots in the system's order, each followed by ";",
// of one type (any type without one); with an index other than -1, only the root counted at
// that index, whatever its type. The drive window lists the fixed drives.
std::string ListDrives(platform::Platform& platform, int index,
                       std::optional<platform::DriveType> type);
// The roots of a drive list ("C:\;D:\;").
std::vector<std::string> SplitDrives(const std::string& selectedDrives);

// A drive the full drive scan offers: every fixed drive, ticked unless it is the host's whole
// file system under Wine, whose walk would leave the system being cleaned for the host's
// files (and take as long as the host has files).
struct OfferedDrive {
  std::string root;
  bool ticked = true;
};
std::vector<OfferedDrive> OfferedDrives(platform::Platform& platform);
// The roots ticked, as a drive list ("C:\;D:\;").
std::string TickedDrives(const std::vector<OfferedDrive>& drives);
// Why a drive is not ticked: "Z:\ is not ticked: ...".
std::string HostRootNote(const std::string& root);

struct FullScanResult {
  size_t copies = 0;  // new alerts
  size_t files = 0;   // files looked at
  // The alerts of copies whose lines are left unticked: the file they copy was found by its
  // name alone, and the database does not name their digest.
  std::vector<size_t> nameOnlyCopies;
  bool aborted = false;
};

// The line of a copy: "Infected with THREAT - PATH (copy of REFERENCE)".
std::string CopyLine(const common::MessageCatalog& catalog, const std::string& threatName,
                     const std::string& path, const std::string& reference);
// Why the line of a copy of a file found by its name alone is not ticked: short enough for
// the status bar while the line is pointed at (the log line says it in full).
std::string NameOnlyCopyHint();

// `FullDriveScan` over the roots of `selectedDrives`, ending with the page put back (the
// header line removed).
FullScanResult FullDriveScan(app::Session& session, FullScanViews views,
                             const std::string& selectedDrives);

// What `AbortFullScan` decided when the drive window was closed without "Scan".
enum class AbortChoice {
  ScanAnyway,  // No to "Do you want to abort full scan process?": the scan runs after all
  Fix,         // Yes, then Yes to cleaning what was found: the page is put back, then the fix
  Back,        // Yes, and nothing to clean or No to cleaning: the page is put back
};

// `AbortFullScan`: asks, and puts the results page back unless the scan runs after all.
AbortChoice AbortFullScan(app::Session& session, FullScanViews views);

}  // namespace morvanta::runs
