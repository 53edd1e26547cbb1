/*
 * Converts between UTF-8 and UTF-16, validates UTF-8 and counts its characters, all built on
 * DecodeOne. DecodeOne reads one sequence and rejects bad lead and continuation bytes, truncated
 * sequences, overlong forms and code points above U+10FFFF, and it rejects surrogates unless the
 * caller asks for them. Utf16ToUtf8 writes an unpaired surrogate as three bytes, and Utf8ToUtf16
 * accepts those bytes, so the same code unit comes back. Each byte that does not decode becomes
 * U+FFFD. A Windows-1252 code page and the stored-text decoders read files that mix legacy ANSI
 * lines with UTF-8 lines.
 */
#include "platform/utf8.h"

namespace morvanta::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// A surrogate value takes the three-byte branch like any other value below 0x10000.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 gives 0xC0|0x03 = C3, then 0x80|0x29 = A9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One sequence at `at`: the code point and its length in bytes, or nothing when the bytes
// there are not a well-formed sequence. With `surrogates`, the generalised three-byte forms
// of surrogates are taken too.
struct Decoded {
  char32_t code;
  size_t length;
};

// The caller must pass `at` below text.size(), since the lead byte is read without a check.
std::optional<Decoded> DecodeOne(std::string_view text, size_t at, bool surrogates) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return Decoded{lead, 1};
  size_t length = 0;
  char32_t code = 0, least = 0;
  // C0 and C1 are left out because they can only begin overlong two-byte forms. Continuation bytes
  // 80-BF and leads F5-FF also fall through to the rejection below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // A sequence cut short by the end of the text is rejected.
  if (at + length > text.size()) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (next & 0x3F);
  }
  // `least` catches overlong forms: E0 80 80 decodes to 0, which is below 0x800. F4 90 80 80
  // decodes to 0x110000, which is above the maximum.
  if (code < least || code > 0x10FFFF) return std::nullopt;
  // ED A0 80 decodes to 0xD800 and is taken only when `surrogates` is set.
  if (IsSurrogate(code) && !surrogates) return std::nullopt;
  return Decoded{code, length};
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, c);  // an unpaired surrogate keeps its own three bytes
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    // Surrogate forms are accepted here so that a name carried from UTF-16 converts back to the
    // same code unit.
    const auto one = DecodeOne(text, at, true);
    if (!one) {
      out += static_cast<char16_t>(kReplacement);
      // Only one byte is skipped, so the next byte is tried as a new lead: "\xC3(" gives U+FFFD
      // followed by '('.
      ++at;
      continue;
    }
    at += one->length;
    if (one->code >= 0x10000) {
      const char32_t c = one->code - 0x10000;
      // For 0x1F600 the offset 0xF600 splits into D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(one->code);
    }
  }
  return out;
}

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    // Surrogates are not accepted here, so a text holding the three-byte form of an unpaired
    // surrogate counts as invalid.
    const auto one = DecodeOne(text, at, false);
    if (!one) return false;
    at += one->length;
  }
  return true;
}

size_t Utf8PrefixBytes(std::string_view text, size_t characters) {
  size_t at = 0;
  for (size_t taken = 0; taken < characters && at < text.size(); ++taken) {
    // An ASCII byte skips decoding and is counted as one byte, just as any undecodable byte is.
    const auto one = static_cast<unsigned char>(text[at]) < 0x80 ? std::nullopt
                                                                  : DecodeOne(text, at, false);
    at += one ? one->length : 1;
  }
  return at;
}

size_t Utf8Length(std::string_view text) {
  size_t characters = 0;
  for (size_t at = 0; at < text.size(); ++characters)
    at += Utf8PrefixBytes(text.substr(at, 4), 1);
  return characters;
}

namespace {

// Windows-1252's bytes 0x80 to 0x9F; 0 where the code page has no character (the byte then
// stands for the C1 control of the same number, as Windows converts it).
constexpr char16_t k1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

class CodePage1252 : public CodePage {
 public:
  std::string ToUtf8(std::string_view bytes) const override {
    std::string out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
      const auto u = static_cast<unsigned char>(b);
      char32_t c = u;
      // Bytes 80-9F that have a table entry take it. Every other byte, including A0-FF and the
      // table's gaps, maps to the code point of the same number.
      if (u >= 0x80 && u <= 0x9F && k1252High[u - 0x80] != 0) c = k1252High[u - 0x80];
      AppendUtf8(out, c);
    }
    return out;
  }

  std::optional<std::string> FromUtf8(std::string_view text) const override {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
      const auto one = DecodeOne(text, at, false);
      // Malformed UTF-8 refuses the whole text instead of being replaced.
      if (!one) return std::nullopt;
      at += one->length;
      const auto byte = ByteOf(one->code);
      if (!byte) return std::nullopt;
      out += static_cast<char>(*byte);
    }
    return out;
  }

 private:
  static std::optional<unsigned char> ByteOf(char32_t c) {
    // ASCII and A0-FF share their numbers with the code points, so they map directly.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (unsigned i = 0; i < 32; ++i) {
      // U+20AC gives 0x80, and U+0081 gives 0x81 because entry 1 is a gap. U+0080 gives nothing
      // because byte 0x80 holds the euro sign.
      if (k1252High[i] == 0 && c == 0x80 + i) return static_cast<unsigned char>(c);
      if (k1252High[i] != 0 && k1252High[i] == c) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
  }
};

}  // namespace

const CodePage& Windows1252() {
  // This function-local static is built once, on first use, and shared by every caller.
  static const CodePage1252 page;
  return page;
}

std::string DecodeStoredLine(std::string_view line, const CodePage& legacy) {
  // The whole line is judged as a unit, so a single stray byte sends all of it through `legacy`.
  if (IsValidUtf8(line)) return std::string(line);
  return legacy.ToUtf8(line);
}

std::string DecodeStoredText(std::string_view bytes, const CodePage& legacy) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // The mark is dropped before the ASCII check, so a file that is ASCII after the mark still takes
  // the fast path.
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(3);
  // ASCII bytes read the same in UTF-8 and in an ANSI code page, so the text is returned as it is.
  if (IsAscii(bytes)) return std::string(bytes);
  std::string out;
  // A quarter extra is reserved because legacy bytes from 0x80 up grow to two or three bytes in
  // UTF-8.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (size_t begin = 0; begin < bytes.size();) {
    size_t end = bytes.find('\n', begin);
    // Each line keeps its '\n'; the last line, when it has no '\n', runs to the end of the text.
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    const std::string_view line = bytes.substr(begin, end - begin);
    if (IsValidUtf8(line)) {
      out += line;
    } else {
      out += legacy.ToUtf8(line);
    }
    begin = end;
  }
  return out;
}

}  // namespace morvanta::platform
