#include "runs/full_drive_scan.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "platform/text.h"
#include "runs/listed_digests.h"
#include "scan/file_digest.h"
#include "scan/walker.h"

namespace morvanta::runs {
namespace {

using common::Msg;
using common::PromptKind;

bool IsReference(const scan::Alert& a) { return !a.IsFullScanFile && !a.IsWalkDir && !a.IsScanDir; }

// The window is served (its messages, so "Abort" is seen, and the status line with the file
// being checked) once in this many entries, whenever a folder has been entered, and before a
// file is read for its digest: a listed entry costs a few microseconds, a pass through the
// window's messages or a new status text tens of them, and the line changes faster than
// anyone reads it.
constexpr size_t kEntriesPerServe = 512;
// While the walk waits for a worker, the window is served this often.
constexpr auto kServeWhileWaiting = std::chrono::milliseconds(5);
// How far the workers list ahead of the walk: folders listed and not yet entered, and their
// entries, at most. Enough to keep every worker busy, never the whole drive in memory.
constexpr size_t kFoldersAhead = 256;
constexpr size_t kEntriesAhead = size_t{1} << 16;
// References whose sizes one worker looks up at a time, and how many in one folder make it
// cheaper to list the folder once than to look each up by its name.
constexpr size_t kSizesPerJob = 64;
constexpr size_t kListFolderFrom = 8;

// The log line of a copy whose line is left unticked, before "REFERENCE) PATH".
constexpr char kNameOnlyCopyLine[] =
    ": Not ticked, a copy of a file found by its name only, whose bytes the database does not "
    "know: it may be a file of your own (";

// `FileSizeOf`: the size as the file's directory entry gives it; -1 without an entry.
int64_t SizeOf(platform::Files& files, const std::string& path) {
  auto entries = files.List(path);
  if (!entries || entries->empty() || entries->front().IsDirectory()) return -1;
  return static_cast<int64_t>(entries->front().size);
}

// A flagged file the walk compares files with, as it was when the run started: the workers
// read these, never the session's alerts, which grow as copies are found.
struct Reference {
  size_t alert;  // its index among the alerts
  std::string path;
  std::string md5;
  int64_t size = -1;
};

// Where the depth-first walk meets an entry: the entry's index in each listing on the way
// from the root. Positions compare as the walk meets them.
using Position = std::vector<uint32_t>;

// Work a worker does ahead of the walk: a folder listed, a file of a flagged file's size
// checked against the flagged files of that size, or the sizes of some flagged files looked
// up. Everything but `done` is written by the one thread that does it, before `done` is set
// under the walk's lock, and read by the walk only after.
struct Job {
  enum class Kind { List, Check, Sizes };
  Kind kind = Kind::List;
  Position at;
  std::string path;  // List: the folder, with its backslash; Check: the file
  bool done = false;
  bool taken = false;  // by a worker
  // List: the listing, and entry by entry the folder to enter or the file to check there.
  platform::Listing listing;
  std::vector<std::shared_ptr<Job>> work;
  // Check: the file's size, which flagged files of that size are compared (another path, of
  // that size still), and when any is, the file's digest or what stopped it being taken.
  uint64_t size = 0;
  std::vector<bool> compared;
  std::optional<scan::FileDigestResult> digest;
  std::string failure;
  // Sizes: the references whose sizes are looked up; all in folder `path` when it is set.
  std::vector<size_t> refs;
};

// One folder being walked: its listing, the work prepared for its entries, and the next
// entry to take up.
struct Level {
  std::string folder;  // with its backslash
  std::vector<platform::DirEntry> entries;
  std::vector<std::shared_ptr<Job>> work;
  size_t next = 0;
};

// Heap order for the jobs waiting: the one the walk meets first on top.
struct MetLater {
  bool operator()(const std::shared_ptr<Job>& a, const std::shared_ptr<Job>& b) const {
    return a->at > b->at;
  }
};

class FullScan {
 public:
  FullScan(app::Session& session, FullScanViews views)
      : s_(session), v_(views), p_(session.Platform()), scan_(session.Scan()) {}
  ~FullScan() { StopWorkers(); }
  FullScan(const FullScan&) = delete;
  FullScan& operator=(const FullScan&) = delete;

