#include "runs/quick_scan.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "database/threat_database.h"
#include "inspect/running_objects.h"
#include "inspect/startup_page.h"
#include "platform/text.h"
#include "remedy/process_ending.h"
#include "remedy/regbase_file.h"
#include "scan/entry_reader.h"
#include "scan/file_digest.h"
#include "scan/folder_listings.h"
#include "scan/name_patterns.h"
#include "scan/name_range.h"
#include "scan/path_tokens.h"
#include "scan/system_folders.h"
#include "scan/walker.h"

namespace morvanta::runs {
namespace {

using common::Msg;
using common::PromptKind;

constexpr char kLockPrefix[] = "Lock:";
constexpr char kSys32Prefix[] = "Sys32.";

class QuickScan {
 public:
  QuickScan(app::Session& session, QuickScanViews views, QuickScanOptions options)
      : s_(session),
        v_(views),
        o_(options),
        p_(session.Platform()),
        scan_(session.Scan()),
        interactive_(!session.Scan().ReportInProgress() && !views.report.Writing()) {}

  QuickScanResult Run() {
    if (interactive_) {
      // Without a database every scan would look clean: the run refuses instead.
      if (std::string problem = DatabaseProblem(s_); !problem.empty()) {
        Refuse(problem);
        return result_;
      }
    }
    Start();
    ReadingLoop();
    result_.aborted = scan_.Abort().IsSet();
    result_.found = scan_.Found();
    if (interactive_) End();
    return result_;
  }

 private:
  std::string Msg(common::Msg entry) const { return s_.Catalog().Text(entry); }
  void Stamp() { scan_.Stamp(p_.system.LongTimeText()); }
  bool Aborted() const { return scan_.Abort().IsSet(); }
  // The next candidate may go ahead: the window had its turn and "Abort" was not pressed.
  bool NextCandidate() {
    if (Aborted()) return false;
    v_.pump.ProcessPendingMessages();
    return !Aborted();
  }
  int AlertLines() const { return v_.results.RowCount() - (interactive_ ? 1 : 0); }

  // A. Start.
  void Start() {
    Stamp();
    v_.log.Clear();
    v_.log.AddLine(scan_.TimeStamp() + Msg(Msg::ScanningPleaseWait));
    scan_.StartRun();
    scan_.UseIgnored(s_.IgnoredPaths());
    s_.ScanLog().Clear();
    v_.results.Clear();
    if (interactive_) {
      const int header = v_.results.AddRow(kHeaderRow, Msg(Msg::ScanningHeader));
      v_.results.SetEnabled(header, false);
      v_.controls.ShowRunning();
      v_.status.SetText(Msg(Msg::InitializeSettings));
      CheckRegBase();
      try {
        // The startup values and the running objects as they are now: the name patterns
        // and digest entries read them.
        common::NoReport noReport;
        inspect::StartupPage startup(p_, s_.Catalog(), {v_.startupList, noReport, v_.prompts},
                                     s_.ProgramFile(remedy::kRegBaseFileName),
                                     s_.Lists().StartupPageStore());
        startup.Refresh();
        s_.CollectRunningObjects(v_.pump, &v_.status);
      } catch (const std::exception&) {
        v_.status.SetText(Msg(Msg::InitializeError));
      }
    }
    // The running programs once for the whole scan; their files stay where they are even
    // when the scan ends them.
    scan::SnapshotProcesses snapshot(p_.processes);
    processes_ = std::make_unique<scan::RunningProcessIndex>(p_, snapshot);
  }

  void Refuse(const std::string& problem) {
    Stamp();
    scan_.StartRun();
    v_.results.Clear();
    v_.log.Clear();
    v_.log.AddLine(scan_.TimeStamp() + ": Not scanned: " + problem);
    result_.notScanned = problem;
    v_.prompts.Tell({PromptKind::UrgentError, Msg::None,
                     "The scan cannot run: " + problem + "\r\rNothing was scanned. \"Update\" gets the "
                     "database again."});
    v_.controls.SetFixEnabled(false);
    FinishPage(v_, s_.Catalog(), /*aborted=*/true);
  }

