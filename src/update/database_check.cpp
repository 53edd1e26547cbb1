/*
 * Checks that decoded database text opens with a fixed-length date line ending in CR LF and closes
 * with the "_end" line, and takes that date line out. The file forms decode the bytes through
 * DecodeContainer first, then hand the text to the text forms.
 */
#include "update/database_check.h"

#include <cstring>
#include <vector>

#include "database/container.h"
#include "database/threat_database.h"

namespace morvanta::update {

DatabaseCheck CheckDatabaseText(const uint8_t* text, size_t size) {
  namespace db = morvanta::database;
  if (!text || size < db::kDateLineBytes) return DatabaseCheck::NoDateLine;
  // No CR or LF may fall inside the first kDateLineLength bytes, so the line is exactly that long.
  for (size_t i = 0; i < db::kDateLineLength; ++i) {
    if (text[i] == '\r' || text[i] == '\n') return DatabaseCheck::NoDateLine;
  }
  if (text[db::kDateLineLength] != '\r' || text[db::kDateLineLength + 1] != '\n') {
    return DatabaseCheck::NoDateLine;
  }
  // The end line follows the date line's CR LF or an entry's.
  static const char kEnd[] = "\r\n_end\r\n";
  constexpr size_t kEndSize = sizeof kEnd - 1;
  // kEnd starts with CR LF, so the "_end" line needs the line before it ended; the date line's own
  // CR LF can serve, which lets a text with no entries pass.
  if (size < db::kDateLineLength + kEndSize ||
      std::memcmp(text + size - kEndSize, kEnd, kEndSize) != 0) {
    return DatabaseCheck::NoEndLine;
  }
  return DatabaseCheck::Usable;
}

DatabaseCheck CheckDatabaseFile(const uint8_t* data, size_t size) {
  // A null input still gives DecodeContainer a real pointer, with size 0.
  static const uint8_t kNothing = 0;
  const std::vector<uint8_t> text =
      morvanta::database::DecodeContainer(data ? data : &kNothing, data ? size : 0);
  return CheckDatabaseText(text.data(), text.size());
}

std::string DateLineOfText(const uint8_t* text, size_t size) {
  namespace db = morvanta::database;
  // Unlike the check, this does not look for CR or LF inside the line.
  if (!text || size < db::kDateLineBytes || text[db::kDateLineLength] != '\r' ||
      text[db::kDateLineLength + 1] != '\n')
    return "";
  return std::string(reinterpret_cast<const char*>(text), db::kDateLineLength);
}

std::string DateLineOfFile(const uint8_t* data, size_t size) {
  static const uint8_t kNothing = 0;
  const std::vector<uint8_t> text =
      morvanta::database::DecodeContainer(data ? data : &kNothing, data ? size : 0);
  return DateLineOfText(text.data(), text.size());
}

const char* DatabaseCheckName(DatabaseCheck check) {
  switch (check) {
    case DatabaseCheck::Usable:
      return "usable";
    case DatabaseCheck::NoDateLine:
      return "no date line";
    case DatabaseCheck::NoEndLine:
      return "no end line";
  }
  return "unknown";
}

}  // namespace morvanta::update
