/*
 * Reads a text list of registry keys and visits the text values under each. The first line gives a
 * count, and each record after it takes three lines: a root index, a key path and one line that is
 * ignored. `ParseRegBase` turns the bytes into records. `WalkRegBase` opens each record's key and
 * hands every text value to the visitor. `WalkRegBaseFile` does both, starting from a file.
 */
#include "remedy/regbase_file.h"

#include <cctype>
#include <limits>

namespace morvanta::remedy {
namespace {

// Hands out the file's lines one at a time; past the end every line is empty, as a text
// file reader returns at its end.
class LineReader {
 public:
  LineReader(const uint8_t* data, size_t size)
      : text_(reinterpret_cast<const char*>(data), size) {}

  std::string Next() {
    if (pos_ >= text_.size()) return std::string();
    size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    std::string line = text_.substr(pos_, end - pos_);
    // When the last line has no '\n', pos_ becomes size+1, so every later call returns an empty
    // line.
    pos_ = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

 private:
  std::string text_;
  size_t pos_ = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Blanks are trimmed and one sign is allowed; an empty, sign-only or non-digit line gives nullopt.
// The overflow test keeps values within ±kMax: from 922337203685477580, the digit 7 reaches kMax
// exactly, while 8 fails because 922337203685477580 > (kMax-8)/10 = 922337203685477579.
std::optional<long long> ParseRegBaseInteger(const std::string& line) {
  size_t begin = 0, end = line.size();
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && IsBlank(line[end - 1])) --end;
  bool negative = false;
  if (begin < end && (line[begin] == '+' || line[begin] == '-')) {
    negative = line[begin] == '-';
    ++begin;
  }
  if (begin == end) return std::nullopt;
  long long value = 0;
  constexpr long long kMax = std::numeric_limits<long long>::max();
  for (size_t i = begin; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (!std::isdigit(c)) return std::nullopt;
    const int digit = c - '0';
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

RegBaseList ParseRegBase(const uint8_t* data, size_t size) {
  RegBaseList list;
  LineReader reader(data, size);
  list.count = ParseRegBaseInteger(reader.Next());
  if (!list.count) return list;
  // A zero or negative count reads no records. A bad root line stops the loop early, and `count`
  // keeps the value read.
  for (long long i = 0; i < *list.count; ++i) {
    auto root = ParseRegBaseInteger(reader.Next());
    if (!root) break;
    RegBaseRecord record;
    record.rootIndex = *root;
    record.keyPath = reader.Next();
    reader.Next();  // the record's third line is not interpreted
    list.records.push_back(std::move(record));
  }
  return list;
}

std::optional<RegBaseList> ReadRegBase(platform::Files& files, const std::string& path) {
  const auto text = files.ReadText(path);
  // An unreadable file gives nullopt, while a readable one always gives a list, perhaps empty.
  if (!text) return std::nullopt;
  return ParseRegBase(reinterpret_cast<const uint8_t*>(text->data()), text->size());
}

void WalkRegBase(platform::Registry& registry, const RegBaseList& list,
                 const RegBaseVisitor& visit, platform::RegAccess access) {
  for (const RegBaseRecord& record : list.records) {
    auto root = platform::RegRootFromIndex(record.rootIndex);
    // Records with an unknown root index or a key that will not open are skipped without notice.
    if (!root) continue;
    auto key = registry.OpenKey(*root, record.keyPath, access);
    if (!key) continue;
    for (const std::string& name : key->ListValueNames()) {
      auto value = key->ReadValue(name);
      if (!value || !value->IsText()) continue;
      const std::string data = value->AsText();
      visit(RegBaseValue{record.rootIndex, *root, record.keyPath, name, data, *key});
    }
  }
}

// Returns false only when the file cannot be read; skipped keys still give true.
bool WalkRegBaseFile(platform::Files& files, platform::Registry& registry,
                     const std::string& path, const RegBaseVisitor& visit,
                     platform::RegAccess access) {
  auto list = ReadRegBase(files, path);
  if (!list) return false;
  WalkRegBase(registry, *list, visit, access);
  return true;
}

}  // namespace morvanta::remedy
