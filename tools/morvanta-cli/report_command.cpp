/*
 * Runs `report` and `autoruns`. report reads its options and loads the threat database when the
 * infected-files section is wanted. It then loads the ignore lists and writes the full report to a
 * file through a headless page writer, with ConsolePrompts standing in for questions and notices.
 * autoruns reloads the session's lists, builds the startup rows and adds the MD5, SHA-256 and
 * maker of each named file, printing CSV or, with --json, JSON Lines. With --json both commands
 * run inside RunWithJson, which turns their error stream into error lines.
 */
#include "report_command.h"

#include "cli.h"
#include "common/memory_views.h"
#include "database/container.h"
#include "database/threat_database.h"
#include "inspect/services.h"
#include "options.h"
#include "quarantine_command.h"
#include "runs/full_report.h"
#include "runs/report_manager.h"
#include "scan/file_digest.h"
#include "scan/path_tokens.h"

namespace morvanta::cli {

namespace {

using common::PromptKind;

// Nothing to answer: the report asks nothing once started. Errors and warnings (a Windows
// folder that cannot be found, say) go to the standard error.
class ConsolePrompts : public common::Prompts {
 public:
  explicit ConsolePrompts(std::ostream& err) : err_(err) {}
  // Every question is answered no.
  bool Ask(const common::Prompt&) override { return false; }
  void Tell(const common::Prompt& notice) override {
    if (notice.kind != PromptKind::Error && notice.kind != PromptKind::UrgentError &&
        notice.kind != PromptKind::Warning)
      return;
    std::string text = notice.text;
    // Line breaks become spaces, so each notice stays on one line of the standard error.
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    err_ << "morvanta-cli: " << text << "\n";
  }

