// The update from the real windows under Wine, against Python's http.server on 127.0.0.1
// serving a site signed with the development key: the check 2 s after start, the pieces
// merged and saved, "Update" telling the result, and the upgrade window fetching a new
// program, starting it as "kavup.exe" and ending this one (or refusing a forged one).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <fstream>
#include <iterator>
#include <optional>

#include "main_window_fixture.h"
#include "platform/text.h"
#include "update/http_get_component.h"
#include "update/manifest.h"
#include "update/program_version.h"
#include "update/signature.h"
#include "update/update_list.h"
#include "signed_site.h"
#include "update_test_paths.h"
#include "ui_test_util.h"

namespace morvanta::ui {
namespace {

using platform::MessageAnswer;
using test_util::Screenshot;
using update_testing::AsBytes;
using update_testing::Bytes;
using update_testing::DateLine;
using update_testing::Entries;

std::string HostText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string BinFolder() {
  const std::string folder = test_util::ModulePath();
  return folder.substr(0, folder.rfind('\\') + 1);
}

// The main window of another process than this one with `caption`; null while none.
HWND OtherProgramsWindow(const std::string& caption) {
  struct Search {
    std::string caption;
    HWND found = nullptr;
  } search{caption};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(window, &pid);
        if (pid == ::GetCurrentProcessId() || s.caption != WindowText(window) ||
            !::IsWindowVisible(window))
          return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class UpdateWindows : public MainWindowTest {
 protected:
  // The program's files are written first; the windows are made by Start.
  void SetUp() override {
    testing::DeleteKeyTree(platform::RegRoot::CurrentUser, "Software\\Quorrin");
    folder_ = p_.folders.TempPath() + "morvanta-update-" + std::to_string(::GetCurrentProcessId()) + "\\";
    p_.files.CreateDirectory(folder_);
    const std::string text = DateLine(5) + "\r\n[Worm.Old]:C:\\old.exe\r\n_end\r\n";
    const auto packed = database::PackDatabase(AsBytes(text).data(), text.size());
    ASSERT_TRUE(p_.files.WriteAll(folder_ + "files.dat", packed.data(), packed.size()));

    const char* site = std::getenv("MORVANTA_UPDATE_SITE_UI");
    const char* state = std::getenv("MORVANTA_SERVER_STATE");
    ASSERT_TRUE(site && state);
    site_ = std::string(site) + "\\";
    std::string port = HostText(std::string(state) + "\\http-update-ui.port");
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
    ASSERT_FALSE(port.empty());
    port_ = port;
    ASSERT_TRUE(p_.files.WriteAll(folder_ + "morvanta.ini",
                                  "[UpdateServer]\r\nHost=127.0.0.1\r\nPort=" + port + "\r\n"));
    const std::string keyText = HostText(update::kDevPrivateKeyFile);
    const auto key = update::ReadPrivateKeyFile(AsBytes(keyText).data(), keyText.size());
    ASSERT_TRUE(key);
    key_ = *key;
    p_.files.CreateDirectory(site_ + "updr2");
    p_.files.CreateDirectory(site_ + "updr2\\upd");
  }
  void TearDown() override {
    // The started "kavup.exe" may still be running for a moment.
    for (int i = 0; i < 50 && p_.files.Exists(folder_ + "kavup.exe") &&
                    !p_.files.DeleteFile(folder_ + "kavup.exe");
         ++i)
      ::Sleep(100);
    for (const char* name : {"Upd.dat", "filess.dat", "list.htm.sig", "morvanta.exe", "update.state"})
      p_.files.DeleteFile(folder_ + name);
    for (const std::string& served : served_) p_.files.DeleteFile(site_ + served);
    p_.files.RemoveDirectory(site_ + "updr2\\upd");
    p_.files.RemoveDirectory(site_ + "updr2");
    MainWindowTest::TearDown();
  }

  void Start() { StartWindows(); }
  void WindowsMade() override {
    app_->UpgradeWindow().SetEndProgram([this](int code) { endedWith_ = code; });
  }

  // Writes a file of the site with the maker's signature beside it (or another one).
  void Serve(const std::string& path, const Bytes& bytes, bool signedByMaker = true) {
    std::string local = path.substr(1);
    for (char& c : local)
      if (c == '/') c = '\\';
    ASSERT_TRUE(p_.files.WriteAll(site_ + local, bytes.data(), bytes.size()));
    Bytes toSign = bytes;
    if (!signedByMaker) toSign.push_back('!');
    const auto sig = update::SignUpdateFile(toSign.data(), toSign.size(), key_);
    ASSERT_TRUE(p_.files.WriteAll(site_ + local + ".sig", sig.data(), sig.size()));
    served_.push_back(local);
    served_.push_back(local + ".sig");
    if (path == update::kListPath) return;
    // Named in the list's manifest for its role, and the list signed anew with it.
    update::ManifestEntry entry;
    if (path == update::kProgramPath) {
      entry.role = update::FileRole::Program;
    } else if (path != update::kWholeDatabasePath) {
      entry.role = update::FileRole::Piece;
      entry.piece = std::stoull(path.substr(std::string("/updr2/upd/").size()));
    }
    entry.size = bytes.size();
    entry.sha256 = update::Sha256Of(bytes.data(), bytes.size());
    auto& files = manifest_.files;
    for (auto it = files.begin(); it != files.end(); ++it) {
      if (it->role == entry.role && it->piece == entry.piece) {
        files.erase(it);
        break;
      }
    }
    files.push_back(entry);
    if (!listHead_.empty()) Serve(update::kListPath, AsBytes(listHead_ + update::ManifestText(manifest_)));
  }
  void ServeList(int counter, const std::string& lowest, const std::string& version) {
    listHead_ = "Morvanta Pro\r\n" + DateLine(counter) + "\r\n" + version + "\r\n\r\n0\r\n" +
                lowest + "\r\n";
    Serve(update::kListPath, AsBytes(listHead_ + update::ManifestText(manifest_)));
  }
  void ServePiece(int n) {
    const std::string text = DateLine(n) + "\r\n" + Entries(n) + "_end\r\n";
    Serve(update::PiecePath(n), database::PackPiece(AsBytes(text).data(), text.size()));
  }
  // Handles messages as they come (the workers post one per block) until `done`; a failure
  // naming `what` when it has not come within `limit`.
  template <typename Done>
  static void PumpUntil(Done done, const std::string& what, DWORD limit = 30000) {
    EXPECT_TRUE(test_util::PumpUntil(done, what, limit));
  }

  std::string site_;
  std::string port_;
  std::vector<std::string> served_;
  update::PrivateKey key_{};
  std::optional<int> endedWith_;
  update::Manifest manifest_{1, 1765584000, {}};
  std::string listHead_;
};

TEST_F(UpdateWindows, TheCheckAfterStartMergesThePiecesAndUpdateTellsTheResult) {
  ServeList(7, "3", update::kProgramVersion);
  ServePiece(6);
  ServePiece(7);
  const std::string updated = "Database updated, database date: " + DateLine(7);
  std::vector<std::string> seen;
  seen = Answering({{"Information", MessageAnswer::Yes}, {"Morvanta Pro Info", MessageAnswer::Ok}},
                   [&] {
                     Start();
                     PumpUntil([&] { return app_->Main().Label2.Text() == updated; }, "the date label updated");
                   });
  TForm1& main = app_->Main();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].substr(0, 29), "Your database is out of date,");
  EXPECT_EQ(seen[1], "Database updated last update date is " + DateLine(7));
  EXPECT_EQ(main.Label2.Text(), updated);
  EXPECT_EQ(main.sb1.PanelText(2), "Last Update: " + DateLine(7));
  EXPECT_EQ(main.sb1.PanelText(0).substr(0, 9), "Finished ");
  EXPECT_TRUE(main.Button4.IsEnabled() && main.Button7.IsEnabled());
  EXPECT_TRUE(::IsWindowEnabled(main.Handle()));
  database::ThreatDatabase saved;
  ASSERT_TRUE(saved.LoadDatabase(p_.files, folder_ + "files.dat").ok());
  const std::string expected = DateLine(7) + "\r\n[Worm.Old]:C:\\old.exe\r\n" + Entries(6) +
                               Entries(7) + "_end\r\n";
  EXPECT_EQ(std::string(saved.Content().begin(), saved.Content().end()), expected);
  for (const char* left : {"list.htm", "Upd.dat", "Upd.dat.sig", "list.htm.sig"})
    EXPECT_FALSE(p_.files.Exists(folder_ + left)) << left;
  Screenshot(main.Handle(), "main_window_after_database_update");

