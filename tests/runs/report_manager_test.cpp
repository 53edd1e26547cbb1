// The Report Manager's rows and actions on the fake machine: the six kinds in the window's
// order, the size column, the colours, the context menus the rows choose and every action
// with the steps it tells; then, on every machine, ending the one program of a name that runs
// from two folders, a deletion that fails halfway, a command that is no file, and under Wine
// deleting the file of a running service.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "contract_test.h"
#include "common/memory_views.h"
#include "inspect/services.h"
#include "platform/fake/fake_platform.h"
#include "platform/text.h"
#include "runs/full_report.h"
#include "runs/report_manager.h"
#include "scoped_service.h"

namespace morvanta::runs {
namespace {

using platform::RegRoot;
using platform::RegValue;

constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class ReportRows : public ::testing::Test {
 protected:
  ReportRows() : session(fake.Get(), "C:\\Program\\") {
    auto& files = fake.files;
    files.PutFile("C:\\Program\\RegBase.rgk", std::string("1\r\n1\r\n") + kRun + "\r\nRun\r\n");
    files.PutFile("C:\\Tools\\agent.exe", "MZ agent!");
    files.PutFile("C:\\Tools\\empty.exe", "");
    agentPid = fake.processes.AddProcess("agent.exe", std::string("C:\\Tools\\agent.exe"));
    fake.processes.AddProcess("gone.exe", std::string("C:\\Tools\\gone.exe"));  // no file: no row
    auto run = fake.registry.CreateKey(RegRoot::CurrentUser, kRun);
    run->WriteValue("agent", RegValue::FromString("C:\\Tools\\agent.exe /tray"));
    run->WriteValue("flags", RegValue::FromDword(1));  // not text: no row
    run->WriteValue("empty", RegValue::FromString("C:\\Tools\\empty.exe"));
    fake.registry.CreateKey(RegRoot::CurrentUser,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")
        ->WriteValue("Startup", RegValue::FromString("C:\\Startup"));
    files.CreateDirectory("C:\\Startup");
    fake.shell.CreateShortcut("C:\\Startup\\Agent.lnk", "C:\\Tools\\agent.exe");
    fake.services.Create({"mvsvc", "Morvanta Test Service", "C:\\Tools\\svc.exe"});
    files.PutFile("C:\\Tools\\svc.exe", "MZ service");
    files.PutFile("C:\\windows\\system.ini", "[boot]\r\nload=c:\\tools\\agent.exe\r\n");
    session.Lists().Reload(pump, prompts);
  }
  bool Running(uint32_t pid) {
    const auto snapshot = fake.processes.Snapshot();
    return snapshot && std::any_of(snapshot->begin(), snapshot->end(),
                                   [&](const platform::ProcessEntry& e) { return e.pid == pid; });
  }
  std::vector<std::string> Kinds(const std::vector<ReportRow>& rows) {
    std::vector<std::string> kinds;
    for (const auto& r : rows) kinds.push_back(r.kind);
    return kinds;
  }

  platform::fake::FakePlatform fake;
  app::Session session;
  common::ScriptedPrompts prompts{false};
  common::CountingPump pump;
  uint32_t agentPid = 0;
};

TEST_F(ReportRows, EveryKindInTheWindowsOrder) {
  const auto rows = BuildReportRows(session, pump);
  // No autostart place of the registry holds anything on this machine.
  EXPECT_EQ(Kinds(rows), (std::vector<std::string>{"Proc", "RegStartup", "RegStartup", "Startup",
                                                   "Service", "System.ini"}));
  ASSERT_EQ(rows.size(), 6u);
  const std::string key = std::string("HKEY_CURRENT_USER\\") + kRun + "\\";
  const ReportRow expected[] = {
      {"Proc", "C:\\Tools\\agent.exe", "9", "", ""},
      // The data as stored, sized by the file it names: a command with arguments too.
      {"RegStartup", "C:\\Tools\\agent.exe /tray", "9", key, "c:\\tools\\agent.exe"},
      {"RegStartup", "C:\\Tools\\empty.exe", "0", key, "c:\\tools\\empty.exe"},
      {"Startup", "c:\\tools\\agent.exe", "9", "", ""},
      {"Service", "c:\\tools\\svc.exe", "10", "", ""},
      {"System.ini", "c:\\tools\\agent.exe", "9", "", ""},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].kind, expected[i].kind) << i;
    EXPECT_TRUE(platform::EqualsNoCase(rows[i].path, expected[i].path)) << rows[i].path;
    EXPECT_EQ(rows[i].size, expected[i].size) << rows[i].path;
    EXPECT_EQ(rows[i].key, expected[i].key) << rows[i].path;
    EXPECT_TRUE(platform::EqualsNoCase(rows[i].file, expected[i].file)) << rows[i].file;
  }
  EXPECT_GE(pump.calls, 3u);  // before each row of the windows' lists
}

TEST_F(ReportRows, ColoursOfTheCells) {
  const ReportRow present{"RegStartup", "C:\\Tools\\empty.exe", "0", "", "C:\\Tools\\empty.exe"};
  // A command naming no file: nothing resolved.
  const ReportRow command{"RegStartup", "C:\\Tools\\missing.exe /tray", "0", "", ""};
  const ReportRow sized{"Proc", "C:\\Tools\\agent.exe", "9", "", ""};
  platform::Files& files = fake.files;
  // The size "0": red when its file is there (empty or unreadable), blue when not.
  EXPECT_EQ(ColoursOf(files, present, false, kSizeColumn), (CellColours{false, CellText::EmptyFile}));
  EXPECT_EQ(ColoursOf(files, command, false, kSizeColumn), (CellColours{false, CellText::MissingFile}));
  EXPECT_EQ(ColoursOf(files, sized, false, kSizeColumn), (CellColours{false, CellText::Normal}));
  // Only the size cell: the kind, path and key of the same rows in the text colour.
  for (const ReportRow* row : {&present, &command, &sized})
    for (int column : {kKindColumn, kPathColumn, kKeyColumn}) {
      EXPECT_EQ(ColoursOf(files, *row, false, column), (CellColours{false, CellText::Normal}))
          << row->path << ", column " << column;
      EXPECT_EQ(ColoursOf(files, *row, true, column), (CellColours{true, CellText::Normal}))
          << row->path << ", column " << column;
    }
  // Ticked: yellow in every cell whatever the size, the size keeping its colour.
  EXPECT_EQ(ColoursOf(files, present, true, kSizeColumn), (CellColours{true, CellText::EmptyFile}));
  EXPECT_EQ(ColoursOf(files, command, true, kSizeColumn), (CellColours{true, CellText::MissingFile}));
  EXPECT_EQ(ColoursOf(files, sized, true, kSizeColumn), (CellColours{true, CellText::Normal}));
}

// Values in the forms Windows writes, with variables and arguments: sized, like the
// autoruns list, by the file they name, the data kept as stored.
TEST_F(ReportRows, StartupValuesWithVariablesAreSizedByTheirFile) {
  fake.files.PutFile("C:\\windows\\system32\\mvhost.exe", "MZ a service host");
  fake.files.CreateDirectory("C:\\Program Files\\My App");
  fake.files.PutFile("C:\\Program Files\\My App\\mvapp.exe", "MZ an app");
  auto run = fake.registry.OpenKey(RegRoot::CurrentUser, kRun, platform::RegAccess::All);
  run->WriteValue("host", RegValue::FromString("%SystemRoot%\\system32\\mvhost.exe -k group",
                                               platform::RegType::ExpandString));
  run->WriteValue("app", RegValue::FromString("%ProgramFiles%\\My App\\mvapp.exe -x",
                                              platform::RegType::ExpandString));
  const auto rows = BuildReportRows(session, pump);
  const struct {
    std::string data, size, file;
  } cases[] = {
      {"%SystemRoot%\\system32\\mvhost.exe -k group", "17", "c:\\windows\\system32\\mvhost.exe"},
      {"%ProgramFiles%\\My App\\mvapp.exe -x", "9", "c:\\program files\\my app\\mvapp.exe"},
  };
  for (const auto& c : cases) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const ReportRow& r) {
      return r.kind == "RegStartup" && r.path == c.data;
    });
    ASSERT_NE(row, rows.end()) << c.data;
    EXPECT_EQ(row->size, c.size) << c.data;
    EXPECT_TRUE(platform::EqualsNoCase(row->file, c.file)) << row->file;
    EXPECT_EQ(ColoursOf(fake.files, *row, false, kSizeColumn), (CellColours{false, CellText::Normal}));
  }
}

