// The inspection lists on the fake machine: every list loaded at once, each reloaded alone
// after the machine changed, the subscribers told which lists changed (and no longer once
// their subscription is gone), an INI file that cannot be read keeping its list, and the
// changes made through the lists: a Run value moved or removed, a Startup-folder file
// deleted or refused with the system's reason, a service started, stopped or set to
// another start type (every window told, the row following) or refused.
#include "app/inspection_lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/memory_views.h"
#include "platform/fake/fake_platform.h"

namespace morvanta::app {
namespace {

using platform::RegRoot;
using platform::RegValue;

constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class Recorder : public ListsObserver {
 public:
  void ListsChanged(ListSet which) override { told.push_back(which); }
  std::vector<ListSet> told;
};

class InspectionListsTest : public ::testing::Test {
 protected:
  InspectionListsTest() {
    fake.registry.CreateKey(RegRoot::CurrentUser, kRun)
        ->WriteValue("agent", RegValue::FromString("C:\\Tools\\agent.exe /tray"));
    fake.files.PutFile("C:\\Tools\\agent.exe", "MZ agent");
    fake.registry.CreateKey(RegRoot::CurrentUser, kShellFolders)
        ->WriteValue("Startup", RegValue::FromString("C:\\Startup"));
    fake.files.CreateDirectory("C:\\Startup");
    fake.shell.CreateShortcut("C:\\Startup\\Agent.lnk", "C:\\Tools\\agent.exe");
    fake.services.Create({"mvsvc", "Morvanta Test Service", "C:\\Tools\\svc.exe"});
    fake.registry.CreateKey(RegRoot::LocalMachine, inspect::kKeyboardClassKey)
        ->WriteValue("UpperFilters", RegValue::FromMultiString({"kbdclass"}));
    fake.files.PutFile("C:\\windows\\system.ini", "[boot]\r\nload=c:\\tools\\agent.exe\r\n");
    fake.files.PutFile("C:\\windows\\win.ini", "[windows]\r\nrun=c:\\tools\\agent.exe\r\n");
  }

  std::vector<std::string> RunNames() const {
    std::vector<std::string> names;
    for (const auto& entry : lists.StartupRegistry()) names.push_back(entry.name);
    return names;
  }
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : lists.StartupFolders()) names.push_back(entry.fileName);
    return names;
  }
  std::vector<std::string> ServiceNames() const {
    std::vector<std::string> names;
    for (const auto& row : lists.Services().rows) names.push_back(row.keyName);
    return names;
  }
  std::vector<std::string> FilterNames() const {
    std::vector<std::string> names;
    for (const auto& row : lists.KeyboardFilters().rows) names.push_back(row.name);
    return names;
  }
  std::unique_ptr<platform::RegistryKey> Key(const std::string& path) {
    return fake.registry.CreateKey(RegRoot::CurrentUser, path);
  }
  static std::vector<std::string> Lines(const inspect::IniListing& listing) {
    std::vector<std::string> lines;
    for (const auto& row : listing.rows) lines.push_back(row.line);
    return lines;
  }

  platform::fake::FakePlatform fake;
  InspectionLists lists{fake.Get()};
  common::NoMessages pump;
  common::ScriptedPrompts prompts;
  Recorder recorder;
  ListsSubscription subscription = lists.Subscribe(recorder);
};

TEST_F(InspectionListsTest, ReloadLoadsEveryListAndTellsOnce) {
  lists.Reload(pump, prompts);
  EXPECT_EQ(RunNames(), std::vector<std::string>{"agent"});
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"Agent.lnk"});
  EXPECT_EQ(ServiceNames(), std::vector<std::string>{"mvsvc"});
  EXPECT_EQ(FilterNames(), std::vector<std::string>{"kbdclass"});
  EXPECT_EQ(Lines(lists.SystemIni()), std::vector<std::string>{"load=c:\\tools\\agent.exe"});
  EXPECT_EQ(Lines(lists.WinIni()), std::vector<std::string>{"run=c:\\tools\\agent.exe"});
  EXPECT_EQ(recorder.told, std::vector<ListSet>{kAllLists});
  EXPECT_TRUE(prompts.shown.empty());

  // Only what is asked for, and only that is told.
  recorder.told.clear();
  lists.Reload(kToolTabLists, pump, prompts);
  EXPECT_EQ(recorder.told, std::vector<ListSet>{kToolTabLists});
}

