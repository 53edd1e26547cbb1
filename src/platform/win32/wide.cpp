#include "platform/win32/wide.h"

#include <cwchar>

#include "platform/utf8.h"
#include "platform/win32/win_api.h"

namespace morvanta::platform::win32 {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

// CreateDirectory allows 12 characters fewer than MAX_PATH (room for an 8.3 name inside);
// shorter paths keep the plain form and its rules (trailing blanks and dots dropped, '/').
constexpr size_t kLongestPlainPath = MAX_PATH - 12 - 1;

}  // namespace

std::wstring Wide(std::string_view text) {
  const std::u16string wide = Utf8ToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(std::wstring_view text) {
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::string Narrow(const wchar_t* text, size_t capacity) {
  return Narrow(std::wstring_view(text, ::wcsnlen(text, capacity)));
}

std::wstring LongPath(std::string_view path) {
  std::wstring wide = Wide(path);
  if (wide.size() <= kLongestPlainPath) return wide;
  if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
  std::wstring full(wide.size() + MAX_PATH, L'\0');
  const DWORD length =
      ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  // The whole form of a path is never much longer than the path and the current folder.
  if (length == 0 || length >= full.size()) return wide;
  full.resize(length);
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace morvanta::platform::win32
