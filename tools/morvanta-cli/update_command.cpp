/*
 * Runs a database update and reports its outcome, either as text lines on `out` or as a JSON
 * summary. UpdateCommand reads the options first and stops with the error status on any unknown
 * one, before the database is touched. Both modes call the same Update helper, which writes every
 * notice and failure to an error stream. OutcomeName and ExitOf map each outcome to its JSON name
 * and its exit status.
 */
#include "update_command.h"

#include "cli.h"
#include "options.h"
#include "runs/database_update.h"
#include "update/accepted_list.h"

namespace morvanta::cli {

namespace {

// Failed, and any value outside the listed ones, falls out of the switch to "failed".
const char* OutcomeName(runs::UpdateOutcome outcome) {
  switch (outcome) {
    case runs::UpdateOutcome::UpToDate: return "up-to-date";
    case runs::UpdateOutcome::Updated: return "updated";
    case runs::UpdateOutcome::ProgramOutOfDate: return "program-out-of-date";
    case runs::UpdateOutcome::Failed: break;
  }
  return "failed";
}

// An update that was not needed counts as clean, just like one that was applied; any value the
// switch does not list gets the error status.
int ExitOf(runs::UpdateOutcome outcome) {
  switch (outcome) {
    case runs::UpdateOutcome::UpToDate:
    case runs::UpdateOutcome::Updated: return kClean;
    case runs::UpdateOutcome::ProgramOutOfDate: return kFound;
    case runs::UpdateOutcome::Failed: break;
  }
  return kError;
}

// The database's date line without the blanks that pad it to its width.
std::string DateLine(app::Session& session) {
  // Only trailing blanks go: "X   " becomes "X", and an empty date stays empty.
  std::string date = session.DatabaseDate();
  while (!date.empty() && date.back() == ' ') date.pop_back();
  return date;
}

// Runs the update; the stale list's notice and the failure go to `err`.
runs::DatabaseUpdateResult Update(app::Session& session, std::ostream& err) {
  // A missing or damaged "files.dat" is no obstacle: the whole database is fetched then.
  session.LoadDatabase();
  runs::DatabaseUpdateResult r = runs::UpdateDatabase(session);
  // Scanning goes on with what there is; the user is told.
  if (r.listPublished && update::IsStale(r.listPublished, update::SecondsNow()))
    err << "morvanta-cli: " << update::StaleText(r.listPublished, update::SecondsNow()) << "\n";
  // On failure nothing goes to `out`; the error line and ExplainMissingRights's text both go to
  // `err`.
  if (r.outcome == runs::UpdateOutcome::Failed) {
    err << "morvanta-cli: update failed: " << r.error << "\n";
    ExplainMissingRights(session, err);
  }
  return r;
}

}  // namespace

int UpdateCommand(app::Session& session, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
  bool json = false;
  // Options are read from index 1, past the command's name in args[0].
  OptionReader options(args, 1, "update", err);
  while (options.Next()) {
    if (options.Flag("--json"))
      json = true;
    else
      options.Unknown();
  }
  // A bad option ends the command here, before any database is loaded or fetched.
  if (options.Failed()) return kError;
  if (json) {
    // In JSON mode notices go to the `errors` stream that RunWithJson supplies, not to `err`.
    return RunWithJson(out, err, [&](std::ostream& errors, JsonObject& summary) {
      const runs::DatabaseUpdateResult r = Update(session, errors);
      const bool failed = r.outcome == runs::UpdateOutcome::Failed;
      // Outcome-dependent fields: "database" is null on failure; "whole" is true only for an
      // applied whole database; "pieces" is 0 unless Updated; "program" is set only on
      // ProgramOutOfDate.
      summary.Field("outcome", OutcomeName(r.outcome))
          .Field("database", failed ? std::nullopt : std::optional(DateLine(session)))
          .Field("whole", r.outcome == runs::UpdateOutcome::Updated && r.whole)
          .Field("pieces", r.outcome == runs::UpdateOutcome::Updated ? r.piecesApplied : 0)
          .Field("program", r.outcome == runs::UpdateOutcome::ProgramOutOfDate
                                ? std::optional(r.serverProgram)
                                : std::nullopt);
      return ExitOf(r.outcome);
    });
  }
  const runs::DatabaseUpdateResult r = Update(session, err);
  switch (r.outcome) {
    case runs::UpdateOutcome::UpToDate:
      // The text mode prints DatabaseDate as it is, padding included; only the JSON field is
      // trimmed.
      out << "Database up to date: " << session.DatabaseDate() << "\n";
      break;
    case runs::UpdateOutcome::Updated:
      // For example, 1 piece prints "(1 update piece)" and 3 print "(3 update pieces)".
      out << "Database updated: " << session.DatabaseDate() << " ("
          << (r.whole ? std::string("whole database")
                      : std::to_string(r.piecesApplied) + " update piece" +
                            (r.piecesApplied == 1 ? "" : "s"))
          << ")\n";
      break;
    case runs::UpdateOutcome::ProgramOutOfDate:
      out << "A new program version is available: " << r.serverProgram
          << "\nThe database is updated once the program is (start Morvanta Pro and click "
             "\"Update\").\n";
      break;
    // The failure was already reported by Update, so only the exit status remains.
    case runs::UpdateOutcome::Failed:
      break;
  }
  return ExitOf(r.outcome);
}

}  // namespace morvanta::cli
