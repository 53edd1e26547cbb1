// Names and paths for the contract tests of text outside ASCII and of long paths.
#pragma once

#include <algorithm>
#include <string>

#include "platform/files.h"
#include "platform/utf8.h"

namespace morvanta::testing {

// Length in the UTF-16 code units the system counts (a character beyond U+FFFF takes two).
inline size_t Units(const std::string& text) { return platform::Utf8ToUtf16(text).size(); }

// A path below `folder` ending in `\fileName`, exactly `units` UTF-16 code units long. The
// folders between hold a character beyond U+FFFF, Cyrillic letters and ASCII filler, each
// at most 50 units and 100 UTF-8 bytes (Wine's file names on Linux end at 255 bytes). Empty
// when `folder` and `fileName` leave no room for that.
inline std::string PathOfUnits(const std::string& folder, size_t units, const std::string& fileName) {
  constexpr size_t kLongestFolder = 50;
  const size_t fixed = Units(folder) + 1 + Units(fileName);
  if (units < fixed || units - fixed == 1) return {};
  std::string path = folder;
  for (size_t rest = units - fixed; rest > 0;) {
    // One separator and a name of at least one unit; never leave a single unit over.
    size_t take = std::min(rest, kLongestFolder + 1);
    if (rest > take && rest - take < 2) take = rest - 2;
    size_t name = take - 1;
    path += '\\';
    if (name >= 2) {
      path += "\xF0\x9F\x98\x80";  // U+1F600, two units
      name -= 2;
    }
    for (int letters = 0; name > 0 && letters < 10; ++letters, --name) path += "\xD0\xB4";  // д
    path.append(name, 'x');
    rest -= take;
  }
  return path + "\\" + fileName;
}

// Creates the missing folders of `path` (everything before its last name) below `base`,
// which exists.
inline bool MakeParents(platform::Files& files, const std::string& base, const std::string& path) {
  for (size_t at = path.find('\\', base.size() + 1); at != std::string::npos;
       at = path.find('\\', at + 1)) {
    const std::string folder = path.substr(0, at);
    if (!files.DirectoryExists(folder) && !files.CreateDirectory(folder)) return false;
  }
  return true;
}

}  // namespace morvanta::testing
