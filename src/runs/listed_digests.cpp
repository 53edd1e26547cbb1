#include "runs/listed_digests.h"

#include "platform/text.h"
#include "scan/entry_reader.h"

namespace morvanta::runs {

ListedDigests::ListedDigests(database::ThreatDatabase& database, platform::Platform& platform) {
  scan::EntryLineReader reader(database, platform);
  reader.Start();
  while (const auto line = reader.Next()) {
    // The digest field needs no folder expanded: the templates are parsed as written.
    const scan::DatabaseEntry entry = scan::ParseEntryTemplates(line->text, reader.BaseFolder());
    if (scan::KindOf(entry) == scan::EntryKind::Digest) digests_.insert(platform::FoldCase(entry.Digest));
  }
}

bool ListedDigests::Names(const std::string& digest) const {
  return !digest.empty() && digests_.count(platform::FoldCase(digest)) != 0;
}

}  // namespace morvanta::runs
