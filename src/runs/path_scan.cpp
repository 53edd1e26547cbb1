#include "runs/path_scan.h"

#include <exception>
#include <optional>
#include <unordered_map>

#include "platform/text.h"
#include "runs/quick_scan.h"
#include "scan/entry_reader.h"
#include "scan/file_digest.h"
#include "scan/walker.h"

namespace morvanta::runs {
namespace {

using common::Msg;

// The window's messages are served once in this many entries: a listed entry costs a few
// microseconds, a pass through the messages tens of them.
constexpr size_t kEntriesPerServe = 256;

// Files are read in pieces of this size: large enough that the system calls per piece do
// not count beside the digest, small enough to stay in the processor's cache.
constexpr size_t kReadPiece = 1 << 20;

// One folder being walked: its listing and the next entry to take up.
struct Level {
  std::string folder;  // with its backslash
  std::vector<platform::DirEntry> entries;
  size_t next = 0;
};

// A name in a file entry that the quick scan reads as a pattern, not as one file.
bool IsNamePattern(const std::string& name) {
  return name.find_first_of("<>?*&") != std::string::npos;
}

// A path from a drive root or a share: an entry without its folder names no one file.
bool IsFullPath(const std::string& path) {
  return (path.size() >= 3 && path[1] == ':' && path[2] == '\\') ||
         platform::StartsWith(path, "\\\\");
}

// The path without the backslashes at its end, a drive root's own kept.
std::string WithoutTrailingBackslash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

bool IsDriveRoot(const std::string& path) {
  return path.size() == 3 && path[1] == ':' && path[2] == '\\';
}

class PathScan {
 public:
  PathScan(app::Session& session, PathScanViews views)
      : s_(session), v_(views), p_(session.Platform()), scan_(session.Scan()) {}

  PathScanResult Run(const std::vector<std::string>& paths) {
    time_ = p_.system.LongTimeText();
    scan_.Reset();
    scan_.TimeStamp = time_;
    scan_.Ignored = s_.IgnoredPaths();
    v_.results.Clear();
    v_.log.Clear();
    v_.log.AddLine(time_ + Msg(Msg::ScanningPleaseWait));
    ReadDatabase();
    std::vector<std::string> done;
    for (const std::string& given : paths) {
      if (scan_.Abort.IsSet()) break;
      const std::string root = WithoutTrailingBackslash(given);
      // A path inside one scanned already (or the same again) is not read twice.
      if (scan::IgnoredPaths(done).Covers(root)) continue;
      done.push_back(root);
      ScanRoot(root);
    }
    result_.aborted = scan_.Abort.IsSet();
    if (!scan_.NotExamined.empty())
      v_.log.AddLine(time_ + ": " + NotExaminedCount(scan_.NotExamined.size()));
    return std::move(result_);
  }

 private:
  std::string Msg(common::Msg entry) const { return s_.Catalog().Text(entry); }

  // The digest entries by their digest, the file entries by the path they name, each as
  // the quick scan reads them (section roots and folder tokens expanded); the first entry of
  // a digest or path gives the threat's name.
  void ReadDatabase() {
    scan::EntryLineReader reader(s_.Database(), p_);
    scan::FolderCache folders(p_);
    reader.Start();
    while (const auto line = reader.Next()) {
      ++result_.entriesRead;
      try {
        const scan::DatabaseEntry entry = scan::ParseEntryLine(folders, line->text, reader.BaseFolder());
        switch (scan::KindOf(entry)) {
          case scan::EntryKind::Digest:
            byDigest_.emplace(platform::FoldCase(entry.Digest), entry.ThreatName);
            break;
          case scan::EntryKind::File: {
            if (entry.Target.empty() || IsNamePattern(entry.Target)) break;
            const std::string path = scan::DerivedPath(entry);
            if (IsFullPath(path)) byPath_.emplace(platform::FoldCase(path), entry.ThreatName);
            break;
          }
          case scan::EntryKind::Folder:
            break;
        }
      } catch (const std::exception&) {
        // A line the engine cannot take yields nothing, as in the quick scan.
      }
    }
  }

  void ScanRoot(const std::string& root) {
    if (Ignored(root)) return;
    std::optional<uint32_t> attributes;
    std::string reason;
    if (IsDriveRoot(root)) {
      attributes = p_.files.GetAttributes(root);
      if (!attributes) reason = p_.files.LastErrorText();
    } else {
      // The entry the root's folder lists for it: its attributes, or why there is none.
      const platform::Listing listing = p_.files.ListFolder(root);
      if (!listing.entries.empty()) {
        attributes = listing.entries.front().attributes;
      } else {
        reason = listing.reason;
      }
    }
    if (!attributes) {
      NotExamined(root, reason.empty() ? "there is no such file or folder" : reason, false);
      return;
    }
    Progress(PlainFolder(root));
    folder_.clear();
    if (!(*attributes & platform::attr::Directory)) {
      CheckFile(root);
      return;
    }
    if (*attributes & platform::attr::ReparsePoint) {
      result_.linksNotEntered.push_back(root);
      NotExamined(root, "it is a link to another folder, which is never entered: name that folder", true);
      return;
    }
    Walk(root);
  }

