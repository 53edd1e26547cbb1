// morvanta-sig: builds and checks the threat database files.
//
//   morvanta-sig pack IN.txt OUT.dat     plain text -> bzip2 -> scrambled ("files.dat")
//   morvanta-sig unpack IN OUT.txt       either container form -> plain text
//   morvanta-sig piece IN.txt OUT.dat    plain text -> scrambled, uncompressed update piece
//   morvanta-sig date FILE               the date line of a database in any form
//   morvanta-sig lint FILE               checks a database in any form
//   morvanta-sig lang-pack TEMPLATE.txt OUT.vlng
//                                        a plain language text -> scrambled language file
//   morvanta-sig lang-unpack IN.vlng OUT.txt
//                                        a language file -> plain text for translators
//   morvanta-sig lang-template OUT.txt   the template of the built-in English texts
//   morvanta-sig keygen KEYFILE          a new update signing key pair (KEYFILE, KEYFILE.pub)
//   morvanta-sig publish --database FILES.txt --site DIR --key KEYFILE [--program FILE.exe
//                        [--program-version X.Y.Z]] [--log-upload] [--lowest N]
//                                        the signed update site under DIR (site_publisher.h)
//   morvanta-sig --version               the release version of the build
//
// Exit status: 0 good, 1 problems found, 2 unusable input or wrong usage.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/language_file.h"
#include "app/language_text.h"
#include "database/container.h"
#include "scan/lint.h"
#include "database/threat_database.h"
#include "engine_commands.h"
#include "file_path.h"
#include "morvanta_version.h"
#include "site_publisher.h"
#include "update/update_list.h"
#ifdef _WIN32
#include "console_text.h"
#include "platform/win32/win32_platform.h"
#endif

namespace {

namespace db = morvanta::database;
namespace scan = morvanta::scan;

constexpr int kGood = 0;
constexpr int kProblems = 1;
constexpr int kUnusable = 2;

// Each command's usage line and what it does, as "--help" and "COMMAND --help" show them.
struct CommandHelp {
  const char* command;
  const char* text;
};

const CommandHelp kCommandHelp[] = {
    {"pack", "  pack IN.txt OUT.dat\n      plain text -> bzip2 -> scrambled (\"files.dat\")\n"},
    {"unpack", "  unpack IN OUT.txt\n      either container form -> plain text\n"},
    {"piece", "  piece IN.txt OUT.dat\n      plain text -> scrambled, uncompressed update piece\n"},
    {"date", "  date FILE\n      prints the date line of a database in any form\n"},
    {"lint", "  lint FILE\n      checks a database in any form; exit 1 when it finds problems\n"},
    {"lang-pack",
     "  lang-pack TEMPLATE.txt OUT.vlng\n      a plain language text -> scrambled language file\n"},
    {"lang-unpack",
     "  lang-unpack IN.vlng OUT.txt\n      a language file -> plain text for translators\n"},
    {"lang-template", "  lang-template OUT.txt\n      the template of the built-in English texts\n"},
    {"keygen", "  keygen KEYFILE\n      a new update signing key pair (KEYFILE, KEYFILE.pub)\n"},
    {"publish",
     "  publish --database FILES.txt --site DIR --key KEYFILE [--program FILE.exe\n"
     "          [--program-version X.Y.Z]] [--log-upload] [--lowest N]\n"
     "      writes the signed update site under DIR, ready for any static web server:\n"
     "      --database FILES.txt  the database to publish (plain text or either container)\n"
     "      --site DIR            the site's folder; the pieces already there stay\n"
     "      --key KEYFILE         the private signing key (from keygen)\n"
     "      --program FILE.exe    a program release the site serves too\n"
     "      --program-version X.Y.Z  its version (read from its version resource when not\n"
     "                            given)\n"
     "      --log-upload          the list asks the programs for their scan logs\n"
     "      --lowest N            the lowest local counter the pieces serve (worked out\n"
     "                            from the pieces when not given)\n"},
    {"parse", "  parse LINE\n      an entry line's fields (templates; expanded on a real machine)\n"},
    {"expand", "  expand TEMPLATE\n      a path template with its folder tokens replaced\n"},
    {"resolve", "  resolve COMMANDLINE\n      the existing file a command line names\n"},
    {"match",
     "  match PATTERNPATH\n      the matches of a name pattern (running programs as the list)\n"},
    {"range", "  range PATTERNPATH\n      the names a range makes, one per line\n"},
    {"digest", "  digest FILE...\n      MD5 of each file, as the database writes it\n"},
    {"--version", "  --version\n      the release version of the build\n"},
};

constexpr char kExitCodes[] =
    "Exit codes: 0 good, 1 problems found (or nothing found), 2 unusable input or wrong "
    "usage.\n";

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "/?"; }

const CommandHelp* HelpOf(const std::string& command) {
  for (const CommandHelp& help : kCommandHelp)
    if (command == help.command) return &help;
  return nullptr;
}

std::string Usage() {
  std::string text = "usage: morvanta-sig COMMAND [ARGUMENTS]\n\nCommands:\n";
  for (const CommandHelp& help : kCommandHelp) text += help.text;
  return text + "\n" + kExitCodes;
}

