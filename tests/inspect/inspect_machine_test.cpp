// The services manager, the keyboard filters, the Win.ini toggle and the inventory on every
// machine: the fake, and under Wine the real Service Control Manager, the real keyboard
// class key (its "UpperFilters" put back exactly afterwards) and the real Win.ini (put back
// afterwards).
#include <gtest/gtest.h>

#include <algorithm>

#include "contract_test.h"
#include "platform/text.h"
#include "scoped_service.h"
#include "inspect/ini_lines.h"
#include "inspect/keyboard_filters.h"
#include "inspect/running_objects.h"
#include "inspect/services.h"
#include "scan/file_digest.h"
#include "page_test_util.h"

namespace morvanta::inspect {
namespace {

using platform::RegRoot;
using platform::RegValue;
using platform::StartType;

// TEST_P runs each test below once for every parameter the suite is instantiated with; P() gives
// the platform under test and M() the machine helpers that create services, start programs and
// delete keys around it.
MORVANTA_CONTRACT_SUITE(InspectOnMachine);

using ::morvanta::testing::ScopedService;

// Drives one manual-start service through each operation the page offers and checks the row after
// each step, then removes it and checks it is gone; each call updates the row it is given, so the
// checks read that row rather than listing again.
TEST_P(InspectOnMachine, ServiceRowsAndOperations) {
  auto p = P();
  const std::string key = "MorvantaInspectSvc";
  const std::string display = "Morvanta Inspect Service";
  const std::string helper = M().HelperPath("test_service.exe");
  // The key after the quoted helper path is an argument, e.g. "C:\h\test_service.exe"
  // MorvantaInspectSvc; test_service.exe takes its first argument as its name when the manager
  // passes none, and the listed image path must keep this whole line.
  const std::string path = "\"" + helper + "\" " + key;
  ScopedService service(M(), {key, display, path, StartType::Manual});
  ASSERT_TRUE(service.Created());

  NoMessages pump;
  auto rows = ListServices(p, pump);
  ASSERT_TRUE(rows);
  auto it = std::find_if(rows->begin(), rows->end(),
                         [&](const ServiceRow& r) { return r.displayName == display; });
  ASSERT_NE(it, rows->end());
  ServiceRow row = *it;
  EXPECT_EQ(row.kind, ServiceRowKind::Service);
  EXPECT_EQ(row.imagePath, path);
  EXPECT_EQ(row.state, ServiceRunState::Stopped);
  EXPECT_EQ(row.startType, StartType::Manual);
  EXPECT_EQ(row.keyName, key);
  EXPECT_TRUE(row.nonMicrosoft);  // "Copyright (C) Morvanta Test"
  // With false, only the quoted part comes back, without the key argument after it.
  EXPECT_EQ(ServiceImageFile(path, false), helper);
  EXPECT_EQ(ServiceKeyNameOf(p, display), key);
  // A stopped row and a running row give opposite values in the first three flags, while the
  // fourth stays true in both.
  EXPECT_EQ(ChangeCmdStatus(true, &row), (ServiceButtons{true, false, false, true}));

  EXPECT_TRUE(StartServiceRow(p, row));
  EXPECT_EQ(row.state, ServiceRunState::Running);
  EXPECT_EQ(ChangeCmdStatus(true, &row), (ServiceButtons{false, true, true, true}));
  EXPECT_TRUE(StopServiceRow(p, row));
  EXPECT_EQ(row.state, ServiceRunState::Stopped);
  EXPECT_TRUE(RestartServiceRow(p, row));
  EXPECT_EQ(row.state, ServiceRunState::Running);

  // An empty path names no service; its own image path stops it, as the report manager asks.
  std::vector<ServiceRow> list = {row};
  // The state is read back from the manager, not from the row, to show that the empty path stopped
  // nothing.
  EXPECT_FALSE(StopServiceByImagePath(p, list, "", pump));
  EXPECT_EQ(p.services.QueryStatus(key)->state, platform::ServiceState::Running);
  // Only the opening quote is given before the helper path, and that still matches; the row held
  // in the list is the one updated.
  EXPECT_TRUE(StopServiceByImagePath(p, list, "\"" + helper, pump));
  EXPECT_EQ(list[0].state, ServiceRunState::Stopped);

  // Each start type must agree in the row and in the manager's configuration; the loop ends on
  // Automatic, so the Disabled step below is a real change.
  for (StartType t : {StartType::Manual, StartType::Disabled, StartType::Automatic}) {
    EXPECT_TRUE(SetStartTypeRow(p, row, t));
    EXPECT_EQ(row.startType, t);
    EXPECT_EQ(p.services.QueryConfig(key).config->startType, t);
  }
  ASSERT_TRUE(SetStartTypeRow(p, row, StartType::Disabled));
  // row is a copy: the stop above updated list[0] only, so row still says Running from the restart
  // and is set back to Stopped by hand before the start attempt.
  row.state = ServiceRunState::Stopped;
  // A disabled service refuses to start, and the row must stay Stopped after the failure.
  EXPECT_FALSE(StartServiceRow(p, row));
  EXPECT_EQ(row.state, ServiceRunState::Stopped);

  EXPECT_TRUE(M().RemoveService(key));
  rows = ListServices(p, pump);
  ASSERT_TRUE(rows);
  EXPECT_TRUE(std::none_of(rows->begin(), rows->end(),
                           [&](const ServiceRow& r) { return r.displayName == display; }));
}

// Puts the keyboard class key's "UpperFilters" back as it was: the same type and bytes, or
// no value, or no key.
class UpperFiltersGuard {
 public:
  // Reads the value before any test writes it: keyExisted_ tells whether the key was there at all,
  // and original_ keeps the value's type and bytes, or nothing when the value was absent.
  explicit UpperFiltersGuard(testing::Machine& machine)
      : machine_(machine), registry_(machine.Get().registry) {
    auto key = registry_.OpenKey(RegRoot::LocalMachine, kKeyboardClassKey,
                                 platform::RegAccess::Read);
    keyExisted_ = key != nullptr;
    if (key) original_ = key->ReadValue("UpperFilters");
  }
  // A key the test created is deleted with its whole tree; otherwise the saved value is written
  // back, or deleted when there was none. If the key cannot be opened again, it is left as it is.
  ~UpperFiltersGuard() {
    if (!keyExisted_) {
      machine_.DeleteKeyTree(RegRoot::LocalMachine, kKeyboardClassKey);
      return;
    }
    auto key = registry_.OpenKey(RegRoot::LocalMachine, kKeyboardClassKey);
    if (!key) return;
    if (original_)
      key->WriteValue("UpperFilters", *original_);
    else
      key->DeleteValue("UpperFilters");
  }
  std::string FirstName() const {
    if (!original_ || original_->type != platform::RegType::MultiString) return "kbdclass";
    std::string first(original_->data.begin(), original_->data.end());
    first = first.substr(0, first.find('\0'));
    return first.empty() ? "kbdclass" : first;
  }

