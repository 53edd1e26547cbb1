// The full report log on the fake machine, line by line: every section with all four
// switches on, the minimal file with all of them off, and the Log Optimizer's build with its
// question, its abort through a second click, its error path and the return to idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/os_name.h"
#include "contract_test.h"
#include "scoped_service.h"
#include "test_paths.h"
#include "app/session.h"
#include "common/memory_views.h"
#include "inspect/keyboard_filters.h"
#include "platform/fake/fake_platform.h"
#include "platform/text.h"
#include "runs/full_report.h"
#include "update/update_list.h"

namespace morvanta::runs {
namespace {

using platform::RegRoot;
using platform::RegValue;

// Drives the full report writer against a fake platform, and through the contract suite against a
// real machine, then reads the written file back and compares it line by line. The fixture seeds
// the fake with a startup value whose program runs, a worm named by the scan database, a keyboard
// filter with no file, a Win.ini run line and one service. Each test then writes through
// WriteFullReport or ReportBuilder and cuts the result apart with SplitLines and Section. The
// machine tests plant their own values, files, links and services through small scope guards whose
// destructors put the machine back. The order in which those guards are declared therefore decides
// the order in which the changes are undone.
constexpr char kFolder[] = "C:\\Program\\";
constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kAgent[] = "C:\\Program Files\\Agent\\agent.exe";
constexpr char kWorm[] = "C:\\bad\\worm.exe";

// Splits on CR LF only, so a lone LF stays inside its line. Text after the last CR LF gets "<no CR
// LF>" appended, which makes a missing final break visible in any comparison. For example,
// "a\r\nb" gives {"a", "b<no CR LF>"}, "a\r\n" gives {"a"}, and empty text gives no lines at all.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start) + "<no CR LF>");
  return lines;
}

// The lines of the section that begins with the line starting with `heading`, up to the next
// empty line or the closing line; "<none>" when there is no such section.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& heading) {
  // rfind with position 0 is a prefix test, so the first line that starts with heading is taken
  // and any later match is ignored.
  auto it = std::find_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.rfind(heading, 0) == 0; });
  if (it == lines.end()) return {"<none>"};
  // The search starts at the heading line itself, which cannot be empty when heading is not empty.
  // The returned range stops before the empty line or "Finished...", so neither of them belongs to
  // the section.
  auto end = std::find_if(it, lines.end(), [](const std::string& l) { return l.empty() || l == "Finished..."; });
  return {it, end};
}

// Stands in for the window's controls and records what the builder does to them. It keeps how
// often the options were hidden, the last building flag, the last enabled state of the main
// controls and how many times they were disabled.
class RecordedReportControls : public ReportControls {
 public:
  void HideOptions() override { ++hidden; }
  void ShowBuilding(bool b) override { building = b; }
  void SetMainEnabled(bool e) override {
    mainEnabled = e;
    // Only disabling is counted, so disabled == 1 together with mainEnabled == true means one
    // disable followed by a re-enable.
    if (!e) ++disabled;
  }
  int hidden = 0, disabled = 0;
  bool building = false, mainEnabled = true;
};

// Seeds the fake platform before every test. The report path, the header lines and the inventory
// lines are all rebuilt from the same session the report was written with.
class FullReportTest : public ::testing::Test {
 protected:
  // fake is declared before session, so it is fully constructed when session takes fake.Get().
  // Swapping the two member declarations would hand the session a platform that is not yet built.
  FullReportTest() : session(fake.Get(), kFolder) {
    auto& files = fake.files;
    files.CreateDirectory("C:\\Program");
    // Gives the program folder its RegBase.rgk listing the Run key.
    // KeysReadableButNotWritableAreReportedWhole shows that an extra RunOnce entry in this file
    // adds that key's values to the startup section.
    files.PutFile(std::string(kFolder) + "RegBase.rgk", std::string("1\r\n1\r\n") + kRun + "\r\nRun\r\n");
    // Fixed date and time texts make the "Generated at" header line predictable.
    fake.system.SetDateText("11.12.2026");
    fake.system.SetTimeText("03:04:05");
    // A startup value, its program running.
    Key(RegRoot::CurrentUser, kRun)->WriteValue("mvagent", RegValue::FromString(std::string(kAgent) + " /tray"));
    files.CreateDirectory("C:\\Program Files");
    files.CreateDirectory("C:\\Program Files\\Agent");
    files.PutFile(kAgent, "MZ agent program");
    // The process path equals the startup value's program, so the agent appears both on the
    // process page and in the inventory.
    fake.processes.AddProcess("agent.exe", std::string(kAgent));
    // A worm the database names.
    files.CreateDirectory("C:\\bad");
    files.PutFile(kWorm, "MZ worm program body");
    const std::string db = "Thursday, 10.12.2026, Upd 0042   \r\n/0/[Worm.Report]:" + std::string(kWorm) +
                           "\r\n_end\r\n";
    // The database names kWorm, so the quick scan in report mode lists that file as Worm.Report.
    session.Database().SetText(std::vector<uint8_t>(db.begin(), db.end()));
    // A keyboard filter without its file, a Win.ini run line, no System.ini.
    Key(RegRoot::LocalMachine, inspect::kKeyboardClassKey)
        ->WriteValue("UpperFilters", RegValue::FromMultiString({"kbdclass", "mvfilt"}));
    // No System.ini is put, so the second Win.ini-style section reports that it cannot read that
    // file.
    files.PutFile("C:\\windows\\win.ini", "[windows]\r\nrun=c:\\tools\\tray.exe\r\n");
    // A service.
    fake.services.Create({"mvsvc", "Morvanta Test Service", "C:\\helpers\\svc.exe"});
  }