// The system's words for why the last file operation failed (as the C library keeps them),
// after a colon; empty when it gave none.
std::string Reason() {
  const int code = errno;
  return code ? ": " + std::generic_category().message(code) : std::string();
}

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(morvanta::tools::FilePath(path), error)) {
    std::cerr << path << ": is a folder, not a file\n";
    return std::nullopt;
  }
  errno = 0;
  std::ifstream in(morvanta::tools::FilePath(path), std::ios::binary | std::ios::ate);
  if (!in) {
    std::cerr << path << ": cannot open file" << Reason() << "\n";
    return std::nullopt;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > db::kMaxDecodedSize) {
    std::cerr << path << ": cannot read file: "
              << (size < 0 ? "its size cannot be had" : "larger than a database can be") << "\n";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  errno = 0;
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (!in || in.gcount() != size) {
    std::cerr << path << ": cannot read file" << Reason() << "\n";
    return std::nullopt;
  }
  return bytes;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  errno = 0;
  std::ofstream out(morvanta::tools::FilePath(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << path << ": cannot write file" << Reason() << "\n";
    return false;
  }
  return true;
}

// The text is taken as it is, so that damaged databases can be made on purpose; "lint"
// checks it.
int Encode(const std::string& in, const std::string& out, bool compress) {
  auto text = ReadFile(in);
  if (!text) return kUnusable;
  const auto bytes = compress ? db::PackDatabase(text->data(), text->size())
                              : db::PackPiece(text->data(), text->size());
  return WriteFile(out, bytes) ? kGood : kUnusable;
}

// The program takes any bytes silently as its text; the tool says what they are not.
bool ReportDamage(const std::string& path, const db::DecodedDatabase& decoded) {
  if (decoded.form != db::ContainerForm::Damaged) return false;
  std::cerr << path << ": " << db::FormName(decoded.form) << "\n";
  return true;
}

int Unpack(const std::string& in, const std::string& out) {
  auto bytes = ReadFile(in);
  if (!bytes) return kUnusable;
  const db::DecodedDatabase decoded = db::DecodeAnyForm(bytes->data(), bytes->size());
  if (ReportDamage(in, decoded)) return kProblems;
  if (decoded.form == db::ContainerForm::PlainText) {
    std::cerr << in << ": plain text, not a container: nothing to unpack\n";
    return kProblems;
  }
  return WriteFile(out, decoded.text) ? kGood : kUnusable;
}

// A language text without its marker is refused and not written. One that the program
// would refuse (texts missing or left over, a line that would be cut) is written and
// reported with the line at fault, so the translator sees what to mend; its status is 1.
bool ReportLanguageShape(const std::string& path, const std::vector<uint8_t>& text,
                         bool& fits) {
  namespace app = morvanta::app;
  const app::LanguageShape shape = app::CheckLanguageText(text, app::ExpectedLanguageTexts());
  fits = shape.fault == app::LanguageFault::None;
  if (fits) return true;
  std::cerr << path;
  if (shape.line) std::cerr << ":" << shape.line;
  std::cerr << ": " << app::DescribeLanguageFault(shape) << "\n";
  return shape.fault != app::LanguageFault::NoMarker;
}

int LanguagePack(const std::string& in, const std::string& out) {
  auto text = ReadFile(in);
  if (!text) return kUnusable;
  bool fits = false;
  if (!ReportLanguageShape(in, *text, fits)) return kProblems;
  if (!WriteFile(out, morvanta::app::PackLanguage(*text))) return kUnusable;
  return fits ? kGood : kProblems;
}

int LanguageUnpack(const std::string& in, const std::string& out) {
  auto bytes = ReadFile(in);
  if (!bytes) return kUnusable;
  const auto text = morvanta::app::UnpackLanguage(*bytes);
  bool fits = false;
  if (!ReportLanguageShape(in, text, fits)) return kProblems;
  if (!WriteFile(out, text)) return kUnusable;
  return fits ? kGood : kProblems;
}

// The same template the program's "Save default language" writes before any language is
// applied.
int LanguageTemplate(const std::string& out) {
  const std::string text = morvanta::app::LanguageTemplate(morvanta::app::ComponentTextTable{},
                                                           morvanta::common::MessageCatalog{});
  return WriteFile(out, std::vector<uint8_t>(text.begin(), text.end())) ? kGood : kUnusable;
}

int Date(const std::string& path) {
  auto bytes = ReadFile(path);
  if (!bytes) return kUnusable;
  db::DecodedDatabase decoded = db::DecodeAnyForm(bytes->data(), bytes->size());
  if (ReportDamage(path, decoded)) return kProblems;
  db::ThreatDatabase database;
  database.SetText(std::move(decoded.text));
  const auto date = database.ReadDateLine();
  if (!date) {
    std::cerr << path << ": no date line\n";
    return kProblems;
  }
  std::cout << *date << "\n";
  return kGood;
}

int Lint(const std::string& path) {
  auto bytes = ReadFile(path);
  if (!bytes) return kUnusable;
  const db::DecodedDatabase decoded = db::DecodeAnyForm(bytes->data(), bytes->size());
  if (ReportDamage(path, decoded)) return kProblems;
  const auto problems = scan::LintDatabaseText(decoded.text.data(), decoded.text.size());
  for (const auto& p : problems) {
    if (p.line == 0) {
      std::cout << path << ": " << p.message << "\n";
    } else {
      std::cout << path << ":" << p.line << ": " << p.message << "\n";
    }
  }
  std::cout.flush();
  std::cerr << path << ": " << db::FormName(decoded.form) << ", " << problems.size()
            << " problem" << (problems.size() == 1 ? "" : "s") << "\n";
  return problems.empty() ? kGood : kProblems;
}

// The commands that look at this machine: entries, tokens, patterns, ranges, digests.
int RunOnMachine(const std::vector<std::string>& args) {
#ifdef _WIN32
  morvanta::platform::win32::Win32Platform real;
  morvanta::platform::Platform machine = real.Get();
  return morvanta::tools::RunEngineCommand(args, std::cout, std::cerr, &machine);
#else
  return morvanta::tools::RunEngineCommand(args, std::cout, std::cerr, nullptr);
#endif
}

// The options of "publish"; nothing when they are wrong or incomplete.
std::optional<morvanta::tools::PublishRequest> ReadPublishOptions(
    const std::vector<std::string>& args) {
  morvanta::tools::PublishRequest request;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--log-upload") {
      request.logUploadWanted = true;
      continue;
    }
    if (i + 1 >= args.size()) return std::nullopt;
    const std::string& value = args[++i];
    if (option == "--database") {
      request.databaseFile = value;
    } else if (option == "--site") {
      request.siteFolder = value;
    } else if (option == "--key") {
      request.keyFile = value;
    } else if (option == "--program") {
      request.programFile = value;
    } else if (option == "--program-version") {
      request.programVersion = value;
    } else if (option == "--lowest") {
      const uint64_t lowest = morvanta::update::ReadLowestCounter(value);
      if (lowest == 0) return std::nullopt;
      request.lowest = lowest;
    } else {
      return std::nullopt;
    }
  }
  if (request.databaseFile.empty() || request.siteFolder.empty() || request.keyFile.empty() ||
      (!request.programVersion.empty() && request.programFile.empty())) {
    return std::nullopt;
  }
  return request;
}