 private:
  testing::Machine& machine_;
  platform::Registry& registry_;
  bool keyExisted_ = false;
  std::optional<RegValue> original_;
};

// The service's command has no ".exe" and ends in a switch; the row must still keep that command
// as its image path and be marked non-Microsoft.
TEST_P(InspectOnMachine, ServiceWithoutVersionResourceIsMarked) {
  auto p = P();
  // Named without extension and followed by a switch: the version strings are read from
  // the name with ".exe" appended; the helper has no version resource at all.
  std::string helper = M().HelperPath("sleeper.exe");
  // Four characters are cut to drop ".exe" from the helper path before the switch is appended,
  // e.g. "C:\h\sleeper -s".
  const std::string path = helper.substr(0, helper.size() - 4) + " -s";
  ScopedService service(M(), {"MorvantaBareSvc", "Morvanta Bare Service", path,
                                     StartType::Manual});
  ASSERT_TRUE(service.Created());
  // With true, ".exe" is put back on the name in front of the switch, so the full helper path
  // comes back.
  EXPECT_EQ(ServiceImageFile(path, true), helper);
  NoMessages pump;
  auto rows = ListServices(p, pump);
  ASSERT_TRUE(rows);
  auto it = std::find_if(rows->begin(), rows->end(),
                         [](const ServiceRow& r) { return r.displayName == "Morvanta Bare Service"; });
  ASSERT_NE(it, rows->end());
  EXPECT_EQ(it->imagePath, path);
  EXPECT_TRUE(it->nonMicrosoft);
}

TEST_P(InspectOnMachine, KeyboardFiltersAreAllListedAndTheClassDriverStays) {
  auto p = P();
  ScriptedPrompts answers;
  // The guard is made before the write below, so the original value, or no value, or no key, comes
  // back even when an ASSERT ends the test early.
  UpperFiltersGuard guard(M());
  {
    // A filter put in front of the class driver, where the walk behind the first name
    // never looked.
    auto key = p.registry.CreateKey(RegRoot::LocalMachine, kKeyboardClassKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteValue("UpperFilters",
                                RegValue::FromMultiString({"mvevilfirst", "kbdclass", "mvtestflt"})));
  }
  auto listing = ListKeyboardFilters(p);
  // All three names are listed in their stored order, the first included, with kbdclass marked as
  // the class driver; with no driver file yet, the first row's path cell reads "File not found".
  ASSERT_EQ(listing.rows.size(), 3u);
  EXPECT_EQ(listing.rows[0].name, "mvevilfirst");
  EXPECT_EQ(listing.rows[1].name, "kbdclass");
  EXPECT_TRUE(listing.rows[1].classDriver);
  EXPECT_EQ(listing.rows[2].name, "mvtestflt");
  EXPECT_EQ(FilterPathCellText(listing.rows[0]), "File not found");

  // With its driver file in place the row names it, and removing renames it out of the way.
  const std::string driver = p.folders.SystemDirectory() + "\\Drivers\\mvevilfirst.sys";
  p.files.CreateDirectory(p.folders.SystemDirectory() + "\\Drivers");
  ASSERT_TRUE(p.files.WriteAll(driver, "a keyboard filter driver"));
  listing = ListKeyboardFilters(p);
  EXPECT_TRUE(platform::EqualsNoCase(listing.rows[0].file, driver)) << listing.rows[0].file;

  // One yes is queued: the class driver's removal is refused without a prompt, so that same yes is
  // still there for the removal of mvevilfirst.
  answers.Answer({true});
  EXPECT_EQ(RemoveKeyboardFilter(p, listing.rows[1], answers, listing), FilterRemoval::ClassDriver);
  EXPECT_TRUE(answers.shown.empty());
  EXPECT_EQ(RemoveKeyboardFilter(p, listing.rows[0], answers, listing), FilterRemoval::Removed);
  // The listing is updated in place, so kbdclass moves up to the first row; the driver file was
  // renamed with ".del" appended, and deleting that file both checks it exists and cleans up.
  ASSERT_EQ(listing.rows.size(), 2u);
  EXPECT_EQ(listing.rows[0].name, "kbdclass");
  EXPECT_FALSE(p.files.Exists(driver));
  EXPECT_TRUE(p.files.DeleteFile(driver + ".del"));
  auto key = p.registry.OpenKey(RegRoot::LocalMachine, kKeyboardClassKey,
                                platform::RegAccess::Read);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadValue("UpperFilters")->data,
            RegValue::FromMultiString({"kbdclass", "mvtestflt"}).data);
}

// Puts the Windows folder's Win.ini back as it was (or removes it when there was none).
class FileGuard {
 public:
  // Reads the whole file at construction; the destructor writes those bytes back, or deletes the
  // file when the read gave nothing.
  FileGuard(platform::Files& files, std::string path) : files_(files), path_(std::move(path)) {
    original_ = files_.ReadAll(path_);
  }
  ~FileGuard() {
    if (original_)
      files_.WriteAll(path_, original_->data(), original_->size());
    else
      files_.DeleteFile(path_);
  }

