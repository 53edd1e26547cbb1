/*
 * Writes the full report log: a header, then the sections that the report pages and
 * WriteReportTail produce. Every line goes through ReportFile, which escapes control characters,
 * ends lines with CR LF and keeps the first failure's reason. WriteFullReport sets the scan's
 * report flag and clears its abort flag around the writing, then turns file and abort state into
 * an outcome. ReportBuilder runs it, and a second call during a build stops that build through the
 * abort flag and Stop, which every later write checks.
 */
#include "runs/full_report.h"

#include <exception>

#include "app/os_name.h"
#include "inspect/ini_lines.h"
#include "inspect/keyboard_filters.h"
#include "inspect/process_manager.h"
#include "inspect/running_objects.h"
#include "inspect/services.h"
#include "inspect/startup_page.h"
#include "inspect/startup_programs.h"
#include "morvanta_version.h"
#include "remedy/regbase_file.h"
#include "report/report_text.h"
#include "runs/quick_scan.h"
#include "scan/path_tokens.h"
#include "update/update_list.h"

namespace morvanta::runs {

using common::Msg;
using common::PromptKind;

// Written after the system's name in the header, one line each, with the version joined to the
// first line at compile time.
const char* const kReportMakerLines[3] = {
    "Morvanta Pro " MORVANTA_VERSION
    " - malware detection and removal for Windows workstations.",
    "This log lists what runs and starts automatically on this computer.",
    "Send it to Morvanta Pro support when you are asked for it.",
};

namespace {

// What the tool window shows in an empty Startup-folder list.
constexpr char kNoStartupProgram[] = "No startup program found!";

std::string Count(size_t n) { return std::to_string(n); }

// The status cell of a service row as the main window shows it; empty for a row that was
// not read completely (a service that could not be opened or queried, a notice row).
std::string MainStatusText(const common::MessageCatalog& catalog, const inspect::ServiceRow& row) {
  // Only a complete row takes the catalogue's Running or Stopped words; any other state, or an
  // incomplete row, falls back to the services page's cell text.
  if (row.IsComplete() && row.state == inspect::ServiceRunState::Running)
    return catalog.Text(Msg::Running);
  if (row.IsComplete() && row.state == inspect::ServiceRunState::Stopped)
    return catalog.Text(Msg::Stopped);
  return inspect::StatusCellText(row);
}

}  // namespace

bool ReportFile::Create(const std::string& path) {
  file_ = files_.Open(path, platform::OpenMode::Write);
  // Reset on each Create, so a reused ReportFile starts clean; a failed open goes through Fail, so
  // Reason holds the system's error text.
  failed_ = false;
  reason_.clear();
  if (!file_) Fail();
  writing_ = file_ != nullptr;
  return writing_;
}

void ReportFile::Fail() {
  if (!failed_) reason_ = files_.LastErrorText();  // before anything else calls the system
  failed_ = true;
}

void ReportFile::WriteLine(const std::string& line) {
  // Stop clears writing_ but keeps the file open, so writers still running after an abort write
  // nothing; a failed write leaves writing_ set, so later lines are still tried and only Close
  // reports the failure.
  if (!writing_ || !file_) return;
  // A value's CR LF written raw would start a line that looks like the report's own.
  const std::string text = report::EscapeControls(line) + "\r\n";
  if (!file_->Write(text.data(), text.size())) Fail();
}

bool ReportFile::Close() {
  // The result is only failed_, set by a failed open or write since Create.
  writing_ = false;
  file_.reset();
  return !failed_;
}

void HeadlessReportPages::QuickScan() {
  // With no window to tell it, a report only writes down what it found: nothing is ended.
  QuickScanOptions options;
  options.endProcesses = false;
  RunQuickScan(s_, {results_, log_, status_, prompts_, pump_, report_, startup_, controls_, offers_},
               options);
}

void HeadlessReportPages::RefreshProcesses() {
  inspect::ProcessPage(s_.Platform(), s_.Catalog(), {processes_, label_, status_, report_, prompts_})
      .Refresh();
}

void HeadlessReportPages::RefreshStartup() {
  inspect::StartupPage(s_.Platform(), s_.Catalog(), {startup_, report_, prompts_},
                       s_.ProgramFile(remedy::kRegBaseFileName), s_.Lists().StartupPageStore())
      .Refresh();
}

// Reloads the session's lists that WriteReportTail reads for its Startup folder, INI, keyboard
// filter and services sections.
void HeadlessReportPages::RefreshServices() { s_.Lists().Reload(pump_, prompts_); }

void WriteReportTail(app::Session& session, const ReportSections& sections,
                     common::ReportSink& report, ReportPages& pages, common::MessagePump& pump) {
  if (!report.Writing()) return;
  const common::MessageCatalog& catalog = session.Catalog();
  auto msg = [&](Msg entry) { return catalog.Text(entry); };
  // Each line checks Writing again, so a Stop arriving through the pump ends the tail at the next
  // line, not at the next section.
  auto write = [&](const std::string& line) {
    if (report.Writing()) report.WriteLine(line);
  };

  // The lists must be refreshed before they are read below; the refresh may serve messages, so the
  // writing state is checked again after it.
  pages.RefreshServices();
  if (!report.Writing()) return;
  const auto& objects = session.CollectRunningObjects(pump).Lines();
  write("");
  // Each heading is the catalogue text, the row count and a closing parenthesis: 12 objects give
  // the heading text followed by "12)".
  write(msg(Msg::DetailReport) + Count(objects.size()) + ")");
  for (const std::string& line : objects) write(line);

  const app::InspectionLists& lists = session.Lists();
  if (sections.startupFiles) {
    write("");
    const auto& folders = lists.StartupFolders();
    if (folders.empty()) {
      // The list's placeholder row counts, and has no command.
      write(msg(Msg::StartupFolderSection) + "1)");
      write(msg(Msg::StartupName) + kNoStartupProgram);
    } else {
      write(msg(Msg::StartupFolderSection) + Count(folders.size()) + ")");
      for (const auto& entry : folders) {
        write(msg(Msg::StartupName) + entry.fileName);
        write(msg(Msg::Command) + entry.target);
      }
    }
    // Shared by the Win.ini and System.ini sections: a blank line, the heading with its row count,
    // then one Path line per row.
    auto iniSection = [&](const inspect::IniListing& listing, Msg heading) {
      write("");
      write(msg(heading) + Count(listing.rows.size()) + ")");
      for (const auto& row : listing.rows) write(msg(Msg::Path) + row.line);
    };
    iniSection(lists.WinIni(), Msg::WinIniSection);
    iniSection(lists.SystemIni(), Msg::SystemIniSection);
  }

  write("");
  const auto& filters = lists.KeyboardFilters().rows;
  write(msg(Msg::KeyboardDriversSection) + Count(filters.size()) + ")");
  for (const auto& row : filters) {
    write(msg(Msg::Name) + row.name);
    const std::string path = inspect::FilterPathCellText(row);
    if (path.empty()) continue;  // the placeholder row has no path cell
    // A missing filter file still gets its Path line, with the catalogue's no-file words appended.
    if (scan::IsFilePresent(session.Platform().files, path))
      write(msg(Msg::Path) + path);
    else
      write(msg(Msg::Path) + path + msg(Msg::NoFile));
  }

  if (sections.services) {
    write("");
    const auto& services = lists.Services().rows;
    write(msg(Msg::ServicesSection) + Count(services.size()) + ")");
    for (const auto& row : services) {
      // A row read only in part has no status: its brackets stay empty.
      write(msg(Msg::ServiceName) + row.displayName + " [" + MainStatusText(catalog, row) + "], ");
      // When the path cell comes back empty, the row is its name line alone.
      const std::string path = inspect::PathCellText(row, msg(Msg::CannotGetServiceList));
      if (!path.empty()) write(msg(Msg::Path) + path);
    }
  }
}

ReportOutcome WriteFullReport(app::Session& session, const ReportSections& sections,
                              ReportFile& file, ReportPages& pages, common::MessagePump& pump,
                              const std::string& path) {
  // A file that cannot be created fails before the scan's report or abort flag is touched.
  if (!file.Create(path)) return ReportOutcome::Failed;
  scan::ScanSession& scan = session.Scan();
  // EndReport below runs whether the writing ends normally, by abort or by an exception; clearing
  // the abort flag keeps one left from an earlier run from cutting this report short.
  scan.BeginReport();
  scan.Abort().Clear();
  bool failed = false;
  try {
    platform::Platform& p = session.Platform();
    auto msg = [&](Msg entry) { return session.Catalog().Text(entry); };
    file.WriteLine(std::string(update::kProgramVersion) + msg(Msg::FullInformationLogFile));
    file.WriteLine(msg(Msg::GeneratedAt) + p.system.ShortDateText() + msg(Msg::On) +
                   p.system.LongTimeText());
    file.WriteLine(app::OsDisplayName(p));
    for (const char* line : kReportMakerLines) file.WriteLine(line);
    file.WriteLine("");
    // A section runs only while the file is still writing, so an abort skips every section after
    // it.
    if (sections.infectedFiles && file.Writing()) pages.QuickScan();
    file.WriteLine("");
    if (sections.processes && file.Writing()) pages.RefreshProcesses();
    if (sections.startupFiles && file.Writing()) pages.RefreshStartup();
    WriteReportTail(session, sections, file, pages, pump);
    file.WriteLine(msg(Msg::FinishedDots));
  } catch (const std::exception&) {
    failed = true;
  }
  // Read before Close, which clears writing_; Stop and the abort flag both count as an abort.
  const bool aborted = !file.Writing() || scan.Abort().IsSet();
  scan.EndReport();
  // A failed write or an exception outranks an abort: an aborted report whose writes failed
  // returns Failed.
  if (!file.Close() || failed) return ReportOutcome::Failed;
  return aborted ? ReportOutcome::Aborted : ReportOutcome::Written;
}

ReportOutcome ReportBuilder::BuildOrAbort() {
  // file_ is set only while a build runs, so this call arrives through the pump from inside the
  // earlier call's WriteFullReport.
  if (file_) {
    // A second click while building: the writers stop at their next line, the scan at its
    // next abort test.
    s_.Abort().Set();
    file_->Stop();
    prompts_.Tell({PromptKind::Information, Msg::LogAborted, s_.Catalog().Text(Msg::LogAborted)});
    BackToIdle();
    return ReportOutcome::Aborted;
  }
  controls_.HideOptions();
  if (!prompts_.Ask({PromptKind::PlainQuestion, Msg::BuildReportQuestion,
                     s_.Catalog().Text(Msg::BuildReportQuestion)})) {
    BackToIdle();
    return ReportOutcome::Aborted;
  }
  controls_.ShowBuilding(true);
  // The file lives on this frame; file_ points to it only until this call returns.
  ReportFile file(s_.Platform().files);
  file_ = &file;
  const std::string path = s_.ProgramFile(kReportFileName);
  ReportOutcome outcome = ReportOutcome::Failed;
  try {
    std::unique_ptr<ReportPages> pages =
        factory_ ? factory_(file) : std::make_unique<HeadlessReportPages>(s_, file, prompts_, pump_);
    outcome = WriteFullReport(s_, sections, file, *pages, pump_, path);
  } catch (const std::exception&) {
    file.Close();
    outcome = ReportOutcome::Failed;
  }
  file_ = nullptr;
  // Only a fully written report is opened with the shell; when that open fails, Written becomes
  // NotOpened.
  if (outcome == ReportOutcome::Written && !s_.Platform().shell.Open(path))
    outcome = ReportOutcome::NotOpened;
  if (outcome == ReportOutcome::Failed || outcome == ReportOutcome::NotOpened) {
    controls_.SetMainEnabled(false);
    // A report that is all there is not called a failed write: the user may open it by hand.
    const common::MessageCatalog& catalog = s_.Catalog();
    if (outcome == ReportOutcome::Failed)
      prompts_.Tell({PromptKind::Error, Msg::ErrorWritingLog, catalog.Text(Msg::ErrorWritingLog)});
    else
      prompts_.Tell({PromptKind::Error, Msg::ReportNotOpened,
                     catalog.Text(Msg::ReportNotOpened) + s_.Platform().shell.OpenErrorText() +
                         "\r\n\r\n" + path});
    controls_.SetMainEnabled(true);
  }
  BackToIdle();
  return outcome;
}

// Used on every exit: re-enables the main window, clears the report flag and restores the button.
void ReportBuilder::BackToIdle() {
  controls_.SetMainEnabled(true);
  s_.Scan().EndReport();
  controls_.ShowBuilding(false);
}

}  // namespace morvanta::runs