  // The list of startup keys: without it no startup value is looked at, which the scan says.
  void CheckRegBase() {
    const std::string path = s_.ProgramFile(remedy::kRegBaseFileName);
    std::string reason;
    if (auto bytes = p_.files.ReadAll(path); !bytes) {
      reason = p_.files.LastErrorText();
      if (reason.empty()) reason = "it cannot be read";
    } else {
      const remedy::RegBaseList list = remedy::ParseRegBase(bytes->data(), bytes->size());
      if (!list.count)
        reason = "it is damaged: its first line is no count of keys";
      else if (list.records.size() < static_cast<size_t>(std::max(0LL, *list.count)))
        reason = "it is damaged: " + std::to_string(list.records.size()) + " of " +
                 std::to_string(*list.count) + " keys can be read";
    }
    if (reason.empty()) return;
    NotExamined(path, reason + "; the startup values of the keys it lists were not checked");
  }

  // B. Reading loop.
  void ReadingLoop() {
    scan::EntryLineReader reader(s_.Database(), p_);
    reader.Start();
    for (;;) {
      Stamp();
      if (Aborted()) return;
      v_.pump.ProcessPendingMessages();
      const auto line = reader.Next();
      if (!line) return;
      ++result_.entriesRead;
      try {
        scan::DatabaseEntry entry = scan::ParseEntryLine(folders_, line->text, reader.BaseFolder());
        if (o_.progress)
          o_.progress->Update(result_.entriesRead, platform::FolderPart(scan::DerivedPath(entry)));
        ScanEntry(std::move(entry), line->noProcessSubstitution);
      } catch (const std::exception&) {
        // A line the engine cannot take yields nothing; the scan goes on.
      }
    }
  }

  void ScanEntry(scan::DatabaseEntry entry, bool noSubstitution) {
    const bool digestEntry = scan::KindOf(entry) == scan::EntryKind::Digest;
    if (!entry.Target.empty() && !entry.Folder.empty() && entry.Folder.back() != '\\')
      entry.Folder += '\\';
    // Wildcard candidates: the files of the folder whose names fit the "<>".
    if (platform::Contains(entry.Target, "<>")) {
      const std::string pattern = entry.Folder + entry.Target;
      std::string failure;
      scan::MatchList list = scan::WildcardListing(listings_, pattern, &failure);
      if (!failure.empty()) {
        std::string folder = platform::FolderPart(pattern);
        if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
        scan::NoteNotExamined(scan_, v_.log, s_.Catalog(), scan_.TimeStamp(), folder, failure,
                              true);
      }
      const std::string stem = pattern.substr(0, pattern.find("<>"));
      if (!list.empty() && !stem.empty() &&
          platform::ContainsNoCase(list, stem)) {
        for (const std::string& candidate : scan::SplitMatchList(list)) {
          if (!NextCandidate()) return;
          scan::DatabaseEntry one = entry;
          one.Target = platform::FileNamePart(candidate);
          one.ThreatName = kLockPrefix + std::string(kSys32Prefix) + BaseName(candidate);
          ScanPath(one, candidate, digestEntry, noSubstitution);
        }
        return;
      }
    }
    ScanPath(entry, entry.Folder + entry.Target, digestEntry, noSubstitution);
  }