// Each reload sees the machine as it is now and tells just its own lists.
TEST_F(InspectionListsTest, EachReloadSeesAChangeAndTellsItsLists) {
  lists.Reload(pump, prompts);
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<void()> reload;
    std::function<bool()> seen;
    ListSet told;
  };
  const Case cases[] = {
      {"startup",
       [&] {
         fake.registry.CreateKey(RegRoot::CurrentUser, kRun)
             ->WriteValue("later", RegValue::FromString("C:\\Tools\\later.exe"));
         fake.shell.CreateShortcut("C:\\Startup\\Later.lnk", "C:\\Tools\\later.exe");
       },
       [&] { lists.ReloadStartup(); },
       [&] {
         return RunNames() == std::vector<std::string>{"agent", "later"} &&
                FolderNames() == std::vector<std::string>{"Agent.lnk", "Later.lnk"};
       },
       kStartupLists},
      {"services",
       [&] { fake.services.Create({"mvother", "Morvanta Other Service", "C:\\Tools\\other.exe"}); },
       [&] { lists.ReloadServices(pump); },
       [&] { return ServiceNames().size() == 2; },
       kServicesList},
      {"keyboard filters",
       [&] {
         fake.registry.CreateKey(RegRoot::LocalMachine, inspect::kKeyboardClassKey)
             ->WriteValue("UpperFilters", RegValue::FromMultiString({"kbdhook", "kbdclass"}));
       },
       [&] { lists.ReloadKeyboardFilters(); },
       [&] { return FilterNames() == std::vector<std::string>{"kbdhook", "kbdclass"}; },
       kKeyboardFiltersList},
      {"System.ini",
       [&] { fake.files.PutFile("C:\\windows\\system.ini", "[boot]\r\nload=c:\\tools\\b.exe\r\n"); },
       [&] { lists.ReloadIni("System.ini", prompts); },
       [&] { return Lines(lists.SystemIni()) == std::vector<std::string>{"load=c:\\tools\\b.exe"}; },
       kSystemIniList},
      {"Win.ini",
       [&] { fake.files.PutFile("C:\\windows\\win.ini", "[windows]\r\nload=c:\\tools\\w.exe\r\n"); },
       [&] { lists.ReloadIni("Win.ini", prompts); },
       [&] { return Lines(lists.WinIni()) == std::vector<std::string>{"load=c:\\tools\\w.exe"}; },
       kWinIniList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_FALSE(c.seen()) << "seen before the reload";
    recorder.told.clear();
    c.reload();
    EXPECT_TRUE(c.seen());
    EXPECT_EQ(recorder.told, std::vector<ListSet>{c.told});
  }
}

// Without the Windows folder the INI files cannot be read: the user is told, the lists keep
// what they showed and nobody is told of a change to them.
TEST_F(InspectionListsTest, AnIniFileThatCannotBeReadKeepsItsList) {
  lists.Reload(pump, prompts);
  fake.folders.SetWindowsDirectory("");
  recorder.told.clear();
  lists.ReloadIni("System.ini", prompts);
  lists.Reload(pump, prompts);
  EXPECT_EQ(Lines(lists.SystemIni()), std::vector<std::string>{"load=c:\\tools\\agent.exe"});
  EXPECT_EQ(Lines(lists.WinIni()), std::vector<std::string>{"run=c:\\tools\\agent.exe"});
  EXPECT_EQ(recorder.told, std::vector<ListSet>{kAllLists & ~kIniLists});
  EXPECT_EQ(prompts.shown.size(), 3u);
}

TEST_F(InspectionListsTest, ASubscriptionEndsWithItsObjectAndMovesWithIt) {
  Recorder other;
  {
    ListsSubscription first = lists.Subscribe(other);
    ListsSubscription moved = std::move(first);
    lists.ReloadStartup();
    EXPECT_EQ(other.told, std::vector<ListSet>{kStartupLists});
  }
  lists.ReloadStartup();
  EXPECT_EQ(other.told.size(), 1u);  // gone with `moved`
  EXPECT_EQ(recorder.told.size(), 2u);
}

