// Text from the machine (value names and data, service names, paths) as a report line
// shows it: a value's own line breaks must not start lines of their own in the report.
#pragma once

#include <string>

namespace morvanta::report {

// The text with each control character written out: "\r", "\n" and "\t" by name, any
// other (and DEL) as "\xNN". Everything else, backslashes and UTF-8 included, stays.
std::string EscapeControls(const std::string& text);

}  // namespace morvanta::report
