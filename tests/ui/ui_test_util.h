// What the GUI tests share: waiting for the windows, real clicks, and saving pictures.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/container.h"
#include "platform/files.h"
#include "platform/win32/wide.h"
#include "platform/win32/win_api.h"
#include "ui/controls.h"
#include "support/screenshot.h"
#include "ui/window.h"

#include <commctrl.h>

namespace morvanta::ui::test_util {

using testing::CaptureWindow;
using testing::SaveWindowBitmap;
using testing::WindowPicture;

// A database file with a date line and nothing else, packed as it ships.
inline bool PutDatabase(platform::Files& files, const std::string& path, const std::string& date) {
  const std::string text = date + "\r\n_end\r\n";
  const auto packed =
      database::PackDatabase(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return files.WriteAll(path, packed.data(), packed.size());
}

// This test program's own path.
inline std::string ModulePath() {
  std::wstring path(32768, L'\0');
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length < path.size() ? length : 0);
  return platform::win32::Narrow(path);
}

// An environment variable's value; empty when it is not set.
inline std::string Environment(const char* name) {
  const wchar_t* value = ::_wgetenv(platform::win32::Wide(name).c_str());
  return value ? platform::win32::Narrow(value) : std::string();
}

// How long any wait may take before it counts as a failure: far more than a window needs on
// a busy machine, so that only a fault ever reaches it.
constexpr DWORD kWaitGuardMs = 20000;

// Dispatches what is queued for this thread now, without waiting.
inline void DispatchPending() {
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
}

// Handles messages until `done` holds; fails naming `what` when it has not within the guard.
template <typename Done>
::testing::AssertionResult PumpUntil(Done done, const std::string& what,
                                     DWORD guard = kWaitGuardMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    DispatchPending();
    if (done()) return ::testing::AssertionSuccess();
    if (::GetTickCount() - start >= guard)
      return ::testing::AssertionFailure() << "still not " << what << " after " << guard << " ms";
    // A message, or a short while for what other threads change.
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

namespace detail {

// A message-only window of this thread that counts the markers posted to it. A window's
// message is dispatched by any message loop, a modal one (a real message box, an open
// menu) too, where a thread message would be dropped.
class MarkerWindow {
 public:
  static constexpr UINT kMarker = WM_APP;
  MarkerWindow() {
    static const ATOM registered = [] {
      WNDCLASSW c = {};
      c.lpfnWndProc = &Proc;
      c.hInstance = ::GetModuleHandleW(nullptr);
      c.lpszClassName = L"MorvantaTestMarker";
      return ::RegisterClassW(&c);
    }();
    if (!registered) return;
    window_ = ::CreateWindowExW(0, L"MorvantaTestMarker", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (window_) ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&arrived_));
  }
  ~MarkerWindow() {
    if (window_) ::DestroyWindow(window_);
  }
  MarkerWindow(const MarkerWindow&) = delete;
  MarkerWindow& operator=(const MarkerWindow&) = delete;

  HWND Handle() const { return window_; }
  unsigned Arrived() const { return arrived_; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMarker) {
      auto* arrived = reinterpret_cast<unsigned*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
      if (arrived) ++*arrived;
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  unsigned arrived_ = 0;
};

}  // namespace detail

// Handles everything posted to this thread so far, and what that posts in turn: a marker
// posted behind it arrives only after all of it, and the rounds end when the marker was all
// there was. Timers and painting, which come only when nothing is posted, are left waiting.
inline ::testing::AssertionResult Settle(DWORD guard = kWaitGuardMs) {
  thread_local detail::MarkerWindow marker;
  if (!marker.Handle()) return ::testing::AssertionFailure() << "no marker window";
  const DWORD start = ::GetTickCount();
  for (;;) {
    const unsigned wanted = marker.Arrived() + 1;
    if (!::PostMessageW(marker.Handle(), detail::MarkerWindow::kMarker, 0, 0))
      return ::testing::AssertionFailure() << "cannot post the marker message";
    bool others = false;
    while (marker.Arrived() < wanted) {
      MSG m;
      if (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        others = others || m.hwnd != marker.Handle();
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
        continue;
      }
      if (::GetTickCount() - start >= guard)
        return ::testing::AssertionFailure()
               << "the posted messages were still not handled after " << guard << " ms";
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    if (!others) return ::testing::AssertionSuccess();
    if (::GetTickCount() - start >= guard)
      return ::testing::AssertionFailure() << "the windows kept posting for " << guard << " ms";
  }
}

// Brings the window to the front and waits until it is there (another program starting
// meanwhile can take the front for a moment).
inline ::testing::AssertionResult BringToFront(HWND window) {
  return PumpUntil(
      [&] {
        if (::GetForegroundWindow() == window) return true;
        ::SetForegroundWindow(window);
        return ::GetForegroundWindow() == window;
      },
      "in front");
}

// A left click at a point of the screen. The press and the release carry the point
// themselves: under Wine a pointer placed with SetCursorPos alone can still be taken back to
// where it was by a motion event that was on its way, and the click then lands on the row
// clicked before.
inline ::testing::AssertionResult ClickAt(POINT at) {
  ::SetCursorPos(at.x, at.y);
  POINT now = {};
  auto placed = PumpUntil(
      [&] { return ::GetCursorPos(&now) && now.x == at.x && now.y == at.y; }, "at the point");
  if (!placed) return placed;
  // Absolute input is in 65536ths of the screen; rounding up lands on the pixel itself.
  const LONG width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  if (width <= 0 || height <= 0) return ::testing::AssertionFailure() << "no screen size";
  const LONG dx = static_cast<LONG>((static_cast<int64_t>(at.x) * 65536 + width - 1) / width);
  const LONG dy = static_cast<LONG>((static_cast<int64_t>(at.y) * 65536 + height - 1) / height);
  INPUT clicks[2] = {};
  const DWORD flags[2] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
  for (int i = 0; i < 2; ++i) {
    clicks[i].type = INPUT_MOUSE;
    clicks[i].mi.dx = dx;
    clicks[i].mi.dy = dy;
    clicks[i].mi.dwFlags = flags[i] | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  }
  if (::SendInput(2, clicks, sizeof(INPUT)) != 2)
    return ::testing::AssertionFailure() << "SendInput took no click";
  return ::testing::AssertionSuccess();
}

// Whether a list view row's check box is ticked.
inline bool RowChecked(HWND list, int item) {
  return (::SendMessageW(list, LVM_GETITEMSTATE, item, LVIS_STATEIMAGEMASK) >> 12) == 2;
}

// Clicks the check box of a list view's row once with the real mouse, as a user does: the
// input goes through the system's input queue (SendInput) to whatever lies under the pointer.
// Only makes the click: the caller waits for what it should change.
inline ::testing::AssertionResult ClickCheckBoxOnce(HWND list, int item) {
  // Two clicks within the double-click time make a double click, which a list view does
  // not take as a second change of the box.
  static DWORD lastClick = 0;
  if (lastClick) {
    auto apart = PumpUntil([] { return ::GetTickCount() - lastClick > ::GetDoubleClickTime() + 50; },
                           "past the double-click time");
    if (!apart) return apart;
  }
  ::SendMessageW(list, LVM_ENSUREVISIBLE, item, FALSE);
  RECT bounds = {};
  bounds.left = LVIR_BOUNDS;
  if (!::SendMessageW(list, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&bounds)))
    return ::testing::AssertionFailure() << "no row " << item;
  const int y = (bounds.top + bounds.bottom) / 2;
  POINT at = {-1, -1};
  for (int x = bounds.left; x < bounds.left + 40 && at.x < 0; ++x) {
    LVHITTESTINFO hit = {};
    hit.pt = {x, y};
    ::SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.iItem == item && (hit.flags & LVHT_ONITEMSTATEICON)) at = {x + 2, y};
  }
  if (at.x < 0) return ::testing::AssertionFailure() << "row " << item << " shows no check box";
  auto front = BringToFront(::GetAncestor(list, GA_ROOT));
  if (!front) return front;
  ::ClientToScreen(list, &at);
  auto clicked = ClickAt(at);
  lastClick = ::GetTickCount();
  return clicked;
}

// One real click on a row's check box, and the wait until the box has changed.
inline ::testing::AssertionResult ClickCheckBox(HWND list, int item) {
  const bool before = RowChecked(list, item);
  auto clicked = ClickCheckBoxOnce(list, item);
  if (!clicked) return clicked;
  return PumpUntil([&] { return RowChecked(list, item) != before; },
                   "changed by the click on row " + std::to_string(item));
}

// Clicks a control (a button) once in its middle with the real mouse.
inline ::testing::AssertionResult ClickControl(HWND control) {
  auto front = BringToFront(::GetAncestor(control, GA_ROOT));
  if (!front) return front;
  RECT r = {};
  ::GetWindowRect(control, &r);
  return ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// Takes a picture of the window from the screen once two captures in a row agree and show
// more than a handful of colours (its frame, texts and controls): what it drew has reached
// the screen. This thread's windows first paint what is left to paint; another thread's
// paint themselves.
inline ::testing::AssertionResult CaptureWhenDrawn(HWND window, std::optional<WindowPicture>& picture) {
  if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId())
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  std::optional<WindowPicture> previous;
  picture = CaptureWindow(window);
  return PumpUntil(
      [&] {
        previous = std::move(picture);
        picture = CaptureWindow(window);
        return previous && picture && previous->pixels == picture->pixels &&
               picture->DistinctColours() > 8;
      },
      "drawn: the same twice in a row, with more than 8 colours");
}

// Takes a picture of the window, which must show that it drew itself, and saves it as
// NAME.bmp in MORVANTA_SCREENSHOT_DIR when that is set.
inline void Screenshot(HWND window, const std::string& name) {
  std::optional<WindowPicture> picture;
  const auto drawn = CaptureWhenDrawn(window, picture);
  ASSERT_TRUE(picture) << name;
  EXPECT_TRUE(drawn) << name << " looks blank";
  const std::string folder = Environment("MORVANTA_SCREENSHOT_DIR");
  if (folder.empty()) return;
  ::CreateDirectoryW(platform::win32::Wide(folder).c_str(), nullptr);
  const std::string path = folder + "\\" + name + ".bmp";
  EXPECT_TRUE(SaveWindowBitmap(*picture, path)) << path;
}

// Brings the window to the front, has it and its controls draw themselves anew, and saves
// its picture.
inline void ScreenshotWhenDrawn(HWND window, const std::string& name) {
  ASSERT_TRUE(BringToFront(window)) << name;
  ::RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Screenshot(window, name);
}

// The first column's texts of a list, top to bottom.
inline std::vector<std::string> Captions(const ListView& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.ItemCount(); ++i) out.push_back(list.ItemText(i));
  return out;
}

}  // namespace morvanta::ui::test_util
