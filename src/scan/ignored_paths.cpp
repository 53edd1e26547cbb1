#include "scan/ignored_paths.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/utf8.h"

namespace morvanta::scan {
namespace {

std::string Normal(const std::string& path) {
  std::string folded = platform::FoldCase(path);
  while (!folded.empty() && folded.back() == '\\') folded.pop_back();
  return folded;
}

bool Listed(const std::vector<std::string>& folded, std::string_view path) {
  for (const std::string& listed : folded) {
    if (path.size() < listed.size()) continue;
    // The listed path ends where a component of the path ends.
    if (path.size() > listed.size() && path[listed.size()] != '\\') continue;
    if (path.compare(0, listed.size(), listed) == 0) return true;
  }
  return false;
}

}  // namespace

IgnoredPaths::IgnoredPaths(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::string folded = Normal(path);
    if (!folded.empty()) folded_.push_back(std::move(folded));
  }
}

bool IgnoredPaths::Covers(const std::string& path) const {
  if (folded_.empty()) return false;
  size_t length = path.size();
  while (length > 0 && path[length - 1] == '\\') --length;
  const std::string_view trimmed(path.data(), length);
  if (!platform::IsAscii(trimmed)) return Listed(folded_, platform::FoldCase(trimmed));
  // An ASCII path is compared in place: the full drive scan asks for every file it lists.
  // No other character folds to an ASCII one, so only ASCII entries can cover it.
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (const std::string& listed : folded_) {
    if (length < listed.size()) continue;
    if (length > listed.size() && path[listed.size()] != '\\') continue;
    size_t i = 0;
    while (i < listed.size() && upper(path[i]) == listed[i]) ++i;
    if (i == listed.size()) return true;
  }
  return false;
}

void SkippedPaths::Add(const std::string& path) {
  std::string folded = platform::FoldCase(path);
  if (std::find(folded_.begin(), folded_.end(), folded) != folded_.end()) return;
  folded_.push_back(std::move(folded));
  paths_.push_back(path);
}

}  // namespace morvanta::scan
