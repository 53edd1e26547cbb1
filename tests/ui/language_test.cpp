// The shipped German translation applied at start under Wine: captions of the windows,
// message boxes and their captions come from it; screenshots of both.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "app/language_file.h"
#include "app/language_setting.h"
#include "database/container.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_platform.h"
#include "support/machine_operations.h"
#include "support/message_box_robot.h"
#include "platform/win32/win32_platform.h"
#include "main_window_fixture.h"

namespace morvanta::ui {
namespace {

using test_util::Screenshot;

// The folder of this test program, where the build puts "Languages\Deutsch.vlng".
std::string BinFolder() {
  const std::string folder = test_util::ModulePath();
  return folder.substr(0, folder.rfind('\\') + 1);
}

// The windows are made by Start, once the test has stored the language setting.
class LanguageStartTest : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    testing::DeleteKeyTree(platform::RegRoot::CurrentUser, "Software\\Quorrin");
    folder_ = p_.folders.TempPath() + "morvanta-lang-" + std::to_string(::GetCurrentProcessId()) + "\\";
    p_.files.CreateDirectory(folder_);
    p_.files.CreateDirectory(folder_ + "Languages");
    const std::string text = "Thursday, 10.12.2026, Upd 0042 \r\n_end\r\n";
    const auto packed = database::PackDatabase(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    ASSERT_TRUE(p_.files.WriteAll(folder_ + "files.dat", packed.data(), packed.size()));
    // The check after start goes to a port of this machine where nothing answers.
    ASSERT_TRUE(p_.files.WriteAll(folder_ + "morvanta.ini",
                                  "[UpdateServer]\r\nHost=127.0.0.1\r\nPort=9\r\n"));
    ASSERT_TRUE(testing::CopyFile(BinFolder() + "Languages\\Deutsch.vlng",
                                  folder_ + "Languages\\Deutsch.vlng", false));
  }
  void TearDown() override {
    ProgramWindowsTest::TearDown();
    p_.files.DeleteFile(folder_ + "Languages\\Deutsch.vlng");
    p_.files.RemoveDirectory(folder_ + "Languages");
    for (const char* name : {"files.dat", "morvanta.ini", "list.htm"})
      p_.files.DeleteFile(folder_ + name);
    p_.files.RemoveDirectory(folder_);
    testing::DeleteKeyTree(platform::RegRoot::CurrentUser, "Software\\Quorrin");
  }
  // With `scriptedDialogs` the file dialogs and notices come from dialogs_.
  void Start(bool scriptedDialogs = false) {
    scriptedDialogs_ = scriptedDialogs;
    StartWindows();
  }
  void StartSession() override {
    platform::Platform p{p_.registry, p_.files,   p_.folders, p_.processes,
                         p_.services, p_.shell,   p_.system,  scriptedDialogs_ ? dialogs_ : p_.dialogs,
                         p_.sockets, p_.internet};
    session_ = std::make_unique<app::Session>(p, folder_);
  }

