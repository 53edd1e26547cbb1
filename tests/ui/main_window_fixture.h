// The fixtures of the program's windows: all of them over one session, created for real
// under Wine, with a database of a known date; over the fake machine or this one.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/container.h"
#include "support/machine_operations.h"
#include "support/message_box_robot.h"
#include "platform/fake/fake_platform.h"
#include "platform/win32/win32_platform.h"
#include "ui/application.h"
#include "ui_test_util.h"

namespace morvanta::ui {

constexpr char kDate[] = "Thursday, 10.12.2026, Upd 0042 ";
// The fake machine's database date line, padded as the shipped files pad it.
constexpr char kFakeDate[] = "Thursday, 10.12.2026, Upd 0042   ";
// The check 2 s after the main window shows goes to a port of this machine where nothing
// answers, never to the maker's server.
constexpr char kQuietUpdateServer[] = "[UpdateServer]\r\nHost=127.0.0.1\r\nPort=9\r\n";

// The program's windows over one session: made, the main window shown, and its first
// messages handled. The deriving fixture makes the session over the machine it wants.
class ProgramWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { StartWindows(); }
  void TearDown() override {
    app_.reset();
    session_.reset();
  }

  // Makes session_, with the program's files in place.
  virtual void StartSession() = 0;
  // Runs once the session is there, before the windows are made.
  virtual void BeforeWindows() {}
  // Runs once the windows are made, before the main window shows.
  virtual void WindowsMade() {}

  void StartWindows() {
    StartSession();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session_);
    BeforeWindows();
    if (HasFatalFailure()) return;
    app_ = std::make_unique<Application>(*session_);
    ASSERT_TRUE(app_->CreateWindows());
    WindowsMade();
    app_->Main().Show();
    ASSERT_TRUE(test_util::Settle());
  }

  std::unique_ptr<app::Session> session_;
  std::unique_ptr<Application> app_;
  const common::MessageCatalog& catalog_() { return session_->Catalog(); }
};

// Over the fake machine, with a database of a known date; what a suite puts on the machine
// before the program starts goes in PrepareMachine.
class FakeMachineTest : public ProgramWindowsTest {
 protected:
  virtual void PrepareMachine() {}
  void StartSession() override {
    PrepareMachine();
    if (HasFatalFailure()) return;
    session_ = std::make_unique<app::Session>(m_.Get());
    ASSERT_TRUE(test_util::PutDatabase(m_.files, session_->ProgramFile("files.dat"), kFakeDate));
  }
  // A file of the fake machine as text; "<none>" when it is not there.
  std::string Read(const std::string& path) {
    const auto bytes = m_.files.ReadAll(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
  }

  platform::fake::FakePlatform m_;
};

// Over this Wine machine itself, with the program's files in a folder of the test's own.
class MainWindowTest : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    PrepareFolder();
    if (HasFatalFailure()) return;
    StartWindows();
  }
  void PrepareFolder() {
    testing::DeleteKeyTree(platform::RegRoot::CurrentUser, "Software\\Quorrin");
    folder_ = p_.folders.TempPath() + "morvanta-ui-" + std::to_string(::GetCurrentProcessId()) + "\\";
    p_.files.CreateDirectory(folder_);
    ASSERT_TRUE(test_util::PutDatabase(p_.files, folder_ + "files.dat", kDate));
    ASSERT_TRUE(p_.files.WriteAll(folder_ + "morvanta.ini", kQuietUpdateServer));
    // A list of startup keys that lists none: without one a scan says it checked none.
    ASSERT_TRUE(p_.files.WriteAll(folder_ + "RegBase.rgk", "0\r\n"));
  }
  void StartSession() override { session_ = std::make_unique<app::Session>(p_, folder_); }
  void TearDown() override {
    ProgramWindowsTest::TearDown();
    for (const char* name : {"files.dat", "morvanta.ini", "list.htm", "RegBase.rgk"})
      p_.files.DeleteFile(folder_ + name);
    p_.files.RemoveDirectory(folder_);
    testing::DeleteKeyTree(platform::RegRoot::CurrentUser, "Software\\Quorrin");
  }

  // Clicks a button that asks a question and answers it as the user would.
  std::string ClickAndAnswer(Button& button, platform::MessageAnswer answer) {
    auto user = std::async(std::launch::async, [&] {
      auto box = testing::WaitForMessageBox(catalog_().Text(common::Msg::Question), 10000);
      if (!box) return std::string("<no question>");
      testing::PressMessageBoxButton(box->window, answer);
      return box->text;
    });
    button.Click();
    return user.get();
  }

  // Answers the boxes that come, in order, from another thread while `act` runs here; the
  // texts seen, or "no box CAPTION".
  std::vector<std::string> Answering(std::vector<std::pair<std::string, platform::MessageAnswer>> boxes,
                                     const std::function<void()>& act) {
    auto user = std::async(std::launch::async, [boxes] {
      std::vector<std::string> seen;
      for (const auto& [caption, answer] : boxes) {
        auto box = testing::WaitForMessageBox(caption, 20000);
        if (!box) {
          seen.push_back("no box " + caption);
          break;
        }
        seen.push_back(box->text);
        testing::PressMessageBoxButton(box->window, answer);
      }
      return seen;
    });
    act();
    return user.get();
  }

  platform::win32::Win32Platform real_;
  platform::Platform p_ = real_.Get();
  std::string folder_;
};

}  // namespace morvanta::ui
