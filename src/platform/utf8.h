// The program's text is UTF-8; Windows names are UTF-16. These convert between the two
// without loss: a name Windows holds with an unpaired surrogate (which no UTF-8 text can
// hold, but a file system can) is carried as its three-byte generalised form and turned back
// into the same surrogate, so such a file can still be opened, shown and removed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvanta::platform {

// UTF-16 to UTF-8 (unpaired surrogates in their generalised three-byte form).
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16. Bytes that are not UTF-8 become U+FFFD each; nothing is dropped.
std::u16string Utf8ToUtf16(std::string_view text);

// True when every byte belongs to a well-formed UTF-8 sequence (plain ASCII is).
bool IsValidUtf8(std::string_view text);
bool IsAscii(std::string_view text);

// The length in bytes of the first `characters` characters of a UTF-8 text (all of it when
// it holds fewer); a byte that belongs to no well-formed sequence counts as one character.
size_t Utf8PrefixBytes(std::string_view text, size_t characters);
// The number of characters of a UTF-8 text, counted the same way.
size_t Utf8Length(std::string_view text);

// One 8-bit code page of the system: how bytes written by earlier versions in it read, and
// whether a text can be written in it without loss.
class CodePage {
 public:
  virtual ~CodePage() = default;
  virtual std::string ToUtf8(std::string_view bytes) const = 0;
  // Nothing when some character has no byte in this code page: such a text is never
  // written with '?' standing for what it could not hold.
  virtual std::optional<std::string> FromUtf8(std::string_view text) const = 0;
};

// Windows-1252, the code page of the machines the earlier versions were mostly used on;
// the fake machine's ANSI code page.
const CodePage& Windows1252();

// Text of a file that earlier versions wrote in the ANSI code page and this one writes in
// UTF-8: a line that is valid UTF-8 is taken as it is, any other in `legacy`. Line by line,
// since a file may have been extended by both. A UTF-8 byte order mark at the start (an
// editor's) is dropped.
std::string DecodeStoredText(std::string_view bytes, const CodePage& legacy);
// One line of such a file.
std::string DecodeStoredLine(std::string_view line, const CodePage& legacy);

}  // namespace morvanta::platform
