#include "runs/path_scan.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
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

// A file to digest, in the order met, or a place not examined met between two files: what
// the scan takes up in turn, so that its output keeps the walk's order whoever reads.
struct Pending {
  std::string path;
  std::string named;  // the threat the database names at the file's path
  bool file = true;
  std::string reason;  // a place not examined: why
  bool folder = false;
  std::optional<scan::FileDigestResult> digest;  // once read
};

// Files read at once: reading a file is mostly waiting for the system (a round trip to
// the Wine server for each open, query and close), which another reader overlaps. The
// readers take files in turn; the scan takes their digests up in the order met.
constexpr unsigned kReaders = 2;
// Files met but not yet taken up, at most: the walk runs no further ahead.
constexpr size_t kAhead = 64;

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
      : s_(session), v_(views), p_(session.Platform()), scan_(session.Scan()) {
    if (p_.files.ConcurrentReads())
      for (unsigned i = 0; i < kReaders; ++i) readers_.emplace_back([this] { Read(); });
  }
  ~PathScan() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    queued_.notify_all();
    for (std::thread& reader : readers_) reader.join();
  }
  PathScan(const PathScan&) = delete;
  PathScan& operator=(const PathScan&) = delete;

  PathScanResult Run(const std::vector<std::string>& paths) {
    time_ = p_.system.LongTimeText();
    scan_.StartRun();
    scan_.Stamp(time_);
    scan_.UseIgnored(s_.IgnoredPaths());
    v_.results.Clear();
    v_.log.Clear();
    v_.log.AddLine(time_ + Msg(Msg::ScanningPleaseWait));
    ReadDatabase();
    std::vector<std::string> done;
    for (const std::string& given : paths) {
      if (scan_.Abort().IsSet()) break;
      const std::string root = WithoutTrailingBackslash(given);
      // A path inside one scanned already (or the same again) is not read twice.
      if (scan::IgnoredPaths(done).Covers(root)) continue;
      done.push_back(root);
      ScanRoot(root);
    }
    TakeUp(0);
    result_.aborted = scan_.Abort().IsSet();
    if (!scan_.NotExamined().empty())
      v_.log.AddLine(time_ + ": " + NotExaminedCount(scan_.NotExamined().size()));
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
      if (level.next == level.entries.size() || scan_.Abort().IsSet()) {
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
    Pending file;
    file.path = path;
    if (!byPath_.empty()) {
      const auto at = byPath_.find(platform::FoldCase(path));
      if (at != byPath_.end()) file.named = at->second;
    }
    if (readers_.empty()) {
      file.digest = Digest(path, buffer_);
      Finish(file);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_.push_back(std::move(file));
      jobs_.push_back(&pending_.back());
    }
    queued_.notify_one();
    TakeUp(kAhead);
  }

  scan::FileDigestResult Digest(const std::string& path, std::vector<uint8_t>& buffer) {
    try {
      return scan::StreamFileDigest(p_.files, path, buffer);
    } catch (const std::exception& e) {
      return {std::nullopt, e.what()};
    }
  }

  // A reader: digests the files queued, one after the other, until the scan ends.
  void Read() {
    std::vector<uint8_t> buffer(kReadPiece);
    for (;;) {
      Pending* file = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        queued_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        file = jobs_.front();
        jobs_.pop_front();
      }
      scan::FileDigestResult digest = Digest(file->path, buffer);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        file->digest = std::move(digest);
      }
      read_.notify_all();
    }
  }

  // Takes up what is done at the front, in the order met, then waits until at most `keep`
  // wait behind.
  void TakeUp(size_t keep) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      while (!pending_.empty() && (!pending_.front().file || pending_.front().digest)) {
        Pending front = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        if (front.file)
          Finish(front);
        else
          scan::NoteNotExamined(scan_, v_.log, s_.Catalog(), time_, front.path, front.reason, front.folder);
        lock.lock();
      }
      if (pending_.size() <= keep) return;
      read_.wait(lock, [&] { return pending_.front().digest.has_value(); });
    }
  }

  void Finish(const Pending& file) {
    const scan::FileDigestResult& digest = *file.digest;
    // Found by where it lies, a file is flagged all the same; not read, it has no digest.
    if (!digest.Read()) scan::NoteNotExamined(scan_, v_.log, s_.Catalog(), time_, file.path, digest.reason, false);
    if (!file.named.empty()) {
      Flag(file.path, file.named, digest.md5.value_or(""), false);
      return;
    }
    if (!digest.Read() || byDigest_.empty()) return;
    const auto listed = byDigest_.find(platform::FoldCase(*digest.md5));
    if (listed != byDigest_.end()) Flag(file.path, listed->second, *digest.md5, true);
  }

  void Flag(const std::string& path, const std::string& threatName, const std::string& md5,
            bool byDigest) {
    const size_t index = scan_.Alerts().Size();
    if (!scan_.AddAlert(path, threatName, md5, v_.results.RowCount(), false, false, false, false))
      return;
    v_.results.AddRow(index, Msg(Msg::InfectedWith) + threatName, {}, true);
    scan_.MarkFound();
    scan_.CountUp();
    v_.log.AddLine(time_ + Msg(Msg::InfectedFileLine) + threatName + ") " + path);
    result_.findings.push_back({path, threatName, md5, byDigest});
  }

  // Whether the ignore lists cover the path; what they cover is noted as skipped.
  bool Ignored(const std::string& path) {
    if (scan_.Ignored().Empty() || !scan_.Ignored().Covers(path)) return false;
    scan_.Skip(path);
    return true;
  }

  // Noted in its place among the files met before, which may still be being read.
  void NotExamined(const std::string& path, const std::string& reason, bool folder) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!pending_.empty()) {
        Pending place;
        place.path = path;
        place.file = false;
        place.reason = reason;
        place.folder = folder;
        pending_.push_back(std::move(place));
        return;
      }
    }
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
  // The readers and what they share: the files met, in order, and those not yet taken.
  std::mutex mutex_;
  std::condition_variable queued_, read_;
  std::deque<Pending> pending_;
  std::deque<Pending*> jobs_;
  bool stop_ = false;
  std::vector<std::thread> readers_;  // joined before anything they use goes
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
