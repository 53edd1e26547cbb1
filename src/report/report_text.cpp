/*
 * Rewrites control bytes as visible escapes, so a value's line breaks stay inside one report line.
 */
#include "report/report_text.h"

namespace morvanta::report {

std::string EscapeControls(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Every UTF-8 byte outside ASCII is 0x80 or above, so it passes unchanged.
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    switch (c) {
      case '\r': shown += "\\r"; break;
      case '\n': shown += "\\n"; break;
      case '\t': shown += "\\t"; break;
      default:
        shown += "\\x";
        // High nibble first: byte 0x1B becomes "\x1B".
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0x0F];
    }
  }
  return shown;
}

}  // namespace morvanta::report