  // CreateKey makes the key when it is absent, so values can be written under any path.
  std::unique_ptr<platform::RegistryKey> Key(RegRoot root, const std::string& path) {
    return fake.registry.CreateKey(root, path);
  }
  std::string ReportPath() const { return std::string(kFolder) + kReportFileName; }
  // A missing report yields the single line "<no file>", so equality checks fail with a readable
  // difference instead of dereferencing an empty result.
  std::vector<std::string> ReportLines() {
    const auto bytes = fake.files.ReadAll(ReportPath());
    return bytes ? SplitLines(std::string(bytes->begin(), bytes->end())) : std::vector<std::string>{"<no file>"};
  }
  // Writes headlessly: ReportFile and HeadlessReportPages wrap the fake files and the fixture's
  // prompts and pump. The outcome of WriteFullReport is returned unchanged.
  ReportOutcome Write(const ReportSections& sections) {
    ReportFile file(fake.files);
    HeadlessReportPages pages(session, file, prompts, pump);
    return WriteFullReport(session, sections, file, pages, pump, ReportPath());
  }
  // Only the second line depends on the fixture, through the date and time texts set in the
  // constructor.
  std::vector<std::string> Header() {
    return {std::string(update::kProgramVersion) + " full information log file.",
            "Generated at: 11.12.2026 on 03:04:05",
            app::OsDisplayName(fake.Get()),
            kReportMakerLines[0],
            kReportMakerLines[1],
            kReportMakerLines[2]};
  }
  // Read from the session after the write, so it matches whatever inventory the report left in the
  // session. The heading's count is the number of lines; for example, three inventory lines give
  // "Detail report: (3)".
  std::vector<std::string> DetailReport() {
    std::vector<std::string> lines{"Detail report: (" +
                                   std::to_string(session.RunningObjects().Lines().size()) + ")"};
    for (const auto& l : session.RunningObjects().Lines()) lines.push_back(l);
    return lines;
  }

  platform::fake::FakePlatform fake;
  app::Session session;
  common::ScriptedPrompts prompts{true};
  // Counts pumped messages. Tests set onPump to act in the middle of a build.
  common::CountingPump pump;
};

