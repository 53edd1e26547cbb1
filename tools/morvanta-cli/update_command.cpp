#include "update_command.h"

#include "cli.h"
#include "options.h"
#include "runs/database_update.h"
#include "update/accepted_list.h"

namespace morvanta::cli {

int UpdateCommand(app::Session& session, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
  OptionReader options(args, 1, "update", err);
  while (options.Next()) options.Unknown();
  if (options.Failed()) return kError;
  // A missing or damaged "files.dat" is no obstacle: the whole database is fetched then.
  session.LoadDatabase();
  const runs::DatabaseUpdateResult r = runs::UpdateDatabase(session);
  // Scanning goes on with what there is; the user is told.
  if (r.listPublished && update::IsStale(r.listPublished, update::SecondsNow()))
    err << "morvanta-cli: " << update::StaleText(r.listPublished, update::SecondsNow()) << "\n";
  switch (r.outcome) {
    case runs::UpdateOutcome::UpToDate:
      out << "Database up to date: " << session.DatabaseDate() << "\n";
      return kClean;
    case runs::UpdateOutcome::Updated:
      out << "Database updated: " << session.DatabaseDate() << " ("
          << (r.whole ? std::string("whole database")
                      : std::to_string(r.piecesApplied) + " update piece" +
                            (r.piecesApplied == 1 ? "" : "s"))
          << ")\n";
      return kClean;
    case runs::UpdateOutcome::ProgramOutOfDate:
      out << "A new program version is available: " << r.serverProgram
          << "\nThe database is updated once the program is (start Morvanta Pro and click "
             "\"Update\").\n";
      return kFound;
    case runs::UpdateOutcome::Failed:
      break;
  }
  err << "morvanta-cli: update failed: " << r.error << "\n";
  ExplainMissingRights(session, err);
  return kError;
}

}  // namespace morvanta::cli