  // The last completed check offered the update: "Update" starts another and says nothing;
  // once that one has found the database current, "Update" says so.
  main.Button7.Click();
  PumpUntil([&] { return session_->LastUpdateCheck() == app::UpdateCheckState::UpToDate; },
            "checked and up to date");
  ASSERT_EQ(session_->LastUpdateCheck(), app::UpdateCheckState::UpToDate);
  seen = Answering({{"Information", MessageAnswer::Ok}}, [&] { main.Button7.Click(); });
  EXPECT_EQ(seen, std::vector<std::string>{"Your version is already upgraded!"});
  PumpUntil([&] { return !main.Update().Get2.Busy(); }, "the check's download done");
}

// The update site's server stalls or drips the database: the download ends within the
// limits of morvanta.ini, the failure is told, and the window is usable again.
TEST_F(UpdateWindows, AStalledDatabaseDownloadEndsWithinItsLimitsAndLeavesTheWindowUsable) {
  const std::string ini = HostText(folder_ + "morvanta.ini");
  ASSERT_TRUE(p_.files.WriteAll(folder_ + "morvanta.ini",
                                ini + "ConnectTimeoutSeconds=2\r\nReceiveTimeoutSeconds=2\r\n"
                                      "TransferTimeoutSeconds=4\r\n"));
  std::string whole = DateLine(7) + "\r\n[Worm.Old]:C:\\old.exe\r\n";
  for (int n = 6; n <= 7; ++n) whole += Entries(n);
  whole += "_end\r\n";
  ServeList(7, "", update::kProgramVersion);
  Serve(update::kWholeDatabasePath, database::PackDatabase(AsBytes(whole).data(), whole.size()));
  const auto before = p_.files.ReadAll(folder_ + "files.dat");
  for (const char* mode : {"silence", "drip"}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(p_.files.WriteAll(site_ + "hostile.mode",
                                  std::string(mode) + " /updr2/files2.htm\n"));
    served_.push_back("hostile.mode");
    // The boxes are answered on another thread; this one runs the windows until the failure
    // has been told and answered.
    std::atomic<bool> answered{false};
    auto user = std::async(std::launch::async, [&answered] {
      std::vector<std::string> seen;
      for (const auto& [caption, answer] :
           {std::pair{"Information", MessageAnswer::Yes}, std::pair{"Error", MessageAnswer::Ok}}) {
        auto box = testing::WaitForMessageBox(caption, 60000);
        if (!box) break;
        seen.push_back(box->text);
        testing::PressMessageBoxButton(box->window, answer);
      }
      answered = true;
      return seen;
    });
    Start();
    PumpUntil([&] { return answered && !app_->Main().Update().Get1.Busy(); },
              "answered and the update done", 90000);
    const std::vector<std::string> seen = user.get();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "Cannot update database, check your internet connection or retry later!");
    TForm1& main = app_->Main();
    EXPECT_TRUE(main.Button4.IsEnabled() && main.Button7.IsEnabled());
    EXPECT_TRUE(::IsWindowEnabled(main.Handle()));
    EXPECT_FALSE(main.Update().Get1.Busy());
    EXPECT_EQ(p_.files.ReadAll(folder_ + "files.dat"), before);
    EXPECT_FALSE(p_.files.Exists(folder_ + "filess.dat"));
    app_.reset();
    session_.reset();
  }
}