TEST_F(ReportRows, ContextMenusChosenByTheRows) {
  const ReportRow proc{"Proc", "a", "1", "", ""}, value{"RegStartup", "b", "1", "k", "b"},
      service{"Service", "c", "1", "", ""}, other{"Clsid", "d", "1", "", ""};
  EXPECT_EQ(MenuOfSelection(proc), ReportMenu::Process);
  EXPECT_EQ(MenuOfSelection(value), ReportMenu::StartupValue);
  EXPECT_EQ(MenuOfSelection(service), ReportMenu::Service);
  EXPECT_EQ(MenuOfSelection(other), ReportMenu::General);

  const struct {
    std::vector<const ReportRow*> ticked;
    ReportMenu menu;
  } cases[] = {
      {{}, ReportMenu::General},
      {{&proc}, ReportMenu::Process},
      {{&proc, &proc}, ReportMenu::Process},
      {{&value}, ReportMenu::StartupValue},
      {{&proc, &value}, ReportMenu::General},  // one of each leaves the general menu
      {{&value, &proc}, ReportMenu::General},
      {{&proc, &value, &proc}, ReportMenu::Process},
      {{&proc, &service}, ReportMenu::General},  // any other kind ends the walk
      {{&service}, ReportMenu::General},         // never the service menu this way
      {{&other, &proc}, ReportMenu::General},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(MenuOfTicked(cases[i].ticked), cases[i].menu) << "case " << i;
}

// The actions over the table as the window shows it, each row ticked or selected by hand.
class ReportActions : public ReportRows {
 protected:
  ReportActions() : manager(session, {table, prompts, pump, steps}) {}
  int RowOf(const std::string& kind, const std::string& path) {
    for (int row = 0; row < table.RowCount(); ++row)
      if (const ReportRow* r = manager.RowAt(row); r && r->kind == kind && platform::EqualsNoCase(r->path, path))
        return row;
    return -1;
  }
  bool ValueThere(const std::string& name) {
    auto key = fake.registry.OpenKey(RegRoot::CurrentUser, kRun, platform::RegAccess::Read);
    return key && key->ReadValue(name).has_value();
  }
  std::vector<std::string> Seen() const { return prompts.Texts(); }

  common::MemoryCheckList table;
  common::MemoryLog steps;
  ReportManager manager;
};

TEST_F(ReportActions, DeleteSelectedEndsDeletesAndRemovesTheValues) {
  manager.Refresh();
  const int row = RowOf("Proc", "C:\\Tools\\agent.exe");
  ASSERT_GE(row, 0);
  table.SetChecked(row, true);

  prompts.Answer({false});  // No: nothing happens
  manager.DeleteSelected();
  EXPECT_TRUE(fake.files.Exists("C:\\Tools\\agent.exe"));
  EXPECT_EQ(Seen(), std::vector<std::string>{"Do you want to delete selected items?"});

  prompts.Answer({true});
  manager.DeleteSelected();
  EXPECT_FALSE(fake.files.Exists("C:\\Tools\\agent.exe"));
  auto snapshot = fake.processes.Snapshot();
  ASSERT_TRUE(snapshot);
  for (const auto& e : *snapshot) EXPECT_FALSE(platform::EqualsNoCase(e.exeName, "agent.exe"));
  EXPECT_FALSE(ValueThere("agent"));  // its startup value went with it
  EXPECT_TRUE(ValueThere("empty"));
  EXPECT_EQ(RowOf("Proc", "C:\\Tools\\agent.exe"), -1);
  EXPECT_EQ(Seen().size(), 2u);  // no error box
  EXPECT_EQ(steps.lines,
            (std::vector<std::string>{
                "Process " + std::to_string(agentPid) + " ended: C:\\Tools\\agent.exe",
                std::string("Startup value HKEY_CURRENT_USER\\") + kRun + "\\agent deleted.",
                "File deleted: C:\\Tools\\agent.exe"}));
}

// With nothing ticked (and for the row menus nothing selected) there is nothing to ask
// about: the user is told so, and no file is touched.
TEST_F(ReportActions, NothingSelectedAsksNothing) {
  const struct {
    const char* name;
    void (ReportManager::*act)();
  } actions[] = {
      {"Delete selected", &ReportManager::DeleteSelected},
      {"Delete proceses", &ReportManager::DeleteProcesses},
      {"startup-value Delete files", &ReportManager::DeleteFiles},
      {"service Delete file", &ReportManager::DeleteServiceFile},
  };
  for (const auto& a : actions) {
    SCOPED_TRACE(a.name);
    manager.Refresh();
    prompts.shown.clear();
    prompts.Answer({true});
    (manager.*a.act)();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].entry, common::Msg::NothingSelected);
    EXPECT_EQ(prompts.shown[0].text, "Nothing is selected.");
    EXPECT_TRUE(fake.files.Exists("C:\\Tools\\agent.exe"));
    EXPECT_GE(RowOf("Proc", "C:\\Tools\\agent.exe"), 0);
  }
}

