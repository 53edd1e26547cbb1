// The system's own upper-case mapping, code unit by code unit as its ordinal comparison
// without regard to case (and the file system) takes names.
#include "platform/case_table.h"
#include "platform/win32/win_api.h"

namespace morvanta::platform {

void SystemFoldCase(std::u16string& text) {
  if (text.empty()) return;
  std::u16string upper(text.size(), u'\0');
  const int length = ::LCMapStringEx(
      LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, reinterpret_cast<LPCWSTR>(text.data()),
      static_cast<int>(text.size()), reinterpret_cast<LPWSTR>(upper.data()),
      static_cast<int>(upper.size()), nullptr, nullptr, 0);
  // The mapping keeps every code unit in its place; were it ever to answer otherwise, the
  // table stands in.
  if (length != static_cast<int>(text.size())) {
    TableFoldCase(text);
    return;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    // Characters beyond U+FFFF are not folded by the ordinal comparison: keep their halves.
    if (text[i] >= 0xD800 && text[i] <= 0xDFFF) continue;
    text[i] = upper[i];
  }
}

}  // namespace morvanta::platform
