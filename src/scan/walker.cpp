#include "scan/walker.h"

#include <exception>
#include <optional>

#include "platform/text.h"
#include "platform/types.h"
#include "scan/file_digest.h"
#include "scan/path_tokens.h"
#include "scan/text_fields.h"

namespace morvanta::scan {
namespace {

using common::Msg;

// One folder being walked: its listing and the next entry to take up.
struct WalkLevel {
  std::string folder;  // with its trailing backslash
  std::vector<platform::DirEntry> entries;
  size_t next = 0;
  std::string time;  // this folder's time stamp for its log lines
  platform::Listing::End end = platform::Listing::End::Complete;
};

// The level of a folder, with what of it could be listed; a listing that did not end well
// is noted as not examined. Nothing when the folder is not there.
std::optional<WalkLevel> OpenLevel(platform::Platform& platform, ScanSession& session,
                                   common::LogLines& log, const common::MessageCatalog& catalog,
                                   std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  platform::Listing listing = platform.files.ListFolder(folder + "*.*");
  std::string time = platform.system.LongTimeText();
  if (listing.end == platform::Listing::End::NotFound) return std::nullopt;
  if (!listing.Complete())
    NoteNotExamined(session, log, catalog, time, folder.substr(0, folder.size() - 1),
                    ListingFailure(listing), true);
  return WalkLevel{folder, std::move(listing.entries), 0, std::move(time), listing.end};
}

void FlagFile(platform::Platform& platform, ScanSession& session, common::LogLines& log,
              const common::MessageCatalog& catalog, const WalkLevel& level,
              const std::string& name, const std::string& threatName) {
  const std::string path = level.folder + name;
  if (session.Ignored().Covers(path)) {
    session.Skip(path);
    return;
  }
  // A file an entry found before is that entry's alert already: counted and logged once.
  if (session.Alerts().IsAlertPath(path)) return;
  FileDigestResult digest;
  try {
    digest = FileDigest(platform.files, path);
  } catch (const std::exception& e) {
    digest.reason = e.what();
  }
  if (!digest.Read()) {
    NoteNotExamined(session, log, catalog, level.time, path, digest.reason, false);
    return;
  }
  session.AddAlert(path, threatName, *digest.md5, -1, true, false, false, false);
  session.CountUp();
  log.AddLine(level.time + catalog.Text(Msg::InfectedFileLine) + threatName + ") " + path);
}

}  // namespace

std::vector<std::string> SnapshotProcesses::ImagePaths() {
  std::vector<std::string> paths;
  auto snapshot = processes_.Snapshot();
  if (!snapshot) return paths;
  for (const auto& entry : *snapshot)
    if (auto path = processes_.ImagePath(entry.pid)) paths.push_back(*path);
  return paths;
}

void NoteNotExamined(ScanSession& session, common::LogLines& log,
                     const common::MessageCatalog& catalog, const std::string& time,
                     const std::string& path, const std::string& reason, bool folder) {
  if (!session.RecordNotExamined(path, reason)) return;
  const std::string what = folder ? ": Cannot list folder (" : catalog.Text(Msg::CannotOpenFileLine);
  log.AddLine(time + what + reason + ") " + path);
}

std::string ListingFailure(const platform::Listing& listing) {
  std::string reason = listing.reason.empty() ? "the listing failed" : listing.reason;
  if (listing.end != platform::Listing::End::Broken) return reason;
  return "listed " + std::to_string(listing.entries.size()) + " entries, then: " + reason;
}

bool FlagFolderContents(platform::Platform& platform, ScanSession& session, common::LogLines& log,
                        const common::MessageCatalog& catalog, const std::string& folder,
                        const std::string& threatName, bool recurse) {
  // A folder that leads elsewhere (junction, symbolic link, mount point) is never walked:
  // what lies behind it was never inside the flagged folder.
  if (auto a = platform.files.GetAttributes(folder); a && (*a & platform::attr::ReparsePoint))
    return false;
  if (session.Ignored().Covers(folder)) {
    session.Skip(folder);
    return false;
  }
  auto top = OpenLevel(platform, session, log, catalog, folder);
  if (!top) return false;
  if (top->end == platform::Listing::End::Denied) return false;
  // An explicit stack instead of recursion: folder depth is the file system's to decide.
  std::vector<WalkLevel> stack;
  stack.push_back(std::move(*top));
  while (!stack.empty()) {
    WalkLevel& level = stack.back();
    if (level.next == level.entries.size()) {
      stack.pop_back();
      continue;
    }
    const platform::DirEntry entry = level.entries[level.next++];
    if (!entry.IsDirectory()) {
      FlagFile(platform, session, log, catalog, level, entry.name, threatName);
      continue;
    }
    if (!recurse || entry.name.empty() || entry.name[0] == '.') continue;
    const std::string sub = level.folder + entry.name;
    // An ignored folder is left as it is, with everything in it.
    if (session.Ignored().Covers(sub)) {
      session.Skip(sub);
      continue;
    }
    session.AddAlert(sub, threatName, "", -1, false, true, false, false);
    // A link is flagged itself, never entered (nor removed: the fix acts on no link).
    if (entry.attributes & platform::attr::ReparsePoint) continue;
    if (auto child = OpenLevel(platform, session, log, catalog, sub))
      stack.push_back(std::move(*child));
  }
  return true;
}

RunningProcessIndex::RunningProcessIndex(platform::Platform& platform,
                                         RunningProcesses& processes)
    : platform_(platform) {
  for (auto& path : processes.ImagePaths()) {
    if (!IsFilePresent(platform.files, path)) continue;
    folded_.push_back(platform::FoldCase(path));
    present_.push_back(std::move(path));
  }
}

std::string RunningProcessIndex::Find(const std::string& nameFragment,
                                      const std::string& digest) const {
  if (!nameFragment.empty()) {
    const std::string fragment = platform::FoldCase(nameFragment);
    for (size_t i = 0; i < folded_.size(); ++i)
      if (platform::Contains(folded_[i], fragment)) return present_[i];
    return "";
  }
  if (!digest.empty()) {
    for (const auto& path : present_)
      if (FileDigest(platform_.files, path).md5 == digest) return path;
  }
  return "";
}

std::string RunningProcessIndex::FindByTail(const std::string& tail) const {
  if (tail.empty()) return "";
  const std::string folded = "\\" + platform::FoldCase(tail);
  for (size_t i = 0; i < folded_.size(); ++i)
    if (platform::EndsWith(folded_[i], folded)) return present_[i];
  return "";
}

std::string FindRunningProcess(platform::Platform& platform, RunningProcesses& processes,
                               const std::string& nameFragment, const std::string& digest) {
  return RunningProcessIndex(platform, processes).Find(nameFragment, digest);
}

std::string FindRunningObjectByDigest(platform::Platform& platform, RunningObjects& objects,
                                      const std::string& digest) {
  if (digest.empty()) return "";
  try {
    const auto& lines = objects.List();
    for (size_t i = 0; i < lines.size(); ++i)
      if (platform::Contains(lines[i], digest)) return objects.ResolvedPath(platform, i);
  } catch (const std::exception&) {
  }
  return "";
}

}  // namespace morvanta::scan