  platform::win32::Win32Platform real_;
  platform::Platform p_ = real_.Get();
  platform::fake::FakeDialogs dialogs_;
  bool scriptedDialogs_ = false;
  std::string folder_;
};

TEST_F(LanguageStartTest, TheSavedGermanShowsInCaptionsAndMessages) {
  ASSERT_TRUE(app::WriteLanguageSetting(p_.registry, "Deutsch.vlng"));
  Start();
  TForm1& main = app_->Main();
  EXPECT_EQ(main.Button4.Text(), "Auf Viren pr\xc3\xbc" "fen");
  EXPECT_EQ(main.Button17.Text(), "Schlie\xc3\x9f" "en");
  EXPECT_EQ(main.Label2.Text().rfind("Last update", 0), std::string::npos);  // the date label
  EXPECT_EQ(app_->Chooser().titleLabel.Text(), "Willkommen bei Morvanta Pro");
  EXPECT_EQ(app_->ToolWindow().PopupMenu1.ItemText(TfrmMain::kRemoveCommand),
            "Aus der Autostart-Liste &entfernen");
  EXPECT_EQ(session_->Catalog().Text(common::Msg::Question), "Frage");
  EXPECT_EQ(session_->Catalog().Text(179), "Bericht umfasst");
  Screenshot(main.Handle(), "german_main_page");

  // A question of the main window, in German, with its German caption.
  auto user = std::async(std::launch::async, [] {
    auto box = testing::WaitForMessageBox("Frage", 10000);
    if (!box) return std::string("<no question>");
    Screenshot(static_cast<HWND>(box->window), "german_question");
    testing::PressMessageBoxButton(box->window, platform::MessageAnswer::No);
    return box->text;
  });
  main.Button4.Click();
  const std::string text = user.get();
  EXPECT_NE(text.find("M\xc3\xb6" "chten Sie Ihren Computer auf Viren"), std::string::npos) << text;
}

TEST_F(LanguageStartTest, WithoutAUsableSettingTheBuiltInTextsStay) {
  for (const char* setting : {"", "Default", "Missing.vlng"}) {
    if (*setting) {
      ASSERT_TRUE(app::WriteLanguageSetting(p_.registry, setting));
    }
    Start();
    EXPECT_EQ(app_->Main().Button4.Text(), "Scan for viruses") << setting;
    EXPECT_EQ(session_->Catalog().Text(common::Msg::Question), "Question") << setting;
    app_.reset();
    session_.reset();
  }
}

TEST_F(LanguageStartTest, TheLanguageWindowListsAppliesSavesAndRestarts) {
  Start(true);
  TFormL& window = app_->LanguageWindow();
  ASSERT_EQ(window.List1.ItemCount(), 1);
  EXPECT_EQ(window.List1.ItemText(0), "Deutsch.vlng");
  EXPECT_FALSE(window.xpButton1.IsEnabled());

  // "Save default language": the template of the texts shown, then the notice.
  const std::string templatePath = folder_ + "Default.txt";
  dialogs_.QueueSaveChoice(templatePath);
  window.xpButton3.Click();
  ASSERT_EQ(dialogs_.SaveDialogs().size(), 1u);
  EXPECT_EQ(dialogs_.SaveDialogs()[0].fileName, "Default.txt");
  EXPECT_EQ(dialogs_.SaveDialogs()[0].title, "Save default language");
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].text, "Language saved!");
  auto saved = p_.files.ReadAll(templatePath);
  ASSERT_TRUE(saved);
  const std::string text(saved->begin(), saved->end());
  // The texts as shown: the process page's label carries the count the program wrote.
  EXPECT_EQ(text, app::LanguageTemplate(app_->Texts(), session_->Catalog()));
  EXPECT_EQ(text.rfind("begin():\r\nMorvanta Pro - SE\r\nScan for viruses\r\n", 0), 0u);
  EXPECT_NE(text.find("\r\nActive processes ("), std::string::npos);
  p_.files.DeleteFile(templatePath);
  dialogs_.QueueSaveChoice(std::nullopt);  // cancelled: nothing written, nothing shown
  window.xpButton3.Click();
  EXPECT_FALSE(p_.files.Exists(templatePath));
  EXPECT_EQ(dialogs_.Shown().size(), 1u);

  // A click on the file enables "Apply", which remembers it, applies it and closes.
  app_->Show(WindowId::Language);
  window.List1.Select(0);
  ::SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(10, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(window.List1.Handle()));
  ASSERT_TRUE(window.xpButton1.IsEnabled());
  window.xpButton1.Click();
  EXPECT_FALSE(window.IsVisible());
  EXPECT_EQ(app::ReadLanguageSetting(p_.registry), "Deutsch.vlng");
  EXPECT_EQ(app_->Main().Button4.Text(), "Auf Viren pr\xc3\xbc" "fen");
  EXPECT_EQ(window.xpButton1.Text(), "\xc3\x9c" "bernehmen");
  EXPECT_EQ(window.xpButton3.Text(), "Standardsprache speichern");
  EXPECT_EQ(session_->Catalog().Text(common::Msg::Error), "Fehler");
  app_->Show(WindowId::Language);
  ASSERT_TRUE(test_util::Settle());
  Screenshot(window.Handle(), "german_language_window");

  // "Default": stored, then the restart.
  int restarts = 0;
  window.SetRestart([&] { ++restarts; });
  window.xpButton2.Click();
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(app::ReadLanguageSetting(p_.registry), "Default");
}

