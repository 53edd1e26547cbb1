// The digests the database's digest entries name. A file with one of them is known by its
// bytes, wherever it lies; a file found by its name alone is known only by where it lies.
#pragma once

#include <string>
#include <unordered_set>

#include "database/threat_database.h"
#include "platform/platform.h"

namespace morvanta::runs {

class ListedDigests {
 public:
  ListedDigests() = default;
  // Reads the whole database once; the reading position is the reader's afterwards.
  ListedDigests(database::ThreatDatabase& database, platform::Platform& platform);

  bool Names(const std::string& digest) const;
  size_t Size() const { return digests_.size(); }

 private:
  std::unordered_set<std::string> digests_;  // folded
};

}  // namespace morvanta::runs
