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
// The most the system's counted strings hold, "\\?\" included.
constexpr size_t kLongestPath = 32767;

// Wine counts the length of a longer path in 16 bits and goes on with what is left of it:
// a path it must refuse would name a shorter one that exists. Such a path becomes the empty
// one, which every call refuses.
std::wstring UnlessTooLong(std::wstring path) {
  return path.size() <= kLongestPath ? path : std::wstring();
}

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
  if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0)
    return UnlessTooLong(std::move(wide));
  if (wide.size() > kLongestPath) return {};
  std::wstring full(wide.size() + MAX_PATH, L'\0');
  DWORD length =
      ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  // A relative path below a long current folder: `length` is the size needed.
  if (length >= full.size() && length <= kLongestPath) {
    full.assign(length, L'\0');
    length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return {};
  full.resize(length);
  if (full.rfind(L"\\\\?\\", 0) == 0) return UnlessTooLong(std::move(full));
  if (full.rfind(L"\\\\", 0) == 0) return UnlessTooLong(L"\\\\?\\UNC\\" + full.substr(2));
  return UnlessTooLong(L"\\\\?\\" + full);
}

}  // namespace morvanta::platform::win32