// The value goes, the file stays: the box and the steps say both, and why the file stayed.
TEST_F(ReportActions, ADeletionThatFailsHalfwayTellsEachStep) {
  auto held = fake.files.Open("C:\\Tools\\agent.exe", platform::OpenMode::Read);
  ASSERT_TRUE(held);
  // Of its name, unreadable: left alone.
  const uint32_t unread = fake.processes.AddProcess("agent.exe", std::nullopt);
  manager.Refresh();
  const int row = RowOf("Proc", "C:\\Tools\\agent.exe");
  ASSERT_GE(row, 0);
  table.SetChecked(row, true);
  prompts.Answer({true});
  manager.DeleteSelected();
  EXPECT_FALSE(ValueThere("agent"));
  EXPECT_TRUE(fake.files.Exists("C:\\Tools\\agent.exe"));
  const std::vector<std::string> told = {
      "Process " + std::to_string(agentPid) + " ended: C:\\Tools\\agent.exe",
      "Process " + std::to_string(unread) +
          " (agent.exe) left running, its image path cannot be read (Access is denied.)",
      std::string("Startup value HKEY_CURRENT_USER\\") + kRun + "\\agent deleted.",
      "File not deleted (The process cannot access the file because it is being used by another "
      "process.): C:\\Tools\\agent.exe"};
  EXPECT_EQ(steps.lines, told);
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[1].kind, common::PromptKind::Error);
  std::string box = "Cannot delete file C:\\Tools\\agent.exe.";
  for (const std::string& step : told) box += "\r\n" + step;
  EXPECT_EQ(prompts.shown[1].text, box);
  EXPECT_EQ(RowOf("Proc", "C:\\Tools\\agent.exe"), row);  // the row stays
}

