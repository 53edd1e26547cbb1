#include "runs/fix.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

#include "platform/text.h"
#include "remedy/process_ending.h"
#include "remedy/regbase_file.h"
#include "runs/alert_selection.h"
#include "scan/path_tokens.h"

namespace morvanta::runs {
namespace {

using common::Msg;
using common::PromptKind;

// The clean stopwatch: seconds on the system's clock, from Start to Stop.
class Stopwatch {
 public:
  explicit Stopwatch(platform::SystemInfo& system) : system_(system) {}
  void Start() {
    started_ = system_.TickCount();
    running_ = true;
  }
  void Stop() {
    stopped_ = system_.TickCount();
    running_ = false;
  }
  double Seconds() const {
    const uint32_t end = running_ ? system_.TickCount() : stopped_;
    return static_cast<uint32_t>(end - started_) / 1000.0;
  }

 private:
  platform::SystemInfo& system_;
  uint32_t started_ = 0, stopped_ = 0;
  bool running_ = false;
};

// Why a file found by a name pattern stays: such a file may be anyone's.
constexpr char kFoundByPattern[] =
    "found by a name pattern, which may match files of your own: never deleted by the fix";

// The run stops where it is and goes to its closing.
struct Aborted {};

class Fix {
 public:
  Fix(app::Session& session, FixViews views)
      : s_(session), v_(views), p_(session.Platform()), scan_(session.Scan()),
        regBase_(session.ProgramFile(remedy::kRegBaseFileName)), stopwatch_(p_.system) {}

  FixResult Run() {
    time_ = p_.system.LongTimeText();
    v_.log.AddLine("");
    v_.log.AddLine(time_ + ": " + Msg(Msg::CleaningPleaseWait));
    scan_.Abort().Clear();
    // The lists as they are now: a folder ignored since the scan is left alone too.
    scan_.UseIgnored(s_.IgnoredPaths());
    v_.controls.ShowRunning();
    try {
      FilePass();
      FolderPass();
      v_.log.AddLine(time_ + Msg(Msg::CleaningFinished));
      Summary();
    } catch (const Aborted&) {
      result_.aborted = true;
    }
    Closing();
    return result_;
  }

 private:
  std::string Msg(common::Msg entry) const { return s_.Catalog().Text(entry); }
  void CheckAbort() const {
    if (scan_.Abort().IsSet()) throw Aborted{};
  }
  bool OwnsLine(const scan::Alert& a) const {
    return !a.IsWalkFile && a.LineIndex >= 0 &&
           a.LineIndex < v_.results.RowCount();
  }
  void SetLine(const scan::Alert& a, const std::string& text) {
    try {
      if (OwnsLine(a)) v_.results.SetCaption(a.LineIndex, text);
    } catch (const std::exception&) {
    }
  }

  void FilePass() {
    for (size_t i = 0; i < scan_.Alerts().Size(); ++i) {
      CheckAbort();
      const scan::Alert& alert = scan_.Alerts()[i];
      if (alert.IsScanDir || alert.IsWalkDir) continue;
      if (!IsSelectedFile(scan_.Alerts(), i, v_.results)) continue;
      if (scan_.Ignored().Covers(alert.Path)) {
        scan_.Skip(alert.Path);
        continue;
      }
      CleanFile(alert);
    }
  }

  void CleanFile(const scan::Alert& alert) {
    v_.status.SetText(Msg(Msg::CleaningStatus) + alert.ThreatName);
    v_.log.AddLine(time_ + Msg(Msg::CleaningLine) + alert.ThreatName);
    SetLine(alert, Msg(Msg::CleaningRow));
    stopwatch_.Start();
    v_.pump.ProcessPendingMessages();
    const bool locked = platform::Contains(platform::AsciiLower(alert.ThreatName), "lock:");
    const bool wasPresent = scan::IsFilePresent(p_.files, alert.Path);
    std::optional<platform::Removal> removal;
    if (wasPresent) {
      CheckAbort();
      // A locked file was found by a name pattern: it is never ended or deleted.
      if (!locked) removal = Delete(alert.Path);
    }
    std::optional<size_t> logLine;
    if (s_.LogUploadWanted()) {
      try {
        logLine = s_.ScanLog().Find("!Infected " + platform::AsciiLower(platform::FileNamePart(alert.Path)));
      } catch (const std::exception&) {
        logLine.reset();
      }
    }
    if (wasPresent && (locked || !removal->Gone() || scan::IsFilePresent(p_.files, alert.Path))) {
      Failed(alert, removal, logLine);
      return;
    }
    stopwatch_.Stop();
    ++result_.cleaned;
    SetLine(alert, CleanLine(s_.Catalog(), stopwatch_.Seconds(), p_.system.DecimalSeparator()));
    v_.log.AddLine(time_ + Msg(Msg::FileCleanedLine) + alert.Path);
    if (removal && removal->otherNames > 0)
      v_.log.AddLine(time_ + ": This name only, its content stays under " +
                     std::to_string(removal->otherNames) + " other name(s) " + alert.Path);
    if (logLine && s_.LogUploadWanted()) s_.ScanLog().AppendTo(*logLine, "Ok;");
  }

