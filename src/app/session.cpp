/*
 * Builds the state one run shares and connects a few of its parts to the platform and to each
 * other.
 */
#include "app/session.h"

namespace morvanta::app {

Session::Session(platform::Platform platform)
    : Session(platform, database::ProgramFolder(platform.system)) {}

// quarantine_ is declared after platform_ and programFolder_, so both are set before it is built
// from them; reordering those members would break that.
Session::Session(platform::Platform platform, std::string programFolder)
    : platform_(platform),
      programFolder_(std::move(programFolder)),
      quarantine_(platform_, programFolder_) {
  database_.SetLegacyCodePage(platform_.files.AnsiCodePage());
}

database::LoadResult Session::LoadDatabase() {
  // Kept so that a later scan can report why no database is there.
  lastLoad_ = database_.LoadDatabase(platform_.files, ProgramFile(database::kDatabaseFileName));
  return lastLoad_;
}

std::string Session::DatabaseDate() { return database_.DatabaseDate(catalog_); }

const inspect::RunningObjectList& Session::CollectRunningObjects(common::MessagePump& pump,
                                                                 common::TextLine* status) {
  inspect::CollectRunningObjects(platform_, catalog_, InventorySources(), runningObjects_, pump,
                                 status);
  return runningObjects_;
}

inspect::InventorySources Session::InventorySources() const {
  inspect::InventorySources sources;
  sources.startupValues = lists_.StartupValues();
  for (const auto& row : lists_.StartupFolders()) sources.startupFolderTargets.push_back(row.target);
  // Only complete service rows give image paths, and System.ini lines are left out entirely when
  // that list carries a notice.
  for (const auto& row : lists_.Services().rows)
    if (row.IsComplete()) sources.serviceImagePaths.push_back(row.imagePath);
  if (!lists_.SystemIni().notice)
    for (const auto& row : lists_.SystemIni().rows) sources.systemIniLines.push_back(row.line);
  return sources;
}

}  // namespace morvanta::app