 private:
  std::ostream& err_;
};

bool LoadDatabaseFrom(app::Session& session, const std::string& path, std::ostream& err) {
  auto& files = session.Platform().files;
  auto bytes = files.ReadAll(path);
  if (!bytes) {
    const std::string reason = files.LastErrorText();  // before writing anything
    err << "morvanta-cli: cannot read the database \"" << path << "\". " << reason << "\n";
    return false;
  }
  // Any form other than Damaged is accepted, and its decoded text replaces the session database's
  // text.
  const auto decoded = database::DecodeAnyForm(bytes->data(), bytes->size());
  if (decoded.form == database::ContainerForm::Damaged) {
    err << "morvanta-cli: the database \"" << path << "\" is damaged\n";
    return false;
  }
  session.Database().SetText(decoded.text);
  return true;
}

}  // namespace

// Quotes a field only when it holds a comma, a quote or a line break, doubling each quote, so
// a"b,c becomes "a""b,c". Anything else, leading spaces included, is written as it is.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

namespace {

// The report written to `path`; what went wrong on `err`.
int WriteReport(app::Session& session, const runs::ReportSections& sections,
                const std::string& path, const std::string& databasePath, std::ostream& err) {
  platform::Platform& p = session.Platform();
  // The database is read only for the infected-files section. A --database path is made full
  // against the current folder; without it, the program's own database file is used.
  if (sections.infectedFiles) {
    const std::string db = databasePath.empty() ? session.ProgramFile(database::kDatabaseFileName)
                                                : FullPath(databasePath, p.files.CurrentDirectory());
    if (!LoadDatabaseFrom(session, db, err)) return kError;
  }
  session.LoadIgnoreLists();
  ConsolePrompts prompts(err);
  common::NoMessages pump;
  runs::ReportFile report(p.files);
  runs::HeadlessReportPages pages(session, report, prompts, pump);
  switch (runs::WriteFullReport(session, sections, report, pages, pump, path)) {
    case runs::ReportOutcome::Written:
    case runs::ReportOutcome::NotOpened:  // the console opens nothing
      return kClean;
    case runs::ReportOutcome::Aborted:
      err << "morvanta-cli: report aborted\n";
      return kError;
    case runs::ReportOutcome::Failed:
      break;
  }
  // Failed falls through to here; the message adds the report file's reason when it has one, and
  // then the rights hint.
  err << "morvanta-cli: cannot write the report " << path;
  if (!report.Reason().empty()) err << ": " << report.Reason();
  err << "\n";
  ExplainMissingRights(session, err);
  return kError;
}

}  // namespace

int ReportCommand(app::Session& session, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
  runs::ReportSections sections;
  std::string file, databasePath;
  bool json = false;
  OptionReader r(args, 1, "report", err);
  while (r.Next()) {
    // Value takes the next argument as the database file, and the empty branch keeps it from also
    // being read as an operand.
    if (r.Value("--database", "FILE", databasePath)) {
    } else if (r.Flag("--no-infected")) {
      sections.infectedFiles = false;
    } else if (r.Flag("--no-processes")) {
      sections.processes = false;
    } else if (r.Flag("--no-startup")) {
      sections.startupFiles = false;
    } else if (r.Flag("--no-services")) {
      sections.services = false;
    } else if (r.Flag("--json")) {
      json = true;
    } else {
      // Any other argument, an unknown option included, goes to Operand, which refuses options and
      // a second file.
      r.Operand(file);
    }
  }
  if (r.Failed()) return kError;
  // Without a file operand, the report goes to the program's own report file.
  const std::string path = file.empty()
                               ? session.ProgramFile(runs::kReportFileName)
                               : FullPath(file, session.Platform().files.CurrentDirectory());
  if (!json) {
    const int code = WriteReport(session, sections, path, databasePath, err);
    // The report's path is printed only on success.
    if (code == kClean) out << path << "\n";
    return code;
  }
  return RunWithJson(out, err, [&](std::ostream& errors, JsonObject& summary) {
    const int code = WriteReport(session, sections, path, databasePath, errors);
    // The summary holds the path asked for and whether writing succeeded; RunWithJson adds the
    // exit code.
    summary.Field("path", path).Field("written", code == kClean);
    return code;
  });
}

int AutorunsCommand(app::Session& session, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err) {
  bool json = false;
  OptionReader r(args, 1, "autoruns", err);
  while (r.Next()) {
    if (r.Flag("--json"))
      json = true;
    else
      r.Unknown();
  }
  if (r.Failed()) return kError;
  // Reloads the lists and then builds the rows. It is called once, in whichever mode runs, with
  // that mode's error stream.
  auto rows = [&](std::ostream& errors) {
    ConsolePrompts prompts(errors);
    common::NoMessages pump;
    // The lists the window would have loaded by now.
    session.Lists().Reload(pump, prompts);
    return runs::BuildReportRows(session, pump);
  };
  platform::Platform& p = session.Platform();
  // A startup value's command keeps its data exactly; its image, size and digests are those
  // of the file the data names ("%SystemRoot%\...", a program with its arguments).
  struct Facts {
    std::string md5, sha256;
    inspect::FileMaker maker;
  };
  auto factsOf = [&](const std::string& image) {
    Facts facts;
    // A row that names no file gets empty facts, and a digest that cannot be read becomes empty
    // through value_or.
    if (image.empty()) return facts;
    facts.md5 = scan::ReadFileDigest(p.files, image).value_or("");
    facts.sha256 = scan::FileSha256(p.files, image).md5.value_or("");
    facts.maker = inspect::ReadFileMaker(p, image);
    return facts;
  };
  if (json) {
    return RunWithJson(out, err, [&](std::ostream& errors, JsonObject& summary) {
      size_t count = 0;
      auto text = [](const std::string& value) {
        // Empty strings become null in JSON, while the CSV output writes them as empty fields.
        return value.empty() ? std::nullopt : std::optional<std::string>(value);
      };
      for (const runs::ReportRow& row : rows(errors)) {
        const std::string& image = row.File();
        const Facts facts = factsOf(image);
        out << JsonObject("entry")
                   .Field("category", row.kind)
                   .Field("name", row.name)
                   .Field("location", row.location)
                   .Field("enabled", row.enabled)
                   .Field("command", row.command)
                   .Field("image", text(image))
                   .Field("size", std::stoll(row.size))
                   .Field("md5", text(facts.md5))
                   .Field("sha256", text(facts.sha256))
                   .Field("company", text(facts.maker.company))
                   .Field("description", text(facts.maker.description))
                   .Line();
        ++count;
      }
      summary.Field("entries", count);
      return kClean;
    });
  }
  out << "category,name,location,enabled,command,image,size,md5,sha256,company,description\n";
  for (const runs::ReportRow& row : rows(err)) {
    const std::string& image = row.File();
    const Facts facts = factsOf(image);
    // enabled is written as yes or no. size and the two digests are written unquoted; every other
    // field goes through CsvField.
    out << CsvField(row.kind) << ',' << CsvField(row.name) << ',' << CsvField(row.location)
        << ',' << (row.enabled ? "yes" : "no") << ',' << CsvField(row.command) << ','
        << CsvField(image) << ',' << row.size << ',' << facts.md5 << ',' << facts.sha256 << ','
        << CsvField(facts.maker.company) << ',' << CsvField(facts.maker.description) << '\n';
  }
  return kClean;
}

}  // namespace morvanta::cli
