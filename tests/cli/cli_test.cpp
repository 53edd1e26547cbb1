// morvanta-cli's commands on the fake machine: what they print and how they exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "cli.h"
#include "quarantine_command.h"
#include "report_command.h"
#include "runs/report_manager.h"
#include "common/memory_views.h"
#include "scan_output.h"
#include "database/container.h"
#include "morvanta_version.h"
#include "platform/fake/fake_platform.h"
#include "platform/text.h"
#include "scan/file_digest.h"

namespace morvanta::cli {
namespace {

// Fixture shared by the command tests: a fake machine, a Session over its platform view, and two
// string streams that Cli empties before each run, so out and err always hold the latest command's
// output only.
class CliCommands : public ::testing::Test {
 protected:
  // As installed: the list of startup keys beside the program (here one that lists none).
  CliCommands() { fake.files.PutFile(session.ProgramFile("RegBase.rgk"), "0\r\n"); }
  // Returns the command's exit code: kClean (0), kFound (1) or kError (2), as the tests' comments
  // and the JSON "exit" fields show.
  int Cli(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return cli::Run(session, args, out, err);
  }
  // Wraps the entries between a date line and the closing "_end" line and packs the text with
  // database::PackDatabase, so scans read the packed form; each entry must bring its own CRLF.
  void PutDatabase(const std::string& path, const std::string& entries) {
    // The date line keeps three trailing spaces: the text summary shows them, while the JSON
    // summary and the log header show the date without them.
    const std::string text = "Thursday, 10.12.2026, Upd 0042   \r\n" + entries + "_end\r\n";
    const auto packed = database::PackDatabase(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    fake.files.PutFile(path, std::string(packed.begin(), packed.end()));
  }
  // The standard output up to the summary.
  static std::string BeforeSummary(const std::string& text) {
    // The character just before the banner, the newline that ends the results, is cut as well.
    // Text without a banner comes back whole, and a banner at position 0 gives an empty string.
    const size_t at = text.find("----------- SCAN SUMMARY");
    return at == std::string::npos ? text : text.substr(0, at > 0 ? at - 1 : 0);
  }
  // The digest that a database line of the form "/DIGEST/[Name]::" names.
  static std::string DigestOf(const std::string& bytes) {
    return scan::DigestBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  platform::fake::FakePlatform fake;
  // Declared after fake because members are built in declaration order: session needs fake's view,
  // and the constructor body already writes through session.ProgramFile.
  app::Session session{fake.Get()};
  std::ostringstream out, err;
};

// --help exits kClean and prints the whole usage on the standard output; the wrapped "scan" line
// is matched with its exact line breaks and indentation.
TEST_F(CliCommands, HelpAndUsage) {
  EXPECT_EQ(Cli({"--help"}), kClean);
  EXPECT_NE(out.str().find("scan [PATH...] [--database FILE] [--full] [--drives LIST] [--kill] [--fix]\n"
                           "       [--quarantine] [--findings-only] [--show-skipped] [--log FILE] [--quiet]\n"
                           "       [--json]\n"),
            std::string::npos);
  for (const char* option : {"--quarantine  stores each file found", "--log FILE appends what the screen shows",
                             "--quiet    shows no progress line", "With PATHs it scans those files and folders"})
    EXPECT_NE(out.str().find(option), std::string::npos) << option;
  EXPECT_NE(out.str().find("It ends no process unless asked (--kill, or --fix for what it removes)"),
            std::string::npos);
  EXPECT_NE(out.str().find("--kill     ends the processes running each file found"), std::string::npos);
  EXPECT_NE(out.str().find("--show-skipped  prints \"PATH: SKIPPED\""), std::string::npos);
  EXPECT_NE(out.str().find("A copy is removed only when the database names its digest"),
            std::string::npos);
  EXPECT_NE(out.str().find("Exit codes"), std::string::npos);
  EXPECT_NE(out.str().find("printed on the standard error as \"PATH: ERROR\n      REASON\""),
            std::string::npos);
  EXPECT_NE(out.str().find("2 nothing found but something could not be examined"), std::string::npos);
  // Each alias's output must equal the previous run's, which starts as --help's, so all of them
  // print the same text.
  for (const char* help : {"-h", "/?", "help"}) {
    const std::string whole = out.str();
    EXPECT_EQ(Cli({help}), kClean) << help;
    EXPECT_EQ(out.str(), whole) << help;
  }
}

// Each command's own part of the usage, on the standard output, however help is asked for
// and wherever among the command's arguments; nothing is run.
TEST_F(CliCommands, HelpOfEachCommand) {
  // Each case lists parts the output must contain and parts of other commands it must not, showing
  // that only that command's part of the usage is printed.
  struct Case {
    std::vector<std::string> args;
    std::vector<const char*> has;
    std::vector<const char*> hasNot;
  };
  // Help is asked for after options ("scan --fix -h"), after a quarantine action, with "/?" and
  // through "help update"; each is answered and nothing is run.
  const Case cases[] = {
      {{"scan", "--help"}, {"  scan [PATH...] [--database FILE]", "--show-skipped  prints"}, {"  quarantine"}},
      {{"scan", "--fix", "-h"}, {"  scan [PATH...] [--database FILE]"}, {"  report"}},
      {{"scan", "/?"}, {"  scan [PATH...] [--database FILE]", "Exit codes:"}, {"  update"}},
      {{"quarantine", "--help"},
       {"  quarantine list", "  quarantine add FILE", "  quarantine restore PATH [--overwrite]",
        "  quarantine remove PATH"},
       {"  scan"}},
      {{"quarantine", "restore", "-h"}, {"  quarantine restore PATH [--overwrite]"},
       {"  quarantine add", "  quarantine list"}},
      {{"quarantine", "add", "/?"}, {"  quarantine add FILE"}, {"  quarantine restore"}},
      {{"quarantine", "list", "--help"}, {"  quarantine list"}, {"  quarantine add"}},
      {{"quarantine", "remove", "--help"}, {"  quarantine remove PATH"}, {"  quarantine add"}},
      {{"report", "--help"}, {"  report [FILE] [--database FILE]", "--no-services"}, {"  autoruns"}},
      {{"autoruns", "-h"}, {"  autoruns"}, {"  report ["}},
      {{"update", "/?"}, {"  update", "maker's signature"}, {"  autoruns"}},
      {{"help", "update"}, {"  update"}, {"  autoruns"}},
  };
  for (const Case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(Cli(c.args), kClean) << shown;
    EXPECT_EQ(err.str(), "") << shown;
    // Every command's help starts with the same "usage: morvanta-cli" line, checked at offset 0.
    EXPECT_EQ(out.str().rfind("usage: morvanta-cli", 0), 0u) << shown;
    for (const char* part : c.has) EXPECT_NE(out.str().find(part), std::string::npos) << shown << part;
    for (const char* part : c.hasNot) EXPECT_EQ(out.str().find(part), std::string::npos) << shown << part;
  }
}

// A mistake in the arguments is one line on the standard error that names it and where the
// help is, never the whole usage; exit 2.
TEST_F(CliCommands, ArgumentMistakesAreOneLine) {
  // The whole expected standard error for each mistaken argument list.
  struct Case {
    std::vector<std::string> args;
    const char* line;
  };
  // Cases cover no command, an unknown command even with --help or after help, and unknown
  // options. They also cover options without their value, a --drives value made only of ',' and
  // ';', extra positional arguments, quarantine without an action or with an unknown one, and
  // --overwrite given to add.
  const Case cases[] = {
      {{}, "morvanta-cli: no command given; see morvanta-cli --help\n"},
      {{"frobnicate"}, "morvanta-cli: unknown command frobnicate; see morvanta-cli --help\n"},
      {{"frobnicate", "--help"}, "morvanta-cli: unknown command frobnicate; see morvanta-cli --help\n"},
      {{"help", "frobnicate"}, "morvanta-cli: unknown command frobnicate; see morvanta-cli --help\n"},
      {{"scan", "--frobnicate"},
       "morvanta-cli: unknown option --frobnicate for scan; see morvanta-cli scan --help\n"},
      {{"scan", "--database"},
       "morvanta-cli: option --database needs a FILE; see morvanta-cli scan --help\n"},
      {{"scan", "--drives"}, "morvanta-cli: option --drives needs a LIST; see morvanta-cli scan --help\n"},
      {{"scan", "--drives", ",;"},
       "morvanta-cli: --drives names no drive; see morvanta-cli scan --help\n"},
      {{"report", "--bogus"},
       "morvanta-cli: unknown option --bogus for report; see morvanta-cli report --help\n"},
      {{"report", "--database"},
       "morvanta-cli: option --database needs a FILE; see morvanta-cli report --help\n"},
      {{"report", "a.txt", "b.txt"},
       "morvanta-cli: unexpected argument b.txt for report; see morvanta-cli report --help\n"},
      {{"autoruns", "x"},
       "morvanta-cli: unexpected argument x for autoruns; see morvanta-cli autoruns --help\n"},
      {{"update", "--now"},
       "morvanta-cli: unknown option --now for update; see morvanta-cli update --help\n"},
      {{"quarantine"},
       "morvanta-cli: quarantine needs an action (list, add, restore or remove); see "
       "morvanta-cli quarantine --help\n"},
      {{"quarantine", "empty"},
       "morvanta-cli: unknown quarantine action empty; see morvanta-cli quarantine --help\n"},
      {{"quarantine", "list", "--all"},
       "morvanta-cli: unknown option --all for quarantine list; see morvanta-cli quarantine "
       "list --help\n"},
      {{"quarantine", "add"},
       "morvanta-cli: quarantine add needs a FILE; see morvanta-cli quarantine add --help\n"},
      {{"quarantine", "remove", "C:\\a", "C:\\b"},
       "morvanta-cli: unexpected argument C:\\b for quarantine remove; see morvanta-cli "
       "quarantine remove --help\n"},
      {{"quarantine", "add", "C:\\a", "--overwrite"},
       "morvanta-cli: unknown option --overwrite for quarantine add; see morvanta-cli "
       "quarantine add --help\n"},
      {{"quarantine", "restore", "--overwrite"},
       "morvanta-cli: quarantine restore needs a PATH; see morvanta-cli quarantine restore "
       "--help\n"},
  };
  // Each mistake exits kError with exactly its one line on the standard error and nothing on the
  // standard output.
  for (const Case& c : cases) {
    EXPECT_EQ(Cli(c.args), kError) << ::testing::PrintToString(c.args);
    EXPECT_EQ(err.str(), c.line);
    EXPECT_EQ(out.str(), "");
  }
}

TEST_F(CliCommands, VersionIsTheRelease) {
  EXPECT_EQ(Cli({"--version"}), kClean);
  // The version line names both the command and the product, followed by the release number.
  EXPECT_EQ(out.str(), std::string("morvanta-cli (Morvanta Pro) ") + MORVANTA_VERSION + "\n");
  EXPECT_EQ(err.str(), "");
  // Three numbers, as the version resources carry them.
  const std::string version = MORVANTA_VERSION;
  // Exactly two dots and nothing but digits and dots, as in "1.2.3".
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
  // --help must not fail and must mention the --version option.
  EXPECT_NE(Cli({"--help"}), kError);
  EXPECT_NE(out.str().find("--version"), std::string::npos);
}

// With the default files.dat beside the program naming only an absent file, the scan exits kClean
// and its summary shows the date line and the one entry read.
TEST_F(CliCommands, ScanFindsPrintsAndExitsByWhatItFound) {
  PutDatabase(session.ProgramFile("files.dat"), "[Worm.Clean]:C:\\absent.exe\r\n");
  EXPECT_EQ(Cli({"scan"}), kClean);
  EXPECT_NE(out.str().find("Files found: 0"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Database: Thursday, 10.12.2026, Upd 0042"), std::string::npos);
  EXPECT_NE(out.str().find("Entries read: 1"), std::string::npos);

  // An entry ending in two backslashes flags the folder itself and every file in it, each printed
  // as FOUND under the folder's threat name, the folder before its contents.
  fake.files.PutFile("C:\\Worms\\bad.exe", "a planted worm");
  fake.files.PutFile("C:\\Worms\\Folder\\x.dll", "inside a flagged folder");
  PutDatabase("C:\\db\\other.dat",
              "[Worm.Bad]:C:\\Worms\\bad.exe\r\n[Worm.Dir]:C:\\Worms\\Folder\\\\\r\n");
  // With --findings-only the standard output holds the FOUND lines and nothing else; a database
  // named by --database replaces the default one.
  EXPECT_EQ(Cli({"scan", "--database", "C:\\db\\other.dat", "--findings-only"}), kFound);
  EXPECT_EQ(out.str(),
            "C:\\Worms\\bad.exe: Worm.Bad FOUND\n"
            "C:\\Worms\\Folder: Worm.Dir FOUND\n"
            "C:\\Worms\\Folder\\x.dll: Worm.Dir FOUND\n");
}

// Everything found is removed, so the run exits kClean even though it found threats: the exit
// follows what remains.
TEST_F(CliCommands, ScanFixRemovesWhatWasFoundAndExitsByWhatRemains) {
  fake.files.PutFile("C:\\Worms\\bad.exe", "a planted worm");
  fake.files.PutFile("C:\\Worms\\Folder\\x.dll", "inside a flagged folder");
  PutDatabase(session.ProgramFile("files.dat"),
              "[Worm.Bad]:C:\\Worms\\bad.exe\r\n[Worm.Dir]:C:\\Worms\\Folder\\\\\r\n");
  EXPECT_EQ(Cli({"scan", "--fix"}), kClean) << out.str() << err.str();
  EXPECT_NE(out.str().find("C:\\Worms\\bad.exe: Worm.Bad FOUND\n"), std::string::npos);
  // The removal lines follow all FOUND lines and keep the order of the findings, the folder before
  // the file inside it.
  EXPECT_NE(out.str().find("C:\\Worms\\bad.exe: Removed.\n"
                           "C:\\Worms\\Folder: Removed.\n"
                           "C:\\Worms\\Folder\\x.dll: Removed.\n"),
            std::string::npos)
      << out.str();
  // The folder counts as one removal, so three in all.
  EXPECT_NE(out.str().find("Removed: 3\nNot removed: 0\n"), std::string::npos) << out.str();
  EXPECT_FALSE(fake.files.Exists("C:\\Worms\\bad.exe"));
  EXPECT_FALSE(fake.files.Exists("C:\\Worms\\Folder"));

  // Another program holds the file: it stays, for the system to delete at the next start.
  fake.files.PutFile("C:\\Worms\\bad.exe", "a planted worm");
  // A write handle held elsewhere makes the delete fail. The file is then queued for deletion at
  // the next restart and counted as remaining (kFound), and the standard error asks for manual
  // deletion.
  auto holder = fake.files.Open("C:\\Worms\\bad.exe", platform::OpenMode::Write);
  EXPECT_EQ(Cli({"scan", "--fix", "--findings-only"}), kFound);
  EXPECT_EQ(out.str(), "C:\\Worms\\bad.exe: Worm.Bad FOUND\n"
                       "C:\\Worms\\bad.exe: Not removed (removed when the computer restarts).\n");
  EXPECT_EQ(err.str(), "morvanta-cli: Cannot clean file C:\\Worms\\bad.exe please try to delete "
                       "this file manually.\n");
  EXPECT_EQ(fake.files.RestartDeletes(), std::vector<std::string>{"C:\\Worms\\bad.exe"});
  // The handle is released so the file can be deleted before the last scan.
  holder.reset();
  // Nothing found: nothing to fix.
  ASSERT_TRUE(fake.files.DeleteFile("C:\\Worms\\bad.exe"));
  // Nothing the database names exists any more, so --fix has nothing to do and exits kClean.
  EXPECT_EQ(Cli({"scan", "--fix"}), kClean);
}

// A standard user: the file found goes, its machine-wide startup value cannot; the value
// is printed with the registry's reason, remains (exit 1), and the console says why rights
// matter.
TEST_F(CliCommands, ScanFixTellsAStartupValueItCannotDeleteWithoutRights) {
  // RegBase.rgk lists the Run key, so the scan reads the machine-wide value below. DenyWrite and
  // the missing administrator rights leave that value readable but not deletable.
  const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  fake.files.PutFile(session.ProgramFile("RegBase.rgk"), "1\r\n2\r\n" + run + "\r\nRun\r\n");
  fake.files.PutFile("C:\\Worms\\bad.exe", "a planted worm");
  fake.registry.CreateKey(platform::RegRoot::LocalMachine, run)
      ->WriteValue("bad", platform::RegValue::FromString("C:\\Worms\\bad.exe /all"));
  fake.registry.DenyWrite(platform::RegRoot::LocalMachine, run);
  fake.system.SetAdministratorRights(false);
  PutDatabase(session.ProgramFile("files.dat"), "[Worm.Bad]:C:\\Worms\\bad.exe\r\n");
  // The file is removed but the value stays, so the run exits kFound.
  EXPECT_EQ(Cli({"scan", "--fix", "--findings-only"}), kFound) << err.str();
  // The value is named by its full HKEY_LOCAL_MACHINE path and followed by the registry's message
  // with its error code.
  EXPECT_EQ(out.str(), "C:\\Worms\\bad.exe: Worm.Bad FOUND\n"
                       "C:\\Worms\\bad.exe: Removed.\n"
                       "HKEY_LOCAL_MACHINE\\" + run + "\\bad: Not removed (Access is denied. (error 5)).\n");
  EXPECT_NE(err.str().find("this command runs without administrator rights"), std::string::npos)
      << err.str();
  EXPECT_FALSE(fake.files.Exists("C:\\Worms\\bad.exe"));
}

// Both paths lead to precious.exe. bad.exe is a marked link and is reported as one. hidden.exe is
// an unmarked link (marked=false) and is reported by the path it opens. Neither is deleted.
TEST_F(CliCommands, ScanFixLeavesWhatALinkLeadsToAndSaysWhy) {
  fake.files.PutFile("C:\\Users\\me\\precious.exe", "the user's program");
  fake.files.MakeFileLink("C:\\Worms\\bad.exe", "C:\\Users\\me\\precious.exe");
  fake.files.MakeFileLink("C:\\Worms\\hidden.exe", "C:\\Users\\me\\precious.exe", /*marked=*/false);
  PutDatabase(session.ProgramFile("files.dat"),
              "[Worm.Bad]:C:\\Worms\\bad.exe\r\n[Worm.Hidden]:C:\\Worms\\hidden.exe\r\n");
  EXPECT_EQ(Cli({"scan", "--fix", "--findings-only"}), kFound);
  EXPECT_EQ(out.str(), "C:\\Worms\\bad.exe: Worm.Bad FOUND\n"
                       "C:\\Worms\\hidden.exe: Worm.Hidden FOUND\n"
                       "C:\\Worms\\bad.exe: Not removed (the path leads elsewhere: it is a link).\n"
                       "C:\\Worms\\hidden.exe: Not removed (the path leads elsewhere: it opens "
                       "C:\\Users\\me\\precious.exe).\n");
  // The target keeps its bytes.
  EXPECT_EQ(fake.files.ReadText("C:\\Users\\me\\precious.exe"), "the user's program");
  // No deletion is queued for restart either, so the target cannot go later.
  EXPECT_TRUE(fake.files.RestartDeletes().empty());
}

// The database names the worm by its path and by its digest, so a copy under any name is the same
// threat.
TEST_F(CliCommands, ScanFullFindsCopiesOnTheDrivesGiven) {
  const std::string worm = "the worm's bytes";
  fake.files.PutFile("C:\\Worms\\bad.exe", worm);
  fake.files.PutFile("C:\\Elsewhere\\renamed.bin", worm);
  fake.files.PutFile("C:\\Other\\copy.bin", worm);
  // The database knows the worm's bytes too: its copies are the worm wherever they lie.
  PutDatabase(session.ProgramFile("files.dat"),
              "[Worm.Bad]:C:\\Worms\\bad.exe\r\n/" + DigestOf(worm) + "/[Worm.Bad]::\r\n");
  // Only the roots listed in --drives are searched for copies: renamed.bin is found and
  // C:\Other\copy.bin is not. bad.exe is reported once, though both its path entry and its digest
  // match.
  EXPECT_EQ(Cli({"scan", "--drives", "C:\\Elsewhere,C:\\Worms", "--findings-only"}), kFound);
  EXPECT_EQ(out.str(), "C:\\Worms\\bad.exe: Worm.Bad FOUND\n"
                       "C:\\Elsewhere\\renamed.bin: Worm.Bad FOUND\n");
  // The fixed drives, then the fix of the copies too.
  EXPECT_EQ(Cli({"scan", "--full", "--fix"}), kClean) << out.str() << err.str();
  EXPECT_NE(out.str().find("Copies found: 2\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("C:\\Other\\copy.bin: Removed.\n"), std::string::npos) << out.str();
  EXPECT_FALSE(fake.files.Exists("C:\\Elsewhere\\renamed.bin"));
  // A root that is not there would pass for a clean one.
  EXPECT_EQ(Cli({"scan", "--drives", "Q:\\"}), kError);
  EXPECT_NE(err.str().find("no drive or folder Q:\\"), std::string::npos) << err.str();
}

// The ignore list names "c:\TOOLS" in other letter case. It covers C:\Tools and everything below
// it, but not C:\Toolsmith, whose name only begins with the same letters. So the path entry for
// C:\Tools\bad.exe and the digest copy in C:\Tools\sub are both left.
TEST_F(CliCommands, ScanLeavesWhatTheWindowsIgnoreListCoversAndShowsItWhenAsked) {
  const std::string worm = "the worm's bytes";
  for (const char* path : {"C:\\Worms\\bad.exe", "C:\\Tools\\bad.exe", "C:\\Toolsmith\\bad.exe"})
    fake.files.PutFile(path, worm);
  fake.files.PutFile("C:\\Tools\\sub\\copy.bin", worm);
  // FormatFileIgnoreList writes the list in the form the scan reads from FileIgnoreL.fil beside
  // the program.
  fake.files.PutFile(session.ProgramFile("FileIgnoreL.fil"),
                     remedy::FormatFileIgnoreList({remedy::TFileIgnoreList::Folder("c:\\TOOLS")}));
  PutDatabase(session.ProgramFile("files.dat"), "[Worm.Bad]:C:\\Worms\\bad.exe\r\n[Worm.Tool]:C:\\Tools\\bad.exe\r\n/" +
                                                    DigestOf(worm) + "/[Worm.Bad]::\r\n");
  // Only bad.exe and the Toolsmith copy are reported; nothing under C:\Tools appears.
  EXPECT_EQ(Cli({"scan", "--drives", "C:\\", "--findings-only"}), kFound);
  EXPECT_EQ(out.str(), "C:\\Worms\\bad.exe: Worm.Bad FOUND\n"
                       "C:\\Toolsmith\\bad.exe: Worm.Bad FOUND\n");
  // --show-skipped prints SKIPPED for the ignored named file and for the folder itself. The folder
  // counts as one entry, so its sub-folder's copy is not listed apart. The remaining findings are
  // removed, so the run exits kClean.
  EXPECT_EQ(Cli({"scan", "--drives", "C:\\", "--show-skipped", "--fix"}), kClean) << out.str();
  EXPECT_NE(out.str().find("C:\\Toolsmith\\bad.exe: Worm.Bad FOUND\n"
                           "C:\\Tools\\bad.exe: SKIPPED\n"
                           "C:\\Tools: SKIPPED\n"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Skipped (ignore list): 2\n"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("C:\\Tools\\bad.exe: Removed"), std::string::npos);
  EXPECT_TRUE(fake.files.FileExists("C:\\Tools\\bad.exe"));
  EXPECT_TRUE(fake.files.FileExists("C:\\Tools\\sub\\copy.bin"));
  // Toolsmith's copy is removed while both files under the ignored folder stay.
  EXPECT_FALSE(fake.files.Exists("C:\\Toolsmith\\bad.exe"));
}

// The flagged C:\Toolsmith\t1.exe runs, and so do C:\Tools\t1.exe, in an ignored folder, and
// C:\Apps\t1.exe: a plain scan ends none of them, --kill only the flagged one.
TEST_F(CliCommands, ScanEndsNothingUnlessAskedAndThenOnlyTheFlaggedFile) {
  // value_or(0) keeps one pid per path in the same order, so pids[0] is the Toolsmith process.
  std::vector<uint32_t> pids;
  for (const char* path : {"C:\\Toolsmith\\t1.exe", "C:\\Tools\\t1.exe", "C:\\Apps\\t1.exe"}) {
    fake.files.PutFile(path, "MZ a program");
    pids.push_back(fake.processes.Start(path).value_or(0));
  }
  // WaitForExit with no wait returns false while the process still runs, so its negation means
  // "running".
  const auto running = [&](uint32_t pid) { return !fake.processes.WaitForExit(pid, 0); };
  fake.files.PutFile(session.ProgramFile("FileIgnoreL.fil"),
                     remedy::FormatFileIgnoreList({remedy::TFileIgnoreList::Folder("C:\\Tools")}));
  PutDatabase(session.ProgramFile("files.dat"),
              "[Worm.T1]:C:\\Toolsmith\\t1.exe\r\n[Worm.T1]:C:\\Tools\\t1.exe\r\n");
  // Only the Toolsmith file is found, although the database also names the one in the ignored
  // folder; a plain scan ends no process.
  EXPECT_EQ(Cli({"scan", "--findings-only"}), kFound);
  EXPECT_EQ(out.str(), "C:\\Toolsmith\\t1.exe: Worm.T1 FOUND\n");
  for (uint32_t pid : pids) EXPECT_TRUE(running(pid)) << pid;

  // --kill ends only the process of the found file and prints its pid and path.
  EXPECT_EQ(Cli({"scan", "--kill", "--findings-only"}), kFound);
  EXPECT_EQ(out.str(), "C:\\Toolsmith\\t1.exe: Worm.T1 FOUND\n"
                       "Process " + std::to_string(pids[0]) + " ended: C:\\Toolsmith\\t1.exe\n");
  EXPECT_FALSE(running(pids[0]));
  EXPECT_TRUE(running(pids[1]));
  EXPECT_TRUE(running(pids[2]));
  EXPECT_TRUE(fake.files.Exists("C:\\Toolsmith\\t1.exe"));  // ended, not removed
}

// What could not be looked at goes to the standard error with the system's reason, the
// summary counts it, and a scan that found nothing but passed over something exits 2.
TEST_F(CliCommands, ScanTellsWhatItCouldNotExamineAndExitsByIt) {
  // Fixed setup for every case: held.dll is held open exclusively, and two "shut" folders deny
  // access, one inside the flagged folder and one under C:\Drive.
  const std::string regBase = session.ProgramFile("RegBase.rgk");
  const std::string denied = "Access is denied.";
  const std::string inUse =
      "The process cannot access the file because it is being used by another process.";
  fake.files.PutFile("C:\\Worms\\Folder\\x.dll", "inside a flagged folder");
  fake.files.PutFile("C:\\Worms\\Folder\\held.dll", "held by its program");
  fake.files.PutFile("C:\\Worms\\Folder\\shut\\y.dll", "where this user may not look");
  fake.files.DenyAccess("C:\\Worms\\Folder\\shut");
  fake.files.PutFile("C:\\Drive\\shut\\z.bin", "where this user may not look");
  fake.files.DenyAccess("C:\\Drive\\shut");
  auto held = fake.files.OpenExclusive("C:\\Worms\\Folder\\held.dll");
  ASSERT_TRUE(held);
  const std::string folder = "[Worm.Dir]:C:\\Worms\\Folder\\\\\r\n";
  const std::string absent = "[Worm.Absent]:C:\\absent.exe\r\n";
  // notExamined is the summary's count: the missing RegBase.rgk is one, and so is each held file
  // and each folder that cannot be listed.
  const struct {
    const char* name;
    std::string entries;
    bool withRegBase;
    std::vector<std::string> args;
    int exit;
    std::string errors;  // the standard error, whole
    size_t notExamined;
  } cases[] = {
      {"all examined, nothing found", absent, true, {"scan"}, kClean, "", 0},
      {"no RegBase.rgk, nothing found", absent, false, {"scan"}, kError,
       regBase + ": ERROR The system cannot find the file specified.; the startup values of "
                 "the keys it lists were not checked\n",
       1},
      {"found, and some of it not examined", folder, true, {"scan"}, kFound,
       "C:\\Worms\\Folder\\held.dll: ERROR " + inUse + "\nC:\\Worms\\Folder\\shut: ERROR " +
           denied + "\n",
       2},
      {"a folder without access on a drive searched", folder, true,
       {"scan", "--drives", "C:\\Drive"}, kFound,
       "C:\\Worms\\Folder\\held.dll: ERROR " + inUse + "\nC:\\Worms\\Folder\\shut: ERROR " +
           denied + "\nC:\\Drive\\shut: ERROR " + denied + "\n",
       3},
  };
  // Each case rewrites files.dat and puts or deletes RegBase.rgk, so no case depends on what an
  // earlier one left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutDatabase(session.ProgramFile("files.dat"), c.entries);
    if (c.withRegBase) {
      fake.files.PutFile(regBase, "0\r\n");
    } else {
      fake.files.DeleteFile(regBase);
    }
    std::vector<std::string> args = c.args;
    EXPECT_EQ(Cli(args), c.exit) << out.str() << err.str();
    // The standard error is compared whole: each line is "PATH: ERROR REASON" with the system's
    // message, in the order the places were met.
    EXPECT_EQ(err.str(), c.errors);
    EXPECT_NE(out.str().find("Not examined: " + std::to_string(c.notExamined) + "\n"),
              std::string::npos)
        << out.str();
    // A file not read is never reported with the empty file's digest, nor as found.
    EXPECT_EQ(out.str().find("held.dll: Worm.Dir FOUND"), std::string::npos) << out.str();
  }
  // The same with --fix: what remains decides, then what was not examined; what stays says why.
  fake.files.PutFile(regBase, "0\r\n");
  PutDatabase(session.ProgramFile("files.dat"), folder);
  // x.dll is removed, but the folder still holds held.dll and shut, so its removal fails with the
  // system's reason and the run exits kFound.
  EXPECT_EQ(Cli({"scan", "--fix", "--findings-only"}), kFound) << out.str() << err.str();
  EXPECT_NE(out.str().find("C:\\Worms\\Folder\\x.dll: Removed.\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("C:\\Worms\\Folder: Not removed (The directory is not empty.).\n"),
            std::string::npos)
      << out.str();
  PutDatabase(session.ProgramFile("files.dat"), "[Worm.Bad]:C:\\Worms\\bad.exe\r\n");
  fake.files.PutFile("C:\\Worms\\bad.exe", "a planted worm");
  // With RegBase.rgk in place and the only finding removed, nothing remains: kClean.
  EXPECT_EQ(Cli({"scan", "--fix"}), kClean) << out.str() << err.str();
  fake.files.PutFile("C:\\Worms\\bad.exe", "a planted worm");
  fake.files.DeleteFile(regBase);
  // bad.exe is removed and nothing remains, so the unread startup list alone gives kError.
  EXPECT_EQ(Cli({"scan", "--fix"}), kError) << out.str() << err.str();
  EXPECT_NE(out.str().find("C:\\Worms\\bad.exe: Removed.\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Not examined: 1\n"), std::string::npos) << out.str();
}

// Three failures, each kError with its own reason: no files.dat (the system's not-found message),
// a packed file cut short ("is damaged") and a text with no line end at all ("no date line").
TEST_F(CliCommands, AMissingOrDamagedDatabaseIsAnError) {
  EXPECT_EQ(Cli({"scan"}), kError);
  EXPECT_NE(err.str().find("cannot read the database \"" + session.ProgramFile("files.dat")),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("The system cannot find the file specified."), std::string::npos);
  PutDatabase("C:\\db\\whole.dat", "[W]:C:\\w.exe\r\n");
  auto whole = fake.files.ReadAll("C:\\db\\whole.dat");
  // The first half of the packed bytes, rounded down.
  fake.files.PutFile("C:\\db\\cut.dat", std::string(whole->begin(), whole->begin() + whole->size() / 2));
  EXPECT_EQ(Cli({"scan", "--database", "C:\\db\\cut.dat"}), kError);
  EXPECT_NE(err.str().find("is damaged"), std::string::npos) << err.str();
  // The plain, unpacked text is read far enough to find that its date line is missing.
  fake.files.PutFile("C:\\db\\nodate.txt", "no line end at all");
  EXPECT_EQ(Cli({"scan", "--database", "C:\\db\\nodate.txt"}), kError);
  EXPECT_NE(err.str().find("no date line"), std::string::npos) << err.str();
}

// `scan PATH...` over a folder tree: a file the database knows by its digest, one it names
// by its path (in other letter case), an ignored folder, a folder link, a file another
// program holds, a folder this user may not list, and a path that is not there.
TEST_F(CliCommands, ScanPathsChecksEveryFileBelowThemAndTellsWhatItCouldNotRead) {
  // The tree on D: holds a digest match under two names, a path match, a clean file, an ignored
  // folder, a folder link, a held file and a folder that cannot be listed.
  fake.files.AddDrive("D:");
  const std::string eicar = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
  fake.files.PutFile("D:\\Stick\\docs\\eicar.com", eicar);
  fake.files.PutFile("D:\\Stick\\docs\\renamed.txt", eicar);
  fake.files.PutFile("D:\\Stick\\run\\Named.EXE", "known by where it lies");
  fake.files.PutFile("D:\\Stick\\clean.txt", "nothing to see");
  fake.files.PutFile("D:\\Stick\\tools\\eicar.com", eicar);
  fake.files.PutFile("D:\\Elsewhere\\eicar.com", eicar);
  // The link leads to D:\Elsewhere, whose eicar.com must never be reported, because links are
  // never entered.
  fake.files.MakeFolderLink("D:\\Stick\\link", "D:\\Elsewhere");
  fake.files.PutFile("D:\\Stick\\held.bin", "held by its program");
  auto held = fake.files.OpenExclusive("D:\\Stick\\held.bin");
  ASSERT_TRUE(held);
  fake.files.PutFile("D:\\Stick\\shut\\eicar.com", eicar);
  fake.files.DenyAccess("D:\\Stick\\shut");
  fake.files.PutFile(session.ProgramFile("FileIgnoreL.fil"),
                     remedy::FormatFileIgnoreList({remedy::TFileIgnoreList::Folder("D:\\Stick\\Tools")}));
  // The path entry spells "stick\RUN\named.exe" while the disk has "Stick\run\Named.EXE". It still
  // matches, and the output shows the disk's spelling. Worm.Elsewhere names a file that does not
  // exist, yet it is one of the three entries read.
  PutDatabase(session.ProgramFile("files.dat"), "/" + DigestOf(eicar) + "/[EICAR-Test-File]::\r\n"
                                                "[Worm.Named]:D:\\stick\\RUN\\named.exe\r\n"
                                                "[Worm.Elsewhere]:D:\\Elsewhere\\other.exe\r\n");
  const std::string inUse =
      "The process cannot access the file because it is being used by another process.";
  // A trailing backslash on the root does not double it in the printed paths. The ignore list
  // covers "tools" despite its case. A file already inside a named folder is reported once, even
  // in other case. A missing path or a named folder link gives kError, even beside a clean file.
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exit;
    std::string out;  // the standard output up to the summary
    std::string err;
  } cases[] = {
      {"a tree", {"scan", "D:\\Stick\\"}, kFound,
       "D:\\Stick\\docs\\eicar.com: EICAR-Test-File FOUND\n"
       "D:\\Stick\\docs\\renamed.txt: EICAR-Test-File FOUND\n"
       "D:\\Stick\\run\\Named.EXE: Worm.Named FOUND\n",
       "D:\\Stick\\held.bin: ERROR " + inUse + "\nD:\\Stick\\shut: ERROR Access is denied.\n"},
      {"files, and the ignored folder shown", {"scan", "D:\\Stick\\clean.txt", "D:\\Stick\\tools", "--show-skipped"},
       kClean, "D:\\Stick\\tools: SKIPPED\n", ""},
      {"the same folder twice", {"scan", "D:\\Stick\\docs", "D:\\STICK\\docs\\eicar.com", "--findings-only"},
       kFound,
       "D:\\Stick\\docs\\eicar.com: EICAR-Test-File FOUND\n"
       "D:\\Stick\\docs\\renamed.txt: EICAR-Test-File FOUND\n",
       ""},
      {"not there", {"scan", "D:\\Stick\\clean.txt", "D:\\Nowhere"}, kError, "",
       "D:\\Nowhere: ERROR there is no such file or folder\n"},
      {"a link named", {"scan", "D:\\Stick\\link"}, kError, "",
       "D:\\Stick\\link: ERROR it is a link to another folder, which is never entered: name "
       "that folder\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cli(c.args), c.exit) << out.str() << err.str();
    // Only the part before the summary is compared, since the summary carries the run's time.
    EXPECT_EQ(BeforeSummary(out.str()), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
  // The summary of the first: the quick scan's, with the files examined.
  EXPECT_EQ(Cli({"scan", "D:\\Stick"}), kFound);
  const std::string summary = out.str().substr(out.str().find("----------- SCAN SUMMARY"));
  // Compared up to "Time: ", whose value differs from run to run.
  EXPECT_EQ(summary.substr(0, summary.find("Time: ")),
            "----------- SCAN SUMMARY -----------\n"
            "Database: Thursday, 10.12.2026, Upd 0042   \n"
            "Entries read: 3\n"
            "Files found: 3\n"
            "Files examined: 5\n"
            "Folder links not entered: 1\n"
            "Not examined: 2\n"
            "Skipped (ignore list): 1\n");
  // Relative paths are taken from the current folder, "." and ".." too.
  fake.files.SetCurrentDirectory("D:\\Stick\\run");
  // "." resolves to the current folder and "..\docs\renamed.txt" to the folder above it; findings
  // are printed with their full paths.
  EXPECT_EQ(Cli({"scan", ".", "--findings-only"}), kFound);
  EXPECT_EQ(out.str(), "D:\\Stick\\run\\Named.EXE: Worm.Named FOUND\n");
  EXPECT_EQ(Cli({"scan", "..\\docs\\renamed.txt", "--findings-only"}), kFound);
  EXPECT_EQ(out.str(), "D:\\Stick\\docs\\renamed.txt: EICAR-Test-File FOUND\n");
  // The options that belong to the machine's scan do not go with paths.
  for (const char* option : {"--full", "--kill"}) {
    EXPECT_EQ(Cli({"scan", "D:\\Stick", option}), kError) << option;
    // Each option with a path exits kError, and the message says which option belongs to the
    // machine's scan.
    EXPECT_NE(err.str().find(std::string(option) + " belongs to the scan of this machine"), std::string::npos);
  }
}

// --fix and --quarantine act on what a path scan found: removed, and with --quarantine
// stored first; a file that cannot be stored is left where it is.
TEST_F(CliCommands, ScanPathsFixAndQuarantineActOnWhatWasFound) {
  fake.files.AddDrive("D:");
  const std::string worm = "a worm's bytes";
  PutDatabase(session.ProgramFile("files.dat"), "/" + DigestOf(worm) + "/[Worm.Bytes]::\r\n");
  fake.files.PutFile("D:\\In\\a.exe", worm);
  fake.files.PutFile("D:\\In\\keep.txt", "the user's");
  // The found file is removed and keep.txt, which nothing flags, stays; nothing remains, so the
  // run exits kClean.
  EXPECT_EQ(Cli({"scan", "D:\\In", "--fix", "--findings-only"}), kClean) << err.str();
  EXPECT_EQ(out.str(), "D:\\In\\a.exe: Worm.Bytes FOUND\nD:\\In\\a.exe: Removed.\n");
  EXPECT_FALSE(fake.files.Exists("D:\\In\\a.exe"));
  EXPECT_TRUE(fake.files.Exists("D:\\In\\keep.txt"));

  fake.files.PutFile("D:\\In\\a.exe", worm);
  fake.files.PutFile("D:\\In\\b.exe", worm);
  // --quarantine also removes: every found file is stored first, then each is removed, printed as
  // two passes in that order. The summary counts both.
  EXPECT_EQ(Cli({"scan", "D:\\In", "--quarantine"}), kClean) << err.str();
  EXPECT_NE(out.str().find("D:\\In\\a.exe: Worm.Bytes FOUND\n"
                           "D:\\In\\b.exe: Worm.Bytes FOUND\n"
                           "D:\\In\\a.exe: Quarantined.\n"
                           "D:\\In\\b.exe: Quarantined.\n"
                           "D:\\In\\a.exe: Removed.\n"
                           "D:\\In\\b.exe: Removed.\n"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Quarantined: 2\nRemoved: 2\nNot removed: 0\n"), std::string::npos) << out.str();
  EXPECT_EQ(Cli({"quarantine", "list"}), kClean);
  // Each quarantine entry lists its source path and threat name separated by tabs.
  EXPECT_NE(out.str().find("D:\\In\\a.exe\tWorm.Bytes\t"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("D:\\In\\b.exe\tWorm.Bytes\t"), std::string::npos) << out.str();

  // The store cannot be written: nothing is stored, so nothing is removed.
  fake.files.PutFile("D:\\In\\c.exe", worm);
  // No free space makes writing to the store fail; c.exe is neither stored nor, therefore,
  // removed, and the run exits kFound.
  fake.files.SetFreeSpace(0);
  EXPECT_EQ(Cli({"scan", "D:\\In", "--quarantine", "--findings-only"}), kFound);
  EXPECT_EQ(out.str(), "D:\\In\\c.exe: Worm.Bytes FOUND\n"
                       "D:\\In\\c.exe: Not quarantined (it could not be stored).\n"
                       "D:\\In\\c.exe: Not removed (it could not be stored in the quarantine).\n");
  EXPECT_TRUE(fake.files.Exists("D:\\In\\c.exe"));
}

// The quick scan's --quarantine: each file found is stored, then removed.
TEST_F(CliCommands, ScanQuarantineStoresWhatTheQuickScanFoundThenRemovesIt) {
  fake.files.PutFile("C:\\Worms\\bad.exe", "a planted worm");
  PutDatabase(session.ProgramFile("files.dat"), "[Worm.Bad]:C:\\Worms\\bad.exe\r\n");
  // On the quick scan too the file is stored, then removed, and the run exits kClean as nothing
  // remains.
  EXPECT_EQ(Cli({"scan", "--quarantine", "--findings-only"}), kClean) << err.str();
  EXPECT_EQ(out.str(), "C:\\Worms\\bad.exe: Worm.Bad FOUND\n"
                       "C:\\Worms\\bad.exe: Quarantined.\n"
                       "C:\\Worms\\bad.exe: Removed.\n");
  EXPECT_FALSE(fake.files.Exists("C:\\Worms\\bad.exe"));
  // The stored copy restores the original bytes at the original path.
  EXPECT_EQ(Cli({"quarantine", "restore", "C:\\Worms\\bad.exe"}), kClean);
  EXPECT_EQ(fake.files.ReadText("C:\\Worms\\bad.exe"), "a planted worm");
}

// --log appends what the screen shows, each run after a header line; a log that cannot be
// opened stops the command before it scans.
TEST_F(CliCommands, ScanLogAppendsWhatTheScreenShows) {
  fake.files.AddDrive("D:");
  fake.files.PutFile("D:\\In\\a.exe", "a worm's bytes");
  fake.files.PutFile("D:\\In\\held.bin", "held");
  // The handle is kept to the end so both runs report held.bin on the standard error, which the
  // log must also carry.
  auto held = fake.files.OpenExclusive("D:\\In\\held.bin");
  PutDatabase(session.ProgramFile("files.dat"), "[Worm.A]:D:\\In\\a.exe\r\n");
  // The fake's date and time are fixed, so each run's header line is known in advance; "scan.log"
  // resolves under D:\Logs, the current folder.
  fake.system.SetDateText("13.12.2026");
  fake.system.SetTimeText("12:30:00");
  fake.files.SetCurrentDirectory("D:\\Logs");
  ASSERT_TRUE(fake.files.CreateDirectory("D:\\Logs"));
  std::string screen;
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Cli({"scan", "D:\\In", "--log", "scan.log"}), kFound) << err.str();
    screen += out.str() + err.str();
  }
  // The header shows the date line without its trailing spaces.
  const std::string header = "=== 13.12.2026 12:30:00  morvanta-cli " MORVANTA_VERSION
                             "  Database: Thursday, 10.12.2026, Upd 0042 ===\n";
  // Taken from the second run's output; both runs are expected to print the same, apart from their
  // times.
  const std::string summary = out.str().substr(BeforeSummary(out.str()).size());
  // One run's log: the header, the results, the standard error's lines, then the summary, so error
  // lines sit between the results and the summary.
  const std::string first = header + BeforeSummary(out.str()) + err.str() + summary;
  std::string expected = first + first;
  // Each '\n' becomes "\r\n": the '\r' goes in before it, and at += 2 steps past both so the same
  // newline is not found again.
  for (size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2) expected.insert(at, "\r");
  // The runs' times may differ.
  const auto untimed = [](std::string text) {
    // Erases what lies between "Time: " and the next " sec", so "Time: 0.12 sec" becomes "Time:
    // sec"; without a " sec" after it, the rest of the text is erased.
    for (size_t at = 0; (at = text.find("Time: ", at)) != std::string::npos;) {
      at += 6;
      text.erase(at, text.find(" sec", at) - at);
    }
    return text;
  };
  EXPECT_EQ(untimed(fake.files.ReadText("D:\\Logs\\scan.log").value_or("<none>")), untimed(expected));
  EXPECT_NE(screen.find("D:\\In\\held.bin: ERROR "), std::string::npos);

  // A log in a missing folder stops the command with kError before it scans, so the standard
  // output stays empty.
  EXPECT_EQ(Cli({"scan", "D:\\In", "--log", "D:\\No such folder\\scan.log"}), kError);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "morvanta-cli: cannot open the log file \"D:\\No such folder\\scan.log\". "
                       "The system cannot find the path specified.\n");
}

// The progress line: on the standard error while it is a console, rewritten in place and
// cleared before the results; never with --quiet or when the standard error is redirected.
TEST_F(CliCommands, ScanShowsProgressOnlyOnAConsole) {
  fake.files.AddDrive("D:");
  fake.files.PutFile("D:\\In\\deep\\a.exe", "a worm's bytes");
  fake.files.PutFile("D:\\In\\held.bin", "held");
  auto held = fake.files.OpenExclusive("D:\\In\\held.bin");
  PutDatabase(session.ProgramFile("files.dat"), "[Worm.A]:D:\\In\\deep\\a.exe\r\n");
  // A carriage return, kProgressWidth spaces and another carriage return blank out the progress
  // line and bring the cursor back to the start of it.
  const std::string blank = "\r" + std::string(kProgressWidth, ' ') + "\r";
  const struct {
    bool console;
    std::vector<std::string> args;
    bool progress;
  } cases[] = {
      {true, {"scan", "D:\\In"}, true},
      {true, {"scan"}, true},
      {true, {"scan", "D:\\In", "--quiet"}, false},
      {false, {"scan", "D:\\In"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + (c.console ? " on a console" : " redirected"));
    fake.system.SetErrorOutputIsConsole(c.console);
    // Every case finds a.exe or passes over held.bin, so none exits kClean.
    EXPECT_NE(Cli(c.args), kClean);
    const std::string text = err.str();
    if (!c.progress) {
      // Without progress no '\r' at all reaches the standard error.
      EXPECT_EQ(text.find('\r'), std::string::npos) << text;
      continue;
    }
    // A path scan starts at "0 files examined" with the folder given. The quick scan starts at "1
    // entries read" with the folder of its one entry, D:\In\deep.
    const std::string first = c.args.size() > 1 ? "\r0 files examined  D:\\In " : "\r1 entries read  D:\\In\\deep ";
    ASSERT_EQ(text.rfind(first, 0), 0u) << text;
    // Cleared before anything else is printed: the error line starts a line of its own.
    const size_t cleared = text.find(blank);
    ASSERT_NE(cleared, std::string::npos) << text;
    // After the clearing no further '\r' follows, so the line is not drawn again once results
    // begin.
    EXPECT_EQ(text.substr(cleared + blank.size()).find('\r'), std::string::npos);
    // Only the path scan meets held.bin; its error line is then all that follows the clearing.
    if (c.args.size() > 1) {
      EXPECT_EQ(text.substr(cleared + blank.size()),
                "D:\\In\\held.bin: ERROR The process cannot access the file because it is being "
                "used by another process.\n");
    }
  }
}

// ShownPath collapses doubled backslashes inside a path but keeps the two leading ones of a server
// or "\\?\" path, and leaves a root as "C:\".
TEST(CliScanOutput, PathsAndProgressText) {
  const struct {
    const char* path;
    const char* shown;
  } paths[] = {
      {"C:\\users\\root\\Documents\\\\eicar.com", "C:\\users\\root\\Documents\\eicar.com"},
      {"\\\\server\\share\\\\x", "\\\\server\\share\\x"},
      {"\\\\?\\C:\\a\\\\b", "\\\\?\\C:\\a\\b"},
      {"C:\\", "C:\\"},
  };
  for (const auto& p : paths) EXPECT_EQ(ShownPath(p.path), p.shown);
  // ProgressText is the count, the label, two spaces and the folder.
  EXPECT_EQ(ProgressText(12, "files examined", "D:\\In"), "12 files examined  D:\\In");
  const std::string deep = "D:\\Users\\someone\\" + std::string(60, 'x') + "\\Пётр\\the folder";
  // A long folder is cut in the middle with "..." so that the text keeps its start and its end.
  const std::string text = ProgressText(12345, "files examined", deep);
  EXPECT_EQ(text.rfind("12345 files examined  D:\\Users\\", 0), 0u) << text;
  // Either ending is accepted, so the exact cut point is not fixed by the test.
  EXPECT_TRUE(platform::EndsWith(text, "...xxxxxxxx\\Пётр\\the folder") || platform::EndsWith(text, "\\Пётр\\the folder")) << text;
  EXPECT_NE(text.find("..."), std::string::npos);
  size_t characters = 0;
  // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx), so each
  // Cyrillic letter counts once; the text must be exactly kProgressWidth characters.
  for (const char ch : text) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  EXPECT_EQ(characters, kProgressWidth) << text;
  // With a width of 10 the text is exactly 10 bytes, although the count and label alone are
  // longer.
  EXPECT_EQ(ProgressText(1, "files examined", "D:\\x", 10).size(), 10u);
}

class CliQuarantine : public CliCommands {
 protected:
  std::string Text(const std::string& path) {
    const auto bytes = fake.files.ReadAll(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
  }
  const std::string bad = "C:\\Users\\Tech\\bad.exe";
  const std::string listHeader = "source\tthreat\tadded\tmd5\tstored\n";
};

TEST_F(CliQuarantine, AddListRestoreRemove) {
  fake.files.PutFile(bad, "the suspect's bytes");
  EXPECT_EQ(Cli({"quarantine", "list"}), kClean);  // no index file yet: no entries
  EXPECT_EQ(out.str(), listHeader);
  EXPECT_EQ(Cli({"quarantine", "add", bad}), kClean);
  EXPECT_EQ(out.str(), bad + ": added to quarantine\n");
  // The same file named in other letter case is recognised as already stored: kFound.
  EXPECT_EQ(Cli({"quarantine", "add", "C:\\USERS\\tech\\BAD.exe"}), kFound);
  EXPECT_NE(out.str().find("already in quarantine"), std::string::npos);

  ASSERT_EQ(Cli({"quarantine", "list"}), kClean);
  ASSERT_EQ(out.str().rfind(listHeader, 0), 0u) << out.str();
  const std::string listed = out.str().substr(listHeader.size());
  EXPECT_EQ(listed.rfind(bad + "\tUnknown\t", 0), 0u) << listed;
  // The stored path is the last tab-separated field; the length size - rfind - 2 leaves out the
  // trailing newline.
  const std::string stored = listed.substr(listed.rfind('\t') + 1, listed.size() - listed.rfind('\t') - 2);
  // The copy is stored beside the program under Quarantine, with the file's own name.
  EXPECT_EQ(stored, session.ProgramFile("Quarantine\\bad.exe"));
  EXPECT_NE(Text(stored), "the suspect's bytes");  // stored in the form that cannot run

  // The user removed the original; the restore puts it back, byte for byte.
  ASSERT_TRUE(fake.files.DeleteFile(bad));
  // The restore puts the bytes back and then drops both the stored copy and the entry.
  EXPECT_EQ(Cli({"quarantine", "restore", bad}), kClean);
  EXPECT_EQ(out.str(), bad + ": restored\n");
  EXPECT_EQ(Text(bad), "the suspect's bytes");
  EXPECT_EQ(Text(stored), "<none>");
  EXPECT_EQ(Cli({"quarantine", "list"}), kClean);
  EXPECT_EQ(out.str(), listHeader);

  EXPECT_EQ(Cli({"quarantine", "add", bad}), kClean);
  // remove deletes the stored copy and the entry but leaves the file at the path as it is.
  EXPECT_EQ(Cli({"quarantine", "remove", bad}), kClean);
  EXPECT_EQ(out.str(), bad + ": removed from quarantine\n");
  EXPECT_EQ(Text(stored), "<none>");
  EXPECT_EQ(Text(bad), "the suspect's bytes");  // a removal leaves the original alone
  EXPECT_EQ(Cli({"quarantine", "list"}), kClean);
  EXPECT_EQ(out.str(), listHeader);
}

// A restore leaves a different file at the path as it is (exit 1) unless --overwrite is
// given; the same bytes there are no loss.
TEST_F(CliQuarantine, RestoreOverADifferentFileNeedsOverwrite) {
  // --overwrite may come before or after PATH; identical bytes already at the path count as a
  // restore with kClean.
  const struct {
    const char* there;
    std::vector<std::string> args;
    int exit;
    const char* after;
  } cases[] = {
      {"a newer file", {"quarantine", "restore", bad}, kFound, "a newer file"},
      {"a newer file", {"quarantine", "restore", bad, "--overwrite"}, kClean, "the suspect's bytes"},
      {"a newer file", {"quarantine", "restore", "--overwrite", bad}, kClean, "the suspect's bytes"},
      {"the suspect's bytes", {"quarantine", "restore", bad}, kClean, "the suspect's bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    // Each case starts from a fresh entry, and every case ends with an empty list.
    fake.files.PutFile(bad, "the suspect's bytes");
    ASSERT_EQ(Cli({"quarantine", "add", bad}), kClean);
    fake.files.PutFile(bad, c.there);
    EXPECT_EQ(Cli(c.args), c.exit) << out.str() << err.str();
    EXPECT_EQ(Text(bad), c.after);
    // A refused restore keeps the entry, so it is removed here to leave the list empty for the
    // next case.
    if (c.exit == kFound) {
      EXPECT_EQ(out.str(), bad + ": a different file is there; it was not replaced (--overwrite "
                                 "replaces it); the file stays in the quarantine\n");
      ASSERT_EQ(Cli({"quarantine", "remove", bad}), kClean);
    } else {
      EXPECT_EQ(out.str(), bad + ": restored\n");
    }
    EXPECT_EQ(Cli({"quarantine", "list"}), kClean);
    EXPECT_EQ(out.str(), listHeader);
  }
}

// A stored copy cut short (4096 bytes back as 4000) is not restored: exit 2 with the
// reason, the copy and its entry kept, the path as it was, with --overwrite too.
TEST_F(CliQuarantine, ADamagedCopyIsNotRestored) {
  fake.files.PutFile(bad, std::string(4096, 'x'));
  ASSERT_EQ(Cli({"quarantine", "add", bad}), kClean);
  const std::string stored = session.ProgramFile("Quarantine\\bad.exe");
  // Rewrites the stored copy with only its first 4000 bytes.
  fake.files.PutFile(stored, Text(stored).substr(0, 4000));
  // The empty case deletes the file at the path first; the other puts a newer file there.
  for (const char* there : {"", "the user's newer file"}) {
    SCOPED_TRACE(there);
    if (*there) {
      fake.files.PutFile(bad, there);
    } else {
      ASSERT_TRUE(fake.files.DeleteFile(bad));
    }
    EXPECT_EQ(Cli({"quarantine", "restore", bad, "--overwrite"}), kError);
    EXPECT_NE(err.str().find(bad + ": cannot restore the file: the stored copy is damaged"),
              std::string::npos)
        << err.str();
    // The path stays as it was in both cases: absent, or holding the newer file.
    EXPECT_EQ(Text(bad), *there ? there : "<none>");
    EXPECT_EQ(Text(stored).size(), 4000u);
    EXPECT_EQ(Cli({"quarantine", "list"}), kClean);
    // The entry remains, first in the list.
    EXPECT_EQ(out.str().rfind(listHeader + bad + "\t", 0), 0u);
  }
}

// Two entries naming one stored copy: removing one keeps the copy for the other.
TEST_F(CliQuarantine, RemovingAnEntryKeepsACopyAnotherNames) {
  fake.files.PutFile(bad, "the suspect's bytes");
  ASSERT_EQ(Cli({"quarantine", "add", bad}), kClean);
  const std::string index = Text(session.Quarantine().IndexFile());
  const std::string twin = "C:\\Users\\Tech\\twin\\bad.exe";
  // index.substr(bad.size()) drops the leading source path, so the appended text is the same entry
  // with twin as its source; this relies on the index text starting with bad's path.
  fake.files.PutFile(session.Quarantine().IndexFile(), index + twin + index.substr(bad.size()));
  EXPECT_EQ(Cli({"quarantine", "remove", bad}), kClean);
  // Removing bad's entry kept the copy, so the twin can still be restored.
  EXPECT_EQ(Cli({"quarantine", "restore", twin}), kClean) << err.str();
  EXPECT_EQ(Text(twin), "the suspect's bytes");
  // The twin's restore took the last entry naming the copy, so the copy is gone.
  EXPECT_EQ(Text(session.ProgramFile("Quarantine\\bad.exe")), "<none>");
}

TEST_F(CliQuarantine, RelativePathsAreTakenFromTheCurrentFolder) {
  fake.files.PutFile(bad, "x");
  fake.files.SetCurrentDirectory("C:\\Users\\Tech\\Downloads");
  // "..\bad.exe" from C:\Users\Tech\Downloads resolves to bad's full path, which the message
  // prints.
  EXPECT_EQ(Cli({"quarantine", "add", "..\\bad.exe"}), kClean);
  EXPECT_EQ(out.str(), bad + ": added to quarantine\n");
  fake.files.SetCurrentDirectory("C:\\Users\\Tech");
  EXPECT_EQ(Cli({"quarantine", "remove", ".\\bad.exe"}), kClean);
}

// FullPath uses the current folder only when the given path has no drive or server. Forward
// slashes become backslashes and runs of separators collapse, keeping two before a server. A ".."
// at the root goes nowhere, and a path that starts with a single backslash takes the current
// drive.
TEST_F(CliQuarantine, FullPaths) {
  const struct {
    const char* given;
    const char* current;
    const char* full;
  } cases[] = {
      {"C:\\a\\b.exe", "D:\\x", "C:\\a\\b.exe"},
      {"C:/a/b.exe", "D:\\x", "C:\\a\\b.exe"},
      {"\\\\server\\share\\b.exe", "D:\\x", "\\\\server\\share\\b.exe"},
      {"b.exe", "D:\\x", "D:\\x\\b.exe"},
      {"b.exe", "D:\\", "D:\\b.exe"},
      {".\\b.exe", "D:\\x\\", "D:\\x\\b.exe"},
      {"..\\..\\b.exe", "D:\\x\\y", "D:\\b.exe"},
      {"..\\b.exe", "D:\\", "D:\\b.exe"},  // no step above the root
      {"\\top\\b.exe", "D:\\x", "D:\\top\\b.exe"},
      // Separators as the system writes them: one between names, two before a server.
      {"C:\\a\\\\b.exe", "D:\\x", "C:\\a\\b.exe"},
      {"C://a//b.exe", "D:\\x", "C:\\a\\b.exe"},
      {"\\\\\\server\\\\share\\b.exe", "D:\\x", "\\\\server\\share\\b.exe"},
      {"sub\\\\b.exe", "D:\\x\\", "D:\\x\\sub\\b.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(FullPath(c.given, c.current), c.full) << c.given;
}

TEST_F(CliQuarantine, ErrorsSayWhatWentWrong) {
  EXPECT_EQ(Cli({"quarantine"}), kError);
  EXPECT_NE(err.str().find("see morvanta-cli quarantine --help"), std::string::npos);
  EXPECT_EQ(Cli({"quarantine", "add"}), kError);
  EXPECT_EQ(Cli({"quarantine", "list", "extra"}), kError);
  EXPECT_EQ(Cli({"quarantine", "add", bad, "--overwrite"}), kError);  // a restore's alone
  // --overwrite given twice is a mistake too.
  EXPECT_EQ(Cli({"quarantine", "restore", bad, "--overwrite", "--overwrite"}), kError);
  EXPECT_EQ(Cli({"quarantine", "restore", "--overwrite"}), kError);
  // A file that is not there exits kError and names it.
  EXPECT_EQ(Cli({"quarantine", "add", "C:\\nothing.exe"}), kError);
  EXPECT_NE(err.str().find("C:\\nothing.exe: no such file"), std::string::npos);
  // Restoring or removing a path with no entry exits kError.
  EXPECT_EQ(Cli({"quarantine", "restore", bad}), kError);
  EXPECT_NE(err.str().find("not in quarantine"), std::string::npos);
  EXPECT_EQ(Cli({"quarantine", "remove", bad}), kError);

  // An index that cannot be read is neither listed as empty nor saved over.
  fake.files.PutFile(bad, "x");
  // A directory at the index file's path makes the index unreadable; list, add and remove each
  // exit kError and name the index.
  ASSERT_TRUE(fake.files.CreateDirectory(session.Quarantine().IndexFile()));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"quarantine", "list"}, {"quarantine", "add", bad},
        {"quarantine", "remove", bad}}) {
    EXPECT_EQ(Cli(args), kError) << args[1];
    EXPECT_NE(err.str().find("cannot read the quarantine index"), std::string::npos) << args[1];
  }
}

TEST_F(CliQuarantine, WithoutAdministratorRightsAFailedTaskSaysSo) {
  const std::string hint = "runs without administrator rights";
  fake.files.PutFile(bad, "the suspect's bytes");
  fake.system.SetAdministratorRights(false);
  EXPECT_EQ(Cli({"quarantine", "restore", bad}), kError);  // no rights would change that
  EXPECT_EQ(err.str().find(hint), std::string::npos) << err.str();
  // A task that succeeds prints nothing on the standard error, even without the rights.
  EXPECT_EQ(Cli({"quarantine", "list"}), kClean);
  EXPECT_EQ(err.str(), "");

  // The store beside the program cannot be written (as Program Files refuses a user).
  fake.files.SetFreeSpace(0);
  // Without the rights the failed add names the program folder, says the command runs without
  // administrator rights and points to "Run as administrator".
  EXPECT_EQ(Cli({"quarantine", "add", bad}), kError);
  EXPECT_NE(err.str().find("cannot add the file to the quarantine"), std::string::npos);
  EXPECT_NE(err.str().find(hint), std::string::npos) << err.str();
  EXPECT_NE(err.str().find(session.ProgramFolder()), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("\"Run as administrator\""), std::string::npos) << err.str();

  // With the rights, the same failure has another reason: nothing is said about them.
  fake.system.SetAdministratorRights(true);
  EXPECT_EQ(Cli({"quarantine", "add", bad}), kError);
  EXPECT_EQ(err.str().find(hint), std::string::npos) << err.str();

  // A fix that leaves a file behind says it too.
  fake.files.SetFreeSpace(std::nullopt);
  fake.system.SetAdministratorRights(false);
  PutDatabase(session.ProgramFile("files.dat"), "[Worm.Held]:C:\\Worms\\held.exe\r\n");
  fake.files.PutFile("C:\\Worms\\held.exe", "a held worm");
  auto holder = fake.files.Open("C:\\Worms\\held.exe", platform::OpenMode::Write);
  EXPECT_EQ(Cli({"scan", "--fix", "--findings-only"}), kFound) << out.str() << err.str();
  // The file left by --fix brings the same rights hint.
  EXPECT_NE(err.str().find(hint), std::string::npos) << out.str() << err.str();
}

// `report` and `autoruns` over a fake machine with a startup value and its running program.
class CliReport : public CliCommands {
 protected:
  // One Run key under the current user lists two values, the second with commas in both its name
  // and its path to exercise CSV quoting. An empty file stands at that path, and a running process
  // has agent.exe as its image.
  void SetUp() override {
    const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    fake.files.PutFile(session.ProgramFile("RegBase.rgk"), "1\r\n1\r\n" + run + "\r\nRun\r\n");
    fake.registry.CreateKey(platform::RegRoot::CurrentUser, run)
        ->WriteValue("agent", platform::RegValue::FromString("C:\\Tools\\agent.exe"));
    fake.registry.CreateKey(platform::RegRoot::CurrentUser, run)
        ->WriteValue("with, comma", platform::RegValue::FromString("C:\\Tools\\a,b.exe"));
    fake.files.PutFile("C:\\Tools\\agent.exe", "MZ agent");
    fake.files.PutFile("C:\\Tools\\a,b.exe", "");
    fake.processes.AddProcess("agent.exe", std::string("C:\\Tools\\agent.exe"));
  }
  // Splits on CRLF; a last line without CRLF is dropped, and a missing file gives the single line
  // "<no file>".
  std::vector<std::string> FileLines(const std::string& path) {
    const auto bytes = fake.files.ReadAll(path);
    std::vector<std::string> lines;
    if (!bytes) return {"<no file>"};
    const std::string text(bytes->begin(), bytes->end());
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(CliReport, ReportWritesTheFileWithTheSectionsChosen) {
  fake.files.PutFile("C:\\Tools\\worm.exe", "a planted worm");
  PutDatabase(session.ProgramFile("files.dat"), "[Worm.Bad]:C:\\Tools\\worm.exe\r\n");
  // Without a path, the report goes beside the program as Information.txt, and that path is
  // printed.
  EXPECT_EQ(Cli({"report"}), kClean) << err.str();
  const std::string beside = session.ProgramFile("Information.txt");
  EXPECT_EQ(out.str(), beside + "\n");
  auto lines = FileLines(beside);
  ASSERT_FALSE(lines.empty());
  for (const char* line : {"Virus list:", "Infected with Worm.Bad - File C:\\Tools\\worm.exe",
                           "Running processes: (1)", "Startup files:", "[C:\\Tools\\agent.exe]",
                           "Finished..."})
    EXPECT_TRUE(Has(lines, line)) << line;
  EXPECT_TRUE(fake.shell.Opened().empty());  // written, never opened

  // Every switch off, into a file named relative to the current folder: no database needed.
  fake.files.DeleteFile(session.ProgramFile("files.dat"));
  // "out.txt" resolves under the fake's current folder.
  const std::string relative = fake.files.CurrentDirectory() + "\\out.txt";
  EXPECT_EQ(Cli({"report", "out.txt", "--no-infected", "--no-processes", "--no-startup",
                 "--no-services"}),
            kClean)
      << err.str();
  lines = FileLines(relative);
  ASSERT_GT(lines.size(), 10u);
  for (const char* line : {"Virus list:", "Startup files:"}) EXPECT_FALSE(Has(lines, line)) << line;
  // With every section off, the report's first lines are followed by three blank lines and then
  // the detail report's heading.
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], "");  // the detail report's own
  EXPECT_EQ(lines[9].rfind("Detail report: (", 0), 0u);
  EXPECT_EQ(lines.back(), "Finished...");

  // Errors: an unknown option, a missing database with the scan on, a folder that is not there.
  EXPECT_EQ(Cli({"report", "--bogus"}), kError);
  EXPECT_NE(err.str().find("unknown option --bogus"), std::string::npos);
  // With the infected-file scan on, the deleted files.dat makes the report fail.
  EXPECT_EQ(Cli({"report"}), kError);
  EXPECT_NE(err.str().find("cannot read the database"), std::string::npos);
  EXPECT_EQ(Cli({"report", "C:\\No such folder\\r.txt", "--no-infected"}), kError);
  // The file and the system's reason.
  EXPECT_EQ(err.str().rfind("morvanta-cli: cannot write the report C:\\No such folder\\r.txt: "
                            "The system cannot find the path specified.\n", 0), 0u)
      << err.str();
}

// The rows of a CSV text (RFC 4180: quoted fields, quotes doubled inside, line breaks kept).
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  // Starts with one row holding one empty field; a comma outside quotes adds a field and a newline
  // starts a row. '\r' has no special meaning, so a row ending in CRLF would keep it in its last
  // field.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes, a doubled quote stands for one quote character, and a single quote ends the
      // quoted part.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        rows.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        rows.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\n') {
      rows.emplace_back(1);
    } else {
      rows.back().back() += c;
    }
  }
  // A final newline leaves a row of one empty field, which is dropped; a real row with a single
  // empty field would be dropped the same way.
  if (rows.back() == std::vector<std::string>(1)) rows.pop_back();
  return rows;
}

// The eleven columns, in the order every autoruns row carries them.
const std::vector<std::string> kAutorunsHeader = {"category", "name",   "location", "enabled",
                                                  "command",  "image",  "size",     "md5",
                                                  "sha256",   "company", "description"};

// The row of the category and name; empty when there is none.
std::vector<std::string> RowOf(const std::vector<std::vector<std::string>>& rows,
                               const std::string& category, const std::string& name) {
  // Returns the first row with that category and name.
  for (const auto& row : rows)
    if (row.size() >= 2 && row[0] == category && row[1] == name) return row;
  return {};
}

TEST_F(CliReport, AutorunsPrintsTheRowsAsCsv) {
  EXPECT_EQ(Cli({"autoruns"}), kClean) << err.str();
  const auto rows = CsvRows(out.str());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], kAutorunsHeader);
  // Every row, the header too, has eleven fields, including the rows whose fields hold commas.
  for (const auto& row : rows) EXPECT_EQ(row.size(), kAutorunsHeader.size()) << row[0];
  const std::string key = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string agentMd5 = "cd0518fd1dfad4fccf1a169d9228c3a5";
  const std::string agentSha = "78bd15d7a030b10a3a7e234fd396d6e4c0eac2b75379633f19a92a2e87b70fc0";
  // The Proc row shows the image as the process gives it, while the RegStartup rows expect it in
  // lower case.
  const std::vector<std::string> expected[] = {
      {"Proc", "agent.exe", "", "yes", "C:\\Tools\\agent.exe", "C:\\Tools\\agent.exe", "8",
       agentMd5, agentSha, "", ""},
      {"RegStartup", "agent", key, "yes", "C:\\Tools\\agent.exe", "c:\\tools\\agent.exe", "8",
       agentMd5, agentSha, "", ""},
      // A comma quotes the field; an empty file has the empty input's digests.
      {"RegStartup", "with, comma", key, "yes", "C:\\Tools\\a,b.exe", "c:\\tools\\a,b.exe", "0",
       "d41d8cd98f00b204e9800998ecf8427e",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", "", ""},
  };
  for (const auto& e : expected) EXPECT_EQ(RowOf(rows, e[0], e[1]), e) << out.str();
  EXPECT_NE(out.str().find(",\"with, comma\","), std::string::npos);
  // Proc before RegStartup, as the table lists them.
  EXPECT_EQ(rows[1][0], "Proc");

  EXPECT_EQ(Cli({"autoruns", "--bogus"}), kError);
  // CsvField quotes a field holding a comma, a quote, CR or LF, doubling each inner quote; other
  // text, the empty string included, is left as it is.
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField(""), "");
  EXPECT_EQ(CsvField("say \"hi\", twice"), "\"say \"\"hi\"\", twice\"");
  EXPECT_EQ(CsvField("\"quoted\""), "\"\"\"quoted\"\"\"");
  EXPECT_EQ(CsvField("a\r\nb"), "\"a\r\nb\"");
  EXPECT_EQ(CsvField("cr\ralone"), "\"cr\ralone\"");
}

// Each kind of entry named and placed, set-aside entries listed as disabled, each file with
// its digests and its maker where its version resource names one; the same rows as the
// Report Manager's table.
TEST_F(CliReport, AutorunsIdentifiesEveryEntryAndItsState) {
  // A copy of the Run key under the name "Run_Bak" holds a set-aside value. A Startup shortcut, an
  // automatic and a disabled service, an active system.ini "load=" line and a win.ini "run=" line
  // commented out with ';' complete the entries.
  const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  fake.files.PutFile("C:\\Tools\\off.exe", "MZ off");
  fake.files.PutFile("C:\\Tools\\svc.exe", "MZ svc");
  fake.files.PutFile("C:\\Tools\\ini.exe", "MZ ini");
  fake.registry.CreateKey(platform::RegRoot::CurrentUser, run + "_Bak")
      ->WriteValue("set aside", platform::RegValue::FromString("\"C:\\Tools\\off.exe\" /q"));
  fake.registry.CreateKey(platform::RegRoot::CurrentUser,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")
      ->WriteValue("Startup", platform::RegValue::FromString("C:\\Startup"));
  fake.files.CreateDirectory("C:\\Startup");
  fake.shell.CreateShortcut("C:\\Startup\\Agent.lnk", "C:\\Tools\\agent.exe");
  fake.services.Create({"mvsvc", "Morvanta Test Service", "C:\\Tools\\svc.exe",
                        platform::StartType::Automatic});
  fake.services.Create({"mvoff", "Switched off", "C:\\Tools\\svc.exe", platform::StartType::Disabled});
  fake.files.PutFile("C:\\windows\\system.ini", "[boot]\r\nload=c:\\tools\\ini.exe\r\n");
  fake.files.PutFile("C:\\windows\\win.ini", "[windows]\r\n;run=c:\\tools\\ini.exe\r\n");
  platform::fake::FakeVersionInfo maker;
  // The pair 0x0409 and 1252 makes the string-table key "040904E4", as 1252 is 0x04E4.
  maker.translations = {{0x0409, 1252}};
  maker.strings["\\StringFileInfo\\040904E4\\CompanyName"] = "Morvanta Test, Inc.";
  maker.strings["\\StringFileInfo\\040904E4\\FileDescription"] = "The \"agent\"";
  fake.system.SetVersionInfo("C:\\Tools\\agent.exe", maker);

  ASSERT_EQ(Cli({"autoruns"}), kClean) << err.str();
  const auto rows = CsvRows(out.str());
  const std::string svcMd5 = "57e6270739dc69b8bed7ba5e878401e2";
  const std::string svcSha = "1e510bef8f5b7c3dfbab35f4853fb419b45f3bf548c4cfa8bfcbb26687962e0b";
  const std::string iniMd5 = "77e253eda157469f51641b722e4bef09";
  const std::string iniSha = "1b94cc8d1c4a48aebf4d0fd05cc7296d68be4efda1d5bd4dc422052797eac1c5";
  const std::string services = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\";
  const std::vector<std::string> expected[] = {
      {"RegStartup", "agent", "HKEY_CURRENT_USER\\" + run, "yes", "C:\\Tools\\agent.exe",
       "c:\\tools\\agent.exe", "8", "cd0518fd1dfad4fccf1a169d9228c3a5",
       "78bd15d7a030b10a3a7e234fd396d6e4c0eac2b75379633f19a92a2e87b70fc0", "Morvanta Test, Inc.",
       "The \"agent\""},
      {"RegDisabled", "set aside", "HKEY_CURRENT_USER\\" + run + "_Bak", "no",
       "\"C:\\Tools\\off.exe\" /q", "c:\\tools\\off.exe", "6", "39653696fa16c09171e12abc4d7d5b91",
       "ba8f5113ded8911c7097af06e912236a90bbeb5392c30e688ab3ce61f7807b1a", "", ""},
      {"Startup", "Agent.lnk", "C:\\Startup", "yes", "C:\\Tools\\agent.exe",
       "c:\\tools\\agent.exe", "8", "cd0518fd1dfad4fccf1a169d9228c3a5",
       "78bd15d7a030b10a3a7e234fd396d6e4c0eac2b75379633f19a92a2e87b70fc0", "Morvanta Test, Inc.",
       "The \"agent\""},
      {"Service", "mvsvc", services + "mvsvc", "yes", "C:\\Tools\\svc.exe", "c:\\tools\\svc.exe",
       "6", svcMd5, svcSha, "", ""},
      {"Service", "mvoff", services + "mvoff", "no", "C:\\Tools\\svc.exe", "c:\\tools\\svc.exe",
       "6", svcMd5, svcSha, "", ""},
      {"System.ini", "load", "C:\\windows\\system.ini", "yes", "c:\\tools\\ini.exe",
       "c:\\tools\\ini.exe", "6", iniMd5, iniSha, "", ""},
      {"Win.ini", "run", "C:\\windows\\win.ini", "no", "c:\\tools\\ini.exe", "c:\\tools\\ini.exe",
       "6", iniMd5, iniSha, "", ""},
  };
  for (const auto& e : expected) {
    auto row = RowOf(rows, e[0], e[1]);
    ASSERT_EQ(row.size(), e.size()) << e[0] << " " << e[1] << "\n" << out.str();
    // Column 5, the resolved image, is compared without letter case and then replaced by the
    // expected text, so the whole-row comparison checks everything else.
    for (size_t column : {5u}) {  // the image as resolved: its case is the system's
      EXPECT_TRUE(platform::EqualsNoCase(row[column], e[column])) << row[column];
      row[column] = e[column];
    }
    EXPECT_EQ(row, e);
  }

  // The same entries as the Report Manager's rows, in its order.
  common::NoMessages pump;
  // BuildReportRows uses the same session; the CSV must have one row per table row plus the
  // header, in the table's order, with the same kind, name and command.
  const auto table = runs::BuildReportRows(session, pump);
  ASSERT_EQ(rows.size(), table.size() + 1);
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(rows[i + 1][0], table[i].kind) << i;
    EXPECT_EQ(rows[i + 1][1], table[i].name) << i;
    EXPECT_EQ(rows[i + 1][4], table[i].command) << i;
  }
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
  // Splits on '\n' with getline, so a final newline adds no empty line.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// --json: one object a line, each with its type first, the summary with the exit code last;
// an error also goes to the standard error as it would without --json.
TEST_F(CliReport, JsonLinesOfEachCommand) {
  EXPECT_EQ(Cli({"autoruns", "--json"}), kClean) << err.str();
  auto lines = Lines(out.str());
  ASSERT_FALSE(lines.empty());
  // Backslashes are doubled in JSON strings; a missing company or description is null, and size
  // and enabled are a number and a boolean.
  EXPECT_EQ(lines[0],
            "{\"type\":\"entry\",\"category\":\"Proc\",\"name\":\"agent.exe\",\"location\":\"\","
            "\"enabled\":true,\"command\":\"C:\\\\Tools\\\\agent.exe\",\"image\":\"C:\\\\Tools\\\\"
            "agent.exe\",\"size\":8,\"md5\":\"cd0518fd1dfad4fccf1a169d9228c3a5\",\"sha256\":"
            "\"78bd15d7a030b10a3a7e234fd396d6e4c0eac2b75379633f19a92a2e87b70fc0\",\"company\":null,"
            "\"description\":null}");
  // The summary's "entries" counts every line before it.
  EXPECT_EQ(lines.back(), "{\"type\":\"summary\",\"entries\":" + std::to_string(lines.size() - 1) +
                              ",\"exit\":0}");

  const std::string report = "C:\\Reports\\pc7.txt";
  fake.files.CreateDirectory("C:\\Reports");
  EXPECT_EQ(Cli({"report", report, "--no-infected", "--json"}), kClean) << err.str();
  // A report written with --json prints only the summary object, with its path and "written":true.
  EXPECT_EQ(out.str(), "{\"type\":\"summary\",\"path\":\"C:\\\\Reports\\\\pc7.txt\",\"written\":true,"
                       "\"exit\":0}\n");
  EXPECT_TRUE(fake.files.FileExists(report));
  EXPECT_EQ(Cli({"report", "C:\\No such folder\\r.txt", "--no-infected", "--json"}), kError);
  // A failed write gives an error object, then the summary with "written":false and exit 2; the
  // same text error also goes to the standard error.
  EXPECT_EQ(out.str(),
            "{\"type\":\"error\",\"message\":\"cannot write the report C:\\\\No such folder\\\\r.txt: "
            "The system cannot find the path specified.\"}\n"
            "{\"type\":\"summary\",\"path\":\"C:\\\\No such folder\\\\r.txt\",\"written\":false,"
            "\"exit\":2}\n");
  EXPECT_EQ(err.str(), "morvanta-cli: cannot write the report C:\\No such folder\\r.txt: The "
                       "system cannot find the path specified.\n");

  EXPECT_EQ(Cli({"quarantine", "list", "--json"}), kClean) << err.str();
  // An empty quarantine gives the summary alone, with "entries":0.
  EXPECT_EQ(out.str(), "{\"type\":\"summary\",\"entries\":0,\"exit\":0}\n");
  ASSERT_EQ(Cli({"quarantine", "add", "C:\\Tools\\agent.exe"}), kClean) << err.str();
  EXPECT_EQ(Cli({"quarantine", "list", "--json"}), kClean) << err.str();
  lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 2u) << out.str();
  EXPECT_EQ(lines[0].rfind("{\"type\":\"entry\",\"source\":\"C:\\\\Tools\\\\agent.exe\",\"threat\":"
                           "\"Unknown\",\"added\":\"", 0), 0u) << lines[0];
  // JsonString builds the expected stored path with the same escaping as the output.
  EXPECT_NE(lines[0].find("\",\"md5\":\"cd0518fd1dfad4fccf1a169d9228c3a5\",\"stored\":" +
                          JsonString(session.ProgramFile("Quarantine\\agent.exe")) + "}"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(lines[1], "{\"type\":\"summary\",\"entries\":1,\"exit\":0}");

  // No update server answers on this machine: the failure as an error, the outcome failed.
  EXPECT_EQ(Cli({"update", "--json"}), kError);
  lines = Lines(out.str());
  ASSERT_GE(lines.size(), 2u) << out.str();
  EXPECT_EQ(lines[0].rfind("{\"type\":\"error\",\"message\":\"update failed: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines.back(), "{\"type\":\"summary\",\"outcome\":\"failed\",\"database\":null,"
                          "\"whole\":false,\"pieces\":0,\"program\":null,\"exit\":2}");
  EXPECT_NE(err.str().find("morvanta-cli: update failed: "), std::string::npos);

  // --json belongs to these commands alone.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"quarantine", "add", "C:\\Tools\\agent.exe", "--json"},
        {"quarantine", "remove", "--json"}}) {
    // --json is refused for quarantine add and remove.
    EXPECT_EQ(Cli(args), kError);
    EXPECT_NE(err.str().find("unknown option --json"), std::string::npos) << err.str();
  }
}

// scan --json: a finding, an error and a skipped place a line each, and the summary's counts;
// the error also on the standard error as text. The fix's outcomes come as objects too, and a
// database that cannot be read is an error object before the summary.
TEST_F(CliCommands, ScanAsJsonLines) {
  fake.files.AddDrive("D:");
  const std::string worm = "a worm's bytes";
  fake.files.PutFile("D:\\In\\a.exe", worm);
  fake.files.PutFile("D:\\In\\keep.txt", "the user's");
  fake.files.PutFile("D:\\In\\Tools\\b.exe", worm);
  fake.files.PutFile("D:\\In\\shut\\c.exe", worm);
  fake.files.DenyAccess("D:\\In\\shut");
  fake.files.PutFile(session.ProgramFile("FileIgnoreL.fil"),
                     remedy::FormatFileIgnoreList({remedy::TFileIgnoreList::Folder("D:\\In\\Tools")}));
  PutDatabase(session.ProgramFile("files.dat"), "/" + DigestOf(worm) + "/[Worm.Bytes]::\r\n");

  EXPECT_EQ(Cli({"scan", "D:\\In", "--json", "--show-skipped"}), kFound) << err.str();
  auto lines = Lines(out.str());
  // Four lines: the finding, the skipped folder, the error, then the summary.
  ASSERT_EQ(lines.size(), 4u) << out.str();
  EXPECT_EQ(lines[0], "{\"type\":\"finding\",\"path\":\"D:\\\\In\\\\a.exe\",\"threat\":\"Worm.Bytes\","
                      "\"folder\":false,\"copy\":false}");
  EXPECT_EQ(lines[1], "{\"type\":\"skipped\",\"path\":\"D:\\\\In\\\\Tools\"}");
  EXPECT_EQ(lines[2], "{\"type\":\"error\",\"message\":\"D:\\\\In\\\\shut: ERROR Access is denied.\","
                      "\"path\":\"D:\\\\In\\\\shut\",\"reason\":\"Access is denied.\"}");
  // The summary's database text has no trailing spaces. examined is 2 (a.exe and keep.txt), and
  // the quarantine and removal counts are null without --fix or --quarantine.
  EXPECT_EQ(lines[3].rfind("{\"type\":\"summary\",\"database\":\"Thursday, 10.12.2026, Upd 0042\","
                           "\"entries\":1,\"found\":1,\"examined\":2,\"links\":0,\"unexamined\":1,"
                           "\"skipped\":1,\"quarantined\":null,\"removed\":null,\"remaining\":null,"
                           "\"seconds\":", 0), 0u) << lines[3];
  // Exit 1 although one place was not examined: a finding decides before it.
  EXPECT_NE(lines[3].find(",\"exit\":1}"), std::string::npos) << lines[3];
  EXPECT_EQ(err.str(), "D:\\In\\shut: ERROR Access is denied.\n");

  // A single file with --fix: the finding, the removal object and the summary, three lines.
  EXPECT_EQ(Cli({"scan", "D:\\In\\a.exe", "--json", "--fix"}), kClean) << err.str();
  lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 3u) << out.str();
  EXPECT_EQ(lines[1], "{\"type\":\"removal\",\"path\":\"D:\\\\In\\\\a.exe\",\"removed\":true,"
                      "\"reason\":null}");
  // The summary now gives the removal counts as numbers.
  EXPECT_NE(lines[2].find("\"removed\":1,\"remaining\":0,"), std::string::npos) << lines[2];
  EXPECT_FALSE(fake.files.Exists("D:\\In\\a.exe"));

  EXPECT_EQ(Cli({"scan", "D:\\In", "--json", "--database", "D:\\none.dat"}), kError);
  lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 2u) << out.str();
  EXPECT_EQ(lines[0].rfind("{\"type\":\"error\",\"message\":\"cannot read the database ", 0), 0u)
      << lines[0];
  // An unreadable database gives an error object and then a summary holding only the exit code.
  EXPECT_EQ(lines[1], "{\"type\":\"summary\",\"exit\":2}");
}

// The forms Windows writes are sized and hashed by the file they name, and a value's line
// breaks stay in its quoted field byte for byte; the machine-wide key the user may only
// read is listed all the same.
TEST_F(CliReport, AutorunsSizesWhatTheValuesNameAndKeepsTheirBytes) {
  const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  // RegBase.rgk lists two entries here, each naming the same Run key.
  fake.files.PutFile(session.ProgramFile("RegBase.rgk"),
                     "2\r\n1\r\n" + run + "\r\nRun\r\n2\r\n" + run + "\r\nRun\r\n");
  fake.files.PutFile("C:\\windows\\system32\\notepad.exe", "MZ notepad!");
  fake.files.PutFile("C:\\Program Files\\My App\\x.exe", "MZ my app");
  auto key = fake.registry.CreateKey(platform::RegRoot::LocalMachine, run);
  // "pad" uses the expand-string type and "app" a plain string, yet both are sized and hashed
  // through their expanded paths, while the command column keeps the text as written. The sizes 11
  // and 9 are the byte counts of "MZ notepad!" and "MZ my app".
  key->WriteValue("pad", platform::RegValue::FromString("%SystemRoot%\\system32\\notepad.exe",
                                                        platform::RegType::ExpandString));
  key->WriteValue("app", platform::RegValue::FromString("%ProgramFiles%\\My App\\x.exe -x"));
  // A value with a CRLF inside must stay in one quoted field, so it cannot pose as an extra row.
  const std::string forged = "c:\\x.exe\r\nRegStartup,c:\\av.exe";
  key->WriteValue("forged", platform::RegValue::FromString(forged));
  // Writing is denied on the machine-wide key, yet its values are listed.
  fake.registry.DenyWrite(platform::RegRoot::LocalMachine, run);

  EXPECT_EQ(Cli({"autoruns"}), kClean) << err.str();
  const std::string text = out.str();
  const auto rows = CsvRows(text);
  const std::string lm = "HKEY_LOCAL_MACHINE\\" + run;
  const struct {
    const char* name;
    std::string command, size, md5, sha256;
  } cases[] = {
      {"pad", "%SystemRoot%\\system32\\notepad.exe", "11", "8f8a61485b6ec650c29de701035f60eb",
       "5664d7763a63a27e87878e2035e09c618ade99402093581ef2bb925977a52309"},
      {"app", "%ProgramFiles%\\My App\\x.exe -x", "9", "163073c19af773820f6ad150050aad11",
       "b510eb3b5e2880ee36fc269e72faeb39c4044fcdce31db902486e1988423d797"},
      // Names no file: no image, size 0, no digests.
      {"forged", forged, "0", "", ""},
  };
  for (const auto& c : cases) {
    const auto row = RowOf(rows, "RegStartup", c.name);
    ASSERT_EQ(row.size(), kAutorunsHeader.size()) << c.name << "\n" << text;
    EXPECT_EQ(row[2], lm);
    EXPECT_EQ(row[4], c.command);
    EXPECT_EQ(row[6], c.size) << c.name;
    EXPECT_EQ(row[7], c.md5) << c.name;
    EXPECT_EQ(row[8], c.sha256) << c.name;
  }
  // The forged text appears quoted, with its inner CRLF kept byte for byte.
  EXPECT_NE(text.find(",\"" + forged + "\","), std::string::npos) << text;
  // No "\r\r\n" anywhere: the inner CR is not doubled by the output.
  EXPECT_EQ(text.find("\r\r\n"), std::string::npos);
}

}  // namespace
}  // namespace morvanta::cli
