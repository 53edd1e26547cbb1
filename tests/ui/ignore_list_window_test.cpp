// The ignore list window, created for real under Wine over the fake machine: shown from the
// welcome page, the menu bar's "Close" and the file list's pop-up menu clicked once each with
// the real mouse, the other commands sent as their menu items send them, the folder
// chooser's choice and the questions' answers scripted through the fake's dialogs, the files
// read back, and a screenshot.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "main_window_fixture.h"

namespace morvanta::ui {
namespace {

using test_util::Captions;
using test_util::ClickAt;
using test_util::PumpUntil;
using test_util::Screenshot;
using test_util::Settle;

// The centre of a menu item on the screen; for a menu that is open as a pop-up, `window` is
// null. Nothing when the item is not shown.
std::optional<POINT> MenuItemCentre(HWND window, HMENU menu, int index) {
  RECT r = {};
  if (!::GetMenuItemRect(window, menu, static_cast<UINT>(index), &r) || r.right <= r.left)
    return std::nullopt;
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Clicks item `item` of `menu` once it shows as a pop-up, from another thread: an open menu
// holds the window's thread in its own loop until it closes. Empty when it was clicked.
std::future<std::string> ClickWhenOpen(HMENU menu, int item) {
  return std::async(std::launch::async, [menu, item]() -> std::string {
    std::optional<POINT> at;
    auto open = PumpUntil(
        [&] {
          HWND shown = ::FindWindowW(L"#32768", nullptr);
          return shown && ::IsWindowVisible(shown) && (at = MenuItemCentre(nullptr, menu, item));
        },
        "a pop-up menu open with item " + std::to_string(item));
    if (!open) return open.message();
    auto clicked = ClickAt(*at);
    return clicked ? std::string() : clicked.message();
  });
}

class IgnoreListWindowTest : public FakeMachineTest {
 protected:
  // Shown as the user does it: "Ignore list" on the welcome page.
  TFormIG& Shown() {
    app_->Main().xpButtonIgnoreList.Click();
    TFormIG& window = app_->IgnoreListWindow();
    EXPECT_TRUE(Settle());
    return window;
  }
  // A menu item chosen: the command it sends its window.
  static void Choose(TFormIG& w, TFormIG::Command command) {
    ::SendMessageW(w.Handle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  }
  std::string Read(const std::string& name) { return FakeMachineTest::Read(session_->ProgramFile(name)); }
};

TEST_F(IgnoreListWindowTest, OpensEmptyWithoutFilesAndCloseWritesBothWithCountZero) {
  TFormIG& w = Shown();
  ASSERT_TRUE(w.IsVisible());
  EXPECT_EQ(w.Caption(), "Ignore list (Built 20.03.2006)");
  EXPECT_EQ(::GetWindow(w.Handle(), GW_OWNER), app_->Main().Handle());
  EXPECT_EQ(w.Label1.Text(), "  File list:");
  EXPECT_EQ(w.Label2.Text(), "  Registry list:");
  EXPECT_EQ(w.List1.ItemCount(), 0);
  EXPECT_EQ(w.List2.ItemCount(), 0);
  EXPECT_TRUE(w.List1.IsEnabled() && w.List1.HasCheckBoxes());
  EXPECT_FALSE(w.List2.IsEnabled() || w.Label2.IsEnabled());
  HMENU bar = ::GetMenu(w.Handle());
  ASSERT_EQ(::GetMenuItemCount(bar), 3);
  EXPECT_EQ(w.MainMenu1.ItemText(TFormIG::kAddFolder), "Add folder to ignore list");
  EXPECT_EQ(w.MainMenu1.ItemText(TFormIG::kDeleteValues), "Delete registry values from ignore list");
  EXPECT_EQ(w.PopupMenu1.ItemText(TFormIG::kDeselectAll), "UnCheck All");
  EXPECT_EQ(Read("FileIgnoreL.fil"), "<none>");

  // "Close", the bar's third item, with one real click.
  ASSERT_TRUE(test_util::BringToFront(w.Handle()));
  auto close = MenuItemCentre(w.Handle(), bar, 2);
  ASSERT_TRUE(close);
  ASSERT_TRUE(ClickAt(*close));
  ASSERT_TRUE(PumpUntil([&] { return !w.IsVisible(); }, "closed"));
  EXPECT_EQ(Read("FileIgnoreL.fil"), "0\r\n");
  EXPECT_EQ(Read("RegIgnoreL.fil"), "0\r\n");
  EXPECT_TRUE(m_.dialogs.Shown().empty());
}

// "Ignore list" on the open window brings it to the front as it is: what was added since
// it opened is written only when it closes, and stays.
TEST_F(IgnoreListWindowTest, ShowingItAgainBringsItToTheFrontWithItsChangesKept) {
  TFormIG& w = Shown();
  m_.dialogs.QueueFolderChoice(std::string("C:\\Tools"));
  w.Addfoldertoignorelist1Click();
  ASSERT_EQ(Captions(w.List1), std::vector<std::string>{"C:\\Tools;"});
  ASSERT_TRUE(test_util::BringToFront(app_->Main().Handle()));
  app_->Main().xpButtonIgnoreList.Click();
  EXPECT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == w.Handle(); }, "in front"));
  EXPECT_EQ(Captions(w.List1), std::vector<std::string>{"C:\\Tools;"});
}

TEST_F(IgnoreListWindowTest, FoldersAddedByTheMenuShowAndTheCheckedOnesGoByThePopUpMenu) {
  m_.files.PutFile(session_->ProgramFile("RegIgnoreL.fil"),
                   remedy::FormatRegIgnoreList({{2, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                                 "Tool", "kept", "c:\\tools\\tool.exe", false}}));
  TFormIG& w = Shown();
  ASSERT_EQ(Captions(w.List2), std::vector<std::string>{
      "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Tool"});
  for (const char* folder : {"C:\\Tools", "C:\\Tools", "D:\\Builds\\Nightly"})
    m_.dialogs.QueueFolderChoice(std::string(folder));
  // Files > "Add folder to ignore list", the fifth item.
  ASSERT_EQ(::GetMenuItemID(::GetSubMenu(::GetMenu(w.Handle()), 0), 4), UINT{TFormIG::kAddFolder});
  Choose(w, TFormIG::kAddFolder);
  ASSERT_EQ(w.List1.ItemCount(), 1);
  ASSERT_EQ(m_.dialogs.FolderDialogs().size(), 1u);
  EXPECT_EQ(m_.dialogs.FolderDialogs()[0].start, "C:\\");
  EXPECT_EQ(m_.dialogs.FolderDialogs()[0].helpContext, 1000);
  w.Addfoldertoignorelist1Click();
  w.Addfoldertoignorelist1Click();
  EXPECT_EQ(Captions(w.List1),
            (std::vector<std::string>{"C:\\Tools;", "C:\\Tools;", "D:\\Builds\\Nightly;"}));
  Screenshot(w.Handle(), "ignore_list");

  w.List1.SetChecked(0, true);
  w.List1.SetChecked(2, true);
  EXPECT_FALSE(w.List1.IsChecked(1));
  // The pop-up menu of the file list, its first item, clicked with the mouse; Yes to the
  // question is the fake's default answer.
  ASSERT_TRUE(test_util::BringToFront(w.Handle()));
  RECT list = {};
  ::GetWindowRect(w.List1.Handle(), &list);
  auto clicked = ClickWhenOpen(w.PopupMenu1.Handle(), 0);
  ::PostMessageW(w.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.List1.Handle()),
                 MAKELPARAM(list.left + 40, list.top + 40));
  EXPECT_TRUE(PumpUntil([&] { return m_.dialogs.Shown().size() >= 2; }, "two boxes shown"));
  EXPECT_EQ(clicked.get(), "");
  ASSERT_EQ(m_.dialogs.Shown().size(), 2u);
  EXPECT_EQ(m_.dialogs.Shown()[0].text, "Do you wan't to delete checked files from ignore list?");
  EXPECT_EQ(m_.dialogs.Shown()[0].caption, "Question");
  EXPECT_EQ(m_.dialogs.Shown()[0].buttons, platform::MessageButtons::YesNo);
  EXPECT_FALSE(m_.dialogs.Shown()[0].topmost);
  EXPECT_EQ(m_.dialogs.Shown()[1].text, "Checked files sucessfully deleted from ignore list!");
  EXPECT_EQ(m_.dialogs.Shown()[1].caption, "Information");
  EXPECT_EQ(Captions(w.List1), std::vector<std::string>{"C:\\Tools;"});