  FullScanResult Run(const std::string& selectedDrives) {
    time_ = p_.system.LongTimeText();
    checking_ = Msg(Msg::Checking);
    v_.log.AddLine(time_ + Msg(Msg::ScanningPleaseWait));
    v_.controls.ShowRunning();
    scan_.UseIgnored(s_.IgnoredPaths());
    ignored_ = scan_.Ignored();
    listed_ = ListedDigests(s_.Database(), p_);
    StartWorkers();
    IndexReferences();
    for (const std::string& root : SplitDrives(selectedDrives)) {
      if (scan_.Abort().IsSet()) break;
      Walk(root);
    }
    StopWorkers();
    result_.aborted = scan_.Abort().IsSet();
    v_.controls.SetFixEnabled(true);
    const std::string count = std::to_string(scan_.AlertCounter());
    if (result_.aborted) v_.log.AddLine(time_ + ": " + Msg(Msg::ScanProcessAbort));
    v_.log.AddLine(time_ + ": " + count + Msg(Msg::DangerousFilesFound));
    // The quick scan's places and the walk's: all the run did not look at.
    const size_t notExamined = scan_.NotExamined().size();
    if (notExamined > 0) v_.log.AddLine(time_ + ": " + NotExaminedCount(notExamined));
    v_.log.AddLine(Msg(Msg::ClickFixToFix));
    if (!result_.aborted) {
      v_.prompts.Tell({PromptKind::UrgentInformation, Msg::YouHave,
                       Msg(Msg::YouHave) + count + Msg(Msg::DangerousFilesClickFix) +
                           (notExamined > 0 ? "\r\r" + NotExaminedCount(notExamined) : ""),
                       Msg(Msg::Alert)});
    }
    RemoveHeaderLine(v_.results);
    v_.controls.ShowIdle(/*fixEnabled=*/true);
    v_.status.SetText(Msg(result_.aborted ? Msg::ScanAborted : Msg::ScanFinished));
    return result_;
  }

 private:
  std::string Msg(common::Msg entry) const { return s_.Catalog().Text(entry); }

  // The folders are listed and the files read on workers of their own, as many as the
  // machine has processors and at least two (a listing is mostly waiting for the system),
  // when the platform's files may be used from several threads at once; otherwise the walk
  // does the same work itself as it comes to it. Either way the session, the views and the
  // alerts are touched on this thread only, in the order of the walk.
  void StartWorkers() {
    if (!p_.files.ConcurrentReads()) return;
    const unsigned count = std::max<uint32_t>(2, p_.system.ProcessorCount());
    for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
  }

  void StopWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      waiting_.clear();
    }
    workable_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

  // The flagged files by size, once: a file of another size is no copy, so most files are
  // passed by one lookup, whatever the number of alerts. The references are fixed for the
  // run: the copies it adds are not compared against.
  void IndexReferences() {
    for (size_t i = 0; i < scan_.Alerts().Size(); ++i) {
      const scan::Alert& a = scan_.Alerts()[i];
      if (IsReference(a)) refs_.push_back({i, a.Path, a.Md5, -1});
    }
    // Many flagged files in one folder are looked up in one listing of it.
    std::unordered_map<std::string, std::vector<size_t>> byFolder;
    for (size_t k = 0; k < refs_.size(); ++k) {
      const std::string folder = platform::FolderPart(refs_[k].path);
      const std::string name = platform::FileNamePart(refs_[k].path);
      if (folder.size() >= 3 && folder.back() == '\\' && !name.empty() &&
          name.find_first_of("*?") == std::string::npos)
        byFolder[platform::FoldCase(folder)].push_back(k);
    }
    std::vector<std::shared_ptr<Job>> jobs;
    const auto sizes = [&](std::string folder) {
      jobs.push_back(std::make_shared<Job>());
      jobs.back()->kind = Job::Kind::Sizes;
      jobs.back()->path = std::move(folder);
      return jobs.back();
    };
    std::vector<bool> grouped(refs_.size());
    for (auto& [folded, refs] : byFolder) {
      if (refs.size() < kListFolderFrom) continue;
      sizes(platform::FolderPart(refs_[refs.front()].path))->refs = std::move(refs);
      for (const size_t k : jobs.back()->refs) grouped[k] = true;
    }
    for (size_t k = 0; k < refs_.size(); ++k) {
      if (grouped[k]) continue;
      if (jobs.empty() || !jobs.back()->path.empty() || jobs.back()->refs.size() == kSizesPerJob)
        sizes("");
      jobs.back()->refs.push_back(k);
    }
    for (const auto& job : jobs) Queue(job);
    for (const auto& job : jobs)
      if (!Await(*job)) return;
    for (size_t k = 0; k < refs_.size(); ++k)
      if (refs_[k].size > 0) bySize_[static_cast<uint64_t>(refs_[k].size)].push_back(k);
  }