TEST_F(FullReportTest, EverySectionInOrderWithAllSwitchesOn) {
  // The test relies on Write({}) having every switch on. ReportInProgress must be cleared again
  // once the call returns.
  ASSERT_EQ(Write({}), ReportOutcome::Written);
  EXPECT_FALSE(session.Scan().ReportInProgress());

  const std::string agent = kAgent, worm = kWorm, run = kRun;
  std::vector<std::string> expected = Header();
  const std::vector<std::string> body = {
      "",
      // The quick scan in report mode, its own empty line first.
      "", "You have some viruses in your computer.",
      "Please Scan your computer with Morvanta Pro to remove discovered viruses.", "Virus list:",
      "Infected with Worm.Report - File " + worm,
      "",
      // The process page, with its empty line.
      "Running processes: (1)", agent, "",
      "Startup files:", "HKEY_CURRENT_USER\\" + run + "\\mvagent", "[" + agent + " /tray]"};
  expected.insert(expected.end(), body.begin(), body.end());
  // The detail report is the only part of the expectation taken from the live session, because its
  // lines carry digests and sizes computed from the fake files.
  expected.push_back("");
  for (const auto& l : DetailReport()) expected.push_back(l);
  const std::vector<std::string> tail = {
      "", "Startup folder: (1)", "Startup name: No startup program found!",
      "", "Win.ini Startup: (1)", "Path: run=c:\\tools\\tray.exe",
      // The System.ini heading is catalogue entry 188, worded as the Win.ini one.
      "", "Win.ini Startup: (1)", "Path: Can not read C:\\windows\\System.ini!",
      // Every registered name, the keyboard class driver included.
      "", "Keyboard drivers: (2)", "Name: kbdclass", "Path: File not found (No file)",
      "Name: mvfilt", "Path: File not found (No file)",
      "", "Services: (1)", "Service Name: Morvanta Test Service [Stopped], ",
      "Path: C:\\helpers\\svc.exe",
      "Finished..."};
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(ReportLines(), expected);

  // The inventory holds the running agent, its startup value and the service's file.
  const auto detail = DetailReport();
  auto has = [&](const std::string& prefix) {
    return std::any_of(detail.begin(), detail.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  // Each inventory line starts with a kind and a path followed by a bracket. A prefix test avoids
  // depending on the digest and size that come after it.
  EXPECT_TRUE(has("Proc " + agent + "[")) << ::testing::PrintToString(detail);
  // Startup values are listed by their resolved, lower-cased path.
  EXPECT_TRUE(has("RegRun " + platform::AsciiLower(agent) + "[")) << ::testing::PrintToString(detail);
  EXPECT_TRUE(fake.shell.Opened().empty());  // writing alone opens nothing
}

// Without a window the report only writes the worm down: its program runs on.
TEST_F(FullReportTest, AReportWithoutAWindowEndsNoProcess) {
  // The worm is started so the test can check afterwards that the report left it running.
  const auto worm = fake.processes.Start(kWorm);
  ASSERT_TRUE(worm);
  ASSERT_EQ(Write({}), ReportOutcome::Written);
  const auto lines = ReportLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Infected with Worm.Report - File " + std::string(kWorm)),
            lines.end());
  // A zero timeout only polls the process. A result of false means the worm has not ended.
  EXPECT_FALSE(fake.processes.WaitForExit(*worm, 0));
}

TEST_F(FullReportTest, AllSwitchesOffGiveTheMinimalFile) {
  // With every switch off, only the header, three empty lines, the inventory and the keyboard
  // filter section remain. The keyboard section is written whatever the switches say.
  ASSERT_EQ(Write({false, false, false, false}), ReportOutcome::Written);
  std::vector<std::string> expected = Header();
  expected.push_back("");
  expected.push_back("");
  expected.push_back("");
  for (const auto& l : DetailReport()) expected.push_back(l);
  for (const char* l : {"", "Keyboard drivers: (2)", "Name: kbdclass", "Path: File not found (No file)",
                        "Name: mvfilt", "Path: File not found (No file)", "Finished..."})
    expected.push_back(l);
  EXPECT_EQ(ReportLines(), expected);
  EXPECT_TRUE(session.Scan().Alerts().Empty());  // no quick scan ran
}

TEST_F(FullReportTest, PlaceholderAndPartRowsOfTheTailLists) {
  // No keyboard filter: the placeholder row has a name only. A service that cannot be
  // opened: its name with empty brackets, then the row's notice as its path.
  fake.registry.DeleteKeyTree(RegRoot::LocalMachine, inspect::kKeyboardClassKey);
  fake.services.SetConfigError("mvsvc", platform::ConfigQueryError::CannotOpen);
  // A present driver file is written without the note.
  ASSERT_EQ(Write({true, true, false, false}), ReportOutcome::Written);
  const auto lines = ReportLines();
  EXPECT_EQ(Section(lines, "Keyboard drivers: ("),
            (std::vector<std::string>{"Keyboard drivers: (1)", "Name: No Keyboard Filter driver found!"}));
  EXPECT_EQ(Section(lines, "Services: ("),
            (std::vector<std::string>{"Services: (1)", "Service Name: Morvanta Test Service [], ",
                                      "Path: Can not open service!"}));

  // A Startup-folder file and a filter whose driver is there.
  Key(RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")
      ->WriteValue("Startup", RegValue::FromString("C:\\Startup"));
  fake.files.CreateDirectory("C:\\Startup");
  // Puts a shortcut to kAgent in the folder the Shell Folders value names. Its row pair is the
  // link's file name followed by the target as the command.
  ASSERT_TRUE(fake.shell.CreateShortcut("C:\\Startup\\Agent.lnk", kAgent));
  Key(RegRoot::LocalMachine, inspect::kKeyboardClassKey)
      ->WriteValue("UpperFilters", RegValue::FromMultiString({"kbdclass", "mvfilt"}));
  fake.files.PutFile("C:\\windows\\system32\\drivers\\mvfilt.sys", "a driver file of some size");
  // This write replaces the first report at the same path. With only the first switch on, the
  // Services section is absent, as the final check shows.
  ASSERT_EQ(Write({true, false, false, false}), ReportOutcome::Written);
  const auto again = ReportLines();
  EXPECT_EQ(Section(again, "Startup folder: ("),
            (std::vector<std::string>{"Startup folder: (1)", "Startup name: Agent.lnk",
                                      std::string("Command: ") + kAgent}));
  const auto filters = Section(again, "Keyboard drivers: (");
  // Five lines: the heading, then a Name/Path pair for each of the two filters. The path of
  // kbdclass is not checked here.
  ASSERT_EQ(filters.size(), 5u);
  EXPECT_EQ(filters[1], "Name: kbdclass");
  EXPECT_EQ(filters[3], "Name: mvfilt");
  // The file was put under "drivers", but the row expects "Drivers". The path is checked as the
  // report builds it, not as the file was stored, and no "File not found" note follows it.
  EXPECT_EQ(filters[4], "Path: C:\\windows\\system32\\Drivers\\mvfilt.sys");
  EXPECT_EQ(Section(again, "Services: ("), std::vector<std::string>{"<none>"});
}

// A standard user's report: the machine-wide RunOnce key and Shell Folders may be read but
// not changed, and everything in them is reported all the same.
TEST_F(FullReportTest, KeysReadableButNotWritableAreReportedWhole) {
  const std::string once = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  const std::string shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  // Replaces the fixture's RegBase.rgk with one that also lists RunOnce. That entry is what puts
  // the HKLM RunOnce value into the startup section.
  fake.files.PutFile(std::string(kFolder) + "RegBase.rgk",
                     "2\r\n1\r\n" + std::string(kRun) + "\r\nRun\r\n2\r\n" + once + "\r\nRunOnce\r\n");
  Key(RegRoot::LocalMachine, once)->WriteValue("mvonce", RegValue::FromString("C:\\bad\\once.exe /q"));
  fake.files.PutFile("C:\\bad\\once.exe", "MZ a program started once");
  Key(RegRoot::LocalMachine, shellFolders)->WriteValue("Common Startup", RegValue::FromString("C:\\All Startup"));
  fake.files.MakeFolders("C:\\All Startup");
  ASSERT_TRUE(fake.shell.CreateShortcut("C:\\All Startup\\Tray.lnk", kAgent));
  // Write access is denied only after the values are in place, so the keys hold data the report
  // must read without write access.
  fake.registry.DenyWrite(RegRoot::LocalMachine, once);
  fake.registry.DenyWrite(RegRoot::LocalMachine, shellFolders);

  ASSERT_EQ(Write({true, false, false, false}), ReportOutcome::Written);
  const auto lines = ReportLines();
  const auto startup = Section(lines, "Startup files:");
  const auto at = std::find(startup.begin(), startup.end(), "HKEY_LOCAL_MACHINE\\" + once + "\\mvonce");
  ASSERT_NE(at, startup.end()) << ::testing::PrintToString(startup);
  // The line after the entry holds the value's data in brackets, options included.
  EXPECT_EQ(*(at + 1), "[C:\\bad\\once.exe /q]");
  EXPECT_EQ(Section(lines, "Startup folder: ("),
            (std::vector<std::string>{"Startup folder: (1)", "Startup name: Tray.lnk",
                                      std::string("Command: ") + kAgent}));
  // The inventory holds the RunOnce program, hashed and sized.
  const auto detail = DetailReport();
  EXPECT_TRUE(std::any_of(detail.begin(), detail.end(), [](const std::string& l) {
    // 25 is the byte length of the text written to once.exe. The RunOnce program appears in the
    // inventory under its lower-cased path with that size.
    return l.rfind("RegRun c:\\bad\\once.exe[", 0) == 0 && l.find("][25]") != std::string::npos;
  })) << ::testing::PrintToString(detail);
}

// A value whose data holds line breaks shows them written out, on its own line: it cannot
// forge an entry of the report.
TEST_F(FullReportTest, AValuesLineBreaksCannotForgeReportLines) {
  // The data embeds CR LF pairs, each followed by text shaped like a second startup entry and its
  // bracketed data.
  const std::string forged = "c:\\tools\\x.exe\r\nHKEY_LOCAL_MACHINE\\" + std::string(kRun) +
                             "\\Antivirus\r\n[c:\\av\\av.exe]";
  // The value's name holds a bare LF, which must not split the line either.
  Key(RegRoot::CurrentUser, kRun)->WriteValue("Updater\nFake", RegValue::FromString(forged));
  ASSERT_EQ(Write({true, false, false, false}), ReportOutcome::Written);
  const auto lines = ReportLines();
  const std::string run = kRun;
  // The section still ends where expected. Both kinds of break appear as the two characters
  // backslash-r or backslash-n, so no empty line and no extra entry is produced.
  EXPECT_EQ(Section(lines, "Startup files:"),
            (std::vector<std::string>{
                "Startup files:", "HKEY_CURRENT_USER\\" + run + "\\mvagent", "[" + std::string(kAgent) + " /tray]",
                "HKEY_CURRENT_USER\\" + run + "\\Updater\\nFake",
                "[c:\\tools\\x.exe\\r\\nHKEY_LOCAL_MACHINE\\" + run + "\\Antivirus\\r\\n[c:\\av\\av.exe]]"}));
  // The whole file is checked, not just the section, because a forged line could land anywhere.
  for (const auto& line : lines) EXPECT_NE(line, "HKEY_LOCAL_MACHINE\\" + run + "\\Antivirus");
}

TEST_F(FullReportTest, BuildAsksWritesOpensAndReturnsToIdle) {
  RecordedReportControls controls;
  ReportBuilder builder(session, prompts, pump, controls);
  bool sawBuilding = false;
  // Records whether, at any pump during a build, the controls showed the building state and the
  // builder reported Building at the same time.
  pump.onPump = [&](size_t) { sawBuilding = sawBuilding || (controls.building && builder.Building()); };

  // No: nothing written, idle again.
  prompts.Answer({false});
  // Answering No still hides the options once, writes nothing and returns Aborted.
  EXPECT_EQ(builder.BuildOrAbort(), ReportOutcome::Aborted);
  EXPECT_FALSE(fake.files.Exists(ReportPath()));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Do you want to build full report?");
  EXPECT_EQ(controls.hidden, 1);

  // Yes: the whole file, opened with the shell.
  prompts.Answer({true});
  EXPECT_EQ(builder.BuildOrAbort(), ReportOutcome::Written);
  EXPECT_TRUE(sawBuilding);
  EXPECT_EQ(ReportLines().back(), "Finished...");
  // The shell opens the report path exactly once, and no other file is opened.
  EXPECT_EQ(fake.shell.Opened(), std::vector<std::string>{ReportPath()});
  EXPECT_FALSE(controls.building);
  EXPECT_TRUE(controls.mainEnabled);
  EXPECT_FALSE(session.Scan().ReportInProgress());
  EXPECT_EQ(prompts.shown.size(), 2u);  // the question only

  // The switches count: a build without processes has no process section.
  builder.sections.processes = false;
  EXPECT_EQ(builder.BuildOrAbort(), ReportOutcome::Written);
  EXPECT_EQ(Section(ReportLines(), "Running processes: ("), std::vector<std::string>{"<none>"});
}

TEST_F(FullReportTest, SecondClickDuringTheBuildAbortsIt) {
  RecordedReportControls controls;
  ReportBuilder builder(session, prompts, pump, controls);
  int clicks = 0;
  // The first pump seen while building plays a second click: the nested BuildOrAbort asks for the
  // abort and itself returns Aborted. The test clicks++ == 0 lets only that one click through.
  pump.onPump = [&](size_t) {
    if (builder.Building() && clicks++ == 0) {
      EXPECT_EQ(builder.BuildOrAbort(), ReportOutcome::Aborted);
    }
  };
  // The outer call, interrupted in the middle of its build, returns Aborted as well.
  EXPECT_EQ(builder.BuildOrAbort(), ReportOutcome::Aborted);
  EXPECT_EQ(clicks > 0, true);
  // Two prompts are expected: the build question and the information box about the abort.
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[1].text, "Log process aborted!");
  EXPECT_EQ(prompts.shown[1].kind, common::PromptKind::Information);
  const auto lines = ReportLines();
  // The partial file, or a missing one read as "<no file>", has no closing line.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Finished..."), lines.end());
  EXPECT_TRUE(fake.shell.Opened().empty());
  // After an abort, every control and flag is back to idle, as after a build that completed.
  EXPECT_FALSE(controls.building);
  EXPECT_TRUE(controls.mainEnabled);
  EXPECT_FALSE(session.Scan().ReportInProgress());
  EXPECT_FALSE(builder.Building());
}

TEST_F(FullReportTest, FileThatCannotBeWrittenEndsWithTheErrorBox) {
  // The session's folder does not exist, so the report file cannot be created there.
  app::Session elsewhere(fake.Get(), "C:\\No such folder\\");
  RecordedReportControls controls;
  ReportBuilder builder(elsewhere, prompts, pump, controls);
  EXPECT_EQ(builder.BuildOrAbort(), ReportOutcome::Failed);
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[1].text, "Error writing log file!");
  EXPECT_EQ(prompts.shown[1].kind, common::PromptKind::Error);
  // Exactly one disable and then a re-enable, so the failure path still gives the window back.
  EXPECT_EQ(controls.disabled, 1);
  EXPECT_TRUE(controls.mainEnabled);
  EXPECT_FALSE(controls.building);
  EXPECT_FALSE(elsewhere.Scan().ReportInProgress());
  EXPECT_TRUE(fake.shell.Opened().empty());
}