int Run(const std::vector<std::string>& args) {
  const std::string command = args.empty() ? "" : args[0];
  if (command.empty()) {
    std::cerr << "morvanta-sig: no command given; see morvanta-sig --help\n";
    return kUnusable;
  }
  if (IsHelp(command) || command == "help") {
    std::cout << Usage();
    return kGood;
  }
  const CommandHelp* help = HelpOf(command);
  if (!help) {
    std::cerr << "morvanta-sig: unknown command " << command << "; see morvanta-sig --help\n";
    return kUnusable;
  }
  for (size_t i = 1; i < args.size(); ++i)
    if (IsHelp(args[i])) {
      std::cout << "usage: morvanta-sig COMMAND [ARGUMENTS]\n\n" << help->text << "\n" << kExitCodes;
      return kGood;
    }
  if (command == "--version" && args.size() == 1) {
    std::cout << "morvanta-sig (" MORVANTA_PRODUCT_NAME ") " MORVANTA_VERSION "\n";
    return kGood;
  }
  if (morvanta::tools::IsEngineCommand(command)) return RunOnMachine(args);
  if ((command == "pack" || command == "piece") && args.size() == 3) {
    return Encode(args[1], args[2], command == "pack");
  }
  if (command == "unpack" && args.size() == 3) return Unpack(args[1], args[2]);
  if (command == "date" && args.size() == 2) return Date(args[1]);
  if (command == "lint" && args.size() == 2) return Lint(args[1]);
  if (command == "lang-pack" && args.size() == 3) return LanguagePack(args[1], args[2]);
  if (command == "lang-unpack" && args.size() == 3) return LanguageUnpack(args[1], args[2]);
  if (command == "lang-template" && args.size() == 2) return LanguageTemplate(args[1]);
  if (command == "keygen" && args.size() == 2) {
    return morvanta::tools::GenerateKeyFiles(args[1], std::cout, std::cerr);
  }
  if (command == "publish") {
    if (const auto request = ReadPublishOptions(args)) {
      return morvanta::tools::PublishSite(*request, std::cout, std::cerr);
    }
  }
  std::cerr << "morvanta-sig: wrong arguments for " << command << "; see morvanta-sig " << command
            << " --help\n";
  return kUnusable;
}

int RunCatching(const std::vector<std::string>& args) {
  try {
    return Run(args);
  } catch (const std::exception& e) {
    std::cerr << "morvanta-sig: " << e.what() << "\n";
    return kUnusable;
  }
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  morvanta::tools::ConsoleText console;
  return RunCatching(morvanta::tools::Utf8Arguments(argc, argv));
}
#else
int main(int argc, char** argv) { return RunCatching(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
