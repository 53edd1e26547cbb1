// Upper-case mapping of single UTF-16 code units, as Windows compares names without regard
// to case (ordinal, code unit by code unit: surrogates map to themselves). The Windows
// build asks the system; this table gives the same answers elsewhere (the fake machine,
// the native build) and is checked against the system under Wine for every code unit.
#pragma once

#include <string>

namespace morvanta::platform {

char16_t TableUpperCase(char16_t c);

// Folds `text` in place, one code unit at a time, by the table.
void TableFoldCase(std::u16string& text);

// Folds `text` in place by the system's own mapping where there is one (Windows), by the
// table elsewhere. The one routine every fold of names and paths goes through.
void SystemFoldCase(std::u16string& text);

}  // namespace morvanta::platform