TEST_F(ReportActions, ACommandWithArgumentsIsNeverGuessedAndFailsAfterTheRetries) {
  manager.Refresh();
  const int row = RowOf("RegStartup", "C:\\Tools\\agent.exe /tray");
  ASSERT_GE(row, 0);
  EXPECT_EQ(manager.SelectItem(row), ReportMenu::StartupValue);
  table.SetChecked(row, true);
  const uint32_t before = fake.system.TickCount();
  prompts.Answer({true});
  manager.DeleteFiles();
  EXPECT_GT(fake.system.TickCount() - before, 4000u);  // the whole retry time
  EXPECT_EQ(Seen(), (std::vector<std::string>{"Do you want to delete selected files?",
                                              "Cannot delete file C:\\Tools\\agent.exe /tray.\r\n"
                                              "File not deleted, no file has this name: "
                                              "C:\\Tools\\agent.exe /tray"}));
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[1].kind, common::PromptKind::Error);
  EXPECT_TRUE(fake.files.Exists("C:\\Tools\\agent.exe"));  // the program the command names stays
  ASSERT_EQ(RowOf("RegStartup", "C:\\Tools\\agent.exe /tray"), row);
  EXPECT_TRUE(table.IsChecked(row));  // still ticked
}

TEST_F(ReportActions, AFileHeldOpenStaysAndTheWalkGoesOn) {
  manager.Refresh();
  auto held = fake.files.Open("C:\\Tools\\svc.exe", platform::OpenMode::Read);
  ASSERT_TRUE(held);
  const int service = RowOf("Service", "C:\\Tools\\svc.exe");
  const int empty = RowOf("RegStartup", "C:\\Tools\\empty.exe");
  ASSERT_GE(service, 0);
  ASSERT_GE(empty, 0);
  table.SetChecked(service, true);
  table.SetChecked(empty, true);
  prompts.Answer({true});
  manager.DeleteSelected();
  EXPECT_TRUE(fake.files.Exists("C:\\Tools\\svc.exe"));
  EXPECT_FALSE(fake.files.Exists("C:\\Tools\\empty.exe"));
  EXPECT_EQ(prompts.CountOf(common::Msg::None), 2u);  // the question and one error box
  EXPECT_TRUE(platform::StartsWith(Seen().back(), "Cannot delete file c:\\tools\\svc.exe.\r\n"))
      << Seen().back();
  EXPECT_GE(RowOf("Service", "C:\\Tools\\svc.exe"), 0);
  EXPECT_EQ(RowOf("RegStartup", "C:\\Tools\\empty.exe"), -1);
}

TEST_F(ReportActions, TerminateEndsTheSelectedProgramNotAnotherOfItsName) {
  // The fixture's agent runs from the Tools folder; another copy runs from Other.
  fake.files.PutFile("C:\\Other\\agent.exe", "MZ another agent");
  const auto other = fake.processes.Start("C:\\Other\\agent.exe");
  ASSERT_TRUE(other);
  manager.Refresh();
  const int row = RowOf("Proc", "C:\\Tools\\agent.exe");
  ASSERT_GE(row, 0);
  EXPECT_EQ(manager.SelectItem(row), ReportMenu::Process);
  manager.TerminateProcesses();  // nothing ticked: the selected row
  EXPECT_FALSE(Running(agentPid));
  EXPECT_TRUE(Running(*other));
  EXPECT_EQ(RowOf("Proc", "C:\\Tools\\agent.exe"), -1);
  EXPECT_GE(RowOf("Proc", "C:\\Other\\agent.exe"), 0);
  EXPECT_TRUE(fake.files.Exists("C:\\Tools\\agent.exe"));  // ended, not deleted
  EXPECT_EQ(steps.lines, std::vector<std::string>{"Process " + std::to_string(agentPid) +
                                                  " ended: C:\\Tools\\agent.exe"});
  EXPECT_TRUE(prompts.shown.empty());
}