  // Step 5: one path of an entry.
  void ScanPath(const scan::DatabaseEntry& entry, std::string path, bool digestEntry,
                bool noSubstitution) {
    if (entry.Target.empty() && !entry.Folder.empty() && listings_.DirectoryExists(entry.Folder)) {
      if (Ignored(entry.Folder)) return;
      FlagFolder(entry.Folder, entry.ThreatName);
      return;
    }
    if (digestEntry) {
      path = scan::FindRunningObjectByDigest(p_, s_.RunningObjects(), entry.Digest);
      if (path.empty()) return;
      if (listings_.IsFilePresent(path)) {
        if (Ignored(path)) return;
        const scan::FileDigestResult read = scan::FileDigest(p_.files, path);
        if (!read.Read()) {
          NotExamined(path, read.reason);
          return;
        }
        if (*read.md5 != entry.Digest) return;
        EndProcessesOf(path);
      }
    } else if (!noSubstitution && !entry.Target.empty() && entry.Folder.empty()) {
      // Only an entry that names no folder stands for its program wherever it runs: one
      // that names a folder never reaches a program of the same name elsewhere.
      const std::string running = processes_->FindByTail(entry.Target);
      if (!running.empty() && listings_.IsFilePresent(running)) path = running;
    }
    const std::string& display = entry.ThreatName;
    if (platform::Contains(platform::FileNamePart(path), "??")) {
      scan::ExpandNameRange(path, [&](const std::string& name) {
        if (!NextCandidate()) return false;
        const std::string generated = kSys32Prefix + BaseName(name);
        CheckPath(name, generated, generated);
        return true;
      });
      return;
    }
    CheckPath(path, entry.ThreatName, display);
  }

  // Steps 6 and 7: the path itself, or what its name pattern matches.
  void CheckPath(const std::string& path, const std::string& threatName,
                 const std::string& display) {
    v_.status.SetText(Msg(Msg::Checking) + display);
    scan::MatchList matches;
    try {
      matches = scan::MatchNamePattern(p_, s_.RunningObjects(), path, &listings_);
    } catch (const std::exception&) {
      matches.clear();
    }
    if (matches.empty()) {
      FlagFile(path, threatName, display);
      return;
    }
    for (const std::string& match : scan::SplitMatchList(matches)) {
      if (!NextCandidate()) return;
      const std::string locked = kLockPrefix + std::string(kSys32Prefix) + BaseName(match);
      FlagFile(match, locked, locked);
    }
  }

  // Whether the ignore lists cover the path; what they cover is noted as skipped.
  bool Ignored(const std::string& path) {
    if (!scan_.Ignored().Covers(path)) return false;
    scan_.Skip(path);
    return true;
  }

  void NotExamined(const std::string& path, const std::string& reason) {
    scan::NoteNotExamined(scan_, v_.log, s_.Catalog(), scan_.TimeStamp(), path, reason, false);
  }

  // Ends the processes that run the file itself, never others of its name, and logs what
  // came of each.
  void EndProcessesOf(const std::string& path) {
    if (!o_.endProcesses) return;
    try {
      remedy::EndedProcesses ending = remedy::EndProcessesOf(*watch_, path, scan_.Ignored());
      // A program that ended may have taken files with it, or left new ones.
      if (ending.Ended() > 0) listings_.Forget();
      const std::vector<std::string> lines = remedy::DescribeEnding(ending, path);
      for (const std::string& line : lines) v_.log.AddLine(scan_.TimeStamp() + ": " + line);
      if (!lines.empty()) result_.processes.push_back({path, std::move(ending)});
    } catch (const std::exception&) {
      listings_.Forget();
    }
  }

  // C. A folder entry whose folder exists.
  void FlagFolder(const std::string& folder, const std::string& threatName) {
    scan_.MarkFound();
    const int lineIndex = AlertLines();
    scan_.AddAlert(folder, threatName, "", lineIndex, false, false, false, true);
    AddResultLine(folder, Msg(Msg::InfectedWith) + threatName);
    scan_.CountUp();
    v_.log.AddLine(scan_.TimeStamp() + Msg(Msg::InfectedDirectoryLine) + folder);
    scan::FlagFolderContents(p_, scan_, v_.log, s_.Catalog(), folder, threatName, true);
    Report(Msg(Msg::InfectedWith) + threatName + " - Dir " + folder);
  }