  // Closed with the window's own close box, then shown again: the line is read back.
  ::PostMessageW(w.Handle(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(Settle());
  ASSERT_FALSE(w.IsVisible());
  EXPECT_EQ(Read("FileIgnoreL.fil"), "1\r\nFolder\r\nC:\\Tools;\r\n\r\n\r\n0\r\n0\r\n0\r\n1\r\n");
  session_->Ignore().ReplaceFiles({});
  Shown();
  EXPECT_EQ(Captions(w.List1), std::vector<std::string>{"C:\\Tools;"});
  EXPECT_EQ(w.List2.ItemCount(), 1);
}

// A folder in any script is stored as its UTF-8 bytes and shown again the same.
TEST_F(IgnoreListWindowTest, AFolderInAnyScriptIsStoredAndShownAsChosen) {
  const std::vector<std::string> folders = {"C:\\Пётр\\папка", "D:\\资料\\照片",
                                            "E:\\Crème\\\xF0\x9F\x98\x80"};
  TFormIG& w = Shown();
  std::vector<std::string> shown;
  std::string stored = std::to_string(folders.size()) + "\r\n";
  for (const std::string& folder : folders) {
    m_.dialogs.QueueFolderChoice(folder);
    w.Addfoldertoignorelist1Click();
    shown.push_back(folder + ";");
    stored += "Folder\r\n" + folder + ";\r\n\r\n\r\n0\r\n0\r\n0\r\n1\r\n";
  }
  EXPECT_EQ(Captions(w.List1), shown);
  w.Close1Click();
  EXPECT_EQ(Read("FileIgnoreL.fil"), stored);
  session_->Ignore().ReplaceFiles({});
  Shown();
  EXPECT_EQ(Captions(w.List1), shown);
}

}  // namespace
}  // namespace morvanta::ui