// What cannot be ended keeps its row, and the steps say why.
TEST_F(ReportActions, TerminateKeepsTheRowOfAProgramThatRunsOn) {
  fake.files.PutFile("C:\\Tools\\stubborn.exe", "MZ will not end");
  const uint32_t stubborn =
      fake.processes.AddProcess("stubborn.exe", std::string("C:\\Tools\\stubborn.exe"), false);
  fake.files.PutFile("C:\\Kept\\kept.exe", "MZ in an ignored folder");
  const auto kept = fake.processes.Start("C:\\Kept\\kept.exe");
  ASSERT_TRUE(kept);
  session.Ignore().AddFile(remedy::TFileIgnoreList::Folder("C:\\Kept"));
  manager.Refresh();
  for (const char* path : {"C:\\Tools\\stubborn.exe", "C:\\Kept\\kept.exe"}) {
    ASSERT_GE(RowOf("Proc", path), 0) << path;
    table.SetChecked(RowOf("Proc", path), true);
  }
  manager.TerminateProcesses();
  EXPECT_TRUE(Running(stubborn));
  EXPECT_TRUE(Running(*kept));
  EXPECT_GE(RowOf("Proc", "C:\\Tools\\stubborn.exe"), 0);
  EXPECT_GE(RowOf("Proc", "C:\\Kept\\kept.exe"), 0);
  EXPECT_EQ(steps.lines,
            (std::vector<std::string>{
                "Process " + std::to_string(stubborn) + " not ended (Access is denied.): C:\\Tools\\stubborn.exe",
                "Processes left running, the ignore list covers the file: C:\\Kept\\kept.exe"}));
}

TEST_F(ReportActions, DeleteValuesAndTheServiceMenu) {
  manager.Refresh();
  const int value = RowOf("RegStartup", "C:\\Tools\\empty.exe");
  ASSERT_GE(value, 0);
  manager.SelectItem(value);
  manager.DeleteValues();
  EXPECT_EQ(steps.lines, std::vector<std::string>{std::string("Startup value HKEY_CURRENT_USER\\") +
                                                  kRun + "\\empty deleted."});
  EXPECT_FALSE(ValueThere("empty"));
  EXPECT_TRUE(fake.files.Exists("C:\\Tools\\empty.exe"));
  EXPECT_EQ(RowOf("RegStartup", "C:\\Tools\\empty.exe"), -1);

  const int service = RowOf("Service", "C:\\Tools\\svc.exe");
  ASSERT_GE(service, 0);
  EXPECT_EQ(manager.SelectItem(service), ReportMenu::Service);
  prompts.Answer({true});
  manager.DeleteServiceFile();
  EXPECT_EQ(Seen(), std::vector<std::string>{"Do you want to delete selected file?"});
  EXPECT_FALSE(fake.files.Exists("C:\\Tools\\svc.exe"));
  EXPECT_EQ(RowOf("Service", "C:\\Tools\\svc.exe"), -1);
  EXPECT_EQ(steps.lines, std::vector<std::string>{"File deleted: c:\\tools\\svc.exe"});
}

// A Run key the user may read but not change: the value's row is still listed, and deleting
// it leaves the row with the registry's reason in the steps and in an error box.
TEST_F(ReportActions, AValueThatCannotBeDeletedKeepsItsRowAndTellsWhy) {
  fake.registry.DenyWrite(RegRoot::CurrentUser, kRun);
  manager.Refresh();
  const int value = RowOf("RegStartup", "C:\\Tools\\empty.exe");
  ASSERT_GE(value, 0);
  manager.SelectItem(value);
  manager.DeleteValues();
  const std::string step = std::string("Startup value HKEY_CURRENT_USER\\") + kRun +
                           "\\empty not deleted (Access is denied. (error 5)).";
  EXPECT_EQ(steps.lines, std::vector<std::string>{step});
  EXPECT_TRUE(ValueThere("empty"));
  EXPECT_GE(RowOf("RegStartup", "C:\\Tools\\empty.exe"), 0);
  EXPECT_EQ(Seen(), std::vector<std::string>{"Cannot delete startup values of C:\\Tools\\empty.exe.\r\n" + step});
}

