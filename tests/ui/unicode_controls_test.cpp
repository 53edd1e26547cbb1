// Every control wrapper kind, created for real under Wine, takes texts in any script and
// gives back the same UTF-8 bytes: Cyrillic, CJK, an emoji beyond the 16-bit range (a
// surrogate pair in the control), accented Latin, and a decomposed accent that must not be
// normalised on the way.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/wide.h"
#include "ui/controls.h"
#include "ui/window.h"
#include "ui_test_util.h"

namespace morvanta::ui {
namespace {

using platform::win32::Wide;

const char* const kTexts[] = {
    "C:\\users\\Пётр\\Desktop\\плохой.exe",
    "C:\\case\\正常.txt 病毒扫描",
    "smile \xF0\x9F\x98\x80 end",  // U+1F600
    "Crème brûlée, Ångström, São Paulo, Łódź",
    "e\xCC\x81 decomposed",  // e + U+0301
};

class Host : public Window {
 public:
  Host() {
    WindowArgs args;
    args.caption = "host";
    args.width = 480;
    args.height = 360;
    Create(args);
  }

 protected:
  bool OnMessage(UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
};

// One host window with one control of every kind; the text of a kind that fixes its text
// at creation (tab captions, list columns) is given to the constructor.
struct Controls {
  explicit Controls(const std::string& fixedText) {
    list.Create(host.Handle(), 1, {4, 4, 300, 100}, {{fixedText, 150}, {"second", 120}}, true);
    tabs.Create(host.Handle(), 2, {4, 110, 300, 40}, {fixedText, "other"});
    edit.Create(host.Handle(), 3, {4, 160, 300, 60}, /*readOnly=*/false);
    box.Create(host.Handle(), 4, {310, 4, 160, 100});
    label.Create(host.Handle(), "", {310, 110, 160, 20});
    button.Create(host.Handle(), 5, "", {310, 140, 160, 26});
    status.Create(host.Handle(), {100, 100});
    page = CreateNotebookPage(host.Handle(), {310, 180, 100, 40});
    popup.Create();
    bar.Create();
    dropDown = bar.AddDropDown("File");
    bar.AttachTo(host.Handle());
  }
  Host host;
  ListView list;
  TabControl tabs;
  Memo edit;
  ListBox box;
  Label label;
  Button button;
  StatusBar status;
  HWND page = nullptr;
  PopupMenu popup;
  MenuBar bar;
  int dropDown = 0;
};

// Types the text into a control as the keyboard does: one character message per UTF-16 unit.
void Type(HWND control, const std::string& text) {
  for (wchar_t unit : Wide(text)) ::SendMessageW(control, WM_CHAR, unit, 1);
}

// Pastes the text into a control through the clipboard. False when the clipboard could not
// be had.
bool Paste(HWND control, const std::string& text) {
  const std::wstring wide = Wide(text);
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  // Another program (the clipboard's keeper under Wine) can hold it for a moment.
  const auto opened = test_util::PumpUntil([&] { return ::OpenClipboard(control) != FALSE; },
                                           "the clipboard opened");
  EXPECT_TRUE(opened);
  if (!opened) return false;
  ::EmptyClipboard();
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool placed = false;
  if (memory) {
    if (void* target = ::GlobalLock(memory)) {
      std::memcpy(target, wide.c_str(), bytes);
      ::GlobalUnlock(memory);
      placed = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    }
    if (!placed) ::GlobalFree(memory);  // the clipboard owns it only once it took it
  }
  ::CloseClipboard();
  if (placed) ::SendMessageW(control, WM_PASTE, 0, 0);
  return placed;
}

struct Kind {
  const char* name;
  std::function<void(Controls&, const std::string&)> put;
  std::function<std::string(Controls&)> get;
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"window caption", [](Controls& c, const std::string& t) { c.host.SetCaption(t); },
       [](Controls& c) { return c.host.Caption(); }},
      {"list view item", [](Controls& c, const std::string& t) { c.list.AddItem(t); },
       [](Controls& c) { return c.list.ItemText(c.list.ItemCount() - 1); }},
      {"list view subitem",
       [](Controls& c, const std::string& t) { c.list.SetSubItemText(c.list.AddItem("x"), 1, t); },
       [](Controls& c) { return c.list.ItemText(c.list.ItemCount() - 1, 1); }},
      {"list view column", [](Controls&, const std::string&) {},
       [](Controls& c) { return c.list.ColumnAt(0).caption; }},
      {"tab caption", [](Controls&, const std::string&) {},
       [](Controls& c) { return c.tabs.TabText(0); }},
      {"edit set", [](Controls& c, const std::string& t) { c.edit.SetText(t); },
       [](Controls& c) { return c.edit.Text(); }},
      {"edit line appended",
       [](Controls& c, const std::string& t) {
         c.edit.Clear();
         c.edit.AppendLine(t);
       },
       [](Controls& c) { return c.edit.Text(); }},
      {"edit typed",
       [](Controls& c, const std::string& t) {
         c.edit.Clear();
         Type(c.edit.Handle(), t);
       },
       [](Controls& c) { return c.edit.Text(); }},
      {"edit pasted",
       [](Controls& c, const std::string& t) {
         c.edit.Clear();
         ASSERT_TRUE(Paste(c.edit.Handle(), t));
       },
       [](Controls& c) { return c.edit.Text(); }},
      {"list box item", [](Controls& c, const std::string& t) { c.box.AddItem(t); },
       [](Controls& c) { return c.box.ItemText(c.box.ItemCount() - 1); }},
      {"label", [](Controls& c, const std::string& t) { c.label.SetText(t); },
       [](Controls& c) { return c.label.Text(); }},
      {"button", [](Controls& c, const std::string& t) { c.button.SetText(t); },
       [](Controls& c) { return c.button.Text(); }},
      {"status bar panel", [](Controls& c, const std::string& t) { c.status.SetPanelText(1, t); },
       [](Controls& c) { return c.status.PanelText(1); }},
      {"pop-up menu item", [](Controls& c, const std::string& t) { c.popup.AddItem(100, t); },
       [](Controls& c) { return c.popup.ItemText(100); }},
      {"pop-up menu item renamed",
       [](Controls& c, const std::string& t) {
         c.popup.AddItem(101, "before");
         c.popup.SetItemText(101, t);
       },
       [](Controls& c) { return c.popup.ItemText(101); }},
      {"menu bar drop-down item",
       [](Controls& c, const std::string& t) { c.bar.AddItem(c.dropDown, 200, t); },
       [](Controls& c) { return c.bar.ItemText(200); }},
      {"menu bar command", [](Controls& c, const std::string& t) { c.bar.AddCommand(201, t); },
       [](Controls& c) { return c.bar.ItemText(201); }},
  };
  return kinds;
}

TEST(UnicodeControls, EveryKindGivesBackTheSameBytes) {
  for (const char* text : kTexts) {
    Controls controls(text);
    for (const Kind& kind : Kinds()) {
      SCOPED_TRACE(std::string(kind.name) + ": " + text);
      kind.put(controls, text);
      EXPECT_EQ(kind.get(controls), text);
    }
  }
}

TEST(UnicodeControls, TheWindowsAndControlsAreUnicodeWindows) {
  Controls controls("x");
  const struct {
    const char* name;
    HWND window;
  } windows[] = {
      {"host", controls.host.Handle()},     {"notebook page", controls.page},
      {"list view", controls.list.Handle()}, {"tabs", controls.tabs.Handle()},
      {"edit", controls.edit.Handle()},     {"list box", controls.box.Handle()},
      {"label", controls.label.Handle()},   {"button", controls.button.Handle()},
      {"status bar", controls.status.Handle()},
  };
  for (const auto& w : windows) {
    ASSERT_NE(w.window, nullptr) << w.name;
    EXPECT_TRUE(::IsWindowUnicode(w.window)) << w.name;
  }
}

// A text longer than any fixed buffer a wrapper might use still comes back whole.
TEST(UnicodeControls, LongTextsComeBackWhole) {
  std::string text;
  while (text.size() < 3000) text += "Пётр 正常 \xF0\x9F\x98\x80 ";
  Controls controls("x");
  const int row = controls.list.AddItem(text);
  controls.list.SetSubItemText(row, 1, text);
  EXPECT_EQ(controls.list.ItemText(row), text);
  EXPECT_EQ(controls.list.ItemText(row, 1), text);
  controls.edit.SetText(text);
  EXPECT_EQ(controls.edit.Text(), text);
  controls.box.AddItem(text);
  EXPECT_EQ(controls.box.ItemText(0), text);
  controls.popup.AddItem(100, text);
  EXPECT_EQ(controls.popup.ItemText(100), text);
  controls.status.SetPanelText(0, text);
  EXPECT_EQ(controls.status.PanelText(0), text);
  controls.host.SetCaption(text);
  EXPECT_EQ(controls.host.Caption(), text);
}

}  // namespace
}  // namespace morvanta::ui
