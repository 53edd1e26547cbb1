/*
 * Implements the base window: one Unicode class, registered on first use; windows created at the
 * screen's DPI from design-pixel arguments; and a procedure that finds its Window object through
 * GWLP_USERDATA and dispatches to it. Free helpers convert between design and screen pixels,
 * measure text and pick control fonts. Create installs Procedure only after the window exists, so
 * creation messages go to DefWindowProcW. The destructor clears the user data before destroying
 * the window, so messages sent during destruction find no object.
 */
#include "ui/window.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/win32/error_text.h"
#include "platform/win32/wide.h"

namespace morvanta::ui {
namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

// A Unicode class: its windows take and give their texts as UTF-16, so names in any script
// survive the trip.
constexpr wchar_t kClassName[] = L"MorvantaWindow";

// The class procedure is DefWindowProcW; each window swaps in Window::Procedure after it is
// created.
void RegisterOnce() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  ::RegisterClassExW(&wc);
  registered = true;
}

}  // namespace

void TraceHandlerFailure(const char* where, const char* what) {
  const std::string line = std::string("morvanta: ") + where + " handler failed: " + what + "\n";
  ::OutputDebugStringW(Wide(line).c_str());
}

// Falls back to 96 when there is no device context or it reports no DPI, so the MulDiv calls below
// never divide by zero. A null window reads the screen's context.
int WindowDpi(HWND window) {
  const WindowDc dc(::GetDC(window));
  const int dpi = dc ? ::GetDeviceCaps(dc.Get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : 96;
}

// Read once, on first use, and kept for the rest of the process.
int ScreenDpi() {
  static const int dpi = WindowDpi(nullptr);
  return dpi;
}

// Measures with the control's own font selected into its context; SelectedObject puts the previous
// font back at scope end. Returns 0 when no context is available.
int TextWidthIn(HWND control, const std::string& text) {
  const WindowDc dc(::GetDC(control));
  if (!dc) return 0;
  const SelectedObject font(dc.Get(), reinterpret_cast<HGDIOBJ>(
                                          ::SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size = {};
  const std::wstring wide = Wide(text);
  ::GetTextExtentPoint32W(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &size);
  return ToDesign(size.cx);
}

// Asks the root window, which Window::Procedure answers with its font_, and falls back to the
// stock GUI font when the answer is null.
HFONT ControlFontFor(HWND parent) {
  const HWND top = ::GetAncestor(parent, GA_ROOT);
  auto font = reinterpret_cast<HFONT>(::SendMessageW(top ? top : parent, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// At 144 DPI, MulDiv(100, 144, 96) turns 100 design pixels into 150 screen pixels, and ToDesign
// turns 150 back into 100. MulDiv rounds rather than truncating.
int ToScreen(int designPixels) { return ::MulDiv(designPixels, ScreenDpi(), 96); }

int ToDesign(int screenPixels) { return ::MulDiv(screenPixels, 96, ScreenDpi()); }

Window::~Window() {
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

void Window::Create(const WindowArgs& args) {
  RegisterOnce();
  RECT r = {0, 0, ToScreen(args.width), ToScreen(args.height)};
  // With clientSize set, the rectangle grows by the frame, so the scaled size applies to the
  // client area.
  if (args.clientSize) ::AdjustWindowRectEx(&r, args.style, FALSE, args.exStyle);
  const int width = r.right - r.left, height = r.bottom - r.top;
  int x = args.x, y = args.y;
  // An explicit position needs both coordinates; if either is CW_USEDEFAULT, the window is
  // centred. For a 1920-wide work area and a 960-wide window, x = 480. The max keeps a window
  // larger than the area at its left or top edge, and 1024x768 is used when the work area cannot
  // be read.
  if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) {
    x = ToScreen(x);
    y = ToScreen(y);
  } else {
    // Centred on the work area, as the windows were designed to open.
    RECT area = {0, 0, 1024, 768};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    x = area.left + std::max(0, static_cast<int>(area.right - area.left - width) / 2);
    y = area.top + std::max(0, static_cast<int>(area.bottom - area.top - height) / 2);
  }
  hwnd_ = ::CreateWindowExW(args.exStyle, kClassName, Wide(args.caption).c_str(), args.style, x,
                            y, width, height, args.owner, nullptr, ::GetModuleHandleW(nullptr),
                            nullptr);
  if (!hwnd_) {
    const DWORD error = ::GetLastError();
    throw WindowCreationError("The window \"" + args.caption + "\" could not be created: " +
                              platform::win32::ErrorText(error));
  }
  // The system's message font, which it gives at the screen's DPI, at the window's.
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // The height is scaled by the window's DPI over the screen's; when they match it is unchanged.
  metrics.lfMessageFont.lfHeight =
      ::MulDiv(metrics.lfMessageFont.lfHeight, WindowDpi(hwnd_), ScreenDpi());
  // font_ owns the font. The object pointer is stored before the procedure is swapped in, so the
  // first message that reaches Procedure already finds this.
  font_.Reset(::CreateFontIndirectW(&metrics.lfMessageFont));
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Window::Procedure));
}

// The vector keeps each font alive until the Window is destroyed, and the returned handle stays
// valid that long.
HFONT Window::KeepFont(FontHandle font) {
  fonts_.push_back(std::move(font));
  return fonts_.back().Get();
}

void Window::Show() {
  ::ShowWindow(hwnd_, SW_SHOW);
  ::UpdateWindow(hwnd_);
}

void Window::ShowInFront() {
  // Read before ShowWindow, since afterwards the window is always visible. Only a window that was
  // already open needs OnShowAgain, because showing a hidden window sends WM_SHOWWINDOW itself.
  const bool wasOpen = IsVisible();
  ::ShowWindow(hwnd_, ::IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
  ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  ::SetForegroundWindow(hwnd_);
  ::SetActiveWindow(hwnd_);
  if (wasOpen) OnShowAgain();
  ::UpdateWindow(hwnd_);
}

// The windows refresh on the message that tells them they are shown.
void Window::OnShowAgain() { ::SendMessageW(hwnd_, WM_SHOWWINDOW, TRUE, 0); }

void Window::Hide() { ::ShowWindow(hwnd_, SW_HIDE); }

void Window::SetCaption(const std::string& caption) {
  ::SetWindowTextW(hwnd_, Wide(caption).c_str());
}

std::string Window::Caption() const { return WindowText(hwnd_); }

std::string WindowText(HWND window) {
  // A length of 0 or less gives an empty string. Otherwise one extra character is allocated for
  // the terminator, and the copied count trims the buffer if the text came back shorter.
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return "";
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(copied, 0)));
  return Narrow(text);
}

// WM_CLOSE goes to OnClose and is answered 0, so by default the window hides rather than being
// destroyed. WM_GETFONT gets the window's own font. A message OnMessage leaves unhandled, one that
// throws, or one that arrives while no object is stored goes to DefWindowProcW.
LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    try {
      if (message == WM_CLOSE) {
        self->OnClose();
        return 0;
      }
      if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(self->font_.Get());
      LRESULT result = 0;
      if (self->OnMessage(message, wParam, lParam, result)) return result;
    } catch (const std::exception& e) {
      // A failed handler leaves the window as it was; nothing escapes into Windows, but
      // the failure leaves a trace for the debugger.
      TraceHandlerFailure("window message", e.what());
    } catch (...) {
      TraceHandlerFailure("window message", "unknown exception");
    }
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace morvanta::ui
