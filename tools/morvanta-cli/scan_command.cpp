#include "scan_command.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "cli.h"
#include "common/memory_views.h"
#include "database/container.h"
#include "database/threat_database.h"
#include "json_lines.h"
#include "morvanta_version.h"
#include "options.h"
#include "quarantine_command.h"
#include "remedy/process_ending.h"
#include "runs/alert_selection.h"
#include "runs/fix.h"
#include "runs/full_drive_scan.h"
#include "runs/path_scan.h"
#include "runs/quarantine_alerts.h"
#include "runs/quick_scan.h"
#include "runs/recorded_page.h"
#include "scan_output.h"

namespace morvanta::cli {

namespace {

using common::Msg;
using common::PromptKind;

// The questions of a run are answered by the options; the errors it shows go to the
// standard error, its notices nowhere (the summary says it all).
class OptionPrompts : public common::Prompts {
 public:
  OptionPrompts(bool fullScan, std::ostream& err, ProgressLine* progress = nullptr)
      : fullScan_(fullScan), err_(err), progress_(progress) {}
  bool Ask(const common::Prompt& question) override {
    return question.entry == Msg::YouHave && fullScan_;  // the offer of the full scan
  }
  void Tell(const common::Prompt& notice) override {
    if (notice.kind != PromptKind::Error && notice.kind != PromptKind::UrgentError) return;
    if (progress_) progress_->Clear();  // the error on a line of its own
    std::string text = notice.text;
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    err_ << "morvanta-cli: " << text << "\n";
  }