  // An explicit stack: folder depth is the file system's to decide.
  void Walk(const std::string& root) {
    std::vector<Level> stack;
    if (auto level = Open(root)) stack.push_back(std::move(*level));
    while (!stack.empty()) {
      Level& level = stack.back();
      if (level.next == level.entries.size() || scan_.Abort.IsSet()) {
        stack.pop_back();
        continue;
      }
      // Taken out of the level before a child level is pushed, which may move the levels.
      const platform::DirEntry entry = std::move(level.entries[level.next++]);
      if (entry.name.empty() || entry.name == "." || entry.name == "..") continue;
      path_.assign(level.folder).append(entry.name);
      if (++sinceServed_ >= kEntriesPerServe) {
        sinceServed_ = 0;
        v_.pump.ProcessPendingMessages();
      }
      if (Ignored(path_)) continue;
      if (!entry.IsDirectory()) {
        folder_ = level.folder;
        CheckFile(path_);
        continue;
      }
      // What a link leads to was never inside the folder named: never entered.
      if (entry.attributes & platform::attr::ReparsePoint) {
        result_.linksNotEntered.push_back(path_);
        continue;
      }
      if (auto child = Open(path_)) stack.push_back(std::move(*child));
    }
  }

  // What of the folder could be listed; one not listed, or not to its end, is noted.
  std::optional<Level> Open(std::string folder) {
    if (folder.back() != '\\') folder += '\\';
    Progress(PlainFolder(folder));
    platform::Listing listing = p_.files.ListFolder(folder + "*.*");
    ++result_.foldersListed;
    if (!listing.Complete())
      NotExamined(PlainFolder(folder), scan::ListingFailure(listing), true);
    if (listing.entries.empty()) return std::nullopt;
    return Level{std::move(folder), std::move(listing.entries), 0};
  }

  static std::string PlainFolder(const std::string& folder) {
    return IsDriveRoot(folder) ? folder : WithoutTrailingBackslash(folder);
  }

  void CheckFile(const std::string& path) {
    ++result_.filesExamined;
    Progress(folder_.empty() ? platform::FolderPart(path) : PlainFolder(folder_));
    const std::string* named = nullptr;
    if (!byPath_.empty()) {
      const auto at = byPath_.find(platform::FoldCase(path));
      if (at != byPath_.end()) named = &at->second;
    }
    scan::FileDigestResult digest;
    try {
      digest = scan::StreamFileDigest(p_.files, path, buffer_);
    } catch (const std::exception& e) {
      digest = {std::nullopt, e.what()};
    }
    // Found by where it lies, a file is flagged all the same; not read, it has no digest.
    if (!digest.Read()) NotExamined(path, digest.reason, false);
    if (named) {
      Flag(path, *named, digest.md5.value_or(""), false);
      return;
    }
    if (!digest.Read() || byDigest_.empty()) return;
    const auto listed = byDigest_.find(platform::FoldCase(*digest.md5));
    if (listed != byDigest_.end()) Flag(path, listed->second, *digest.md5, true);
  }

  void Flag(const std::string& path, const std::string& threatName, const std::string& md5,
            bool byDigest) {
    const size_t index = scan_.Alerts.Size();
    if (!scan_.Alerts.AddAlert(path, threatName, md5, v_.results.RowCount(), false, false, false,
                               false))
      return;
    v_.results.AddRow(index, Msg(Msg::InfectedWith) + threatName, {}, true);
    scan_.Found = true;
    scan_.CountUp();
    v_.log.AddLine(time_ + Msg(Msg::InfectedFileLine) + threatName + ") " + path);
    result_.findings.push_back({path, threatName, md5, byDigest});
  }

  // Whether the ignore lists cover the path; what they cover is noted as skipped.
  bool Ignored(const std::string& path) {
    if (scan_.Ignored.Empty() || !scan_.Ignored.Covers(path)) return false;
    scan_.Skipped.Add(path);
    return true;
  }

  void NotExamined(const std::string& path, const std::string& reason, bool folder) {
    scan::NoteNotExamined(scan_, v_.log, s_.Catalog(), time_, path, reason, folder);
  }

  void Progress(const std::string& folder) {
    if (v_.progress) v_.progress->Update(result_.filesExamined, folder);
  }

  app::Session& s_;
  PathScanViews v_;
  platform::Platform& p_;
  scan::ScanSession& scan_;
  std::string time_;
  // Folded digest and folded path to the threat's name.
  std::unordered_map<std::string, std::string> byDigest_, byPath_;
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kReadPiece);
  // Reused for every entry, so a listed file costs no allocation of its own.
  std::string path_, folder_;
  size_t sinceServed_ = 0;
  PathScanResult result_;
};

}  // namespace

PathScanResult ScanPaths(app::Session& session, PathScanViews views,
                         const std::vector<std::string>& paths) {
  return PathScan(session, views).Run(paths);
}

}  // namespace morvanta::runs