  // Whether another try can go better: what holds the file may let go once its process ends.
  static bool MayLetGo(const platform::Removal& removal) {
    using Outcome = platform::Removal::Outcome;
    return removal.outcome == Outcome::InUse || removal.outcome == Outcome::Denied ||
           removal.outcome == Outcome::Failed;
  }

  // Ends its processes, deletes it and the startup values that name it, and tries again
  // until it is gone or the stopwatch passes the retry time; then leaves it for the next
  // start. Each try looks again at where the path leads: one that leads elsewhere is left.
  platform::Removal Delete(const std::string& path) {
    remedy::EndProcessesOf(*watch_, path, scan_.Ignored());
    v_.pump.ProcessPendingMessages();
    platform::Removal removal = p_.files.Remove(path, platform::WhenHeld::Fail);
    DeleteValues(path);
    while (MayLetGo(removal)) {
      remedy::EndProcessesOf(*watch_, path, scan_.Ignored());
      v_.pump.ProcessPendingMessages();
      CheckAbort();
      if (stopwatch_.Seconds() > kCleanRetrySeconds) {
        // What holds it now lets go when the system starts again; nothing runs that early.
        return p_.files.Remove(path, platform::WhenHeld::AtRestart);
      }
      // A file in use lets go when its process has ended; no need to spin meanwhile.
      p_.system.Sleep(10);
      removal = p_.files.Remove(path, platform::WhenHeld::Fail);
    }
    return removal;
  }

  void Failed(const scan::Alert& alert, const std::optional<platform::Removal>& removal,
              const std::optional<size_t>& logLine) {
    using Outcome = platform::Removal::Outcome;
    stopwatch_.Stop();
    ++result_.failed;
    SetLine(alert, "[Err] " + alert.Path);
    v_.log.AddLine(time_ + Msg(Msg::CannotCleanFileLine));
    if (!removal) {
      // Locked: found by a name pattern, never deleted.
      LeftBecause(alert.Path, kFoundByPattern);
    } else if (removal->outcome == Outcome::LeftForRestart) {
      result_.leftForRestart.push_back(alert.Path);
      v_.log.AddLine(time_ + ": File will be removed when the computer restarts " + alert.Path);
    } else if (removal->outcome == Outcome::LeadsElsewhere) {
      LeftAsLink(alert.Path, removal->reason);
    } else {
      const std::string why = ReasonOf(*removal);
      result_.notRemoved.push_back({alert.Path, why});
      v_.log.AddLine(time_ + ": Cannot have the file removed at restart (" + why + ") " +
                     alert.Path);
    }
    if (logLine && s_.LogUploadWanted())
      s_.ScanLog().AppendTo(*logLine, removal ? "Err;" : "Locked_Err;");
    v_.prompts.Tell({PromptKind::UrgentError, Msg::CannotCleanFile,
                     Msg(Msg::CannotCleanFile) + alert.Path + Msg(Msg::DeleteManually)});
    DeleteValues(alert.Path);
  }

  // Deletes the startup values that name the file; each value's outcome goes to the log once
  // (again only when it changes), and a value that stays is counted with its reason.
  void DeleteValues(const std::string& path) {
    remedy::DeleteRegBaseValues(
        p_.files, p_.registry, regBase_, path, s_.Ignore(), [&](const remedy::ValueDeletion& value) {
          const std::string line = remedy::DescribeValueDeletion(value);
          auto& left = result_.valuesLeft;
          const auto same = std::find_if(left.begin(), left.end(), [&](const NotRemoved& v) {
            return platform::EqualsNoCase(v.path, value.value);
          });
          if (value.deleted) {
            if (same != left.end()) left.erase(same);
          } else {
            const std::string why = value.Reason();
            if (same != left.end()) {
              if (same->why == why) return;  // told already
              same->why = why;
            } else {
              left.push_back({value.value, why});
            }
          }
          v_.log.AddLine(time_ + ": " + line);
        });
  }

  // The system's words, or what the outcome says when it gave none.
  static std::string ReasonOf(const platform::Removal& removal) {
    using Outcome = platform::Removal::Outcome;
    if (!removal.reason.empty()) return removal.reason;
    switch (removal.outcome) {
      case Outcome::InUse: return "another program holds it";
      case Outcome::Denied: return "the system refused";
      case Outcome::NotEmpty: return "the folder is not empty";
      default: return "the system gave no reason";
    }
  }

  void LeftBecause(const std::string& path, const std::string& why) {
    result_.notRemoved.push_back({path, why});
    v_.log.AddLine(time_ + ": Not removed, " + why + " " + path);
  }

