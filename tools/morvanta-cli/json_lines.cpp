/*
 * Builds JSON text by hand. JsonString turns any bytes into a quoted literal: it passes
 * well-formed UTF-8 through, escapes quotes, backslashes and control bytes, and replaces bytes
 * that start no valid sequence. JsonObject grows one object's text field by field through Raw, and
 * Line closes it.
 */
#include "json_lines.h"

#include <cmath>
#include <cstdio>

namespace morvanta::cli {
namespace {

void AppendHex4(std::string& out, unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", value & 0xFFFFu);
  out += escape;
}

// The length of the well-formed UTF-8 sequence at `at` (2 to 4), 0 when there is none;
// `surrogate` receives a generalised surrogate's code (its three bytes count as a sequence).
size_t SequenceAt(std::string_view text, size_t at, unsigned& surrogate) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  const unsigned lead = byte(at);
  surrogate = 0;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms. The continuation test
  // stops at the text's end, so a sequence that is cut short counts as none.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(at + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(at + 1) || !continuation(at + 2)) return 0;
    const unsigned second = byte(at + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
    // ED followed by A0..BF is a surrogate: for ED A0 80 the code is 0xD000 | (0x20 << 6) | 0 =
    // 0xD800.
    if (lead == 0xED && second >= 0xA0)
      surrogate = 0xD000 | ((second & 0x3F) << 6) | (byte(at + 2) & 0x3F);
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(at + 1) || !continuation(at + 2) || !continuation(at + 3)) return 0;
    const unsigned second = byte(at + 1);
    if (lead == 0xF0 && second < 0x90) return 0;  // overlong
    if (lead == 0xF4 && second >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      AppendHex4(out, c);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      unsigned surrogate = 0;
      const size_t length = SequenceAt(text, i, surrogate);
      // Only one byte is replaced before the scan goes on, so E2 82 followed by a letter gives two
      // U+FFFD and then the letter.
      if (length == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD for the byte that fits nowhere
        ++i;
      } else if (surrogate) {
        AppendHex4(out, surrogate);
        i += length;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
    }
  }
  return out + "\"";
}

// text_ is kept without its closing brace, so each Raw can append ",name:value". A name given
// twice is written twice.
JsonObject::JsonObject(std::string_view type) : text_("{\"type\":" + JsonString(type)) {}

JsonObject& JsonObject::Raw(std::string_view name, const std::string& json) {
  text_ += ',';
  text_ += JsonString(name);
  text_ += ':';
  text_ += json;
  return *this;
}

JsonObject& JsonObject::Field(std::string_view name, std::string_view value) {
  return Raw(name, JsonString(value));
}

JsonObject& JsonObject::Field(std::string_view name, const std::optional<std::string>& value) {
  return value ? Field(name, *value) : Null(name);
}

JsonObject& JsonObject::Field(std::string_view name, bool value) {
  return Raw(name, value ? "true" : "false");
}

JsonObject& JsonObject::Field(std::string_view name, double value) {
  if (!std::isfinite(value)) return Null(name);
  char number[32];
  // %.15g writes 0.1 as 0.1 and 1e20 as 1e+20, and both are valid JSON numbers.
  std::snprintf(number, sizeof number, "%.15g", value);
  return Raw(name, number);
}

JsonObject& JsonObject::Null(std::string_view name) { return Raw(name, "null"); }

}  // namespace morvanta::cli
