#include "runs/full_drive_scan.h"

#include <exception>
#include <optional>
#include <stdexcept>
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
// being checked) once in this many entries, whenever a folder has been listed, and before a
// file is read for its digest: a listed entry costs a few microseconds, a pass through the
// window's messages or a new status text tens of them, and the line changes faster than
// anyone reads it.
constexpr size_t kEntriesPerServe = 512;

// The log line of a copy whose line is left unticked, before "REFERENCE) PATH".
constexpr char kNameOnlyCopyLine[] =
    ": Not ticked, a copy of a file found by its name only, whose bytes the database does not "
    "know: it may be a file of your own (";

// One folder being walked: its listing and the next entry to take up.
struct Level {
  std::string folder;  // with its backslash
  std::vector<platform::DirEntry> entries;
  size_t next = 0;
};

class FullScan {
 public:
  FullScan(app::Session& session, FullScanViews views)
      : s_(session), v_(views), p_(session.Platform()), scan_(session.Scan()) {}

  FullScanResult Run(const std::string& selectedDrives) {
    time_ = p_.system.LongTimeText();
    checking_ = Msg(Msg::Checking);
    v_.log.AddLine(time_ + Msg(Msg::ScanningPleaseWait));
    v_.controls.ShowRunning();
    scan_.UseIgnored(s_.IgnoredPaths());
    listed_ = ListedDigests(s_.Database(), p_);
    IndexReferences();
    for (const std::string& root : SplitDrives(selectedDrives)) {
      if (scan_.Abort().IsSet()) break;
      Walk(root);
    }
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

  // The flagged files by size, once: a file of another size is no copy, so most files are
  // passed by one lookup, whatever the number of alerts. The references are fixed for the
  // run: the copies it adds are not compared against.
  void IndexReferences() {
    for (size_t i = 0; i < scan_.Alerts().Size(); ++i) {
      const scan::Alert& a = scan_.Alerts()[i];
      if (!IsReference(a)) continue;
      const int64_t size = SizeOf(a.Path);
      if (size > 0) bySize_[static_cast<uint64_t>(size)].push_back(i);
    }
  }

  // `FileSizeOf`: the size as the file's directory entry gives it; -1 without an entry.
  int64_t SizeOf(const std::string& path) {
    auto entries = p_.files.List(path);
    if (!entries || entries->empty() || entries->front().IsDirectory()) return -1;
    return static_cast<int64_t>(entries->front().size);
  }

  // `ScanFolderForCopies` with an explicit stack: folder depth is the file system's to
  // decide. Names beginning with "." and folder links are not entered, so no walk loops.
  void Walk(const std::string& root) {
    if (scan_.Ignored().Covers(root)) {
      scan_.Skip(root);
      return;
    }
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
      path_.assign(level.folder).append(entry.name);
      const bool serve = ++sinceServed_ >= kEntriesPerServe;
      if (serve) ServeWindow();
      // An ignored folder is not entered and an ignored file not read.
      if (!scan_.Ignored().Empty() && scan_.Ignored().Covers(path_)) {
        scan_.Skip(path_);
        continue;
      }
      if (entry.IsDirectory()) {
        if (entry.name.empty() || entry.name[0] == '.') continue;
        if (entry.attributes & platform::attr::ReparsePoint) continue;
        if (auto child = Open(path_)) stack.push_back(std::move(*child));
        continue;
      }
      CheckFile(path_, entry.size, serve);
    }
  }

  void ServeWindow() {
    sinceServed_ = 0;
    v_.pump.ProcessPendingMessages();
  }

  // What of the folder could be listed; one not listed, or not to its end, is noted.
  std::optional<Level> Open(std::string folder) {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    platform::Listing listing = p_.files.ListFolder(folder + "*.*");
    ServeWindow();
    if (!listing.Complete())
      scan::NoteNotExamined(scan_, v_.log, s_.Catalog(), time_, folder.substr(0, folder.size() - 1),
                            scan::ListingFailure(listing), true);
    if (listing.entries.empty()) return std::nullopt;
    return Level{std::move(folder), std::move(listing.entries), 0};
  }

  void ShowChecking(const std::string& path) {
    status_.assign(checking_).append(path);
    v_.status.SetText(status_);
  }

  void CheckFile(const std::string& path, uint64_t size, bool showStatus) {
    ++result_.files;
    if (showStatus) ShowChecking(path);
    if (size == 0) return;
    const auto candidates = bySize_.find(size);
    if (candidates == bySize_.end()) return;  // no flagged file of this size
    if (!showStatus) ShowChecking(path);  // it may be read whole: the line names it meanwhile
    scan::FileDigestResult digest;
    bool digestTaken = false;
    for (const size_t i : candidates->second) {
      const scan::Alert& reference = scan_.Alerts()[i];
      v_.pump.ProcessPendingMessages();
      if (platform::EqualsNoCase(reference.Path, path)) continue;
      // The flagged file as it is now: one that went or changed since is no reference.
      if (SizeOf(reference.Path) != static_cast<int64_t>(size)) continue;
      try {
        if (!digestTaken) {
          digest = scan::FileDigest(p_.files, path);
          digestTaken = true;
        }
        if (!digest.Read()) {
          // A file of a flagged file's size that cannot be read may be a copy of it.
          scan::NoteNotExamined(scan_, v_.log, s_.Catalog(), time_, path, digest.reason, false);
          return;
        }
        if (*digest.md5 != reference.Md5) continue;
        if (scan_.Alerts().IsAlertPath(path)) continue;
        AddCopy(path, i);
      } catch (const std::exception& e) {
        scan::NoteNotExamined(scan_, v_.log, s_.Catalog(), time_, path, e.what(), false);
      }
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
  // The reference alerts by the size their file had when the run started.
  std::unordered_map<uint64_t, std::vector<size_t>> bySize_;
  ListedDigests listed_;
  FullScanResult result_;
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