  // `ScanFolderForCopies` with an explicit stack: folder depth is the file system's to
  // decide. Names beginning with "." and folder links are not entered, so no walk loops.
  void Walk(const std::string& root) {
    if (ignored_.Covers(root)) {
      scan_.Skip(root);
      return;
    }
    auto top = std::make_shared<Job>();
    top->path = root;
    if (top->path.empty() || top->path.back() != '\\') top->path += '\\';
    Queue(top);
    std::vector<Level> stack;
    if (auto level = Enter(*top)) stack.push_back(std::move(*level));
    top.reset();
    while (!stack.empty()) {
      Level& level = stack.back();
      if (level.next == level.entries.size() || scan_.Abort().IsSet()) {
        stack.pop_back();
        continue;
      }
      // Taken out of the level before a child level is pushed, which may move the levels.
      const size_t at = level.next++;
      const platform::DirEntry entry = std::move(level.entries[at]);
      const std::shared_ptr<Job> job = std::move(level.work[at]);
      path_.assign(level.folder).append(entry.name);
      const bool serve = ++sinceServed_ >= kEntriesPerServe;
      if (serve) ServeWindow();
      // An ignored folder is not entered and an ignored file not read.
      if (!ignored_.Empty() && ignored_.Covers(path_)) {
        scan_.Skip(path_);
        continue;
      }
      if (entry.IsDirectory()) {
        if (!job) continue;  // a name beginning with "." or a folder link
        if (auto child = Enter(*job)) stack.push_back(std::move(*child));
        continue;
      }
      CheckFile(path_, entry.size, serve, job.get());
    }
  }

  // What a listing leads to: for each entry the work it needs, the same decisions the walk
  // makes when it comes to the entry, so the workers list what the walk will enter and read
  // what it will compare, and nothing else.
  std::shared_ptr<Job> NextFor(const Job& folder, uint32_t index,
                               const platform::DirEntry& entry) const {
    // The path is made only for an entry that may need work: most files need none.
    if (entry.IsDirectory()) {
      if (entry.name.empty() || entry.name[0] == '.') return nullptr;
      if (entry.attributes & platform::attr::ReparsePoint) return nullptr;
    } else if (entry.size == 0 || bySize_.find(entry.size) == bySize_.end()) {
      return nullptr;
    }
    std::string path = folder.path + entry.name;
    if (!ignored_.Empty() && ignored_.Covers(path)) return nullptr;
    auto job = std::make_shared<Job>();
    job->kind = entry.IsDirectory() ? Job::Kind::List : Job::Kind::Check;
    job->at = folder.at;
    job->at.push_back(index);
    job->path = std::move(path);
    if (entry.IsDirectory()) job->path += '\\';
    job->size = entry.size;
    return job;
  }