  // Removing it would have reached through a link (put in since the scan, or one the scan
  // could not see): nothing is deleted there, now or at the next start.
  void LeftAsLink(const std::string& path, const std::string& reason) {
    const std::string why = "the path leads elsewhere: " + reason;
    result_.notRemoved.push_back({path, why});
    v_.log.AddLine(time_ + ": Not removed, " + why + " " + path);
  }

  // Backwards: the scans add a folder before what lies in it, so the deepest go first.
  void FolderPass() {
    for (size_t i = scan_.Alerts().Size(); i-- > 0;) {
      v_.pump.ProcessPendingMessages();
      CheckAbort();
      const scan::Alert& alert = scan_.Alerts()[i];
      if (!alert.IsScanDir && !alert.IsWalkDir) continue;
      // An unticked folder stays with everything in it.
      if (!IsSelectedFolder(scan_.Alerts(), i, v_.results)) continue;
      // Nor is an ignored folder removed (one holding what is ignored is not empty, and stays).
      if (scan_.Ignored().Covers(alert.Path)) {
        scan_.Skip(alert.Path);
        continue;
      }
      const bool ownLine = alert.IsScanDir && alert.LineIndex != -1;
      const platform::Removal removal = p_.files.Remove(alert.Path, platform::WhenHeld::Fail);
      if (removal.outcome == platform::Removal::Outcome::Removed) {
        ++result_.cleaned;
        v_.log.AddLine(time_ + Msg(Msg::DirectoryRemovedLine) + alert.Path);
        if (ownLine) SetLine(alert, Msg(Msg::CleanRow));
      } else {
        ++result_.foldersLeft;
        v_.log.AddLine(time_ + Msg(Msg::CannotRemoveDirectoryLine) + alert.Path);
        if (removal.outcome == platform::Removal::Outcome::LeadsElsewhere)
          LeftAsLink(alert.Path, removal.reason);
        else
          LeftBecause(alert.Path, ReasonOf(removal));
        if (ownLine) SetLine(alert, "Err...");
      }
    }
  }

  void Summary() {
    v_.prompts.Tell({PromptKind::UrgentInformation, Msg::AlertsCleaned,
                     std::to_string(result_.cleaned) + Msg(Msg::AlertsCleaned) + NotRemovedText() +
                         "\r\r" + Msg(Msg::Notes) + "\r" + Msg(Msg::FixNote)});
    if (s_.LogUploadWanted() &&
        v_.prompts.Ask({PromptKind::Question, Msg::SendLogAfterFix, Msg(Msg::SendLogAfterFix)}))
      v_.offers.SendScanLog();
  }

  // What stayed and why, for the summary: the first few, then how many more.
  std::string NotRemovedText() const {
    constexpr size_t kShown = 8;
    const size_t total =
        result_.notRemoved.size() + result_.leftForRestart.size() + result_.valuesLeft.size();
    if (total == 0) return "";
    std::string text = "\r\rNot removed: " + std::to_string(total);
    size_t shown = 0;
    for (const NotRemoved& left : result_.notRemoved)
      if (shown++ < kShown) text += "\r" + left.path + " (" + left.why + ")";
    for (const NotRemoved& left : result_.valuesLeft)
      if (shown++ < kShown) text += "\rStartup value " + left.path + " (" + left.why + ")";
    for (const std::string& path : result_.leftForRestart)
      if (shown++ < kShown) text += "\r" + path + " (removed when the computer restarts)";
    if (total > kShown) text += "\r... and " + std::to_string(total - kShown) + " more (see the log)";
    return text;
  }

  void Closing() {
    if (result_.aborted) v_.log.AddLine(time_ + Msg(Msg::CleaningAbortedLine));
    v_.log.AddLine(Msg(Msg::ScanAgainHint));
    v_.controls.ShowIdle(/*fixEnabled=*/false);
    v_.status.SetText(Msg(scan_.Abort().IsSet() ? Msg::FixAborted : Msg::FixFinished));
  }

  app::Session& s_;
  FixViews v_;
  platform::Platform& p_;
  scan::ScanSession& scan_;
  const std::string regBase_;
  // The processes looked at for each file deleted: each opened and read once for the run.
  std::unique_ptr<platform::ProcessWatch> watch_ = p_.processes.Watch();
  Stopwatch stopwatch_;
  std::string time_;
  FixResult result_;
};

}  // namespace

FixResult FixAlerts(app::Session& session, FixViews views) { return Fix(session, views).Run(); }

std::string CleanLine(const common::MessageCatalog& catalog, double seconds,
                      const std::string& decimalSeparator) {
  char number[32];
  std::snprintf(number, sizeof number, "%.2f", seconds);
  std::string text = number;
  if (const size_t dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, decimalSeparator);
  std::string line = catalog.Text(Msg::CleanSeconds);
  if (const size_t at = line.find("%f"); at != std::string::npos) line.replace(at, 2, text);
  return line;
}

}  // namespace morvanta::runs