// Limits of ten minutes: only the cancel ends the download. "Update" reads "Cancel" while
// the server holds it, and a click on it, or the close button, ends it at once with the
// window as it was; neither waits for the worker still held by a silent server.
TEST_F(UpdateWindows, AHeldDatabaseDownloadEndsAtOnceOnCancelOrClose) {
  const std::string ini = HostText(folder_ + "morvanta.ini");
  ASSERT_TRUE(p_.files.WriteAll(folder_ + "morvanta.ini",
                                ini + "ConnectTimeoutSeconds=15\r\nReceiveTimeoutSeconds=600\r\n"
                                      "TransferTimeoutSeconds=600\r\n"));
  std::string whole = DateLine(7) + "\r\n[Worm.Old]:C:\\old.exe\r\n";
  for (int n = 6; n <= 7; ++n) whole += Entries(n);
  whole += "_end\r\n";
  ServeList(7, "", update::kProgramVersion);
  Serve(update::kWholeDatabasePath, database::PackDatabase(AsBytes(whole).data(), whole.size()));
  const auto before = p_.files.ReadAll(folder_ + "files.dat");
  served_.push_back("hostile.mode");
  served_.push_back("hostile.held");
  const auto setMode = [this](const std::string& mode) {
    ASSERT_TRUE(p_.files.WriteAll(site_ + "hostile.mode", mode + " /updr2/files2.htm\n"));
  };
  for (const char* mode : {"silence", "drip"}) {
    for (const bool close : {false, true}) {
      SCOPED_TRACE(std::string(mode) + (close ? ", closed" : ", cancelled"));
      setMode(mode);
      p_.files.DeleteFile(site_ + "hostile.held");
      Start();
      TForm1& main = app_->Main();
      const std::string updateCaption = main.Button7.Text();
      const HWND window = main.Handle(), button = main.Button7.Handle();
      // The user, on another thread: yes to the database, then, once "Update" reads
      // "Cancel", a click on it or on the close button.
      std::atomic<bool> done{false};
      auto user = std::async(std::launch::async, [&] {
        auto box = testing::WaitForMessageBox("Information", 60000);
        if (!box) return false;
        testing::PressMessageBoxButton(box->window, MessageAnswer::Yes);
        // Offered, and the server holds the download.
        const bool offered = test_util::PumpUntil(
            [&] { return WindowText(button) == "Cancel" && p_.files.Exists(site_ + "hostile.held"); },
            "offered with the download held", 60000);
        if (offered) {
          if (close)
            ::PostMessageW(window, WM_CLOSE, 0, 0);
          else
            ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                           reinterpret_cast<LPARAM>(button));
        }
        done = true;
        return offered;
      });
      PumpUntil([&] { return done && !main.Update().Get1.Busy(); }, "cancelled and the update done",
                120000);
      ASSERT_TRUE(user.get());
      EXPECT_FALSE(main.Update().Get1.Busy());
      // Ended by the cancel, not by a limit: a silent server still holds the worker.
      if (std::string(mode) == "silence") {
        EXPECT_FALSE(update::WaitForHttpWorkers({}));
      }
      EXPECT_EQ(main.Button7.Text(), updateCaption);
      EXPECT_TRUE(main.Button4.IsEnabled() && main.Button7.IsEnabled());
      EXPECT_TRUE(::IsWindowEnabled(window));
      EXPECT_EQ(main.sb1.PanelText(0), "Database update cancelled.");
      EXPECT_EQ(p_.files.ReadAll(folder_ + "files.dat"), before);
      EXPECT_FALSE(p_.files.Exists(folder_ + "filess.dat"));
      app_.reset();
      // The server lets go of the held worker, which then ends by itself; the session it
      // posts its end to goes after it.
      setMode("release");
      platform::HttpRequest poke;
      poke.host = "127.0.0.1";
      poke.port = static_cast<uint16_t>(std::stoi(port_));
      poke.path = "/release";
      p_.internet.Send(poke);
      ASSERT_TRUE(update::WaitForHttpWorkers(std::chrono::seconds(60)));
      session_.reset();
    }
  }
}

