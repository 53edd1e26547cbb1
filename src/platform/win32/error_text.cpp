/*
 * Turns a system error code into the system's message text as narrow text with its trailing line
 * break cut, or into "Error N" when the system has no text for it.
 */
#include "platform/win32/error_text.h"

#include "platform/win32/handle.h"
#include "platform/win32/wide.h"

namespace morvanta::platform::win32 {

std::string ErrorText(unsigned long code) {
  LocalMemory buffer;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.Put()), 0, nullptr);
  if (length == 0 || !buffer) return "Error " + std::to_string(code);
  std::string text = Narrow(std::wstring_view(buffer.Get(), length));
  // System messages end in a line break, so "Access is denied.\r\n" comes back as "Access is
  // denied.".
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

}  // namespace morvanta::platform::win32