TEST_F(InspectionListsTest, AStartupValueIsMovedOrRemovedThroughTheLists) {
  lists.Reload(pump, prompts);
  ASSERT_EQ(RunNames(), std::vector<std::string>{"agent"});
  recorder.told.clear();

  // Unticked: into the "_Bak" key, and the entry says so.
  EXPECT_EQ(lists.ChangeStartupValue(0, false, false), inspect::ChangeResult::Done);
  EXPECT_FALSE(lists.StartupRegistry()[0].enabled);
  EXPECT_TRUE(Key(std::string(kRun) + "_Bak")->ReadValue("agent"));
  EXPECT_EQ(recorder.told, std::vector<ListSet>{kStartupRegistryList});

  // Changed behind the list's back: nothing moves, the lists show what is there now.
  Key(std::string(kRun) + "_Bak")->DeleteValue("agent");
  recorder.told.clear();
  EXPECT_EQ(lists.ChangeStartupValue(0, true, false), inspect::ChangeResult::Stale);
  EXPECT_TRUE(RunNames().empty());
  EXPECT_EQ(recorder.told, std::vector<ListSet>{kStartupLists});

  // Removed: the entry leaves the list.
  fake.registry.CreateKey(RegRoot::CurrentUser, kRun)
      ->WriteValue("agent", RegValue::FromString("C:\\Tools\\agent.exe /tray"));
  lists.ReloadStartup();
  recorder.told.clear();
  EXPECT_EQ(lists.ChangeStartupValue(0, true, true), inspect::ChangeResult::Done);
  EXPECT_TRUE(RunNames().empty());
  EXPECT_FALSE(Key(kRun)->ReadValue("agent"));
  EXPECT_EQ(recorder.told, std::vector<ListSet>{kStartupRegistryList});
}

TEST_F(InspectionListsTest, AStartupFileDeletionIsDoneOrRefusedWithTheReason) {
  // Unmarked, as Wine shows a host link: it looks like the document it leads to.
  fake.files.PutFile("C:\\victim\\precious.doc", "the user's document");
  fake.files.MakeFileLink("C:\\Startup\\Kept.lnk", "C:\\victim\\precious.doc", false);
  lists.Reload(pump, prompts);
  ASSERT_EQ(FolderNames(), (std::vector<std::string>{"Agent.lnk", "Kept.lnk"}));
  recorder.told.clear();

  // Refused: the entry stays, nobody is told of a change, the reason comes back.
  const platform::Removal refused = lists.RemoveStartupFile(1);
  EXPECT_EQ(refused.outcome, platform::Removal::Outcome::LeadsElsewhere);
  EXPECT_NE(refused.reason.find("precious.doc"), std::string::npos) << refused.reason;
  EXPECT_TRUE(fake.files.FileExists("C:\\victim\\precious.doc"));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Agent.lnk", "Kept.lnk"}));
  EXPECT_TRUE(recorder.told.empty());

  const platform::Removal removed = lists.RemoveStartupFile(0);
  EXPECT_TRUE(removed.Gone());
  EXPECT_FALSE(fake.files.Exists("C:\\Startup\\Agent.lnk"));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"Kept.lnk"});
  EXPECT_EQ(recorder.told, std::vector<ListSet>{kStartupFoldersList});
}

TEST_F(InspectionListsTest, AServiceStepIsToldToEveryWindowOrRefusedWithTheReason) {
  fake.files.PutFile("C:\\Tools\\svc.exe", "MZ service");
  lists.ReloadServices(pump);
  ASSERT_EQ(ServiceNames(), std::vector<std::string>{"mvsvc"});
  const inspect::ServiceRow& row = lists.Services().rows[0];
  recorder.told.clear();

  EXPECT_TRUE(lists.StartListedService(0));
  EXPECT_EQ(row.state, inspect::ServiceRunState::Running);
  EXPECT_TRUE(lists.SetListedServiceStartType(0, platform::StartType::Disabled));
  EXPECT_EQ(row.startType, platform::StartType::Disabled);
  EXPECT_TRUE(lists.StopListedServiceByImagePath("c:\\tools\\SVC.exe", pump));
  EXPECT_EQ(row.state, inspect::ServiceRunState::Stopped);
  EXPECT_EQ(recorder.told, std::vector<ListSet>(3, kServiceStates));

  // Refused: the row keeps its state, nobody is told, the reason comes back.
  fake.services.DenyChanges("mvsvc");
  recorder.told.clear();
  platform::SystemError why;
  EXPECT_FALSE(lists.StartListedService(0, &why));
  EXPECT_EQ(why.code, platform::kErrorAccessDenied);
  EXPECT_EQ(row.state, inspect::ServiceRunState::Stopped);
  EXPECT_FALSE(lists.StopListedService(7));  // no such row
  EXPECT_TRUE(recorder.told.empty());
}

}  // namespace
}  // namespace morvanta::app