// A report written whole but not opened by the shell is not called a failed write: the
// user is told it is there, why it did not open, and where it is.
TEST_F(FullReportTest, WrittenButNotOpenedSaysSoWithTheReason) {
  // Makes every shell open fail with this reason text, which the message must carry.
  fake.shell.FailOpens("No application is associated with the specified file");
  RecordedReportControls controls;
  ReportBuilder builder(session, prompts, pump, controls);
  // NotOpened is an outcome of its own, separate from Failed, because the file was written
  // completely.
  EXPECT_EQ(builder.BuildOrAbort(), ReportOutcome::NotOpened);
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[1].entry, common::Msg::ReportNotOpened);
  EXPECT_EQ(prompts.shown[1].kind, common::PromptKind::Error);
  // The message joins the reason, a blank line made of two CR LF pairs, and the program-folder
  // path of Information.txt.
  EXPECT_EQ(prompts.shown[1].text,
            "The report was written, but could not be opened: No application is associated with "
            "the specified file\r\n\r\n" + session.ProgramFile("Information.txt"));
  EXPECT_EQ(ReportLines().back(), "Finished...");
  EXPECT_EQ(controls.disabled, 1);
  EXPECT_TRUE(controls.mainEnabled);
  EXPECT_FALSE(controls.building);
  EXPECT_FALSE(session.Scan().ReportInProgress());
}

// A real report on every machine: under Wine the real registry's Run key with a value of the
// test's own (removed afterwards), the real processes and the real inventory.
MORVANTA_CONTRACT_SUITE(FullReportOnMachine);

