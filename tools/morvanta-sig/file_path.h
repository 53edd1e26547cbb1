// A path given as UTF-8 text, as the standard streams and the file system library take it:
// on Windows they then call the wide functions, so every name opens.
#pragma once

#include <filesystem>
#include <string>

namespace morvanta::tools {

inline std::filesystem::path FilePath(const std::string& utf8) {
  return std::filesystem::u8path(utf8);
}

}  // namespace morvanta::tools