// The program itself, its check after start held by a silent server with limits of ten
// minutes: the close button still ends the process.
TEST_F(UpdateWindows, TheProgramEndsOnCloseWhileItsCheckIsHeld) {
  const std::string ini = HostText(folder_ + "morvanta.ini");
  ASSERT_TRUE(p_.files.WriteAll(folder_ + "morvanta.ini",
                                ini + "ConnectTimeoutSeconds=15\r\nReceiveTimeoutSeconds=600\r\n"
                                      "TransferTimeoutSeconds=600\r\n"));
  ServeList(5, "", update::kProgramVersion);
  const auto program = p_.files.ReadAll(BinFolder() + "morvanta.exe");
  ASSERT_TRUE(program);
  ASSERT_TRUE(p_.files.WriteAll(folder_ + "morvanta.exe", program->data(), program->size()));
  served_.push_back("hostile.mode");
  served_.push_back("hostile.held");
  p_.files.DeleteFile(site_ + "hostile.held");
  ASSERT_TRUE(p_.files.WriteAll(site_ + "hostile.mode", std::string("silence ") +
                                                            update::kListPath + "\n"));
  std::wstring commandLine = L"\"" + platform::win32::Wide(folder_ + "morvanta.exe") + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               platform::win32::Wide(folder_).c_str(), &startup, &started));
  platform::win32::ProcessHandle process(started.hProcess);
  platform::win32::KernelHandle thread(started.hThread);
  HWND window = nullptr;
  PumpUntil([&] {
    return p_.files.Exists(site_ + "hostile.held") &&
           (window = OtherProgramsWindow("Morvanta Pro - SE")) != nullptr;
  }, "the program's window shown and its check held", 60000);
  ASSERT_TRUE(window) << "the program's window did not come up";
  ASSERT_TRUE(p_.files.Exists(site_ + "hostile.held")) << "its check was not held";
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  const DWORD ended = ::WaitForSingleObject(process.Get(), 30000);
  if (ended != WAIT_OBJECT_0) ::TerminateProcess(process.Get(), 1);
  EXPECT_EQ(ended, WAIT_OBJECT_0);
  // The server lets go of the held connection.
  ASSERT_TRUE(p_.files.WriteAll(site_ + "hostile.mode", "release /\n"));
  platform::HttpRequest poke;
  poke.host = "127.0.0.1";
  poke.port = static_cast<uint16_t>(std::stoi(port_));
  p_.internet.Send(poke);
}