 private:
  platform::Files& files_;
  std::string path_;
  std::optional<std::vector<uint8_t>> original_;
};

TEST_P(InspectOnMachine, WinIniRunLineToggled) {
  auto p = P();
  const std::string dir = p.folders.WindowsDirectory();
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "\\win.ini";
  FileGuard guard(p.files, path);
  // An upper-case line with blanks around it lists trimmed and lower-case.
  ASSERT_TRUE(p.files.WriteAll(path, "[windows]\r\n  RUN=C:\\MvTest\\TOOL.exe \r\nload=\r\n"));

  ScriptedPrompts prompts;
  auto listing = ListIniLines(p, "Win.ini", prompts);
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->rows.size(), 2u);
  EXPECT_EQ(listing->rows[0].line, "run=c:\\mvtest\\tool.exe");
  EXPECT_TRUE(listing->rows[0].ticked);

  auto off = IniLineAfterCheck(listing->rows[0], false);
  ASSERT_TRUE(off);
  ASSERT_TRUE(ChangeIniLine(p, "Win.ini", listing->rows[0].line, *off, prompts));
  auto text = p.files.ReadAll(path);
  ASSERT_TRUE(text);
  // The rewritten line is the listed form with ';' in front: the original's leading blanks and
  // capitals are gone, while the other lines stay as they were.
  EXPECT_EQ(std::string(text->begin(), text->end()),
            "[windows]\r\n;run=c:\\mvtest\\tool.exe\r\nload=\r\n");
  listing = ListIniLines(p, "Win.ini", prompts);
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->rows[0].line, ";run=c:\\mvtest\\tool.exe");
  EXPECT_FALSE(listing->rows[0].ticked);

  // The row passed here comes from the fresh listing, so the old text given to ChangeIniLine is
  // the ';' form now in the file.
  auto on = IniLineAfterCheck(listing->rows[0], true);
  ASSERT_TRUE(on);
  ASSERT_TRUE(ChangeIniLine(p, "Win.ini", listing->rows[0].line, *on, prompts));
  listing = ListIniLines(p, "Win.ini", prompts);
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->rows[0].line, "run=c:\\mvtest\\tool.exe");
  EXPECT_TRUE(listing->rows[0].ticked);
  EXPECT_FALSE(p.files.Exists(path + ".new"));
}

