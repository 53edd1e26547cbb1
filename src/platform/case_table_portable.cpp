// Off Windows the table is the system's mapping.
#include "platform/case_table.h"

namespace morvanta::platform {

void SystemFoldCase(std::u16string& text) { TableFoldCase(text); }

}  // namespace morvanta::platform