  // Does a job, on a worker or on the walk's thread; touches nothing the walk shares.
  void Do(Job& job) {
    try {
      switch (job.kind) {
        case Job::Kind::List: {
          job.listing = p_.files.ListFolder(job.path + "*.*");
          job.work.resize(job.listing.entries.size());
          for (size_t i = 0; i < job.listing.entries.size(); ++i)
            job.work[i] = NextFor(job, static_cast<uint32_t>(i), job.listing.entries[i]);
          break;
        }
        case Job::Kind::Check: {
          const std::vector<size_t>& candidates = bySize_.at(job.size);
          job.compared.resize(candidates.size());
          bool any = false;
          for (size_t k = 0; k < candidates.size(); ++k) {
            const Reference& reference = refs_[candidates[k]];
            // The flagged file as it is now: one that went or changed since is no reference.
            job.compared[k] = !platform::EqualsNoCase(reference.path, job.path) &&
                              SizeOf(p_.files, reference.path) == static_cast<int64_t>(job.size);
            any = any || job.compared[k];
          }
          if (any) job.digest = scan::FileDigest(p_.files, job.path, scan_.Abort());
          break;
        }
        case Job::Kind::Sizes:
          LookUpSizes(job);
          break;
      }
    } catch (const std::exception& e) {
      if (job.kind == Job::Kind::List) {
        job.listing.end = platform::Listing::End::Broken;
        job.listing.reason = e.what();
        job.work.resize(job.listing.entries.size());
      }
      job.failure = e.what();
    }
  }

  // The sizes of the job's references, as SizeOf gives them: from one listing of their
  // folder when they share one, each looked up by itself when the listing has no entry of
  // its name, or two that differ only in letter case (a short name, a file gone, a host's
  // folder that tells names by their case).
  void LookUpSizes(const Job& job) {
    std::unordered_map<std::string, const platform::DirEntry*> entries;
    platform::Listing listing;
    if (!job.path.empty()) {
      listing = p_.files.ListFolder(job.path + "*.*");
      for (const platform::DirEntry& entry : listing.entries) {
        auto [at, added] = entries.emplace(platform::FoldCase(entry.name), &entry);
        if (!added) at->second = nullptr;
      }
    }
    for (const size_t k : job.refs) {
      Reference& reference = refs_[k];
      const auto found = entries.find(platform::FoldCase(platform::FileNamePart(reference.path)));
      if (found == entries.end() || !found->second) {
        reference.size = SizeOf(p_.files, reference.path);
        continue;
      }
      const platform::DirEntry& entry = *found->second;
      reference.size = entry.IsDirectory() ? -1 : static_cast<int64_t>(entry.size);
    }
  }

  // Hands a job to the workers; without workers the walk does it when it comes to it.
  void Queue(const std::shared_ptr<Job>& job) {
    if (workers_.empty()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_.push_back(job);
      std::push_heap(waiting_.begin(), waiting_.end(), MetLater());
    }
    workable_.notify_one();
  }

  // Whether a worker may take the job on top now: a folder only while the walk is not too
  // far behind, unless the walk waits for it.
  bool Workable() const {
    if (waiting_.empty()) return false;
    const Job& top = *waiting_.front();
    return top.kind != Job::Kind::List || wanted_ == &top ||
           (foldersAhead_ < kFoldersAhead && entriesAhead_ < kEntriesAhead);
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      workable_.wait(lock, [&] { return stop_ || scan_.Abort().IsSet() || Workable(); });
      if (stop_ || scan_.Abort().IsSet()) return;
      std::pop_heap(waiting_.begin(), waiting_.end(), MetLater());
      const std::shared_ptr<Job> job = std::move(waiting_.back());
      waiting_.pop_back();
      job->taken = true;
      lock.unlock();
      Do(*job);
      lock.lock();
      job->done = true;
      size_t queued = 0;
      if (job->kind == Job::Kind::List) {
        ++foldersAhead_;
        entriesAhead_ += job->listing.entries.size();
        for (const auto& next : job->work) {
          if (!next) continue;
          waiting_.push_back(next);
          std::push_heap(waiting_.begin(), waiting_.end(), MetLater());
          ++queued;
        }
      }
      if (queued > 1) workable_.notify_all();
      done_.notify_all();
    }
  }

