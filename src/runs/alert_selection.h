// Which alerts the user's ticks select. A file or folder with a line of its own follows that
// line; what a flagged folder's walk found follows the folder's line; the full drive scan's
// copies have lines of their own. What has no ticked line is never acted on.
#pragma once

#include <cstddef>
#include <optional>

#include "common/views.h"
#include "scan/alerts.h"

namespace morvanta::runs {

// The row of the line that decides for alert `index`: its own, or for what lies in a flagged
// folder, the nearest such folder's. Nothing when no line is there for it.
std::optional<int> DecidingRow(const scan::AlertList& alerts, size_t index,
                               const common::CheckList& results);

// Whether the line that decides for the alert is ticked.
bool IsSelected(const scan::AlertList& alerts, size_t index, const common::CheckList& results);

// The same for the file alerts the fix deletes and "Add to Quarantine" stores.
bool IsSelectedFile(const scan::AlertList& alerts, size_t index, const common::CheckList& results);

// The same for the flagged folders and their subfolders the fix removes once emptied.
bool IsSelectedFolder(const scan::AlertList& alerts, size_t index,
                      const common::CheckList& results);

}  // namespace morvanta::runs