  // D. Flagging a file.
  void FlagFile(const std::string& path, const std::string& threatName, std::string display) {
    if (!listings_.IsFilePresent(path)) return;
    // Left alone before anything is done to it: its processes run on, nothing is logged.
    if (Ignored(path)) return;
    if (const size_t lock = display.find(kLockPrefix); lock != std::string::npos)
      display.erase(lock, sizeof kLockPrefix - 1);
    EndProcessesOf(path);
    // Found by its name: flagged all the same, but a file not read has no digest to give.
    const scan::FileDigestResult read = scan::FileDigest(p_.files, path);
    if (!read.Read()) NotExamined(path, read.reason);
    const std::string digest = read.md5.value_or("");
    if (!s_.ScanLog().Full()) {
      try {
        s_.ScanLog().Add(ScanLogLine(path, threatName, digest, scan::FileSize(p_.files, path)));
      } catch (const std::exception&) {
      }
    }
    scan_.MarkFound();
    if (scan_.Alerts().IsAlertPath(path)) return;
    scan_.AddAlert(path, threatName, digest, AlertLines(), false, false, false, false);
    AddResultLine(path, Msg(Msg::InfectedWith) + display);
    scan_.CountUp();
    v_.log.AddLine(scan_.TimeStamp() + Msg(Msg::InfectedFileLine) + display + ") " + path);
    Report(Msg(Msg::InfectedWith) + display + " - File " + path);
  }

  // A checked line standing for the alert of `path`.
  void AddResultLine(const std::string& path, const std::string& caption) {
    const auto index = scan_.Alerts().IndexOf(path);
    v_.results.AddRow(index ? *index : kHeaderRow - 2, caption, {}, true);
  }

  // F. Report mode: the first finding writes the report's virus header.
  void Report(const std::string& line) {
    if (interactive_ || !v_.report.Writing()) return;
    if (!scan_.ReportHeaderWritten()) {
      v_.report.WriteLine("");
      v_.report.WriteLine(Msg(Msg::ReportHaveViruses));
      v_.report.WriteLine(Msg(Msg::ReportPleaseScan));
      v_.report.WriteLine(Msg(Msg::ReportVirusList));
      scan_.MarkReportHeaderWritten();
    }
    v_.report.WriteLine(line);
  }

  // E. The end of an interactive scan.
  void End() {
    Stamp();
    const std::string count = std::to_string(AlertLines());
    const size_t notExamined = scan_.NotExamined().size();
    if (notExamined > 0)
      v_.log.AddLine(scan_.TimeStamp() + ": " + NotExaminedCount(notExamined));
    if (!scan_.Found() && notExamined > 0) {
      // Nothing found is not "clean" when places went unexamined.
      v_.log.AddLine(scan_.TimeStamp() + ": " + kNotAllExamined);
      const int row = v_.results.AddRow(kCleanRow, kNotAllExamined);
      v_.results.SetEnabled(row, false);
      v_.prompts.Tell({PromptKind::Warning, Msg::None,
                       std::string(kNotAllExamined) + "\r\r" + NotExaminedCount(notExamined) +
                           " The log on the results page names each, with the reason.",
                       "Scan incomplete"});
      v_.controls.SetFixEnabled(false);
      FinishPage(v_, s_.Catalog(), Aborted());
      return;
    }
    if (scan_.Found()) {
      v_.controls.SetFixEnabled(true);
      v_.log.AddLine(scan_.TimeStamp() + ": " + count + Msg(Msg::DangerousFilesFound));
      v_.log.AddLine(Msg(Msg::ClickFixToFix));
      const std::string offer = Msg(Msg::YouHave) + count + Msg(Msg::DangerousByQuickReport) +
                                "\r" + Msg(Msg::FullScanOffer);
      if (v_.prompts.Ask({PromptKind::AlertQuestion, Msg::YouHave, offer})) {
        // The full drive scan goes on with the page as it is and puts it back when it ends.
        result_.fullDriveScanStarted = true;
        v_.offers.StartFullDriveScan();
        return;
      }
      v_.prompts.Tell({PromptKind::UrgentInformation, Msg::ClickFixByQuickReport,
                       Msg(Msg::ClickFixByQuickReport)});
    } else {
      v_.log.AddLine(scan_.TimeStamp() + Msg(Msg::ComputerCleanLine));
      const int clean = v_.results.AddRow(kCleanRow, Msg(Msg::ComputerCleanRow));
      v_.results.SetEnabled(clean, false);
      v_.prompts.Tell({PromptKind::UrgentInformation, Msg::ComputerCleanMessage,
                       Msg(Msg::ComputerCleanMessage)});
      if (s_.LogUploadWanted() &&
          v_.prompts.Ask({PromptKind::Question, Msg::SendLogAfterScan, Msg(Msg::SendLogAfterScan)}))
        v_.offers.SendScanLog();
      v_.controls.SetFixEnabled(false);
    }
    FinishPage(v_, s_.Catalog(), Aborted());
  }

