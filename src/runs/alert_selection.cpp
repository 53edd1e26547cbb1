#include "runs/alert_selection.h"

#include <string>

namespace morvanta::runs {
namespace {

// The row standing for alert `index`: its line index names it unless rows were taken out or
// the header line still stands in front; the rows carry their alert's index as their id.
std::optional<int> RowOf(const scan::AlertList& alerts, size_t index,
                         const common::CheckList& results) {
  const int32_t hint = alerts[index].LineIndex;
  if (hint < 0) return std::nullopt;
  const auto id = static_cast<common::RowId>(index);
  const int rows = results.RowCount();
  for (const int row : {hint, hint + 1})
    if (row < rows && results.IdAt(row) == id) return row;
  for (int row = 0; row < rows; ++row)
    if (results.IdAt(row) == id) return row;
  return std::nullopt;
}

// The flagged folder that the walk which found `path` started from: the nearest folder above
// it that a database entry flagged. The walk's own folders in between carry no line.
std::optional<size_t> FlaggedFolderAbove(const scan::AlertList& alerts, std::string path) {
  for (;;) {
    const size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos || slash < 3) return std::nullopt;  // the root
    path.resize(slash);
    // The scans name a flagged folder with its backslash, the walk its subfolders without.
    for (const std::string& name : {path + "\\", path}) {
      const auto found = alerts.IndexOf(name);
      if (found && alerts[*found].IsScanDir) return found;
    }
    const auto walked = alerts.IndexOf(path);
    if (!walked || !alerts[*walked].IsWalkDir) return std::nullopt;
  }
}

}  // namespace

std::optional<int> DecidingRow(const scan::AlertList& alerts, size_t index,
                               const common::CheckList& results) {
  if (index >= alerts.Size()) return std::nullopt;
  const scan::Alert& alert = alerts[index];
  if (!alert.IsWalkFile && !alert.IsWalkDir) return RowOf(alerts, index, results);
  const auto folder = FlaggedFolderAbove(alerts, alert.Path);
  if (!folder) return std::nullopt;
  return RowOf(alerts, *folder, results);
}

bool IsSelected(const scan::AlertList& alerts, size_t index, const common::CheckList& results) {
  const auto row = DecidingRow(alerts, index, results);
  return row && results.IsChecked(*row);
}

bool IsSelectedFile(const scan::AlertList& alerts, size_t index,
                    const common::CheckList& results) {
  if (index >= alerts.Size() || alerts[index].IsScanDir || alerts[index].IsWalkDir) return false;
  return IsSelected(alerts, index, results);
}

bool IsSelectedFolder(const scan::AlertList& alerts, size_t index,
                      const common::CheckList& results) {
  if (index >= alerts.Size() || !(alerts[index].IsScanDir || alerts[index].IsWalkDir)) return false;
  return IsSelected(alerts, index, results);
}

}  // namespace morvanta::runs
