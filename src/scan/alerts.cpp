/*
 * Keeps a scan's alerts in a vector, with a map from each case-folded path to its index for
 * lookups and the duplicate check; StartRun clears the per-run state before a quick scan.
 */
#include "scan/alerts.h"

#include <limits>

#include "platform/text.h"
#include "platform/types.h"

namespace morvanta::scan {

bool AlertList::IsAlertPath(const std::string& path) const {
  return foldedPaths_.count(platform::FoldCase(path)) != 0;
}

std::optional<size_t> AlertList::IndexOf(const std::string& path) const {
  auto it = foldedPaths_.find(platform::FoldCase(path));
  if (it == foldedPaths_.end()) return std::nullopt;
  return it->second;
}

bool AlertList::AddAlert(const std::string& path, const std::string& threatName,
                         const std::string& digest, int32_t lineIndex, bool isWalkFile,
                         bool isWalkDir, bool isFullScanFile, bool isScanDir) {
  std::string key = platform::FoldCase(path);
  if (foldedPaths_.count(key)) return false;
  const size_t index = alerts_.size();
  Alert alert;
  alert.Path = path;
  alert.ThreatName = threatName;
  alert.IsScanDir = isScanDir;
  alert.IsWalkDir = isWalkDir;
  alert.IsWalkFile = isWalkFile;
  alert.IsFullScanFile = isFullScanFile;
  alert.LineIndex = lineIndex;
  alert.Md5 = digest;
  alerts_.push_back(std::move(alert));
  // If inserting the key throws, the alert just appended is removed, so the vector and the map
  // keep listing the same paths.
  try {
    foldedPaths_.emplace(std::move(key), index);
  } catch (...) {
    alerts_.pop_back();
    throw;
  }
  return true;
}

void AlertList::Clear() {
  alerts_.clear();
  foldedPaths_.clear();
}

void ScanSession::StartRun() {
  alerts_.Clear();
  skipped_.Clear();
  notExamined_.clear();
  // A fresh FlaggedCount sets the counter back to 0, while reportInProgress_, the stamp and the
  // ignored paths are left as they were.
  counter_ = FlaggedCount();
  abort_.Clear();
  found_ = false;
  reportHeaderWritten_ = false;
}

bool ScanSession::RecordNotExamined(const std::string& path, const std::string& reason) {
  // A linear search with a case-insensitive compare, so each call costs one comparison per path
  // already noted.
  for (const Unexamined& noted : notExamined_)
    if (platform::EqualsNoCase(noted.path, path)) return false;
  notExamined_.push_back({path, reason});
  return true;
}

void FlaggedCount::CountUp() {
  if (value_ < std::numeric_limits<int32_t>::max()) ++value_;
}

}  // namespace morvanta::scan