// A value of the test's own in HKEY_CURRENT_USER's Run key, there for the test's span.
class PlantedRunValue {
 public:
  // planted_ is true only when the key could be created and the write succeeded. Callers assert on
  // Planted before relying on the value.
  PlantedRunValue(platform::Registry& registry, std::string name, const std::string& data)
      : registry_(registry), name_(std::move(name)) {
    auto key = registry_.CreateKey(RegRoot::CurrentUser, kRun);
    planted_ = key && key->WriteValue(name_, RegValue::FromString(data));
  }
  // Deletes the value by name whenever the Run key opens with full access, whether or not the
  // constructor's write succeeded.
  ~PlantedRunValue() {
    if (auto key = registry_.OpenKey(RegRoot::CurrentUser, kRun, platform::RegAccess::All))
      key->DeleteValue(name_);
  }
  bool Planted() const { return planted_; }

 private:
  platform::Registry& registry_;
  std::string name_;
  bool planted_ = false;
};

// A value put back as it was afterwards: its old type and bytes, or no value.
class RestoredValue {
 public:
  // keyExisted_ tells a missing key apart from a key without the value. In both cases original_
  // stays empty.
  RestoredValue(testing::Machine& machine, RegRoot root, std::string key, std::string name)
      : machine_(machine), registry_(machine.Get().registry), root_(root), key_(std::move(key)),
        name_(std::move(name)) {
    if (auto k = registry_.OpenKey(root_, key_, platform::RegAccess::Read)) {
      keyExisted_ = true;
      original_ = k->ReadValue(name_);
    }
  }
  ~RestoredValue() {
    // A key that did not exist before is removed whole through the machine, taking with it
    // anything the test put there.
    if (!keyExisted_) {
      machine_.DeleteKeyTree(root_, key_);
      return;
    }
    // The key is reopened with the default access. When that fails, the value is left as the test
    // left it.
    auto k = registry_.OpenKey(root_, key_);
    if (!k) return;
    // The original type and bytes go back as one RegValue. With no original, the value is deleted
    // instead.
    if (original_)
      k->WriteValue(name_, *original_);
    else
      k->DeleteValue(name_);
  }
  const std::optional<RegValue>& Original() const { return original_; }

 private:
  testing::Machine& machine_;
  platform::Registry& registry_;
  RegRoot root_;
  std::string key_, name_;
  bool keyExisted_ = false;
  std::optional<RegValue> original_;
};

// A file put back as it was afterwards (or removed when there was none).
class RestoredFile {
 public:
  // Reads the whole file up front. A file that cannot be read is recorded as having no original.
  RestoredFile(platform::Files& files, std::string path) : files_(files), path_(std::move(path)) {
    original_ = files_.ReadAll(path_);
  }
  ~RestoredFile() {
    if (original_)
      files_.WriteAll(path_, original_->data(), original_->size());
    else
      files_.DeleteFile(path_);
  }
  // Returns an empty string when there was no file, so callers can append to the result without
  // checking first.
  std::string Text() const {
    return original_ ? std::string(original_->begin(), original_->end()) : std::string();
  }

 private:
  platform::Files& files_;
  std::string path_;
  std::optional<std::vector<uint8_t>> original_;
};