TEST_F(ReportActions, TheSelectedRowGoesNotAnotherOfTheSamePath) {
  // A startup value of the running agent's very path: a "Proc" and a "RegStartup" row alike.
  fake.registry.OpenKey(RegRoot::CurrentUser, kRun, platform::RegAccess::All)
      ->WriteValue("plain", RegValue::FromString("C:\\Tools\\agent.exe"));
  manager.Refresh();
  const int proc = RowOf("Proc", "C:\\Tools\\agent.exe");
  const int value = RowOf("RegStartup", "C:\\Tools\\agent.exe");
  ASSERT_GE(proc, 0);
  ASSERT_GT(value, proc);
  EXPECT_EQ(manager.SelectItem(value), ReportMenu::StartupValue);
  manager.DeleteValues();  // nothing ticked: the selected row
  EXPECT_FALSE(ValueThere("plain"));
  EXPECT_EQ(RowOf("RegStartup", "C:\\Tools\\agent.exe"), -1);
  EXPECT_EQ(RowOf("Proc", "C:\\Tools\\agent.exe"), proc);
}

TEST_F(ReportActions, TerminateServiceStopsAServiceOfAQuotedImagePath) {
  fake.files.PutFile("C:\\Tools\\quoted svc.exe", "MZ a service in a path with a blank");
  fake.services.Create({"mvquoted", "Morvanta Quoted Service", "\"C:\\Tools\\quoted svc.exe\" -run"});
  ASSERT_TRUE(fake.services.RequestStart("mvquoted"));
  session.Lists().Reload(pump, prompts);
  manager.Refresh();
  const int row = RowOf("Service", "C:\\Tools\\quoted svc.exe");
  ASSERT_GE(row, 0);
  EXPECT_EQ(manager.SelectItem(row), ReportMenu::Service);
  manager.TerminateService();
  auto status = fake.services.QueryStatus("mvquoted");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->state, platform::ServiceState::Stopped);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(steps.lines, std::vector<std::string>{"Service mvquoted stopped."});
}

// The actions on every machine: under Wine real processes (copies of the sleeper, named for
// this test) and a real Run value of the test's own, removed afterwards.
MORVANTA_CONTRACT_SUITE(ReportManagerOnMachine);

// A copy of the sleeper at `path`, running; ended by its id when the test is over.
class Sleeper {
 public:
  Sleeper(testing::Machine& m, const std::string& path) : m_(m), p_(m.Get()) {
    auto helper = p_.files.ReadAll(m.HelperPath("sleeper.exe"));
    if (helper && p_.files.WriteAll(path, helper->data(), helper->size()))
      pid_ = m_.StartProgram("\"" + path + "\" 60").value_or(0);
  }
  ~Sleeper() {
    if (pid_ && Running()) {
      m_.TerminateProcess(pid_);
      m_.WaitForExit(pid_, 5000);
    }
  }
  bool Started() const { return pid_ != 0; }
  bool Running() {
    auto snapshot = p_.processes.Snapshot();
    if (!snapshot) return false;
    for (const auto& e : *snapshot)
      if (e.pid == pid_) return true;
    return false;
  }
  uint32_t Pid() const { return pid_; }

 private:
  testing::Machine& m_;
  platform::Platform p_;
  uint32_t pid_ = 0;
};

class ManagerOnMachine {
 public:
  explicit ManagerOnMachine(testing::Machine& m)
      : session(m.Get(), m.Scratch() + "\\"), manager(session, {table, prompts, pump, steps}) {
    m.Get().files.WriteAll(m.ScratchPath("RegBase.rgk"), std::string("1\r\n1\r\n") + kRun + "\r\nRun\r\n");
  }
  int RowOf(const std::string& kind, const std::string& path) {
    for (int row = 0; row < table.RowCount(); ++row)
      if (const ReportRow* r = manager.RowAt(row); r && r->kind == kind && platform::EqualsNoCase(r->path, path))
        return row;
    return -1;
  }

  app::Session session;
  common::MemoryCheckList table;
  common::ScriptedPrompts prompts{true};
  common::NoMessages pump;
  common::MemoryLog steps;
  ReportManager manager;
};

