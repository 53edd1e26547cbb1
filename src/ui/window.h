// The base of every window class: creation from a struct of arguments, `this` kept in the
// window's user data, messages dispatched to a member, no exception escaping into Windows.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/handle.h"
#include "platform/win32/win_api.h"

namespace morvanta::ui {

// Owners of what the windows draw with. A window's device context goes back to the window
// it came from; fonts, brushes and bitmaps are deleted.
struct WindowDcDeleter {
  static HDC Invalid() noexcept { return nullptr; }
  static void Close(HDC dc) noexcept { ::ReleaseDC(::WindowFromDC(dc), dc); }
};
using WindowDc = platform::win32::UniqueHandle<HDC, WindowDcDeleter>;
template <class Object>
struct GdiObjectDeleter {
  static Object Invalid() noexcept { return nullptr; }
  static void Close(Object object) noexcept { ::DeleteObject(object); }
};
using FontHandle = platform::win32::UniqueHandle<HFONT, GdiObjectDeleter<HFONT>>;
using BrushHandle = platform::win32::UniqueHandle<HBRUSH, GdiObjectDeleter<HBRUSH>>;
using BitmapHandle = platform::win32::UniqueHandle<HBITMAP, GdiObjectDeleter<HBITMAP>>;
struct IconDeleter {
  static HICON Invalid() noexcept { return nullptr; }
  static void Close(HICON icon) noexcept { ::DestroyIcon(icon); }
};
using IconHandle = platform::win32::UniqueHandle<HICON, IconDeleter>;

// An object selected into a device context for a scope; the one it replaced goes back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (previous_) ::SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A window the system would not make: the program says so and ends, rather than running on
// without it.
class WindowCreationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowArgs {
  std::string caption;
  // CW_USEDEFAULT: centred on the screen's work area.
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = 640, height = 480;
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  DWORD exStyle = 0;
  HWND owner = nullptr;
  bool clientSize = true;  // width and height are of the client area
};

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  // Makes the window; throws WindowCreationError, with the system's reason, when it cannot.
  void Create(const WindowArgs& args);
  HWND Handle() const { return hwnd_; }
  // The font of the window's controls, at the window's DPI; the window owns it, and
  // answers WM_GETFONT with it, so controls on its pages find it too.
  HFONT ControlFont() const { return font_.Get(); }
  // Keeps another font of the window's controls until the window and its controls are gone.
  HFONT KeepFont(FontHandle font);
  void Show();
  // Shows the window in front of the others and active. One that was open already is
  // refreshed as well, as when it is first shown: a click that shows it must visibly do
  // something even when the window lay behind another.
  void ShowInFront();
  void Hide();
  bool IsVisible() const { return ::IsWindowVisible(hwnd_) != FALSE; }
  void SetCaption(const std::string& caption);
  std::string Caption() const;
  void Enable(bool enabled) { ::EnableWindow(hwnd_, enabled); }

 protected:
  // Returns true when the message was handled and `result` holds the answer.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
  // Closing a window only hides it, unless a class says otherwise.
  virtual void OnClose() { Hide(); }
  // What an open window does when shown again: by default what it does when first shown.
  virtual void OnShowAgain();

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
  FontHandle font_;
  std::vector<FontHandle> fonts_;
};

// The font for a control made on `parent`: that of the top-level window it lies on.
HFONT ControlFontFor(HWND parent);
// How wide a text is drawn in a window's or control's own font, in design pixels.
int TextWidthIn(HWND window, const std::string& text);
// The DPI a window is drawn at.
int WindowDpi(HWND window);

// The text of a window or control, as UTF-8.
std::string WindowText(HWND window);

// The windows are laid out in pixels of a 96 DPI screen ("design pixels"). The program tells
// the system it is DPI aware (its manifest), so it scales them itself: controls, pages,
// windows, list columns and status panels are given in design pixels and created at the
// screen's DPI; what the system measures (client areas, text extents, heights) is turned
// back into design pixels before the layout uses it.
int ScreenDpi();
int ToScreen(int designPixels);
int ToDesign(int screenPixels);

// Leaves a trace (debug output) of a handler that failed where nothing may escape.
void TraceHandlerFailure(const char* where, const char* what);

}  // namespace morvanta::ui