TEST_P(FullReportOnMachine, RealReportWithAPlantedRunValue) {
  auto p = P();
  // The folder ends in a backslash because the report path is built by appending kReportFileName
  // to it.
  const std::string folder = M().Scratch() + "\\";
  ASSERT_TRUE(p.files.WriteAll(folder + "RegBase.rgk", std::string("1\r\n1\r\n") + kRun + "\r\nRun\r\n"));
  const std::string program = M().ScratchPath("mvreport-agent.exe");
  ASSERT_TRUE(p.files.WriteAll(program, "MZ a program of the test's own, started by its Run value"));
  const std::string worm = M().ScratchPath("mvreport-worm.exe");
  ASSERT_TRUE(p.files.WriteAll(worm, "MZ a file the test's database names"));
  // The tag is appended to the name, as it is to every name this test plants.
  const std::string name = "MorvantaReport" + M().Tag();
  PlantedRunValue run(p.registry, name, program);
  ASSERT_TRUE(run.Planted());

  // A shortcut of the test's own in the user's Startup folder (the fake's made for it).
  const std::string shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  // Created before the Startup value may be repointed, so its destructor restores the user's own
  // setting.
  RestoredValue startupFolder(M(), RegRoot::CurrentUser, shellFolders, "Startup");
  std::string startupDir;
  if (startupFolder.Original()) startupDir = startupFolder.Original()->AsText();
  // Only a real machine that already has a Startup value keeps it. Otherwise a scratch Startup
  // folder is made and the value is pointed at it.
  if (startupDir.empty() || !M().IsReal()) {
    startupDir = M().ScratchPath("Startup");
    ASSERT_TRUE(p.files.CreateDirectory(startupDir));
    ASSERT_TRUE(p.registry.CreateKey(RegRoot::CurrentUser, shellFolders)
                    ->WriteValue("Startup", RegValue::FromString(startupDir)));
  }
  const std::string linkName = "mvreport" + M().Tag() + ".lnk";
  const std::string link = startupDir + "\\" + linkName;
  ASSERT_TRUE(M().CreateShortcut(link, program));
  // Declared after startupFolder, so the link is deleted before the Startup value is restored.
  struct LinkRemover {
    platform::Files& files;
    std::string path;
    ~LinkRemover() { files.DeleteFile(path); }
  } linkRemover{p.files, link};

  // A keyboard filter without its file, behind the class's own first name.
  RestoredValue filters(M(), RegRoot::LocalMachine, inspect::kKeyboardClassKey, "UpperFilters");
  ASSERT_TRUE(p.registry.CreateKey(RegRoot::LocalMachine, inspect::kKeyboardClassKey)
                  ->WriteValue("UpperFilters", RegValue::FromMultiString({"kbdclass", "mvrptflt"})));

  // A Win.ini run line.
  const std::string winIni = p.folders.WindowsDirectory() + "\\win.ini";
  RestoredFile restoredWinIni(p.files, winIni);
  // Appends a fresh [windows] section with a run line to the existing text, which restoredWinIni
  // writes back afterwards.
  ASSERT_TRUE(p.files.WriteAll(winIni, restoredWinIni.Text() + "\r\n[windows]\r\nrun=" + program + "\r\n"));

  // A service of the test's own, stopped.
  const std::string servicePath = "\"" + M().HelperPath("test_service.exe") + "\" MorvantaReportSvc";
  testing::ScopedService service(M(), {"MorvantaReportSvc", "Morvanta Report Service",
                                              servicePath, platform::StartType::Manual});
  ASSERT_TRUE(service.Created());

  app::Session session(p, folder);
  const std::string db = "Thursday, 10.12.2026, Upd 0042   \r\n/0/[Worm.Planted]:" + worm + "\r\n_end\r\n";
  session.Database().SetText(std::vector<uint8_t>(db.begin(), db.end()));
  common::ScriptedPrompts prompts{false};
  common::NoMessages pump;
  ReportFile file(p.files);
  HeadlessReportPages pages(session, file, prompts, pump);
  const std::string path = folder + kReportFileName;
  ASSERT_EQ(WriteFullReport(session, {}, file, pages, pump, path), ReportOutcome::Written);

  const auto bytes = p.files.ReadAll(path);
  ASSERT_TRUE(bytes);
  const auto lines = SplitLines(std::string(bytes->begin(), bytes->end()));
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[0], std::string(update::kProgramVersion) + " full information log file.");
  // Only the date is compared. The time part is cut from the line itself after the last " on ",
  // because it depends on when the report ran.
  EXPECT_EQ(lines[1], "Generated at: " + p.system.ShortDateText() + " on " + lines[1].substr(lines[1].rfind(" on ") + 4));
  EXPECT_EQ(lines[2], app::OsDisplayName(p));
  // Only the first maker line is checked here.
  EXPECT_EQ(lines[3], kReportMakerLines[0]);
  EXPECT_EQ(lines.back(), "Finished...");

  // Exactly four lines are expected, because the planted worm is the only file the test's database
  // names.
  EXPECT_EQ(Section(lines, "You have some"),
            (std::vector<std::string>{"You have some viruses in your computer.",
                                      "Please Scan your computer with Morvanta Pro to remove discovered viruses.",
                                      "Virus list:", "Infected with Worm.Planted - File " + worm}));
  // The startup section holds the planted value and its data.
  const auto startup = Section(lines, "Startup files:");
  const auto at = std::find(startup.begin(), startup.end(), "HKEY_CURRENT_USER\\" + std::string(kRun) + "\\" + name);
  ASSERT_NE(at, startup.end()) << ::testing::PrintToString(startup);
  ASSERT_NE(at + 1, startup.end());
  EXPECT_EQ(*(at + 1), "[" + program + "]");
  // The inventory lists the program with its digest and size.
  const auto detail = Section(lines, "Detail report: (");
  ASSERT_GT(detail.size(), 1u);
  // The heading's count must equal the number of rows under it.
  EXPECT_EQ(detail[0], "Detail report: (" + std::to_string(detail.size() - 1) + ")");
  EXPECT_TRUE(std::any_of(detail.begin(), detail.end(), [&](const std::string& l) {
    // Compared in lower case because the inventory writes paths lower-cased, as the fake test
    // shows with AsciiLower(agent).
    return platform::StartsWith(platform::AsciiLower(l), platform::AsciiLower("RegRun " + program + "["));
  })) << ::testing::PrintToString(detail);
  // The count of each counted section is its number of rows.
  const auto processes = Section(lines, "Running processes: (");
  EXPECT_EQ(processes[0], "Running processes: (" + std::to_string(processes.size() - 1) + ")");
  auto has = [&](const std::vector<std::string>& section, const std::string& line) {
    return std::any_of(section.begin(), section.end(),
                       [&](const std::string& l) { return platform::EqualsNoCase(l, line); });
  };
  const auto startupFolders = Section(lines, "Startup folder: (");
  // Each startup-folder entry takes two rows, a name and a command, so the count is half the rows.
  // For example, a heading and four rows give (5 - 1) / 2 = 2.
  EXPECT_EQ(startupFolders[0],
            "Startup folder: (" + std::to_string((startupFolders.size() - 1) / 2) + ")");
  const auto named = std::find(startupFolders.begin(), startupFolders.end(), "Startup name: " + linkName);
  ASSERT_NE(named, startupFolders.end()) << ::testing::PrintToString(startupFolders);
  ASSERT_NE(named + 1, startupFolders.end());
  // Compared without case, since the command may differ in letter case from the path given to the
  // shortcut.
  EXPECT_TRUE(platform::EqualsNoCase(*(named + 1), "Command: " + program)) << *(named + 1);
  const auto win = Section(lines, "Win.ini Startup: (");
  EXPECT_EQ(win[0], "Win.ini Startup: (" + std::to_string(win.size() - 1) + ")");
  EXPECT_TRUE(has(win, "Path: run=" + program)) << ::testing::PrintToString(win);
  const auto drivers = Section(lines, "Keyboard drivers: (");
  // Five lines: the heading plus a Name/Path pair for kbdclass and for the planted filter.
  ASSERT_EQ(drivers.size(), 5u) << ::testing::PrintToString(drivers);
  EXPECT_EQ(drivers[0], "Keyboard drivers: (2)");
  EXPECT_EQ(drivers[1], "Name: kbdclass");  // its path is the machine's own
  EXPECT_EQ(drivers[3], "Name: mvrptflt");
  EXPECT_EQ(drivers[4], "Path: File not found (No file)");
  const auto services = Section(lines, "Services: (");
  // Services also take two rows each, so the count is half the rows after the heading.
  EXPECT_EQ(services[0], "Services: (" + std::to_string((services.size() - 1) / 2) + ")");
  const auto svc = std::find(services.begin(), services.end(),
                             "Service Name: Morvanta Report Service [Stopped], ");
  ASSERT_NE(svc, services.end()) << ::testing::PrintToString(services);
  ASSERT_NE(svc + 1, services.end());
  EXPECT_EQ(*(svc + 1), "Path: " + servicePath);
  // The report is removed only when every fatal assertion above has passed.
  p.files.DeleteFile(path);
}