  app::Session& s_;
  QuickScanViews v_;
  const QuickScanOptions o_;
  platform::Platform& p_;
  scan::ScanSession& scan_;
  const bool interactive_;
  std::unique_ptr<scan::RunningProcessIndex> processes_;
  // The processes looked at for each file found: each opened and read once for the scan.
  std::unique_ptr<platform::ProcessWatch> watch_ = p_.processes.Watch();
  // The special folders once for the whole scan: every template asks for all of them.
  scan::FolderCache folders_{p_};
  // The folders the entries name, each listed once for its many presence tests.
  scan::FolderListings listings_{p_.files};
  QuickScanResult result_;
};

}  // namespace

std::string DatabaseProblem(app::Session& session) {
  database::ThreatDatabase& database = session.Database();
  if (database.Size() == 0) {
    const std::string& why = session.LastDatabaseLoad().message;
    return why.empty() ? "the threat database (" + std::string(database::kDatabaseFileName) +
                             ") is empty or was not loaded."
                       : why;
  }
  const size_t position = database.Position();
  const bool dated = database.ReadDateLine().has_value();
  database.Seek(position);
  if (!dated)
    return "the threat database (" + std::string(database::kDatabaseFileName) +
           ") is damaged: it has no date line.";
  return "";
}

std::string NotExaminedCount(size_t count) {
  return std::to_string(count) + (count == 1 ? " place" : " places") +
         " could not be examined.";
}

void FinishPage(QuickScanViews views, const common::MessageCatalog& catalog, bool aborted) {
  RemoveHeaderLine(views.results);
  views.controls.SetScanEnabled(true);
  views.controls.SetAbortEnabled(false);
  views.controls.SetBackVisible(true);
  views.status.SetText(catalog.Text(aborted ? Msg::ScanAborted : Msg::ScanFinished));
}

QuickScanResult RunQuickScan(app::Session& session, QuickScanViews views,
                             QuickScanOptions options) {
  return QuickScan(session, views, options).Run();
}

std::string BaseName(const std::string& path) {
  const std::string name = platform::FileNamePart(path);
  const std::string upToDot = name.substr(0, name.find('.'));
  return upToDot.empty() ? name : upToDot;
}

std::string ScanLogLine(const std::string& path, const std::string& threatName,
                        const std::string& digest, int32_t size) {
  return "!Infected " + platform::AsciiLower(platform::FileNamePart(path) + "=;" +
                                            platform::FolderPart(path) + ";" + threatName +
                                            ";" + digest + ";" + std::to_string(size) + ";");
}

void RemoveHeaderLine(common::CheckList& results) {
  if (results.RowCount() == 0 || results.IdAt(0) != kHeaderRow) return;
  results.SetEnabled(0, true);
  results.DeleteRow(0);
}

}  // namespace morvanta::runs