  // Waits for a job the walk needs, serving the window meanwhile; does it here when there
  // are no workers. False when the run is aborted first.
  bool Await(Job& job) {
    if (workers_.empty()) {
      if (!job.done) {
        Do(job);
        job.done = true;
      }
      return true;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (!job.done && !job.taken) {
      wanted_ = &job;
      workable_.notify_all();
    }
    while (!job.done) {
      if (scan_.Abort().IsSet()) break;
      if (done_.wait_for(lock, kServeWhileWaiting, [&] { return job.done; })) break;
      lock.unlock();
      ServeWindow();
      lock.lock();
    }
    if (wanted_ == &job) wanted_ = nullptr;
    return job.done;
  }

  void ServeWindow() {
    sinceServed_ = 0;
    v_.pump.ProcessPendingMessages();
  }

  // The folder's listing, once listed; one not listed, or not to its end, is noted.
  std::optional<Level> Enter(Job& job) {
    if (!Await(job)) return std::nullopt;
    if (!workers_.empty()) {
      std::lock_guard<std::mutex> lock(mutex_);
      --foldersAhead_;
      entriesAhead_ -= job.listing.entries.size();
    }
    workable_.notify_all();
    ServeWindow();
    if (!job.listing.Complete())
      scan::NoteNotExamined(scan_, v_.log, s_.Catalog(), time_,
                            job.path.substr(0, job.path.size() - 1),
                            scan::ListingFailure(job.listing), true);
    if (job.listing.entries.empty()) return std::nullopt;
    return Level{std::move(job.path), std::move(job.listing.entries), std::move(job.work), 0};
  }

  void ShowChecking(const std::string& path) {
    status_.assign(checking_).append(path);
    v_.status.SetText(status_);
  }

  // `job` checked the file against the flagged files of its size; there is none for a file
  // of no flagged file's size.
  void CheckFile(const std::string& path, uint64_t size, bool showStatus, Job* job) {
    ++result_.files;
    if (showStatus) ShowChecking(path);
    if (!job) return;
    if (!showStatus) ShowChecking(path);  // it may be read whole: the line names it meanwhile
    if (!Await(*job)) return;
    const std::vector<size_t>& candidates = bySize_.at(size);
    for (size_t k = 0; k < candidates.size(); ++k) {
      const Reference& reference = refs_[candidates[k]];
      v_.pump.ProcessPendingMessages();
      if (!job->compared[k]) continue;
      if (!job->failure.empty() || !job->digest) {
        const std::string why = job->failure.empty() ? "the file could not be read" : job->failure;
        scan::NoteNotExamined(scan_, v_.log, s_.Catalog(), time_, path, why, false);
        continue;
      }
      if (!job->digest->Read()) {
        if (scan_.Abort().IsSet()) return;  // left unread for the abort, not for the system
        // A file of a flagged file's size that cannot be read may be a copy of it.
        scan::NoteNotExamined(scan_, v_.log, s_.Catalog(), time_, path, job->digest->reason, false);
        return;
      }
      if (*job->digest->md5 != reference.md5) continue;
      if (scan_.Alerts().IsAlertPath(path)) continue;
      AddCopy(path, reference.alert);
    }
  }

  // A copy of reference alert `ref`: an alert with a line of its own, ticked when the
  // database names the digest.
  void AddCopy(const std::string& path, size_t ref) {
    // Taken before the list grows, which may move its alerts.
    const std::string threat = scan_.Alerts()[ref].ThreatName, md5 = scan_.Alerts()[ref].Md5,
                      reference = scan_.Alerts()[ref].Path;
    const bool sure = listed_.Names(md5);
    const size_t index = scan_.Alerts().Size();
    if (!scan_.AddAlert(path, threat, md5, AlertLines(), false, false, true, false)) return;
    scan_.CountUp();
    ++result_.copies;
    v_.log.AddLine(time_ + Msg(Msg::InfectedFileLine) + threat + ") " + path);
    const int row = v_.results.AddRow(index, CopyLine(s_.Catalog(), threat, path, reference), {}, sure);
    if (sure) return;
    result_.nameOnlyCopies.push_back(index);
    v_.results.SetHint(row, NameOnlyCopyHint());
    v_.log.AddLine(time_ + kNameOnlyCopyLine + reference + ") " + path);
  }

  // The lines the alerts have: those of the list but the header, while it is still there.
  int32_t AlertLines() const {
    const int rows = v_.results.RowCount();
    return rows - (rows > 0 && v_.results.IdAt(0) == kHeaderRow ? 1 : 0);
  }

  app::Session& s_;
  FullScanViews v_;
  platform::Platform& p_;
  scan::ScanSession& scan_;
  std::string time_;
  std::string checking_;  // the status line's words before the path
  // Reused for every entry, so a listed file costs no allocation of its own.
  std::string path_, status_;
  // Entries since the window was last served.
  size_t sinceServed_ = 0;
  // Fixed before the walk starts, then read by every thread.
  scan::IgnoredPaths ignored_;
  std::vector<Reference> refs_;
  // The references by the size their file had when the run started.
  std::unordered_map<uint64_t, std::vector<size_t>> bySize_;
  ListedDigests listed_;
  FullScanResult result_;
  // The workers and what they share with the walk.
  std::mutex mutex_;
  std::condition_variable workable_, done_;
  std::vector<std::shared_ptr<Job>> waiting_;  // a heap, the job met first on top
  const Job* wanted_ = nullptr;  // what the walk waits for
  size_t foldersAhead_ = 0, entriesAhead_ = 0;
  bool stop_ = false;
  std::vector<std::thread> workers_;  // joined before anything they use goes
};

}  // namespace

