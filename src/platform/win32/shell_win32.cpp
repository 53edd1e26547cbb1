#include "platform/win32/shell_win32.h"

#include <cstring>

#include "platform/win32/com_init.h"
#include "platform/win32/error_text.h"
#include "platform/win32/handle.h"
#include "platform/win32/wide.h"

#include <shellapi.h>
#include <shlobj.h>

namespace morvanta::platform::win32 {
namespace {

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Room for the longest path a link's target can be read back with.
constexpr int kLongestPath = 32768;

ComPtr<IShellLinkW> NewShellLink() {
  ComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.Put()))))
    return ComPtr<IShellLinkW>();
  return link;
}

ComPtr<IPersistFile> PersistFileOf(IShellLinkW* link) {
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Put()))))
    return ComPtr<IPersistFile>();
  return file;
}

// ShellExecute's own failure codes as the Win32 errors they stand for; the small ones are
// Win32 codes already.
unsigned long ShellExecuteError(INT_PTR code) {
  switch (code) {
    case 0: return ERROR_OUTOFMEMORY;
    case SE_ERR_SHARE: return ERROR_SHARING_VIOLATION;
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC: return ERROR_NO_ASSOCIATION;
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY: return ERROR_DDE_FAIL;
    case SE_ERR_DLLNOTFOUND: return ERROR_DLL_NOT_FOUND;
    default: return static_cast<unsigned long>(code);
  }
}

}  // namespace

// ShellExecute may hand the work to shell extensions, which need COM on this thread.
bool Win32Shell::Open(const std::string& target) {
  ComInit com;
  HINSTANCE result =
      ::ShellExecuteW(nullptr, L"open", Wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  const INT_PTR code = reinterpret_cast<INT_PTR>(result);
  openError_ = code > 32 ? "" : ErrorText(ShellExecuteError(code));
  return code > 32;
}

bool Win32Shell::ShowProperties(const std::string& path, WindowHandle owner) {
  ComInit com;
  const std::wstring file = Wide(path);
  SHELLEXECUTEINFOW info;
  std::memset(&info, 0, sizeof(info));
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_INVOKEIDLIST;
  info.hwnd = static_cast<HWND>(owner);
  info.lpVerb = L"properties";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOW;
  return ::ShellExecuteExW(&info) != 0;
}

std::optional<std::string> Win32Shell::ShortcutTarget(const std::string& linkPath) {
  ComInit com;
  if (!com.Usable()) return std::nullopt;
  ComPtr<IShellLinkW> link = NewShellLink();
  if (!link) return std::nullopt;
  ComPtr<IPersistFile> file = PersistFileOf(link.Get());
  if (!file || FAILED(file.Get()->Load(LongPath(linkPath).c_str(), STGM_READ)))
    return std::nullopt;
  std::wstring target(kLongestPath, L'\0');
  // The link's item list holds the target in UTF-16 and at any length; its path field is
  // what a link without one has (Wine keeps that field in the ANSI code page, and only to
  // MAX_PATH).
  PidlHandle items;
  if (FAILED(link.Get()->GetIDList(items.Put())) || !items ||
      !::SHGetPathFromIDListEx(items.Get(), target.data(), kLongestPath, GPFIDL_DEFAULT)) {
    target.assign(kLongestPath, L'\0');
    if (FAILED(link.Get()->GetPath(target.data(), kLongestPath, nullptr, SLGP_UNCPRIORITY)))
      return std::nullopt;
  }
  std::string text = Trimmed(Narrow(target.c_str(), target.size()));
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace morvanta::platform::win32