// A value of the test's own in the real Run key, deleted again when the test is over.
class RunValue {
 public:
  RunValue(platform::Registry& registry, const std::string& name, const std::string& data)
      : registry_(registry), name_(name) {
    auto key = registry_.CreateKey(RegRoot::CurrentUser, kRun);
    written_ = key && key->WriteValue(name_, RegValue::FromString(data));
  }
  ~RunValue() {
    if (auto key = registry_.OpenKey(RegRoot::CurrentUser, kRun, platform::RegAccess::All))
      key->DeleteValue(name_);
  }
  bool Written() const { return written_; }
  bool There() {
    auto key = registry_.OpenKey(RegRoot::CurrentUser, kRun, platform::RegAccess::Read);
    return key && key->ReadValue(name_).has_value();
  }

 private:
  platform::Registry& registry_;
  std::string name_;
  bool written_ = false;
};

TEST_P(ReportManagerOnMachine, TerminateEndsTheSelectedProgramNotAnotherOfItsName) {
  auto p = P();
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("a")));
  ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath("b")));
  const std::string name = "mvtwin" + M().Tag() + ".exe";
  Sleeper first(M(), M().ScratchPath("a\\" + name)), second(M(), M().ScratchPath("b\\" + name));
  ASSERT_TRUE(first.Started() && second.Started());
  ManagerOnMachine m(M());
  m.manager.Refresh();
  const int row = m.RowOf("Proc", M().ScratchPath("a\\" + name));
  ASSERT_GE(row, 0);
  EXPECT_GE(m.RowOf("Proc", M().ScratchPath("b\\" + name)), 0);
  EXPECT_EQ(m.manager.SelectItem(row), ReportMenu::Process);
  m.manager.TerminateProcesses();
  EXPECT_TRUE(M().WaitForExit(first.Pid(), 10000));
  EXPECT_FALSE(first.Running());
  EXPECT_TRUE(second.Running());
  EXPECT_EQ(m.RowOf("Proc", M().ScratchPath("a\\" + name)), -1);
  EXPECT_GE(m.RowOf("Proc", M().ScratchPath("b\\" + name)), 0);
  EXPECT_TRUE(p.files.Exists(M().ScratchPath("a\\" + name)));  // ended, not deleted
  EXPECT_EQ(m.steps.lines, std::vector<std::string>{"Process " + std::to_string(first.Pid()) +
                                                    " ended: " + M().ScratchPath("a\\" + name)});
  EXPECT_TRUE(m.prompts.shown.empty());
}

// The program ends and its Run value goes, but another handle keeps its file: the box and
// the steps say each of the three, the last with the system's words.
TEST_P(ReportManagerOnMachine, ADeletionThatFailsHalfwayTellsEachStep) {
  auto p = P();
  const std::string program = M().ScratchPath("mvhalf" + M().Tag() + ".exe");
  Sleeper running(M(), program);
  ASSERT_TRUE(running.Started());
  const std::string value = "MorvantaHalf" + M().Tag();
  RunValue run(p.registry, value, program);
  ASSERT_TRUE(run.Written());
  ManagerOnMachine m(M());
  m.manager.Refresh();
  const int row = m.RowOf("RegStartup", program);
  ASSERT_GE(row, 0);
  auto held = p.files.Open(program, platform::OpenMode::Read);  // shared for reading only
  ASSERT_TRUE(held);
  m.table.SetChecked(row, true);
  m.manager.DeleteSelected();

  EXPECT_TRUE(M().WaitForExit(running.Pid(), 10000));
  EXPECT_FALSE(run.There());
  EXPECT_TRUE(p.files.Exists(program));
  ASSERT_EQ(m.steps.lines.size(), 3u) << ::testing::PrintToString(m.steps.lines);
  EXPECT_EQ(m.steps.lines[0], "Process " + std::to_string(running.Pid()) + " ended: " + program);
  EXPECT_EQ(m.steps.lines[1],
            std::string("Startup value HKEY_CURRENT_USER\\") + kRun + "\\" + value + " deleted.");
  EXPECT_TRUE(platform::StartsWith(m.steps.lines[2], "File not deleted (")) << m.steps.lines[2];
  EXPECT_TRUE(platform::EndsWith(m.steps.lines[2], "): " + program)) << m.steps.lines[2];
  EXPECT_GT(m.steps.lines[2].size(), std::string("File not deleted (): ").size() + program.size());
  ASSERT_EQ(m.prompts.shown.size(), 2u);
  EXPECT_EQ(m.prompts.shown[1].text, "Cannot delete file " + program + ".\r\n" + m.steps.lines[0] +
                                         "\r\n" + m.steps.lines[1] + "\r\n" + m.steps.lines[2]);
  EXPECT_EQ(m.RowOf("RegStartup", program), row);
}