TEST_F(UpdateWindows, TheUpgradeWindowFetchesTheNewProgramStartsItAndEnds) {
  const std::string version = "Morvanta Pro v8 - SE (Build date: 01.12.2026)";
  ServeList(5, "", version);
  // Any program does: the console program, which shows its usage and ends.
  const auto program = p_.files.ReadAll(BinFolder() + "morvanta-cli.exe");
  ASSERT_TRUE(program);
  Serve(update::kProgramPath, *program);
  std::vector<std::string> seen =
      Answering({{"Information", MessageAnswer::Yes}, {"Finished", MessageAnswer::Ok}}, [&] {
        Start();
        PumpUntil([&] { return endedWith_.has_value(); }, "the program ended");
      });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "Your program version is out of date, do you want to upgrade it?\rYour version is " +
                         update::RunningProgramVersionText() + "\rNew version is " + version);
  EXPECT_EQ(seen[1], "Morvanta Pro is upgraded!");
  EXPECT_EQ(endedWith_, 1);
  TForm4& upgrade = app_->UpgradeWindow();
  EXPECT_TRUE(upgrade.IsVisible());
  EXPECT_FALSE(::IsWindowEnabled(app_->Main().Handle()));
  EXPECT_EQ(upgrade.Label1.Text(), "New version is " + version);
  EXPECT_EQ(upgrade.Label2.Text(), "Finished...");
  EXPECT_GE(upgrade.pb1.Position(), 90);
  EXPECT_EQ(p_.files.ReadAll(folder_ + "kavup.exe"), program);
  Screenshot(upgrade.Handle(), "upgrade_window");
}

