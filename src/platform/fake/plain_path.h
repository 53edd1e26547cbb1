// Where the system still takes a path only shorter than MAX_PATH (260 UTF-16 code units
// with the NUL), though the file calls reach further: the program a process or a service
// starts from, and the target a shortcut holds.
#pragma once

#include <string>

#include "platform/utf8.h"

namespace morvanta::platform::fake {

inline bool FitsPlainPath(const std::string& path) {
  constexpr size_t kLongestPlainPath = 259;
  return Utf8ToUtf16(path).size() <= kLongestPlainPath;
}

}  // namespace morvanta::platform::fake
