// The detections of a scan: `Alert` records in an `AlertList` whose paths are unique without
// regard to letter case, and the `ScanSession` that owns them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/views.h"
#include "scan/ignored_paths.h"

namespace morvanta::scan {

struct Alert {
  std::string Path;
  std::string ThreatName;
  bool IsScanDir = false;
  bool IsWalkDir = false;
  bool IsWalkFile = false;
  bool IsFullScanFile = false;
  int32_t LineIndex = -1;  // its line in the result list, or -1
  std::string Md5;         // empty for folders
};

class AlertList {
 public:
  // True when an alert with this path, compared in lower case, is listed.
  bool IsAlertPath(const std::string& path) const;
  // The index of the alert with this path (compared in lower case); nothing when none.
  std::optional<size_t> IndexOf(const std::string& path) const;
  // Appends a new alert; false (and nothing added) when the path is already listed.
  bool AddAlert(const std::string& path, const std::string& threatName,
                const std::string& digest, int32_t lineIndex, bool isWalkFile, bool isWalkDir,
                bool isFullScanFile, bool isScanDir);

  size_t Size() const { return alerts_.size(); }
  bool Empty() const { return alerts_.empty(); }
  const Alert& operator[](size_t i) const { return alerts_[i]; }
  std::vector<Alert>::const_iterator begin() const { return alerts_.begin(); }
  std::vector<Alert>::const_iterator end() const { return alerts_.end(); }
  void Clear();

 private:
  std::vector<Alert> alerts_;
  std::unordered_map<std::string, size_t> foldedPaths_;  // to the alert's index
};

// A file or folder a scan could not look at, and the system's words for why.
struct Unexamined {
  std::string path;
  std::string reason;
};

// A count of flagged files that stops at the end of the 32-bit range instead of overflowing.
class FlaggedCount {
 public:
  explicit FlaggedCount(int32_t value = 0) : value_(value) {}
  void CountUp();
  int32_t Value() const { return value_; }

 private:
  int32_t value_;
};

// What the scans of a run found, passed over and could not look at. The runs change it only
// through these operations; the front ends read it.
class ScanSession {
 public:
  // The start of a quick scan: no alerts, nothing skipped or unexamined, counter 0, flags
  // cleared (except the report flag, which belongs to the report builder). The time stamp
  // and the ignored paths stay until the run sets its own.
  void StartRun();
  // What the ignore lists cover, as a run takes them up at its start; nothing covered is
  // flagged, walked or removed. Kept over StartRun: the lists are not the scan's.
  void UseIgnored(IgnoredPaths ignored) { ignored_ = std::move(ignored); }
  // The time the log lines of the run's current step begin with.
  void Stamp(std::string timeStamp) { timeStamp_ = std::move(timeStamp); }

  // Lists a detection; false (and nothing listed) when its path is listed already.
  bool AddAlert(const std::string& path, const std::string& threatName,
                const std::string& digest, int32_t lineIndex, bool isWalkFile, bool isWalkDir,
                bool isFullScanFile, bool isScanDir) {
    return alerts_.AddAlert(path, threatName, digest, lineIndex, isWalkFile, isWalkDir,
                            isFullScanFile, isScanDir);
  }
  // One more flagged file for the count shown at the end of the scans.
  void CountUp() { counter_.CountUp(); }
  // The run found something, whether or not it was listed.
  void MarkFound() { found_ = true; }
  // Notes a place passed over because the ignore lists cover it.
  void Skip(const std::string& path) { skipped_.Add(path); }
  // Notes a place not looked at, with the system's words for why; false when it was noted
  // already (compared without regard to letter case).
  bool RecordNotExamined(const std::string& path, const std::string& reason);

  // A full report is being written: the quick scan it runs stays quiet.
  void BeginReport() { reportInProgress_ = true; }
  void EndReport() { reportInProgress_ = false; }
  // The report's virus header goes before the first finding of a run.
  void MarkReportHeaderWritten() { reportHeaderWritten_ = true; }

  const AlertList& Alerts() const { return alerts_; }
  int32_t AlertCounter() const { return counter_.Value(); }
  bool Found() const { return found_; }
  bool ReportInProgress() const { return reportInProgress_; }
  bool ReportHeaderWritten() const { return reportHeaderWritten_; }
  const std::string& TimeStamp() const { return timeStamp_; }
  const IgnoredPaths& Ignored() const { return ignored_; }
  const SkippedPaths& Skipped() const { return skipped_; }
  // What the scans could not look at (a folder not listed, or not to its end, a file not
  // read), each path once, in the order met. A scan that passes over something must not
  // pass for a clean one.
  const std::vector<Unexamined>& NotExamined() const { return notExamined_; }

  // The run's one abort flag: "Abort", a second click on a starting button, Ctrl+C. Set from
  // one thread and read from another, so it is handed out as the flag itself.
  common::AbortFlag& Abort() { return abort_; }
  const common::AbortFlag& Abort() const { return abort_; }

 private:
  AlertList alerts_;
  FlaggedCount counter_;
  common::AbortFlag abort_;
  bool found_ = false;
  bool reportInProgress_ = false;
  bool reportHeaderWritten_ = false;
  std::string timeStamp_;
  IgnoredPaths ignored_;
  SkippedPaths skipped_;
  std::vector<Unexamined> notExamined_;
};

}  // namespace morvanta::scan