// Two processes of one helper file, an uninstall entry naming it and a Run value for a missing
// file are collected into one inventory, whose lines are then counted by prefix.
TEST_P(InspectOnMachine, InventoryHoldsRunningAndAutostartFiles) {
  auto p = P();
  const std::string helper = M().HelperPath("sleeper.exe");
  // Two processes of one file, and autostart places that name it.
  auto first = M().StartProgram("\"" + helper + "\" 30");
  auto second = M().StartProgram("\"" + helper + "\" 30");
  ASSERT_TRUE(first && second);
  const std::string uninstall =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MorvantaInventoryTest";
  auto key = p.registry.CreateKey(RegRoot::CurrentUser, uninstall);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->WriteValue("UninstallString", RegValue::FromString("\"" + helper + "\"")));
  key.reset();

  InventorySources sources;
  sources.startupValues.push_back(
      {RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Gone",
       "\"c:\\no such folder\\gone.exe\" /background"});
  RunningObjectList list;
  common::MessageCatalog catalog;
  NoMessages pump;
  CollectRunningObjects(p, catalog, sources, list, pump);
  // Both processes are ended and the key removed before any EXPECT, so a failed check leaves
  // nothing running and nothing in the registry.
  for (auto pid : {*first, *second}) {
    M().TerminateProcess(pid);
    M().WaitForExit(pid, 10000);
  }
  M().DeleteKeyTree(RegRoot::CurrentUser, uninstall);

  const auto& lines = list.Lines();
  // Counts the lines that start with the given text, ignoring ASCII case on both sides.
  auto count = [&](const std::string& start) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return platform::AsciiLower(l).compare(0, start.size(), platform::AsciiLower(start)) == 0;
    });
  };
  // The helper's digest, in brackets, follows its path in a line; value_or("") leaves "[]" when
  // the file cannot be read.
  const std::string digest = "[" + scan::ReadFileDigest(p.files, helper).value_or("") + "]";
  EXPECT_EQ(count("Proc " + helper + digest), 1) << "two processes of one file, one line";
  // The Run value whose file is missing still gives exactly one line under this prefix.
  EXPECT_EQ(count("RegRun [d41d8cd98f00b204e9800998ecf8427e][0]"), 1);
  // The helper also appears once under the Clsid prefix, with the same digest.
  EXPECT_EQ(count("Clsid " + helper + digest), 1);
  if (M().IsReal()) {
    EXPECT_GE(count("Proc C:\\windows\\system32\\"), 1) << "the system's own processes";
  }
  // The lines must be sorted by their lower-cased text, so case does not decide the order.
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), [](const std::string& a,
                                                          const std::string& b) {
    return platform::AsciiLower(a) < platform::AsciiLower(b);
  }));
}

}  // namespace
}  // namespace morvanta::inspect
