/*
 * Reads and writes the two ignore-list files, and answers the questions the scans and removals put
 * to the loaded lists. Parsing goes through Lines, which hands out one line at a time with any CR
 * cut off, and through ToInt32 and ToCount, which turn a line into a number or nothing. Each
 * entry's fields are taken in a fixed order, and formatting writes them back in that same order
 * with CR LF. IgnoreLists holds both lists for the run: Load fills them through LoadOne, Save
 * writes both, and IgnoredPaths and IgnoresValue read them.
 */
#include "remedy/ignore_lists.h"

#include <limits>
#include <optional>
#include <string_view>

#include "platform/text.h"
#include "platform/types.h"

namespace morvanta::remedy {
namespace {

// The lines of a file's bytes, one at a time; nothing once they are used up.
class Lines {
 public:
  // A null pointer is read as no bytes whatever the size, so the first Next already returns
  // nothing.
  Lines(const uint8_t* data, size_t size)
      : text_(reinterpret_cast<const char*>(data), data ? size : 0) {}
  // Once the text is used up, at_ stays past its end, so every later call returns nothing as well.
  // A final line end yields no empty line after it: "a\r\n" gives "a" and then nothing, while
  // "a\n\n" gives "a", "" and then nothing.
  std::optional<std::string> Next() {
    if (at_ >= text_.size()) return std::nullopt;
    size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at_ = end + 1;
    return std::string(line);
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// A decimal 32-bit number as the files hold it: an optional sign, digits only.
std::optional<int32_t> ToInt32(const std::optional<std::string>& line) {
  if (!line || line->empty()) return std::nullopt;
  size_t i = 0;
  const bool negative = (*line)[0] == '-';
  if ((*line)[0] == '-' || (*line)[0] == '+') i = 1;
  // A sign alone is no number.
  if (i == line->size()) return std::nullopt;
  long long value = 0;
  for (; i < line->size(); ++i) {
    const char c = (*line)[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The digits may reach one past the largest int32 so that "-2147483648" reads. The check runs
    // after each digit, so a long digit string is refused before the long long could overflow.
    if (value > static_cast<long long>(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  // Only a positive value can be out of range here: "2147483648" gives 2147483648, which is
  // refused, while its negative fits.
  if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

// The count line: a count past the 32-bit range only says "more than the file holds".
std::optional<int32_t> ToCount(const std::optional<std::string>& line) {
  // A count that reads as an int32 is used as it is, and a negative one gives no entries. Only an
  // unsigned digit string too long for int32 falls through: "99999999999" becomes the largest
  // int32, which just lets the reading run to the file's end.
  if (const auto count = ToInt32(line)) return count;
  if (!line || line->empty()) return std::nullopt;
  for (const char c : *line)
    if (c < '0' || c > '9') return std::nullopt;
  return std::numeric_limits<int32_t>::max();
}

// The parsers read only "1" back as true.
const char* Flag(bool value) { return value ? "1" : "0"; }

// Drops every trailing backslash: "C:\a\\" becomes "C:\a", and "\" becomes empty.
std::string WithoutTrailingBackslashes(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

template <typename List>
std::string CountLine(const List& list) {
  return std::to_string(list.size()) + "\r\n";
}

void Add(std::string& text, const std::string& line) {
  text += line;
  text += "\r\n";
}

template <typename List, typename Parse>
void LoadOne(platform::Files& fs, const std::string& path, List& list, Parse parse) {
  if (!fs.FileExists(path)) return;
  const auto text = fs.ReadText(path);
  if (!text) return;
  list = parse(reinterpret_cast<const uint8_t*>(text->data()), text->size());
}

}  // namespace

TFileIgnoreList TFileIgnoreList::Folder(const std::string& folder) {
  TFileIgnoreList entry;
  // The ";" ends the path as one field of the ;-separated form that IgnoredPaths splits.
  entry.EntryPath = folder + ";";
  entry.Kind = kFolderKind;
  entry.SpareFlag2 = true;
  return entry;
}

std::string TRegIgnoreList::DisplayLine() const {
  const auto root = platform::RegRootFromIndex(RootIndex);
  // A root index the table does not know gives an empty root name, so the line then starts with
  // "\".
  return std::string(root ? platform::RegRootName(*root) : "") + "\\" + KeyPath + "\\" + ValueName;
}

FileIgnoreList ParseFileIgnoreList(const uint8_t* data, size_t size) {
  FileIgnoreList list;
  Lines lines(data, size);
  const auto count = ToCount(lines.Next());
  if (!count) return list;
  for (int32_t i = 0; i < *count; ++i) {
    TFileIgnoreList entry;
    auto kind = lines.Next(), path = lines.Next(), text1 = lines.Next(), text2 = lines.Next();
    // Lines never yields again once it has run out, so text2 being there proves that kind, path
    // and text1 were read too; the same holds for flag2 and flag1. The moves below therefore never
    // touch an empty optional.
    if (!text2) break;
    const auto number1 = ToInt32(lines.Next());
    if (!number1) break;
    const auto number2 = ToInt32(lines.Next());
    if (!number2) break;
    const auto flag1 = lines.Next(), flag2 = lines.Next();
    if (!flag2) break;
    entry.Kind = std::move(*kind);
    entry.EntryPath = std::move(*path);
    entry.SpareText1 = std::move(*text1);
    entry.SpareText2 = std::move(*text2);
    entry.SpareNumber1 = *number1;
    entry.SpareNumber2 = *number2;
    entry.SpareFlag1 = *flag1 == "1";
    entry.SpareFlag2 = *flag2 == "1";
    list.push_back(std::move(entry));
  }
  return list;
}

RegIgnoreList ParseRegIgnoreList(const uint8_t* data, size_t size) {
  RegIgnoreList list;
  Lines lines(data, size);
  const auto count = ToCount(lines.Next());
  if (!count) return list;
  for (int32_t i = 0; i < *count; ++i) {
    const auto root = ToInt32(lines.Next());
    if (!root) break;
    auto key = lines.Next(), name = lines.Next(), information = lines.Next(),
         data = lines.Next(), isNew = lines.Next();
    // isNew being there proves that key, name, information and data were read too, since Lines
    // yields nothing once it has run out.
    if (!isNew) break;
    list.push_back({*root, std::move(*key), std::move(*name), std::move(*information),
                    std::move(*data), *isNew == "1"});
  }
  return list;
}

std::string FormatFileIgnoreList(const FileIgnoreList& list) {
  // The count line states the entries written, so a file written here reads back whole.
  std::string text = CountLine(list);
  for (const TFileIgnoreList& e : list) {
    for (const std::string* field : {&e.Kind, &e.EntryPath, &e.SpareText1, &e.SpareText2})
      Add(text, *field);
    Add(text, std::to_string(e.SpareNumber1));
    Add(text, std::to_string(e.SpareNumber2));
    Add(text, Flag(e.SpareFlag1));
    Add(text, Flag(e.SpareFlag2));
  }
  return text;
}

std::string FormatRegIgnoreList(const RegIgnoreList& list) {
  std::string text = CountLine(list);
  for (const TRegIgnoreList& e : list) {
    Add(text, std::to_string(e.RootIndex));
    for (const std::string* field : {&e.KeyPath, &e.ValueName, &e.Information, &e.ValueData})
      Add(text, *field);
    Add(text, Flag(e.IsNewValue));
  }
  return text;
}

void IgnoreLists::RemoveFileAt(size_t index) {
  // The index is checked first, so an index past the end removes nothing.
  if (index < files_.size()) files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(index));
}

void IgnoreLists::RemoveValueAt(size_t index) {
  if (index < registry_.size())
    registry_.erase(registry_.begin() + static_cast<std::ptrdiff_t>(index));
}

void IgnoreLists::Load(platform::Files& fs, const std::string& programFolder) {
  LoadOne(fs, programFolder + kFileIgnoreFileName, files_, ParseFileIgnoreList);
  LoadOne(fs, programFolder + kRegIgnoreFileName, registry_, ParseRegIgnoreList);
}

bool IgnoreLists::Save(platform::Files& fs, const std::string& programFolder) const {
  // Both writes are made before their results are combined, so a failed first file does not keep
  // the second from being written.
  const bool filesSaved =
      fs.WriteAtomically(programFolder + kFileIgnoreFileName, FormatFileIgnoreList(files_));
  const bool registrySaved =
      fs.WriteAtomically(programFolder + kRegIgnoreFileName, FormatRegIgnoreList(registry_));
  return filesSaved && registrySaved;
}

// An entry "C:\a\;D:\b;" gives "C:\a" and "D:\b". Each field is cut at ";", passed through
// TrimControls and stripped of trailing backslashes, and it is kept only when something is left.
std::vector<std::string> IgnoreLists::IgnoredPaths() const {
  std::vector<std::string> paths;
  for (const TFileIgnoreList& entry : files_) {
    const std::string& text = entry.EntryPath;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(';', start);
      if (end == std::string::npos) end = text.size();
      std::string path = WithoutTrailingBackslashes(platform::TrimControls(text.substr(start, end - start)));
      if (!path.empty()) paths.push_back(std::move(path));
      start = end + 1;
    }
  }
  return paths;
}

// Trailing backslashes are stripped on both sides, so a stored key "Software\x\" matches
// "Software\x". The root must match exactly, and the first matching entry answers.
bool IgnoreLists::IgnoresValue(long long rootIndex, const std::string& keyPath,
                               const std::string& valueName) const {
  const std::string key = WithoutTrailingBackslashes(keyPath);
  for (const TRegIgnoreList& entry : registry_)
    if (entry.RootIndex == rootIndex && platform::EqualsNoCase(entry.ValueName, valueName) &&
        platform::EqualsNoCase(WithoutTrailingBackslashes(entry.KeyPath), key))
      return true;
  return false;
}

}  // namespace morvanta::remedy