// A file refused by "Apply", with the real boxes: the box stands in front of the language
// window, which stays open; the setting is not touched.
TEST_F(LanguageStartTest, ARefusedFileIsToldInARealBoxInFrontOfTheLanguageWindow) {
  const std::string text = "begin():\r\n";  // cut short after the marker
  const auto packed = app::PackLanguage({text.begin(), text.end()});
  ASSERT_TRUE(p_.files.WriteAll(folder_ + "Languages\\Kurz.vlng", packed.data(), packed.size()));
  Start();
  TFormL& window = app_->LanguageWindow();
  app_->Show(WindowId::Language);
  int item = -1;
  for (int i = 0; i < window.List1.ItemCount(); ++i)
    if (window.List1.ItemText(i) == "Kurz.vlng") item = i;
  ASSERT_GE(item, 0);
  window.List1.Select(item);
  ::SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(10, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(window.List1.Handle()));
  struct Seen {
    std::string text = "<no box>";
    HWND owner = nullptr;
    bool inFront = false;
  };
  auto user = std::async(std::launch::async, [] {
    Seen seen;
    auto box = testing::WaitForMessageBox("Error", 10000);
    if (!box) return seen;
    const HWND shown = static_cast<HWND>(box->window);
    seen.text = box->text;
    seen.owner = ::GetWindow(shown, GW_OWNER);
    seen.inFront = test_util::PumpUntil([&] { return ::GetForegroundWindow() == shown; }, "in front");
    Screenshot(shown, "language_refused");
    testing::PressMessageBoxButton(box->window, platform::MessageAnswer::Ok);
    return seen;
  });
  window.xpButton1.Click();
  const Seen seen = user.get();
  EXPECT_EQ(seen.owner, window.Handle());
  EXPECT_TRUE(seen.inFront);
  EXPECT_NE(seen.text.find("Kurz.vlng"), std::string::npos) << seen.text;
  EXPECT_NE(seen.text.find("begin():"), std::string::npos) << seen.text;
  EXPECT_TRUE(window.IsVisible());
  EXPECT_EQ(app::ReadLanguageSetting(p_.registry), std::nullopt);
  EXPECT_EQ(app_->Main().Button4.Text(), "Scan for viruses");
  p_.files.DeleteFile(folder_ + "Languages\\Kurz.vlng");
}

// A language file named in any script is listed under its name, and that name is what the
// setting keeps.
TEST(LanguageStartOnAFakeMachine, AFileNamedInAnyScriptIsListedAndRemembered) {
  platform::fake::FakePlatform machine;
  app::Session session(machine.Get());
  ASSERT_TRUE(test_util::PutDatabase(machine.files, session.ProgramFile("files.dat"),
                                     "Thursday, 10.12.2026, Upd 0042   "));
  const std::string name = "Русский 日本語 Français.vlng";
  const std::string text =
      app::LanguageTemplate(app::ComponentTextTable{}, common::MessageCatalog{}) + "\r\n";
  const auto packed = app::PackLanguage({text.begin(), text.end()});
  machine.files.PutFile(session.ProgramFile("Languages\\" + name),
                        std::string(packed.begin(), packed.end()));
  Application app(session);
  ASSERT_TRUE(app.CreateWindows());
  TFormL& window = app.LanguageWindow();
  ASSERT_EQ(window.List1.ItemCount(), 1);
  EXPECT_EQ(window.List1.ItemText(0), name);
  window.List1.Select(0);
  ::SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(10, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(window.List1.Handle()));
  window.xpButton1.Click();
  EXPECT_EQ(app::ReadLanguageSetting(machine.registry), name);
}

