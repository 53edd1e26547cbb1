/*
 * Splits language text into numbered lines and checks their shape before anything is applied.
 * CheckLanguageText finds the marker, takes the last line as the end, and reports the first fault
 * with its line number in the file. It keeps the text lines only when their count is exact.
 * DescribeLanguageFault words the same faults in English for the tools.
 */
#include "app/language_text.h"

#include "app/language_file.h"
#include "platform/utf8.h"

namespace morvanta::app {

std::vector<LanguageLine> SplitLanguageLines(const std::vector<uint8_t>& text) {
  std::vector<LanguageLine> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    // Numbers count from 1 and include the header lines, so a fault points at the file's own line.
    lines.push_back({std::string(text.begin() + at, text.begin() + end), lines.size() + 1});
    // CR LF, LF or CR ends the line.
    if (end < text.size()) {
      const bool cr = text[end] == '\r';
      ++end;
      if (cr && end < text.size() && text[end] == '\n') ++end;
    }
    // Text that ends in a line break gives no empty last line. For example, "a\r\nb\r\n" gives
    // lines a and b, while "a\n\n" gives a and an empty line.
    at = end;
  }
  return lines;
}

LanguageShape CheckLanguageText(const std::vector<uint8_t>& text, size_t expected) {
  LanguageShape shape;
  shape.expected = expected;
  std::vector<LanguageLine> lines = SplitLanguageLines(text);
  // The last line reads as the end, so the marker must come before it.
  size_t first = 0;
  while (first + 1 < lines.size() && lines[first].bytes != kLanguageMarker) ++first;
  // This also catches a text of fewer than two lines and a marker found only on the last line.
  if (first + 1 >= lines.size()) {
    shape.fault = LanguageFault::NoMarker;
    return shape;
  }
  const size_t begin = first + 1, last = lines.size() - 1;
  // For example, with the marker at index 2 of 8 lines, the texts are indices 3 to 6, four in all.
  shape.texts = last - begin;
  // Only lines that would be applied are length-checked, so an over-long extra line reports
  // TooMany instead.
  for (size_t i = begin; i < last && i < begin + expected; ++i) {
    if (platform::Utf8Length(lines[i].bytes) > kLanguageLineLimit) {
      shape.fault = LanguageFault::LineTooLong;
      shape.line = lines[i].number;
      return shape;
    }
  }
  if (shape.texts < expected) {
    shape.fault = LanguageFault::TooFew;
    // TooFew points at the end line, the one that would have had to be a text.
    shape.line = lines[last].number;
  } else if (shape.texts > expected) {
    shape.fault = LanguageFault::TooMany;
    // TooMany points at the first line past the expected texts.
    shape.line = lines[begin + expected].number;
  } else {
    // The lines are kept only when nothing is wrong; a refused shape carries none.
    shape.lines.assign(std::make_move_iterator(lines.begin() + begin),
                       std::make_move_iterator(lines.begin() + last));
  }
  return shape;
}

std::string DescribeLanguageFault(const LanguageShape& shape) {
  const std::string line = std::to_string(shape.line);
  const std::string counts =
      std::to_string(shape.texts) + " texts, " + std::to_string(shape.expected) + " expected";
  switch (shape.fault) {
    case LanguageFault::None: return "";
    case LanguageFault::NoMarker:
      return std::string("no \"") + kLanguageMarker + "\" line before the last line";
    case LanguageFault::LineTooLong:
      return "line " + line + " is longer than " + std::to_string(kLanguageLineLimit) +
             " characters and would be cut";
    case LanguageFault::TooFew:
      // The wording uses the shape's own counts, which exclude the end line.
      return "line " + line + " ends the file before every text has its line (" + counts +
             "; the last line of a file is never read as a text, so one line more is needed)";
    case LanguageFault::TooMany:
      return "line " + line + " is left over after the last text (" + counts + ")";
  }
  return "";
}

}  // namespace morvanta::app
