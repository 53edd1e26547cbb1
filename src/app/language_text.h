// The lines of a plain language text and whether they fit the windows and the catalogue.
//
// A file is taken whole or not at all: one that ends early, has lines left over, or holds a
// line the program would cut would otherwise shift every later text or set it to "_end".
// Lines end with CR LF, LF or CR, since editors save either. The data's last line reads as
// the end (as the program has always read these files), so a complete file has one line
// after its last text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvanta::app {

// The longest text line, in characters: longer ones were cut by the line reader.
inline constexpr size_t kLanguageLineLimit = 254;

struct LanguageLine {
  std::string bytes;  // as stored, without its line end
  size_t number = 0;  // in the file, from 1
};

enum class LanguageFault {
  None,
  NoMarker,     // no "begin():" line before the data's last line
  LineTooLong,  // `line` is longer than kLanguageLineLimit characters
  TooFew,       // the file ends (its last line is `line`) before every text has its line
  TooMany,      // `line` is the first line left over after the last text
};

// What a plain language text holds against the number of texts expected.
struct LanguageShape {
  LanguageFault fault = LanguageFault::None;
  size_t line = 0;      // the line the fault names; 0 for none
  size_t texts = 0;     // lines after the marker that read as texts
  size_t expected = 0;
  std::vector<LanguageLine> lines;  // the texts, in order, when there is no fault
};

// Every line of `text`; the last one is the data's last line, terminated or not.
std::vector<LanguageLine> SplitLanguageLines(const std::vector<uint8_t>& text);

// Judges `text` for `expected` texts after its marker.
LanguageShape CheckLanguageText(const std::vector<uint8_t>& text, size_t expected);

// One line of explanation for a fault, in English, for the tools.
std::string DescribeLanguageFault(const LanguageShape& shape);

}  // namespace morvanta::app
