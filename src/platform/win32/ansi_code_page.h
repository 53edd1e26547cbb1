// The system's ANSI code page, through the system's own conversions.
#pragma once

#include "platform/utf8.h"

namespace morvanta::platform::win32 {

const CodePage& SystemAnsiCodePage();

}  // namespace morvanta::platform::win32
