// The one boundary between the program's UTF-8 text and the UTF-16 of the wide Windows
// calls: every name, path and text crosses it here.
#pragma once

#include <string>
#include <string_view>

namespace morvanta::platform::win32 {

std::wstring Wide(std::string_view text);
std::string Narrow(std::wstring_view text);
// A NUL-terminated text of at most `capacity` units, as fixed-size system structures hold it.
std::string Narrow(const wchar_t* text, size_t capacity);

// The path as the file calls take it: unchanged while it is short, and beyond what the
// plain form allows, made whole (absolute, "." and ".." resolved as Windows would) and put
// into the "\\?\" form ("\\?\UNC\server\share\..." for a network path), which reaches
// paths up to 32767 characters long. Paths already in that form pass unchanged. A path
// longer than that comes back empty, so that the call refuses it whole.
std::wstring LongPath(std::string_view path);

}  // namespace morvanta::platform::win32