std::string ListDrives(platform::Platform& platform, int index,
                       std::optional<platform::DriveType> type) {
  std::string list;
  int count = 0;
  for (const std::string& root : platform.folders.LogicalDrives()) {
    if (count == index) return root;
    if (!type || platform.folders.GetDriveType(root) == *type) list += root + ";";
    ++count;
  }
  return index == -1 ? list : std::string();
}

std::vector<std::string> SplitDrives(const std::string& selectedDrives) {
  std::vector<std::string> roots;
  size_t start = 0;
  for (size_t semicolon; (semicolon = selectedDrives.find(';', start)) != std::string::npos;
       start = semicolon + 1)
    if (semicolon > start) roots.push_back(selectedDrives.substr(start, semicolon - start));
  return roots;
}

std::vector<OfferedDrive> OfferedDrives(platform::Platform& platform) {
  std::vector<OfferedDrive> drives;
  for (const std::string& root : SplitDrives(ListDrives(platform, -1, platform::DriveType::Fixed)))
    drives.push_back({root, !platform.folders.IsHostRoot(root)});
  return drives;
}

std::string TickedDrives(const std::vector<OfferedDrive>& drives) {
  std::string list;
  for (const OfferedDrive& drive : drives)
    if (drive.ticked) list += drive.root + ";";
  return list;
}

std::string HostRootNote(const std::string& root) {
  return root + " is not ticked: under Wine it is the whole file system of the host computer, "
                "not a drive of this Windows system.";
}

std::string CopyLine(const common::MessageCatalog& catalog, const std::string& threatName,
                     const std::string& path, const std::string& reference) {
  return catalog.Text(Msg::InfectedWith) + threatName + " - " + path + " (copy of " + reference + ")";
}

std::string NameOnlyCopyHint() { return "Not ticked: copy of a file found by name only"; }

FullScanResult FullDriveScan(app::Session& session, FullScanViews views,
                             const std::string& selectedDrives) {
  return FullScan(session, views).Run(selectedDrives);
}

AbortChoice AbortFullScan(app::Session& session, FullScanViews views) {
  const common::MessageCatalog& catalog = session.Catalog();
  const std::string question = catalog.Text(Msg::AbortFullScanQuestion) + "\r\r" +
                               catalog.Text(Msg::Note) + "\r" +
                               catalog.Text(Msg::AbortFullScanWarning);
  if (!views.prompts.Ask({PromptKind::PlainAlertQuestion, Msg::AbortFullScanQuestion, question,
                          catalog.Text(Msg::ScanAlertCaption)})) {
    session.Abort().Clear();
    return AbortChoice::ScanAnyway;
  }
  if (session.Scan().AlertCounter() > 0 &&
      views.prompts.Ask({PromptKind::PlainQuestion, Msg::CleanActiveAlerts,
                         catalog.Text(Msg::CleanActiveAlerts)})) {
    session.Abort().Clear();
    RemoveHeaderLine(views.results);
    return AbortChoice::Fix;
  }
  RemoveHeaderLine(views.results);
  views.controls.ShowIdle(/*fixEnabled=*/true);
  views.status.SetText(catalog.Text(session.Abort().IsSet() ? Msg::ScanAborted : Msg::ScanFinished));
  return AbortChoice::Back;
}

}  // namespace morvanta::runs