 private:
  bool fullScan_;
  std::ostream& err_;
  ProgressLine* progress_;
};

struct ScanOptions {
  std::string database;  // empty: files.dat beside the program
  bool full = false;
  std::string drives;  // the roots as the full scan takes them ("C:\;D:\;"); empty: fixed drives
  bool kill = false;  // end the processes of what is found, as the window does
  bool fix = false;
  bool findingsOnly = false;
  bool showSkipped = false;
  bool quarantine = false;  // store each file found into the quarantine, then remove it
  bool quiet = false;       // no progress line
  std::string log;          // the file the screen's text is appended to
  bool json = false;        // JSON Lines on the standard output instead of the text
  std::vector<std::string> paths;  // the files and folders to scan instead of the machine
};

// "C:\,D:\" or "C:\;D:\" as the full scan's list, each root with its backslash.
std::string DriveList(const std::string& given) {
  std::string list, root;
  for (size_t i = 0; i <= given.size(); ++i) {
    if (i < given.size() && given[i] != ',' && given[i] != ';') {
      root += given[i];
      continue;
    }
    if (root.empty()) continue;
    if (root.back() != '\\') root += '\\';
    list += root + ";";
    root.clear();
  }
  return list;
}

bool ParseScanOptions(const std::vector<std::string>& args, ScanOptions& options,
                      std::ostream& err) {
  OptionReader r(args, 1, "scan", err);
  std::string drives;
  while (r.Next()) {
    if (r.Value("--database", "FILE", options.database)) {
    } else if (r.Value("--drives", "LIST", drives)) {
      options.drives = DriveList(drives);
      options.full = true;
      if (options.drives.empty() && !r.Failed()) r.Mistake("--drives names no drive");
    } else if (r.Flag("--full")) {
      options.full = true;
    } else if (r.Flag("--kill")) {
      options.kill = true;
    } else if (r.Flag("--fix")) {
      options.fix = true;
    } else if (r.Flag("--findings-only")) {
      options.findingsOnly = true;
    } else if (r.Flag("--show-skipped")) {
      options.showSkipped = true;
    } else if (r.Flag("--quarantine")) {
      options.quarantine = true;
    } else if (r.Flag("--quiet")) {
      options.quiet = true;
    } else if (r.Value("--log", "FILE", options.log)) {
    } else if (r.Flag("--json")) {
      options.json = true;
    } else if (!r.Current().empty() && r.Current()[0] != '-') {
      options.paths.push_back(r.Current());
    } else {
      r.Unknown();
    }
  }
  if (r.Failed()) return false;
  if (!options.paths.empty() && (options.full || options.kill))
    return r.Mistake(std::string(options.kill                ? "--kill"
                                 : options.drives.empty() ? "--full"
                                                          : "--drives") +
                     " belongs to the scan of this machine, not to the scan of the paths given");
  return true;
}

// A path as given, made full against the current folder ("." and ".." as folders too),
// without the backslashes at its end but a drive root's.
std::string ScanRoot(const std::string& given, const std::string& currentFolder) {
  const bool dots = given == "." || given == "..";
  std::string path = FullPath(dots ? given + "\\" : given, currentFolder);
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

// Loads the database the program would, and refuses one that is no database at all (the
// window takes such a file silently as its text; a script wants to know).
bool LoadDatabase(app::Session& session, const std::string& path, std::ostream& err) {
  auto& files = session.Platform().files;
  auto bytes = files.ReadAll(path);
  if (!bytes) {
    const std::string reason = files.LastErrorText();  // before writing anything
    err << "morvanta-cli: cannot read the database \"" << path << "\". " << reason << "\n";
    return false;
  }
  const auto decoded = database::DecodeAnyForm(bytes->data(), bytes->size());
  if (decoded.form == database::ContainerForm::Damaged) {
    err << "morvanta-cli: the database \"" << path << "\" is damaged: "
        << database::FormName(decoded.form) << "\n";
    return false;
  }
  session.Database().SetText(decoded.text);
  if (!session.Database().ReadDateLine()) {
    err << "morvanta-cli: the database \"" << path << "\" has no date line\n";
    return false;
  }
  return true;
}

// Every root given must be there to be walked: a typing error would pass as a clean drive.
bool DrivesExist(app::Session& session, const std::string& drives, std::ostream& err) {
  for (const std::string& root : runs::SplitDrives(drives)) {
    if (session.Platform().files.DirectoryExists(root)) continue;
    err << "morvanta-cli: no drive or folder " << root << "\n";
    return false;
  }
  return true;
}

// One run of the command over the page a window would show.
class ScanRun {
 public:
  // With `summary`, the run prints JSON Lines and fills the summary object instead of the
  // summary's text; each place it could not examine then also goes to `screenErr` as text.
  ScanRun(app::Session& session, const ScanOptions& options, std::ostream& out, std::ostream& err,
          ProgressLine& progress, JsonObject* summary = nullptr, std::ostream* screenErr = nullptr)
      : s_(session), o_(options), out_(out), err_(err), prompts_(options.full, err, &progress),
        progress_(progress), summary_(summary), screenErr_(screenErr ? *screenErr : err) {}

  int Run() {
    const auto started = std::chrono::steady_clock::now();
    runs::QuickScanOptions quickOptions{o_.kill};
    quickOptions.progress = &progress_;
    const runs::QuickScanResult quick = runs::RunQuickScan(
        s_, {results_, log_, status_, prompts_, pump_, report_, startup_, controls_, offers_},
        quickOptions);
    progress_.Clear();
    bool aborted = quick.aborted;
    size_t filesLookedAt = 0;
    if (quick.fullDriveScanStarted) {
      const runs::FullScanResult full = runs::FullDriveScan(
          s_, {results_, log_, status_, prompts_, pump_, controls_}, DrivesToSearch());
      aborted = aborted || full.aborted;
      filesLookedAt = full.files;
      for (const size_t index : full.nameOnlyCopies) nameOnlyCopies_.insert(index);
    }
    PrintFindings();
    PrintProcesses(quick);
    if (o_.showSkipped) PrintSkipped();
    const bool fixing = (o_.fix || o_.quarantine) && quick.found && !aborted;
    if (fixing) aborted = Remove();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    PrintNotExamined();
    if (summary_) {
      SummaryHead(quick.entriesRead);
      if (quick.fullDriveScanStarted) {
        std::string unsearched;
        for (const std::string& root : leftOut_) unsearched += (unsearched.empty() ? "" : ";") + root;
        summary_->Field("compared", filesLookedAt)
            .Field("copies", copies_)
            .Field("unsearched", unsearched)
            .Field("nameonlycopies", nameOnlyCopies_.size());
      }
      SummaryTail(fixing, seconds);
    } else if (!o_.findingsOnly) {
      PrintSummaryHead(quick.entriesRead);
      if (quick.fullDriveScanStarted) {
        for (const std::string& root : leftOut_)
          out_ << "Not searched: " << root << " (under Wine the host's whole file system; name "
               << "it in --drives to search it)\n";
        out_ << "Files compared: " << filesLookedAt << "\n"
             << "Copies found: " << copies_ << "\n";
        if (!nameOnlyCopies_.empty())
          out_ << "Copies of files found by name only (--fix leaves them): "
               << nameOnlyCopies_.size() << "\n";
      }
      PrintSummaryTail(fixing, seconds);
    }
    return ExitCode(aborted, fixing, quick.found);
  }

  // The scan of the files and folders given instead of the machine's places.
  int RunOnPaths(const std::vector<std::string>& paths) {
    const auto started = std::chrono::steady_clock::now();
    const runs::PathScanResult scan = runs::ScanPaths(s_, {results_, log_, pump_, &progress_}, paths);
    progress_.Clear();
    bool aborted = scan.aborted;
    PrintFindings();
    if (o_.showSkipped) PrintSkipped();
    const bool found = !scan.findings.empty();
    const bool fixing = (o_.fix || o_.quarantine) && found && !aborted;
    if (fixing) aborted = Remove();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    PrintNotExamined();
    if (summary_) {
      SummaryHead(scan.entriesRead);
      summary_->Field("examined", scan.filesExamined).Field("links", scan.linksNotEntered.size());
      SummaryTail(fixing, seconds);
    } else if (!o_.findingsOnly) {
      PrintSummaryHead(scan.entriesRead);
      out_ << "Files examined: " << scan.filesExamined << "\n";
      if (!scan.linksNotEntered.empty())
        out_ << "Folder links not entered: " << scan.linksNotEntered.size() << "\n";
      PrintSummaryTail(fixing, seconds);
    }
    return ExitCode(aborted, fixing, found);
  }

 private:
  int ExitCode(bool aborted, bool fixing, bool found) {
    if (aborted) {
      err_ << "morvanta-cli: " << (fixing ? "fix" : "scan") << " aborted\n";
      return kError;
    }
    if (fixing && remaining_ > 0) {
      if (failed_ > 0) ExplainMissingRights(s_, err_);
      return kFound;
    }
    if (!fixing && found) return kFound;
    // Nothing found is no clean bill when something could not be looked at.
    return s_.Scan().NotExamined().empty() ? kClean : kError;
  }

  // With --quarantine each file found is stored first, and one that could not be stored
  // stays where it is; then the fix removes what was found. True when aborted.
  bool Remove() {
    if (o_.quarantine) {
      const runs::QuarantineResult stored =
          runs::QuarantineAlerts(s_, {results_, log_, status_, prompts_, pump_, controls_});
      for (const std::string& path : stored.stored) Stored(path, "Quarantined.", true, std::nullopt);
      quarantined_ = stored.stored.size();
      for (const std::string& path : stored.notStored) {
        // Stored by an earlier run or by hand: its copy is there already.
        if (s_.Quarantine().IsInQuarantine(path)) {
          ++quarantined_;
          Stored(path, "Quarantined already.", true, std::string("stored already"));
          continue;
        }
        Stored(path, "Not quarantined (it could not be stored).", false,
               std::string("it could not be stored"));
        notStored_.insert(platform::FoldCase(path));
        const auto index = s_.Scan().Alerts().IndexOf(path);
        if (!index) continue;
        if (const auto row = runs::DecidingRow(s_.Scan().Alerts(), *index, results_))
          results_.SetChecked(*row, false);
      }
      if (stored.aborted) return true;
    }
    const runs::FixResult fix =
        runs::FixAlerts(s_, {results_, log_, status_, prompts_, pump_, controls_, offers_});
    PrintOutcomes(fix);
    return fix.aborted;
  }

  // The drives given, or the fixed drives the window ticks: never the host's whole file
  // system under Wine unless it is named.
  std::string DrivesToSearch() {
    if (!o_.drives.empty()) return o_.drives;
    const std::vector<runs::OfferedDrive> offered = runs::OfferedDrives(s_.Platform());
    for (const runs::OfferedDrive& drive : offered)
      if (!drive.ticked) leftOut_.push_back(drive.root);
    return runs::TickedDrives(offered);
  }

  void PrintFindings() {
    for (const scan::Alert& alert : s_.Scan().Alerts()) {
      if (alert.IsWalkDir) continue;  // the folder's own line stands for its subfolders
      if (!alert.IsScanDir) ++files_;
      if (alert.IsFullScanFile) ++copies_;
      if (summary_)
        out_ << JsonObject("finding")
                    .Field("path", ShownPath(alert.Path))
                    .Field("threat", alert.ThreatName)
                    .Field("folder", alert.IsScanDir)
                    .Field("copy", alert.IsFullScanFile)
                    .Line();
      else
        out_ << ShownPath(alert.Path) << ": " << alert.ThreatName << " FOUND\n";
    }
  }

  // A file stored into the quarantine, or not: `text` after the path on the screen.
  void Stored(const std::string& path, const char* text, bool stored,
              const std::optional<std::string>& reason) {
    if (summary_)
      out_ << JsonObject("quarantine")
                  .Field("path", ShownPath(path))
                  .Field("stored", stored)
                  .Field("reason", reason)
                  .Line();
    else
      out_ << ShownPath(path) << ": " << text << "\n";
  }

  // What is there of a finding after the fix; `why` empty when the system gave no reason.
  void Outcome(const std::string& shown, bool removed, const std::string& why) {
    if (summary_)
      out_ << JsonObject("removal")
                  .Field("path", shown)
                  .Field("removed", removed)
                  .Field("reason", why.empty() ? std::nullopt : std::optional(why))
                  .Line();
    else if (removed)
      out_ << shown << ": Removed.\n";
    else
      out_ << shown << (why.empty() ? ": Not removed.\n" : ": Not removed (" + why + ").\n");
  }

  // What came of the processes of each file found, with --kill.
  void PrintProcesses(const runs::QuickScanResult& quick) {
    for (const runs::FileProcesses& file : quick.processes)
      for (const std::string& line : remedy::DescribeEnding(file.ending, file.path)) {
        if (summary_)
          out_ << JsonObject("process").Field("path", ShownPath(file.path)).Field("message", line).Line();
        else
          out_ << line << "\n";
      }
  }

  // What the ignore lists kept the scans from: files not flagged, folders not entered.
  void PrintSkipped() {
    for (const std::string& path : s_.Scan().Skipped().Paths()) {
      if (summary_)
        out_ << JsonObject("skipped").Field("path", ShownPath(path)).Line();
      else
        out_ << ShownPath(path) << ": SKIPPED\n";
    }
  }

  // What is there of each finding after the fix: the system's word, not the fix's.
  void PrintOutcomes(const runs::FixResult& fix) {
    auto& files = s_.Platform().files;
    const scan::AlertList& alerts = s_.Scan().Alerts();
    for (size_t i = 0; i < alerts.Size(); ++i) {
      const scan::Alert& alert = alerts[i];
      if (alert.IsWalkDir) continue;
      const std::string shown = ShownPath(alert.Path);
      if (!files.Exists(alert.Path)) {
        ++removed_;
        Outcome(shown, true, "");
        continue;
      }
      ++remaining_;
      if (nameOnlyCopies_.count(i)) {
        Outcome(shown, false, "a copy of a file found by its name only");
        continue;
      }
      ++failed_;
      if (notStored_.count(platform::FoldCase(alert.Path))) {
        Outcome(shown, false, "it could not be stored in the quarantine");
        continue;
      }
      bool atRestart = false;
      for (const std::string& path : fix.leftForRestart) atRestart = atRestart || path == alert.Path;
      std::string why = atRestart ? "removed when the computer restarts" : "";
      for (const runs::NotRemoved& left : fix.notRemoved)
        if (left.path == alert.Path) why = left.why;
      Outcome(shown, false, why);
    }
    // A startup value that still starts what was removed is something that remains.
    for (const runs::NotRemoved& value : fix.valuesLeft) {
      ++remaining_;
      ++failed_;
      Outcome(value.path, false, value.why);
    }
  }

  // What the scans could not look at, with the system's reason: on the standard error, as
  // scanners print their errors.
  void PrintNotExamined() {
    for (const scan::Unexamined& place : s_.Scan().NotExamined()) {
      const std::string shown = ShownPath(place.path);
      // As text on the standard error in either form; with JSON Lines not among the errors
      // the summary's run gathers, which would name it twice.
      (summary_ ? screenErr_ : err_) << shown << ": ERROR " << place.reason << "\n";
      if (summary_)
        out_ << JsonObject("error")
                    .Field("message", shown + ": ERROR " + place.reason)
                    .Field("path", shown)
                    .Field("reason", place.reason)
                    .Line();
    }
  }

  // The summary's fields, as the text has them.
  void SummaryHead(uint64_t entriesRead) {
    std::string date = s_.Database().DatabaseDate(s_.Catalog());
    while (!date.empty() && date.back() == ' ') date.pop_back();
    summary_->Field("database", date).Field("entries", entriesRead).Field("found", files_);
  }

  void SummaryTail(bool fixing, double seconds) {
    summary_->Field("unexamined", s_.Scan().NotExamined().size())
        .Field("skipped", s_.Scan().Skipped().Paths().size());
    // Counts of what the fix did, null when nothing was to be removed.
    if (fixing && o_.quarantine)
      summary_->Field("quarantined", quarantined_);
    else
      summary_->Null("quarantined");
    if (fixing)
      summary_->Field("removed", removed_).Field("remaining", remaining_);
    else
      summary_->Null("removed").Null("remaining");
    summary_->Field("seconds", seconds);
  }

  void PrintSummaryHead(uint64_t entriesRead) {
    out_ << "\n----------- SCAN SUMMARY -----------\n"
         << "Database: " << s_.Database().DatabaseDate(s_.Catalog()) << "\n"
         << "Entries read: " << entriesRead << "\n"
         << "Files found: " << files_ << "\n";
  }

  void PrintSummaryTail(bool fixing, double seconds) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", seconds);
    out_ << "Not examined: " << s_.Scan().NotExamined().size() << "\n";
    if (const size_t skipped = s_.Scan().Skipped().Paths().size(); skipped > 0)
      out_ << "Skipped (ignore list): " << skipped << "\n";
    if (fixing && o_.quarantine) out_ << "Quarantined: " << quarantined_ << "\n";
    if (fixing) out_ << "Removed: " << removed_ << "\n" << "Not removed: " << remaining_ << "\n";
    out_ << "Time: " << time << " sec\n";
  }

  app::Session& s_;
  const ScanOptions& o_;
  std::ostream& out_;
  std::ostream& err_;
  common::MemoryCheckList results_, startup_;
  common::MemoryLog log_;
  common::MemoryText status_;
  OptionPrompts prompts_;
  common::NoMessages pump_;
  common::NoReport report_;
  // The console offers nothing at the end of a run: the options say what to do.
  runs::RecordedControls controls_;
  runs::RecordedOffers offers_;
  ProgressLine& progress_;
  JsonObject* summary_;
  std::ostream& screenErr_;
  size_t files_ = 0, copies_ = 0, removed_ = 0, remaining_ = 0, quarantined_ = 0;
  size_t failed_ = 0;  // of those remaining, the ones the fix tried to remove
  // The alerts of copies whose original was found by its name alone: their lines stay
  // unticked, so the fix leaves them.
  std::set<size_t> nameOnlyCopies_;
  std::set<std::string> notStored_;  // folded paths the quarantine could not take
  std::vector<std::string> leftOut_;  // fixed drives not searched by default
};

// The log file given with --log, opened to append; nothing, and the reason on `err`, when
// it cannot be.
std::unique_ptr<LogFile> OpenLog(app::Session& session, const std::string& given, std::ostream& err) {
  auto& files = session.Platform().files;
  const std::string path = FullPath(given, files.CurrentDirectory());
  auto file = files.Open(path, platform::OpenMode::Append);
  if (!file) {
    const std::string reason = files.LastErrorText();
    err << "morvanta-cli: cannot open the log file \"" << path << "\". "
        << (reason.empty() ? "The system gave no reason." : reason) << "\n";
    return nullptr;
  }
  return std::make_unique<LogFile>(std::move(file));
}

// The line in front of each run in the log: when, which program, which database.
std::string LogHeader(app::Session& session, bool databaseRead) {
  auto& system = session.Platform().system;
  std::string dateLine = databaseRead ? session.Database().DatabaseDate(session.Catalog()) : "not read";
  while (!dateLine.empty() && dateLine.back() == ' ') dateLine.pop_back();
  return "=== " + system.ShortDateText() + " " + system.LongTimeText() +
         "  morvanta-cli " MORVANTA_VERSION "  Database: " +
         dateLine +
         " ===\n";
}

// The run once the database is loaded; with `summary`, as JSON Lines.
int Scan(app::Session& session, const ScanOptions& options, std::ostream& out, std::ostream& err,
         std::ostream& screenErr, JsonObject* summary = nullptr) {
  // The window's lists, beside the program: what the window leaves alone, the console does.
  session.LoadIgnoreLists();
  auto& system = session.Platform().system;
  const bool console = system.ErrorOutputIsConsole() && !options.quiet;
  ProgressLine progress(screenErr, system, console,
                        options.paths.empty() ? "entries read" : "files examined");
  ScanRun run(session, options, out, err, progress, summary, &screenErr);
  if (options.paths.empty()) return run.Run();
  std::vector<std::string> roots;
  const std::string current = session.Platform().files.CurrentDirectory();
  for (const std::string& given : options.paths) roots.push_back(ScanRoot(given, current));
  return run.RunOnPaths(roots);
}

// The database read, then the run: as text, or as JSON Lines whose summary comes last.
int LoadAndScan(app::Session& session, const ScanOptions& options, const std::string& database,
                std::ostream& out, std::ostream& err) {
  if (!options.json) {
    if (!LoadDatabase(session, database, err)) return kError;
    return Scan(session, options, out, err, err);
  }
  return RunWithJson(out, err, [&](std::ostream& errors, JsonObject& summary) {
    if (!LoadDatabase(session, database, errors)) return kError;
    return Scan(session, options, out, errors, err, &summary);
  });
}

}  // namespace

int ScanCommand(app::Session& session, const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) {
  ScanOptions options;
  if (!ParseScanOptions(args, options, err)) return kError;
  if (!options.drives.empty() && !DrivesExist(session, options.drives, err)) return kError;
  const std::string database = options.database.empty()
                                   ? session.ProgramFile(database::kDatabaseFileName)
                                   : options.database;
  if (options.log.empty()) return LoadAndScan(session, options, database, out, err);
  // Opened before anything is scanned: a run whose log cannot be kept does not start.
  std::unique_ptr<LogFile> log = OpenLog(session, options.log, err);
  if (!log) return kError;
  // The header names the database, so it is read first; what its reading said follows.
  std::ostringstream early;
  const bool read = LoadDatabase(session, database, early);
  const std::string header = LogHeader(session, read);
  log->Append(header.data(), header.size());
  TeeBuffer outBuffer(out, *log), errBuffer(err, *log);
  std::ostream teeOut(&outBuffer), teeErr(&errBuffer);
  int code = kError;
  if (!options.json) {
    teeErr << early.str();
    if (read) code = Scan(session, options, teeOut, teeErr, err);
  } else {
    code = RunWithJson(teeOut, teeErr, [&](std::ostream& errors, JsonObject& summary) {
      errors << early.str();
      return read ? Scan(session, options, teeOut, errors, err, &summary) : kError;
    });
  }
  teeOut.flush();
  teeErr.flush();
  if (log->Failed()) {
    err << "morvanta-cli: the log file \"" << options.log << "\" could not be written to its end\n";
    return code == kClean ? kError : code;
  }
  return code;
}

}  // namespace morvanta::cli