// A key made read-only for the test's span, its access given back before anything planted
// in it is taken away again.
class ReadOnlyKey {
 public:
  ReadOnlyKey(testing::Machine& machine, RegRoot root, std::string path)
      : machine_(machine), root_(root), path_(std::move(path)) {
    // made_ records whether the lock took effect, so the destructor gives back only access it
    // actually took away.
    made_ = machine_.MakeKeyReadOnly(root_, path_);
  }
  ~ReadOnlyKey() {
    if (made_) machine_.RestoreKeyAccess(root_, path_);
  }
  bool Made() const { return made_; }

 private:
  testing::Machine& machine_;
  RegRoot root_;
  std::string path_;
  bool made_ = false;
};

// A file of the test's own in a folder of its own below `parent`, both removed afterwards.
class PlantedFile {
 public:
  // folder_ is declared before path_, so it is initialised first and path_ can be built from it.
  PlantedFile(platform::Files& files, const std::string& parent, const std::string& folder,
              const std::string& name, const std::string& content)
      : files_(files), folder_(parent + "\\" + folder), path_(folder_ + "\\" + name) {
    // MakeParents creates the folders between parent and the file. planted_ is true only when that
    // step and the write both succeed.
    planted_ = testing::MakeParents(files_, parent, path_) && files_.WriteAll(path_, content);
  }
  ~PlantedFile() {
    // The file is deleted before its folder, since the folder must be empty before it can be
    // removed.
    files_.DeleteFile(path_);
    files_.RemoveDirectory(folder_);
  }
  bool Planted() const { return planted_; }
  const std::string& Path() const { return path_; }

 private:
  platform::Files& files_;
  std::string folder_, path_;
  bool planted_ = false;
};

// Writes a report with its own headless session into folder, returns its text and deletes the file
// after reading. An unwritten report gives "<not written>" and an unreadable one gives "<not
// read>". SplitLines turns either marker into a single line ending in "<no CR LF>".
std::string ReportOf(testing::Machine& machine, const std::string& folder, ReportSections sections) {
  auto p = machine.Get();
  app::Session session(p, folder);
  common::ScriptedPrompts prompts{false};
  common::NoMessages pump;
  ReportFile file(p.files);
  HeadlessReportPages pages(session, file, prompts, pump);
  const std::string path = folder + kReportFileName;
  if (WriteFullReport(session, sections, file, pages, pump, path) != ReportOutcome::Written)
    return "<not written>";
  const auto bytes = p.files.ReadAll(path);
  p.files.DeleteFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<not read>";
}

// A standard user's report: HKLM's RunOnce and Shell Folders readable but not writable, and
// still every value of them in the report.
TEST_P(FullReportOnMachine, KeysReadableButNotWritableAreReportedWhole) {
  auto p = P();
  const std::string folder = M().Scratch() + "\\";
  const std::string once = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  const std::string shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  ASSERT_TRUE(p.files.WriteAll(folder + "RegBase.rgk", "1\r\n2\r\n" + once + "\r\nRunOnce\r\n"));
  const std::string program = M().ScratchPath("mvonce.exe");
  ASSERT_TRUE(p.files.WriteAll(program, "MZ a program the machine starts once"));
  const std::string name = "MorvantaOnce" + M().Tag();
  // Restores HKLM RunOnce afterwards. It is declared before the two locks, so they are destroyed
  // first and give write access back before the value is put back.
  RestoredValue onceValue(M(), RegRoot::LocalMachine, once, name);
  ASSERT_TRUE(p.registry.CreateKey(RegRoot::LocalMachine, once)
                  ->WriteValue(name, RegValue::FromString(program + " /q")));
  const std::string allStartup = M().ScratchPath("All Startup");
  ASSERT_TRUE(p.files.CreateDirectory(allStartup));
  const std::string linkName = "mvonce" + M().Tag() + ".lnk";
  ASSERT_TRUE(M().CreateShortcut(allStartup + "\\" + linkName, program));
  RestoredValue commonStartup(M(), RegRoot::LocalMachine, shellFolders, "Common Startup");
  ASSERT_TRUE(p.registry.CreateKey(RegRoot::LocalMachine, shellFolders)
                  ->WriteValue("Common Startup", RegValue::FromString(allStartup)));
  ReadOnlyKey lockedOnce(M(), RegRoot::LocalMachine, once);
  ReadOnlyKey lockedFolders(M(), RegRoot::LocalMachine, shellFolders);
  ASSERT_TRUE(lockedOnce.Made());
  ASSERT_TRUE(lockedFolders.Made());
  // Proves the lock took effect: the key can no longer be opened with full access.
  ASSERT_FALSE(p.registry.OpenKey(RegRoot::LocalMachine, once, platform::RegAccess::All));

  // Only the first switch is on. ReportOf's text is split the same way the fake tests split the
  // file.
  const auto lines = SplitLines(ReportOf(M(), folder, {true, false, false, false}));
  const auto startup = Section(lines, "Startup files:");
  const auto at = std::find(startup.begin(), startup.end(), "HKEY_LOCAL_MACHINE\\" + once + "\\" + name);
  ASSERT_NE(at, startup.end()) << ::testing::PrintToString(lines);
  ASSERT_NE(at + 1, startup.end());
  EXPECT_EQ(*(at + 1), "[" + program + " /q]");
  const auto folders = Section(lines, "Startup folder: (");
  const auto link = std::find(folders.begin(), folders.end(), "Startup name: " + linkName);
  ASSERT_NE(link, folders.end()) << ::testing::PrintToString(folders);
  EXPECT_TRUE(platform::EqualsNoCase(*(link + 1), "Command: " + program)) << *(link + 1);
  const auto detail = Section(lines, "Detail report: (");
  EXPECT_TRUE(std::any_of(detail.begin(), detail.end(), [&](const std::string& l) {
    return platform::StartsWith(platform::AsciiLower(l), platform::AsciiLower("RegRun " + program + "[")) &&
           platform::EndsWith(l, "][36]");
  })) << ::testing::PrintToString(detail);
  // The link is removed explicitly; the scratch folder that holds it is not touched here.
  p.files.DeleteFile(allStartup + "\\" + linkName);
}