// The whole chain with the real program: fetched as "kavup.exe", started, it writes itself
// over "morvanta.exe" and starts that, which comes up with its main window.
TEST_F(UpdateWindows, TheFetchedProgramReplacesTheInstalledOneAndStartsIt) {
  const std::string version = "Morvanta Pro v8 - SE (Build date: 01.12.2026)";
  ServeList(5, "", version);
  const auto program = p_.files.ReadAll(BinFolder() + "morvanta.exe");
  ASSERT_TRUE(program);
  Serve(update::kProgramPath, *program);
  ASSERT_TRUE(p_.files.WriteAll(folder_ + "morvanta.exe", "the old program"));
  std::vector<std::string> seen =
      Answering({{"Information", MessageAnswer::Yes}, {"Finished", MessageAnswer::Ok}}, [&] {
        Start();
        PumpUntil([&] { return endedWith_.has_value(); }, "the program ended");
        // The new program's own check after its start finds itself current.
        ServeList(5, "", update::kProgramVersion);
      });
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_EQ(endedWith_, 1);
  HWND started = nullptr;
  PumpUntil([&] { return (started = OtherProgramsWindow("Morvanta Pro - SE")) != nullptr; },
            "the replaced program's window shown");
  ASSERT_TRUE(started) << "the replaced program did not come up";
  EXPECT_EQ(p_.files.ReadAll(folder_ + "morvanta.exe"), program);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(started, &pid);
  HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  ASSERT_TRUE(process);
  wchar_t wideImage[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  ASSERT_TRUE(::QueryFullProcessImageNameW(process, 0, wideImage, &size));
  const std::string image = platform::win32::Narrow(std::wstring_view(wideImage, size));
  EXPECT_TRUE(platform::EqualsNoCase(image, folder_ + "morvanta.exe")) << image;
  ::PostMessageW(started, WM_CLOSE, 0, 0);
  EXPECT_EQ(::WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
  ::CloseHandle(process);
}

TEST_F(UpdateWindows, AForgedProgramIsNeverStartedAndCancelClosesTheWindow) {
  ServeList(5, "", "Morvanta Pro v8 - SE (Build date: 01.12.2026)");
  Serve(update::kProgramPath, Bytes(30000, 'M'), false);
  std::vector<std::string> seen = Answering({{"Information", MessageAnswer::Yes}}, [&] {
    Start();
    PumpUntil([&] { return app_->UpgradeWindow().IsVisible() &&
                           !app_->UpgradeWindow().Upgrade().Get1.Busy(); },
              "the upgrade window shown and its download done");
  });
  TForm4& upgrade = app_->UpgradeWindow();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(upgrade.Upgrade().Get1.Busy());
  EXPECT_FALSE(endedWith_);
  EXPECT_FALSE(p_.files.Exists(folder_ + "kavup.exe"));
  EXPECT_TRUE(upgrade.IsVisible());

  // One box at a time: two boxes of one caption could be taken for each other.
  seen = Answering({{"Question", MessageAnswer::No}}, [&] { upgrade.Button1.Click(); });
  EXPECT_EQ(seen, std::vector<std::string>{"Do you want to abort current process?"});
  EXPECT_TRUE(upgrade.IsVisible());
  seen = Answering({{"Question", MessageAnswer::Yes}}, [&] { upgrade.Button1.Click(); });
  EXPECT_EQ(seen, std::vector<std::string>{"Do you want to abort current process?"});
  EXPECT_FALSE(upgrade.IsVisible());
  EXPECT_TRUE(::IsWindowEnabled(app_->Main().Handle()));
}

}  // namespace
}  // namespace morvanta::ui
