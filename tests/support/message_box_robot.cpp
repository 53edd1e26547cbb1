/*
 * Drives the standard dialogs of the current process from a test the way a user would.
 * WaitForDialog polls the top-level windows every 20 ms for a visible window of the standard
 * dialog class whose caption is exactly the one given, then waits until the dialog answers a
 * message so that its set-up is complete; the message box, file and folder functions all start
 * from it. The answering functions post the click rather than send it, so they return while the
 * dialog's own loop handles it. Text for a name box is set first with a sent WM_SETTEXT, so it is
 * in place when the queued OK arrives.
 */
#include "support/message_box_robot.h"

#include <string_view>

#include "platform/win32/wide.h"
#include "platform/win32/win_api.h"

namespace morvanta::testing {
namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

// The static control that holds a message box's text.
constexpr int kTextControlId = 0xFFFF;
// A file dialog's file name box: a combo box on Windows (cmb13), an edit box under Wine (edt1).
constexpr int kFileNameComboId = 0x47C, kFileNameEditId = 0x480;

// Carries the wanted caption into the enumeration callback and the first matching window back out.
struct Search {
  std::wstring caption;
  HWND found = nullptr;
};

bool IsClass(HWND window, std::wstring_view name) {
  // A class name of 16 or more characters is cut short and never matches; the names compared here
  // are shorter than that.
  wchar_t className[16] = {};
  ::GetClassNameW(window, className, 16);
  return name == className;
}

// A window's whole text, however long.
std::wstring WindowText(HWND window) {
  // One more than the reported length leaves room for the terminator; the text is then cut to what
  // was actually copied, or emptied when nothing was.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

BOOL CALLBACK VisitWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  // Returning TRUE goes on to the next window; only visible windows of this process are looked at.
  if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(window)) return TRUE;
  if (!IsClass(window, L"#32770")) return TRUE;
  if (WindowText(window) != search->caption) return TRUE;
  search->found = window;
  // FALSE stops EnumWindows at the first match.
  return FALSE;
}

int ButtonId(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::Ok: return IDOK;
    case MessageAnswer::Cancel: return IDCANCEL;
    case MessageAnswer::Yes: return IDYES;
    case MessageAnswer::No: return IDNO;
  }
  // Reached only for a value outside the four answers.
  return IDOK;
}

HWND WaitForDialog(const std::string& caption, uint32_t milliseconds) {
  const DWORD start = ::GetTickCount();
  Search search{Wide(caption)};
  // The comma operator runs a full enumeration before each test of found.
  while (::EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&search)), !search.found) {
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps around.
    if (::GetTickCount() - start > milliseconds) return nullptr;
    ::Sleep(20);
  }
  // A dialog sets its z-order, controls and default button while it initialises, before its
  // loop takes messages: a message it has answered means that is done.
  const DWORD waited = ::GetTickCount() - start;
  DWORD_PTR unused = 0;
  // Waits only for what is left of the time, at least 1 ms; no answer within it counts as no
  // dialog.
  if (!::SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL,
                             waited < milliseconds ? milliseconds - waited : 1, &unused))
    return nullptr;
  return search.found;
}

// Takes the first Edit among the chooser's children and their descendants, then stops the
// enumeration.
BOOL CALLBACK FindEdit(HWND child, LPARAM param) {
  if (!IsClass(child, L"Edit")) return TRUE;
  *reinterpret_cast<HWND*>(param) = child;
  return FALSE;
}

}  // namespace

std::optional<SeenMessageBox> WaitForMessageBox(const std::string& caption,
                                                uint32_t milliseconds) {
  HWND found = WaitForDialog(caption, milliseconds);
  if (!found) return std::nullopt;
  SeenMessageBox seen;
  seen.window = found;
  // A box without the text control keeps an empty text.
  HWND text = ::GetDlgItem(found, kTextControlId);
  if (text) seen.text = Narrow(WindowText(text));
  seen.topmost = (::GetWindowLongW(found, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  for (MessageAnswer a : {MessageAnswer::Ok, MessageAnswer::Cancel, MessageAnswer::Yes,
                          MessageAnswer::No}) {
    HWND button = ::GetDlgItem(found, ButtonId(a));
    // The low four style bits hold the button type; if more than one button had the default style,
    // the last in Ok, Cancel, Yes, No order would be kept.
    if (button && (::GetWindowLongW(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
      seen.defaultButton = a;
  }
  return seen;
}

bool PressMessageBoxButton(WindowHandle box, MessageAnswer answer) {
  HWND button = ::GetDlgItem(static_cast<HWND>(box), ButtonId(answer));
  // Returns as soon as the click is queued; the box closes when its own loop handles it.
  if (!button) return false;
  ::PostMessageW(static_cast<HWND>(box), WM_COMMAND, MAKEWPARAM(ButtonId(answer), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  return true;
}

// The same search as for a message box, by title; no controls are read.
std::optional<WindowHandle> WaitForFileDialog(const std::string& title, uint32_t milliseconds) {
  HWND found = WaitForDialog(title, milliseconds);
  if (!found) return std::nullopt;
  return found;
}

bool AnswerFileDialog(WindowHandle dialog, const std::optional<std::string>& path) {
  HWND window = static_cast<HWND>(dialog);
  if (!path) {
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(window, IDCANCEL)));
    return true;
  }
  // Looks for the Windows combo box first, then for the Wine edit box.
  HWND name = ::GetDlgItem(window, kFileNameComboId);
  if (!name) name = ::GetDlgItem(window, kFileNameEditId);
  if (!name) return false;
  // The text is sent, not posted, so the name is in the box before the queued OK is handled.
  const std::wstring text = Wide(*path);
  ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(window, IDOK)));
  return true;
}

std::optional<WindowHandle> WaitForFolderDialog(const std::string& title, uint32_t milliseconds) {
  HWND found = WaitForDialog(title, milliseconds);
  if (!found) return std::nullopt;
  return found;
}

bool AnswerFolderDialog(WindowHandle dialog, const std::optional<std::string>& folder) {
  HWND window = static_cast<HWND>(dialog);
  // Cancelling needs no folder box, so this branch reports true.
  if (!folder) {
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(window, IDCANCEL)));
    return true;
  }
  // Any edit control of the chooser is taken as its folder box.
  HWND edit = nullptr;
  ::EnumChildWindows(window, FindEdit, reinterpret_cast<LPARAM>(&edit));
  if (!edit) return false;
  const std::wstring text = Wide(*folder);
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(window, IDOK)));
  return true;
}

}  // namespace morvanta::testing
