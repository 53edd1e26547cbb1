/*
 * Goes through the alerts in order and takes only those whose line in the result list is ticked.
 * For each, it ends the processes running the file and copies the file into the quarantine,
 * logging each step. A file no longer present is passed over. A threat name containing "lock:" in
 * any case has its processes ended but is not stored. The run stops at the abort flag, which it
 * clears first. Every run, stopped or not, ends with the same log lines, a prompt with the count
 * added, and the fix enabled. One process watch serves the whole run.
 */
#include "runs/quarantine_alerts.h"

#include "platform/text.h"
#include "remedy/process_ending.h"
#include "runs/alert_selection.h"
#include "scan/path_tokens.h"

namespace morvanta::runs {
namespace {

using common::Msg;
using common::PromptKind;

class QuarantineRun {
 public:
  QuarantineRun(app::Session& session, QuarantineViews views)
      : s_(session), v_(views), p_(session.Platform()), scan_(session.Scan()) {}

  QuarantineResult Run() {
    time_ = p_.system.LongTimeText();
    v_.log.AddLine("");
    v_.log.AddLine(time_ + ": " + Msg(Msg::AddingToQuarantine));
    // Cleared so that a stop left over from an earlier run does not end this one before its first
    // file.
    scan_.Abort().Clear();
    v_.controls.ShowRunning();
    for (size_t i = 0; i < scan_.Alerts().Size(); ++i) {
      if (scan_.Abort().IsSet()) break;
      // A copy: storing serves the window, and what it runs may change the list.
      const scan::Alert alert = scan_.Alerts()[i];
      if (!IsSelectedFile(scan_.Alerts(), i, v_.results)) continue;
      // Store turns false only when the abort flag is found set after the pump, so a stop clicked
      // during the status update ends the loop before any process is ended.
      if (!Store(alert)) break;
    }
    result_.aborted = scan_.Abort().IsSet();
    // An aborted run ends the same way.
    v_.log.AddLine(time_ + Msg(Msg::CurrentProcessFinished));
    v_.log.AddLine(time_ + Msg(Msg::ToFixClickFix));
    v_.prompts.Tell({PromptKind::UrgentInformation, Msg::AlertsAddedToQuarantine,
                     std::to_string(result_.added) + Msg(Msg::AlertsAddedToQuarantine) + "\r\r" +
                         Msg(Msg::Note) + "\r" + Msg(Msg::ToCleanClickFix)});
    v_.status.SetText(Msg(Msg::ProcessFinished));
    v_.controls.ShowIdle(/*fixEnabled=*/true);
    return result_;
  }

 private:
  std::string Msg(common::Msg entry) const { return s_.Catalog().Text(entry); }

  // False when the run is to stop.
  bool Store(const scan::Alert& alert) {
    v_.status.SetText(Msg(Msg::AddInQuarantineStatus) + alert.ThreatName);
    v_.log.AddLine(time_ + Msg(Msg::AddInQuarantineLine) + alert.ThreatName);
    v_.pump.ProcessPendingMessages();
    if (!scan::IsFilePresent(p_.files, alert.Path)) return true;
    if (scan_.Abort().IsSet()) return false;
    remedy::EndProcessesOf(*watch_, alert.Path, s_.IgnoredPaths());
    // Processes are ended before this test, so a locked name-pattern alert still loses them;
    // lower-casing the name makes any case of the marker match.
    if (platform::Contains(platform::AsciiLower(alert.ThreatName), "lock:")) return true;
    if (s_.Quarantine().AddToQuarantine(alert.Path, alert.ThreatName, &v_.pump)) {
      v_.log.AddLine(time_ + Msg(Msg::FileAddedLine) + alert.Path);
      ++result_.added;
      result_.stored.push_back(alert.Path);
    } else {
      v_.log.AddLine(time_ + Msg(Msg::CannotAddFileLine) + alert.Path);
      ++result_.failed;
      result_.notStored.push_back(alert.Path);
    }
    return true;
  }

  app::Session& s_;
  QuarantineViews v_;
  platform::Platform& p_;
  scan::ScanSession& scan_;
  // The processes looked at for each file stored: each opened and read once for the run.
  std::unique_ptr<platform::ProcessWatch> watch_ = p_.processes.Watch();
  std::string time_;
  QuarantineResult result_;
};

}  // namespace

QuarantineResult QuarantineAlerts(app::Session& session, QuarantineViews views) {
  return QuarantineRun(session, views).Run();
}

}  // namespace morvanta::runs
