/*
 * Exposes the system's ANSI code page as a CodePage that converts through UTF-16 with the system's
 * own functions. Each direction first calls with no buffer to learn the length, then converts into
 * a buffer of that size. Writing refuses any text that the code page cannot hold exactly.
 */
#include "platform/win32/ansi_code_page.h"

#include "platform/win32/wide.h"
#include "platform/win32/win_api.h"

namespace morvanta::platform::win32 {
namespace {

class AnsiCodePage : public CodePage {
 public:
  std::string ToUtf8(std::string_view bytes) const override {
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    // When the length query fails, the result is empty text rather than nothing.
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), length);
    return Narrow(wide);
  }

  std::optional<std::string> FromUtf8(std::string_view text) const override {
    // Empty text is accepted here and never reaches the length query, whose zero result would
    // count as a refusal below.
    if (text.empty()) return std::string();
    const std::wstring wide = Wide(text);
    const int size = static_cast<int>(wide.size());
    // No best-fit letters ("Pëtr" as "Petr") and no default character: a text the code page
    // cannot hold exactly is refused.
    BOOL lost = FALSE;
    const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                             nullptr, 0, nullptr, &lost);
    // `lost` is set when some character has no byte in the code page.
    if (length <= 0 || lost) return std::nullopt;
    std::string bytes(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), length,
                          nullptr, &lost);
    // `lost` is checked again after the real conversion, which sets it as well.
    if (lost) return std::nullopt;
    return bytes;
  }
};

}  // namespace

const CodePage& SystemAnsiCodePage() {
  static const AnsiCodePage page;
  return page;
}

}  // namespace morvanta::platform::win32