TEST_P(ReportManagerOnMachine, ACommandWithArgumentsFailsAfterTheRetries) {
  auto p = P();
  const std::string program = M().ScratchPath("mvcmd.exe");
  const std::string bytes = "MZ a program its Run value starts with arguments";
  ASSERT_TRUE(p.files.WriteAll(program, bytes));
  const std::string value = "MorvantaRows" + M().Tag();
  {
    auto key = p.registry.CreateKey(RegRoot::CurrentUser, kRun);
    ASSERT_TRUE(key && key->WriteValue(value, RegValue::FromString(program + " /tray")));
  }
  ManagerOnMachine m(M());
  m.manager.Refresh();
  const int row = m.RowOf("RegStartup", program + " /tray");
  if (auto key = p.registry.OpenKey(RegRoot::CurrentUser, kRun, platform::RegAccess::All))
    key->DeleteValue(value);  // the row is read; the machine has its key back as it was
  ASSERT_GE(row, 0);
  const ReportRow* r = m.manager.RowAt(row);
  ASSERT_NE(r, nullptr);
  // Sized by the file the command names, as the autoruns list sizes it; the command itself
  // is still no file to delete.
  EXPECT_EQ(r->size, std::to_string(bytes.size()));
  EXPECT_TRUE(platform::EqualsNoCase(r->file, program)) << r->file;
  EXPECT_EQ(ColoursOf(p.files, *r, false, kSizeColumn).text, CellText::Normal);
  m.table.SetChecked(row, true);
  m.manager.DeleteFiles();
  EXPECT_EQ(m.prompts.Texts(), (std::vector<std::string>{"Do you want to delete selected files?",
                                                         "Cannot delete file " + program + " /tray.\r\n"
                                                         "File not deleted, no file has this name: " +
                                                             program + " /tray"}));
  EXPECT_TRUE(p.files.Exists(program));
  EXPECT_EQ(m.RowOf("RegStartup", program + " /tray"), row);
}

// A service of the test's own running from a copy of the service helper; stopped, removed
// and its file deleted again when the test is over, whatever happened.
class RunningService {
 public:
  RunningService(testing::Machine& m, const std::string& key, const std::string& file,
                 const std::string& imagePath)
      : p_(m.Get()), key_(key), file_(file) {
    auto helper = p_.files.ReadAll(m.HelperPath("test_service.exe"));
    if (!helper || !p_.files.WriteAll(file_, helper->data(), helper->size())) return;
    service_.emplace(m, platform::fake::NewService{key_, "Morvanta Report Manager Service",
                                                       imagePath, platform::StartType::Manual});
    started_ = service_->Created() && inspect::StartServiceAndWait(p_, key_);
  }
  ~RunningService() {
    if (service_) {
      inspect::StopServiceAndWait(p_, key_);
      service_.reset();
    }
    p_.files.SetAttributes(file_, 0);
    p_.files.DeleteFile(file_);
  }
  bool Started() const { return started_; }
  bool Running() {
    auto status = p_.services.QueryStatus(key_);
    return status && status->state != platform::ServiceState::Stopped;
  }

 private:
  platform::Platform p_;
  std::string key_, file_;
  std::optional<testing::ScopedService> service_;
  bool started_ = false;
};

TEST_P(ReportManagerOnMachine, DeletingAServicesFileStopsTheService) {
  // Only a real service process holds its file while it runs, and only then must the
  // service be stopped before the file goes.
  if (!M().IsReal()) GTEST_SKIP() << "needs a real service process";
  auto p = P();
  const std::string key = "MorvantaRmSvc" + M().Tag();
  const std::string file = M().ScratchPath("mvrmsvc" + M().Tag() + ".exe");
  // Quoted, as installers register a path that may hold blanks.
  RunningService service(M(), key, file, "\"" + file + "\" " + key);
  ASSERT_TRUE(service.Started());
  ASSERT_TRUE(service.Running());

  ManagerOnMachine m(M());
  // The services page as last loaded: the service running.
  m.session.Lists().ReloadServices(m.pump);
  m.manager.Refresh();
  const int row = m.RowOf("Service", file);
  ASSERT_GE(row, 0);
  EXPECT_GE(m.RowOf("Proc", file), 0);  // its process runs too
  EXPECT_EQ(m.manager.SelectItem(row), ReportMenu::Service);
  m.manager.DeleteServiceFile();

  // Deleted within the retries: no error box after the question.
  EXPECT_EQ(m.prompts.Texts(), std::vector<std::string>{"Do you want to delete selected file?"});
  EXPECT_FALSE(p.files.Exists(file));
  EXPECT_FALSE(service.Running());  // stopped through the manager, not ended behind its back
  EXPECT_EQ(m.RowOf("Service", file), -1);
  EXPECT_GE(m.RowOf("Proc", file), 0);  // only the row acted on goes until the next refresh
}

}  // namespace
}  // namespace morvanta::runs
