/*
 * Letter-case and path helpers over UTF-8 byte strings. The ASCII paths change only A-Z by byte
 * arithmetic. Any text with a byte from 0x80 up goes through FoldCase, which converts it to
 * UTF-16, upper-cases it with SystemFoldCase and converts it back. The comparisons without regard
 * to case either take the ASCII path or compare folded copies, so EqualsNoCase, LessNoCase,
 * ContainsNoCase and StartsWithNoCase all use the same folding. The path helpers split a path at
 * its last backslash or colon.
 */
#include "platform/text.h"

#include <algorithm>

#include "platform/case_table.h"
#include "platform/utf8.h"

namespace morvanta::platform {

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  bool ascii = true;
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  }
  // An all-ASCII text is returned already upper-cased, with no conversion round trip: "a.exe"
  // gives "A.EXE".
  if (ascii) return folded;
  // This converts the original text, not the partly folded copy; SystemFoldCase upper-cases its
  // ASCII letters as well.
  std::u16string wide = Utf8ToUtf16(text);
  SystemFoldCase(wide);
  return Utf16ToUtf8(wide);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    // In ASCII each byte is one character, so texts of different lengths cannot be equal.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
      if (x != y) return false;
    }
    return true;
  }
  return FoldCase(a) == FoldCase(b);
}

bool LessNoCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  const auto less = [&](char x, char y) {
    // Bytes are compared as unsigned, so every byte from 0x80 up sorts after ASCII.
    return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
  };
  if (IsAscii(a) && IsAscii(b))
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less);
  // Folded to upper case for every script, then ASCII letters back to lower case, so that
  // ASCII texts keep their place among the others.
  const std::string x = FoldCase(a), y = FoldCase(b);
  // Folded letters are lowered again by `less`: '_' (0x5F) then sorts before 'a' (0x61), just as
  // it does on the ASCII path, though it would sort after 'A' (0x41).
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), less);
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  // An empty `part` is always contained.
  return Contains(FoldCase(text), FoldCase(part));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return StartsWith(FoldCase(text), FoldCase(prefix));
}

std::string TrimControls(const std::string& text) {
  // Every byte up to 0x20 is trimmed, which covers the space and all control bytes; bytes from
  // 0x80 up stay. A text that is all blanks gives an empty result.
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps the length, so a prefix longer than the text compares against the shorter text
  // and fails.
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size check comes first because substr would throw when the suffix is longer than the text.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string FileNamePart(const std::string& path) {
  // "C:\dir\a.txt" cuts at the last '\': the file part is "a.txt" and the folder part is
  // "C:\dir\". "C:a.txt" cuts at the ':'. A '/' is not a separator.
  const size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FolderPart(const std::string& path) {
  const size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace morvanta::platform
