/*
 * Reads the console tool's arguments and answers them: help and version requests are handled here,
 * each other command goes to its own function, and any exception becomes one error line and
 * kError. Usage text is assembled from one table of per-command parts, so the full help,
 * per-command help and the test of whether a command has help all read the same entries.
 * RunWithJson lets a command body write errors as text and turns them into JSON error lines
 * followed by a summary with the exit code.
 */
#include "cli.h"

#include <exception>
#include <sstream>

#include "morvanta_version.h"
#include "options.h"

#include "quarantine_command.h"
#include "report_command.h"
#include "scan_command.h"
#include "update_command.h"

namespace morvanta::cli {

namespace {

// Each command's part of the usage text, with its options explained.
struct CommandHelp {
  const char* command;  // "scan", "quarantine add"
  // Usage lines and explanation, ending in a newline so parts can be joined as they are.
  const char* text;
};

// The order here is the order of the full usage; the quarantine actions are named "quarantine ..."
// so a prefix match on "quarantine" finds all four.
const CommandHelp kCommandHelp[] = {
    {"scan",
     "  scan [PATH...] [--database FILE] [--full] [--drives LIST] [--kill] [--fix]\n"
     "       [--quarantine] [--findings-only] [--show-skipped] [--log FILE] [--quiet]\n"
     "       [--json]\n"
     "      Scans this machine against the threat database (files.dat beside the program,\n"
     "      or FILE). It ends no process unless asked (--kill, or --fix for what it removes).\n"
     "      With PATHs it scans those files and folders instead (a download, a USB stick):\n"
     "      every file in and below them, folder links (junctions, symbolic links, mount\n"
     "      points) never entered, each checked by its MD5 against the database's digests\n"
     "      and by its path against the files the database names. Relative paths are taken\n"
     "      from the current folder; a PATH that is not there is an error line. --full,\n"
     "      --drives and --kill belong to the scan of the machine.\n"
     "      Prints one line per finding, \"PATH: THREATNAME FOUND\", then a summary\n"
     "      (not with --findings-only). Files and folders on the window's ignore list\n"
     "      are neither reported nor removed. Each file or folder it could not look at\n"
     "      (not readable, not listable, locked by another program, a missing or\n"
     "      damaged RegBase.rgk) is printed on the standard error as \"PATH: ERROR\n"
     "      REASON\", and the summary counts them (\"Not examined: N\").\n"
     "      --full     after a scan that found something, searches the fixed drives for\n"
     "                 copies of the files found (same size and digest elsewhere); under\n"
     "                 Wine not the drive that is the host's whole file system (Z:)\n"
     "      --drives LIST  the drives or folders --full searches instead, as C:\\,D:\\\n"
     "                 (implies --full)\n"
     "      --kill     ends the processes running each file found, as the window does: only\n"
     "                 those whose image is that very file, none on the ignore list; prints\n"
     "                 \"Process N ended: PATH\" or why one was not ended\n"
     "      --fix      removes everything found, as \"Fix\" does, and prints \"PATH: Removed.\"\n"
     "                 or \"PATH: Not removed.\" for each finding; a file that stays is\n"
     "                 deleted when the computer next starts where the system allows it.\n"
     "                 A startup value naming a file found that could not be deleted is\n"
     "                 printed as \"KEY\\VALUE: Not removed (REASON).\" and counts as\n"
     "                 something that remains.\n"
     "                 A copy is removed only when the database names its digest: a copy\n"
     "                 of a file found by its name alone may be anyone's file, placed\n"
     "                 under that name by whoever can write there (\"PATH: Not removed (a\n"
     "                 copy of a file found by its name only).\")\n"
     "      --show-skipped  prints \"PATH: SKIPPED\" for each file or folder the ignore\n"
     "                 lists (FileIgnoreL.fil beside the program) kept from the scan; the\n"
     "                 summary counts them\n"
     "      --quarantine  stores each file found into the quarantine (\"PATH: Quarantined.\"),\n"
     "                 then removes what was found as --fix does; a file that could not be\n"
     "                 stored stays where it is\n"
     "      --log FILE appends what the screen shows to FILE, after a line with the date and\n"
     "                 time, the program's version and the database's date; a FILE that\n"
     "                 cannot be opened is an error before anything is scanned\n"
     "      --quiet    shows no progress line (on the standard error while it is a console:\n"
     "                 entries read, or files examined, and the folder)\n"
     "      --json     JSON Lines instead of the text: \"finding\", \"skipped\", \"error\",\n"
     "                 \"process\", \"quarantine\" and \"removal\" objects, then a \"summary\"\n"},
    {"quarantine list",
     "  quarantine list [--json]\n"
     "      Lists the stored files, one per line after the header line \"source threat\n"
     "      added md5 stored\", tab-separated: where the file came from, the threat's\n"
     "      name, when it was stored, its MD5 (empty in entries that earlier versions made\n"
     "      of files added by hand), the stored copy.\n"
     "      --json     JSON Lines instead: an \"entry\" object per file, then a \"summary\"\n"},
    {"quarantine add",
     "  quarantine add FILE\n"
     "      Stores an encrypted copy of FILE in the quarantine; the file stays where it is.\n"
     "      Exit 1 when it is there already.\n"},
    {"quarantine restore",
     "  quarantine restore PATH [--overwrite]\n"
     "      Puts the stored file that came from PATH back there, once its bytes are checked\n"
     "      against the recorded MD5 (a damaged copy is kept and nothing is written: exit\n"
     "      2). A different file at PATH is left as it is (exit 1, the file stays in the\n"
     "      quarantine) unless --overwrite is given, which replaces it.\n"},
    {"quarantine remove",
     "  quarantine remove PATH\n"
     "      Drops the stored file that came from PATH from the quarantine, deleting its\n"
     "      copy (not one that another entry still names). Exit 1 when the copy could not\n"
     "      be deleted.\n"},
    {"report",
     "  report [FILE] [--database FILE] [--no-infected] [--no-processes] [--no-startup]\n"
     "         [--no-services] [--json]\n"
     "      Writes the full report log, as the window's \"Build log\" does, into FILE\n"
     "      (Information.txt beside the program when none is given) without opening it,\n"
     "      and prints its path. The options leave sections out: the quick scan's\n"
     "      \"Virus list:\" (no database is then needed), the running processes, the\n"
     "      startup values with the Startup folder, Win.ini and System.ini lines, and the\n"
     "      services. The detail report and the keyboard drivers are always written.\n"
     "      --json     JSON Lines instead of the path: \"error\" objects, then a \"summary\"\n"
     "                 with the path and whether it was written\n"},
    {"autoruns",
     "  autoruns [--json]\n"
     "      Prints every entry that starts a program, the Report Manager's rows, as CSV\n"
     "      after the header line \"category,name,location,enabled,command,image,size,md5,\n"
     "      sha256,company,description\": running programs (Proc), registry autostart\n"
     "      places (Clsid), startup values (RegStartup) and those set aside in a \"_Bak\"\n"
     "      key (RegDisabled), Startup-folder entries (Startup), services (Service) and\n"
     "      System.ini and Win.ini lines. Each with its name (value, service, shortcut or\n"
     "      INI key), where it is (key, folder or file), \"yes\" or \"no\" for enabled, the\n"
     "      command as stored, the file it runs as resolved, that file's size (0 when it\n"
     "      cannot be opened), MD5 and SHA-256 (empty when it cannot be read), and the\n"
     "      company and description of its version resource (empty when none).\n"
     "      --json     JSON Lines instead: an \"entry\" object per row, then a \"summary\"\n"},
    {"update",
     "  update [--json]\n"
     "      Brings the threat database up to date from the update server (morvanta.ini\n"
     "      beside the program names it), without questions. Every file must carry the\n"
     "      maker's signature. Exit 0 up to date or updated, 1 a new program version must\n"
     "      be installed first, 2 an error (nothing is changed).\n"
     "      --json     JSON Lines instead: \"error\" objects, then a \"summary\" with the\n"
     "                 outcome\n"},
};

// Opens only the full usage; CommandUsage writes its own first line without the Commands heading.
const char kUsageHead[] =
    "usage: morvanta-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n";

// Only in the full usage, after every command's part.
const char kUsageTail[] =
    "  --help\n"
    "      Shows this text.\n"
    "  --version\n"
    "      Shows the program's version.\n"
    "\n";

// Ends both the full and the per-command usage.
const char kExitCodes[] =
    "Exit codes: 0 nothing found and everything examined (with --fix: everything found\n"
    "was removed), 1 something found (with --fix: something remains), whether or not\n"
    "everything could be examined, 2 nothing found but something could not be examined\n"
    "(\"Not examined: N\"), or an error (bad arguments, a missing or damaged database, a\n"
    "missing drive, an aborted run, a quarantine task that failed, a report file that\n"
    "could not be written). Errors go to the standard error.\n";

// The parts of the commands `command` names ("quarantine" names all four of its own).
std::string HelpOf(const std::string& command) {
  std::string text;
  // Takes each entry whose name is the command or starts with it and a space: "quarantine"
  // collects all four quarantine entries, "scan" only "scan". An unknown or empty command yields
  // an empty string, which callers treat as unknown.
  for (const CommandHelp& help : kCommandHelp) {
    const std::string name = help.command;
    if (name == command || name.compare(0, command.size() + 1, command + " ") == 0)
      text += help.text;
  }
  return text;
}

// The command a per-command help is of: the command and, for the quarantine, its action
// when one is given before the help.
std::string HelpedCommand(const std::vector<std::string>& args) {
  // "quarantine add --help" gives "quarantine add"; "quarantine --help" or an action not in the
  // table falls back to "quarantine" and so to all four parts. args must not be empty.
  if (args[0] == "quarantine" && args.size() > 1 && !IsHelp(args[1]) &&
      !HelpOf("quarantine " + args[1]).empty())
    return "quarantine " + args[1];
  return args[0];
}

}  // namespace

std::string Usage() {
  std::string text = kUsageHead;
  for (const CommandHelp& help : kCommandHelp) text += help.text;
  return text + kUsageTail + kExitCodes;
}

std::string CommandUsage(const std::string& command) {
  const std::string parts = HelpOf(command);
  // Empty for an unknown command, so callers can tell it from a usage.
  if (parts.empty()) return {};
  // The same first line as the full usage, then only the matching parts and the exit codes.
  return "usage: morvanta-cli COMMAND [OPTIONS]\n\n" + parts + "\n" + kExitCodes;
}

int RunWithJson(std::ostream& out, std::ostream& err,
                const std::function<int(std::ostream& errors, JsonObject& summary)>& body) {
  // The body writes its error text here instead of to err, so each line can be both echoed and
  // turned into JSON.
  std::ostringstream errors;
  JsonObject summary("summary");
  const int code = body(errors, summary);
  std::istringstream lines(errors.str());
  for (std::string line; std::getline(lines, line);) {
    err << line << "\n";
    const std::string prefix = "morvanta-cli: ";
    // The tool's prefix is dropped from the JSON message only; err keeps the line as written.
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    out << JsonObject("error").Field("message", line).Line();
  }
  // The summary comes last, after every error object, with the body's exit code as its "exit"
  // field.
  out << summary.Field("exit", code).Line();
  return code;
}

void ExplainMissingRights(app::Session& session, std::ostream& err) {
  // Nothing is said when the rights are there; otherwise a hint naming the program folder goes to
  // err.
  if (session.Platform().system.HasAdministratorRights()) return;
  err << "morvanta-cli: this command runs without administrator rights, and without them the "
         "program's folder ("
      << session.ProgramFolder()
      << "), machine-wide startup values, services and system folders cannot be changed. "
         "If that is what failed, run it again from a command prompt started with \"Run as "
         "administrator\".\n";
}

int Run(app::Session& session, const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err) {
  try {
    // An empty argument list is an error, not the usage.
    if (args.empty()) {
      err << "morvanta-cli: no command given; see morvanta-cli --help\n";
      return kError;
    }
    // A help option as the command, or a bare "help", prints the full usage.
    if (IsHelp(args[0]) || (args[0] == "help" && args.size() == 1)) {
      out << Usage();
      return kClean;
    }
    if (args[0] == "help") {
      // args has a second element here, since a bare "help" returned above; "help quarantine"
      // gives all four quarantine parts.
      const std::string usage = CommandUsage(args[1]);
      if (usage.empty()) {
        err << "morvanta-cli: unknown command " << args[1] << "; see morvanta-cli --help\n";
        return kError;
      }
      out << usage;
      return kClean;
    }
    // "COMMAND --help" anywhere among the command's arguments: its usage, nothing run.
    if (!HelpOf(args[0]).empty())
      for (size_t i = 1; i < args.size(); ++i)
        if (IsHelp(args[i])) {
          out << CommandUsage(HelpedCommand(args));
          return kClean;
        }
    if (args[0] == "--version") {
      // Product name and version are joined with the surrounding literals at compile time.
      out << "morvanta-cli (" MORVANTA_PRODUCT_NAME ") " MORVANTA_VERSION "\n";
      return kClean;
    }
    // Each command receives the whole argument list, its own name included.
    if (args[0] == "scan") return ScanCommand(session, args, out, err);
    if (args[0] == "quarantine") return QuarantineCommand(session, args, out, err);
    if (args[0] == "report") return ReportCommand(session, args, out, err);
    if (args[0] == "autoruns") return AutorunsCommand(session, args, out, err);
    if (args[0] == "update") return UpdateCommand(session, args, out, err);
    err << "morvanta-cli: unknown command " << args[0] << "; see morvanta-cli --help\n";
    return kError;
  } catch (const std::exception& e) {
    // Any std::exception leaving a command becomes one prefixed line and kError, so none
    // propagates out of Run.
    err << "morvanta-cli: " << e.what() << "\n";
    return kError;
  }
}

}  // namespace morvanta::cli