// The forms Windows writes, in a Run value and a service's image path, are hashed and
// sized in the inventory; a value's CR LF is written out in the report, on its own line.
TEST_P(FullReportOnMachine, WindowsFormsAreHashedAndLineBreaksWrittenOut) {
  auto p = P();
  const std::string folder = M().Scratch() + "\\";
  ASSERT_TRUE(p.files.WriteAll(folder + "RegBase.rgk", std::string("1\r\n1\r\n") + kRun + "\r\nRun\r\n"));
  const std::string windows = p.folders.WindowsDirectory();
  const std::string system = p.folders.SystemDirectory();
  // The fake has no programs of its own: it gets the two the real system brings.
  if (!M().IsReal()) {
    // MakeParents from C: creates the chain of system folders for notepad.exe. svchost.exe then
    // goes into the same folder.
    ASSERT_TRUE(testing::MakeParents(p.files, "C:", system + "\\notepad.exe"));
    ASSERT_TRUE(p.files.WriteAll(system + "\\notepad.exe", "MZ the system's notepad"));
    ASSERT_TRUE(p.files.WriteAll(system + "\\svchost.exe", "MZ the system's service host"));
  }
  const std::string tag = "MvForms" + M().Tag();
  const std::string programFiles = p.system.ExpandEnvironment("%ProgramFiles%");
  const std::string appData = p.system.ExpandEnvironment("%APPDATA%");
  const std::string temp = p.system.ExpandEnvironment("%TEMP%");
  // Concatenating the three results and finding no percent sign shows that each variable was
  // expanded.
  ASSERT_EQ((programFiles + appData + temp).find('%'), std::string::npos);
  if (!M().IsReal()) {
    // In the fake, the three folders are made by creating the parents of a dummy child "x" in each
    // of them.
    for (const std::string& f : {programFiles, appData, temp})
      ASSERT_TRUE(testing::MakeParents(p.files, "C:", f + "\\x"));
  }
  PlantedFile inProgramFiles(p.files, programFiles, tag, "x.exe", "MZ in Program Files");
  PlantedFile inAppData(p.files, appData, tag, "svc.exe", "MZ in the roaming application data");
  PlantedFile inTemp(p.files, temp, tag, "a.exe", "MZ in the temporary folder");
  ASSERT_TRUE(inProgramFiles.Planted() && inAppData.Planted() && inTemp.Planted());

  // Each case pairs a Run value's data with the file the inventory must resolve it to. The data
  // uses the forms Windows writes: a variable, a quoted path with an argument, or a trailing
  // option.
  const struct {
    std::string name, data, file;
  } values[] = {
      {tag + "Pad", "%SystemRoot%\\system32\\notepad.exe", system + "\\notepad.exe"},
      {tag + "App", "\"%ProgramFiles%\\" + tag + "\\x.exe\" -x", inProgramFiles.Path()},
      {tag + "Roam", "%APPDATA%\\" + tag + "\\svc.exe /run", inAppData.Path()},
      {tag + "Temp", "%TEMP%\\" + tag + "\\a.exe", inTemp.Path()},
  };
  // Held through unique_ptr because PlantedRunValue has a destructor and no move constructor.
  // Growing the vector would copy the elements and destroy the old copies, which would delete the
  // planted values early.
  std::vector<std::unique_ptr<PlantedRunValue>> planted;
  for (const auto& v : values) {
    planted.push_back(std::make_unique<PlantedRunValue>(p.registry, v.name, v.data));
    ASSERT_TRUE(planted.back()->Planted()) << v.name;
  }
  // Unlike the fake test's value, this data has no bracketed part, but the same rule holds: its CR
  // LF must be written out as text.
  const std::string forged = "c:\\x.exe\r\nHKEY_LOCAL_MACHINE\\" + std::string(kRun) + "\\Antivirus";
  PlantedRunValue forgedValue(p.registry, tag + "Forged", forged);
  ASSERT_TRUE(forgedValue.Planted());
  const std::string serviceName = "MvFormsSvc" + M().Tag();
  // The image path uses %SystemRoot% and a -k argument, and it must resolve to svchost.exe in the
  // system folder.
  testing::ScopedService service(M(), {serviceName, "Morvanta Forms Service",
                                              "%SystemRoot%\\system32\\svchost.exe -k mvgroup",
                                              platform::StartType::Manual});
  ASSERT_TRUE(service.Created());

  const auto lines = SplitLines(ReportOf(M(), folder, {true, true, false, false}));
  const auto detail = Section(lines, "Detail report: (");
  // Matches a line that starts with kind, the lower-cased file path and "[", then checks the rest
  // of it. For example, the 19-byte Program Files file must leave a rest of 32 characters followed
  // by "][19]", so substr(34) is "19]".
  auto listed = [&](const std::string& kind, const std::string& file) {
    const std::string prefix = platform::AsciiLower(kind + file + "[");
    return std::any_of(detail.begin(), detail.end(), [&](const std::string& l) {
      if (!platform::StartsWith(platform::AsciiLower(l), prefix)) return false;
      // "[" 32 hex digits "][" size "]", the size that of the file.
      const std::string rest = l.substr(prefix.size());
      auto size = p.files.Open(file, platform::OpenMode::Read);
      // The test rest.size() > 34 keeps substr(32, 2) and substr(34) in range. The file is opened
      // only to read its actual size.
      return rest.size() > 34 && rest.substr(32, 2) == "][" && size &&
             rest.substr(34) == std::to_string(size->Size()) + "]";
    });
  };
  for (const auto& v : values)
    EXPECT_TRUE(listed("RegRun ", v.file)) << v.data << "\n" << ::testing::PrintToString(detail);
  // The service's image path is listed under the kind "Service ".
  EXPECT_TRUE(listed("Service ", system + "\\svchost.exe")) << ::testing::PrintToString(detail);

  const std::string run = "HKEY_CURRENT_USER\\" + std::string(kRun) + "\\";
  const auto startup = Section(lines, "Startup files:");
  const auto at = std::find(startup.begin(), startup.end(), run + tag + "Forged");
  ASSERT_NE(at, startup.end()) << ::testing::PrintToString(startup);
  EXPECT_EQ(*(at + 1), "[c:\\x.exe\\r\\nHKEY_LOCAL_MACHINE\\" + std::string(kRun) + "\\Antivirus]");
  // Every line of the file is checked, as in the fake test.
  for (const auto& line : lines)
    EXPECT_NE(line, "HKEY_LOCAL_MACHINE\\" + std::string(kRun) + "\\Antivirus");
}

}  // namespace
}  // namespace morvanta::runs
