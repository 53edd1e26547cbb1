// The base of every window: one the system will not make is told of with the system's
// reason, never run without, and the controls draw in the font their own window owns, made
// at the window's DPI and deleted with it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/win32/win_api.h"
#include "ui/controls.h"
#include "ui/window.h"

namespace morvanta::ui {
namespace {

class Host : public Window {
 public:
  explicit Host(const std::string& caption, HWND parent = nullptr, DWORD style = 0) {
    WindowArgs args;
    args.caption = caption;
    args.width = 320;
    args.height = 200;
    args.owner = parent;
    if (style) args.style = style;
    Create(args);
  }

 protected:
  bool OnMessage(UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
};

HFONT FontOf(HWND control) {
  return reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
}

TEST(WindowBasics, AWindowTheSystemWillNotMakeIsToldWithTheReason) {
  HWND gone = nullptr;
  {
    Host parent("parent");
    gone = parent.Handle();
  }
  ASSERT_FALSE(::IsWindow(gone));
  try {
    Host orphan("orphan", gone, WS_CHILD | WS_VISIBLE);
    FAIL() << "a child of a window that is gone was made";
  } catch (const WindowCreationError& e) {
    const std::string what = e.what();
    const std::string lead = "The window \"orphan\" could not be created: ";
    ASSERT_EQ(what.compare(0, lead.size(), lead), 0) << what;
    EXPECT_GT(what.size(), lead.size()) << "no reason given";
  }
}

TEST(WindowBasics, AControlTheSystemWillNotMakeIsToldWithTheReason) {
  Host parent("host window");
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* lead;
  };
  Button button;
  StatusBar status;
  const Case cases[] = {
      // A control on a window that is gone: the system makes none.
      {"a button", [&] { button.Create(reinterpret_cast<HWND>(0x1234), 7, "Go", {0, 0, 10, 10}); },
       "The control \"Go\" (Button 7) of \"\" could not be created: "},
      {"a status bar", [&] { status.Create(reinterpret_cast<HWND>(0x1234), {100}); },
       "The control status bar of \"\" could not be created: "},
      {"a page", [&] { CreateNotebookPage(reinterpret_cast<HWND>(0x1234), {0, 0, 10, 10}); },
       "The control page of \"\" could not be created: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.make();
      ADD_FAILURE() << "made";
    } catch (const WindowCreationError& e) {
      const std::string what = e.what(), lead = c.lead;
      EXPECT_EQ(what.compare(0, lead.size(), lead), 0) << what;
      EXPECT_GT(what.size(), lead.size()) << "no reason given";
    }
  }
  // On a real window a control is made as before.
  EXPECT_NO_THROW(button.Create(parent.Handle(), 7, "Go", {0, 0, 10, 10}));
  EXPECT_TRUE(::IsWindow(button.Handle()));
}

TEST(WindowBasics, ControlsDrawInTheFontTheirWindowOwnsAtItsDpi) {
  auto first = std::make_unique<Host>("first");
  Host second("second");
  Button onWindow, onOther;
  Label onPage;
  onWindow.Create(first->Handle(), 1, "OK", {8, 8, 80, 24});
  const HWND page = CreateNotebookPage(first->Handle(), {8, 40, 200, 100});
  onPage.Create(page, "on a page", {4, 4, 120, 18});
  onOther.Create(second.Handle(), 1, "OK", {8, 8, 80, 24});

  const HFONT font = first->ControlFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(FontOf(first->Handle()), font);
  EXPECT_EQ(FontOf(onWindow.Handle()), font);
  EXPECT_EQ(FontOf(onPage.Handle()), font);
  EXPECT_EQ(FontOf(onOther.Handle()), second.ControlFont());
  EXPECT_NE(second.ControlFont(), font) << "each window owns its own";

  // The system's message font, scaled from the screen's DPI to the window's.
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  LOGFONTW made = {};
  ASSERT_EQ(::GetObjectW(font, sizeof made, &made), static_cast<int>(sizeof made));
  EXPECT_EQ(made.lfHeight,
            ::MulDiv(metrics.lfMessageFont.lfHeight, WindowDpi(first->Handle()), ScreenDpi()));
  EXPECT_STREQ(made.lfFaceName, metrics.lfMessageFont.lfFaceName);

  // Gone with its window, after the controls that drew with it.
  first.reset();
  EXPECT_EQ(::GetObjectType(font), 0u);
  EXPECT_NE(::GetObjectType(second.ControlFont()), 0u);
}

}  // namespace
}  // namespace morvanta::ui