// A file that does not fit is refused: the texts stay, the setting stays, and a box in front
// of the language window names the line at fault; the window stays open for another choice.
TEST(LanguageStartOnAFakeMachine, ARefusedFileIsToldAndNotRemembered) {
  platform::fake::FakePlatform machine;
  app::Session session(machine.Get());
  ASSERT_TRUE(test_util::PutDatabase(machine.files, session.ProgramFile("files.dat"),
                                     "Thursday, 10.12.2026, Upd 0042   "));
  const std::string text = "begin():\r\n";  // cut short after the marker
  const auto packed = app::PackLanguage({text.begin(), text.end()});
  machine.files.PutFile(session.ProgramFile("Languages\\Kurz.vlng"),
                        std::string(packed.begin(), packed.end()));
  Application app(session);
  ASSERT_TRUE(app.CreateWindows());
  TFormL& window = app.LanguageWindow();
  window.Show();
  ASSERT_EQ(window.List1.ItemCount(), 1);
  window.List1.Select(0);
  ::SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(10, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(window.List1.Handle()));
  window.xpButton1.Click();
  EXPECT_EQ(app::ReadLanguageSetting(machine.registry), std::nullopt);
  ASSERT_EQ(machine.dialogs.Shown().size(), 1u);
  const platform::Message& told = machine.dialogs.Shown()[0];
  EXPECT_EQ(told.owner, window.Handle());
  EXPECT_EQ(told.caption, "Error");
  EXPECT_NE(told.text.find("Kurz.vlng"), std::string::npos) << told.text;
  EXPECT_NE(told.text.find("begin():"), std::string::npos) << told.text;
  EXPECT_TRUE(window.IsVisible());
  EXPECT_EQ(app.Main().Button4.Text(), "Scan for viruses");
  EXPECT_NE(session.Catalog().Text(0), "_end");
}

// The remembered file refused at start: the built-in texts stay, and once the main window
// shows, a box in front of it says which file and why; only once.
TEST(LanguageStartOnAFakeMachine, ARememberedFileRefusedAtStartIsToldInFrontOfTheMainWindow) {
  platform::fake::FakePlatform machine;
  app::Session session(machine.Get());
  ASSERT_TRUE(test_util::PutDatabase(machine.files, session.ProgramFile("files.dat"),
                                     "Thursday, 10.12.2026, Upd 0042   "));
  const std::string text =
      app::LanguageTemplate(app::ComponentTextTable{}, common::MessageCatalog{}) + "extra\r\n\r\n";
  const auto packed = app::PackLanguage({text.begin(), text.end()});
  machine.files.PutFile(session.ProgramFile("Languages\\Lang.vlng"),
                        std::string(packed.begin(), packed.end()));
  ASSERT_TRUE(app::WriteLanguageSetting(machine.registry, "Lang.vlng"));
  Application app(session);
  ASSERT_TRUE(app.CreateWindows());
  EXPECT_EQ(app.Main().Button4.Text(), "Scan for viruses");
  EXPECT_TRUE(machine.dialogs.Shown().empty());  // not before the main window shows
  app.Main().Show();
  app.TellRefusedLanguage();
  app.TellRefusedLanguage();
  ASSERT_EQ(machine.dialogs.Shown().size(), 1u);
  const platform::Message& told = machine.dialogs.Shown()[0];
  EXPECT_EQ(told.owner, app.Main().Handle());
  EXPECT_NE(told.text.find("Lang.vlng"), std::string::npos) << told.text;
  EXPECT_NE(told.text.find("Line 262 is left over after the last text. Texts: 261, expected: 260"),
            std::string::npos)
      << told.text;
}

}  // namespace
}  // namespace morvanta::ui
