// The tool window's keyboard filter drivers: every name registered in the keyboard class's
// "UpperFilters", in order, their driver files, and their removal. The keyboard class
// driver itself is listed but never removed: without it the keyboard stops working.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/views.h"
#include "platform/platform.h"

namespace morvanta::inspect {

extern const char* const kKeyboardClassKey;  // below HKEY_LOCAL_MACHINE
// "UpperFilters" is read into a buffer of this size.
constexpr size_t kUpperFiltersBufferBytes = 260;

struct KeyboardFilterRow {
  std::string name;  // the caption
  std::string file;  // the driver file; empty when none was found
  std::string note;  // a notice row's reason, shown where a driver's path would be
  bool classDriver = false;  // the keyboard class driver: shown, never offered for removal
};

// "kbdclass", in any letter case.
bool IsKeyboardClassDriver(const std::string& name);

struct KeyboardFilterListing {
  std::vector<KeyboardFilterRow> rows;
  // The rows are a notice, not drivers: the placeholder "No Keyboard Filter driver found!"
  // or a value that cannot be read (too long, or of another type than a multi-string or
  // binary value).
  bool notice = false;
};

// Every name of an "UpperFilters" buffer, in order, trimmed; the list ends at an empty
// string or the buffer's end (the buffer is padded with blanks to kUpperFiltersBufferBytes,
// and blanks name nothing).
std::vector<std::string> UpperFilterNames(const std::vector<uint8_t>& data);

// `TfrmMain_ScanKeyboardFilterDriver`.
KeyboardFilterListing ListKeyboardFilters(platform::Platform& p);

// The text of the row's "Path" cell: the driver file, "File not found", or a notice's
// reason (empty for the placeholder).
std::string FilterPathCellText(const KeyboardFilterRow& row);

enum class FilterRemoval { Removed, NotRemoved, Refused, NoAccess, StillListed, ClassDriver };

// `TfrmMain_DelKBf`: refuses the keyboard class driver without asking; otherwise asks
// first, rewrites "UpperFilters" without the row's name (the class driver is always kept,
// wherever it stands) and renames the driver file to ".del" once no registered name (in any
// letter case) still names it; a row without a driver file, or whose file is the class
// driver's, renames nothing. `listing` is rebuilt when the value was written (the row is
// taken by value: it may be one of it). On NoAccess and NotRemoved, `why` (when given)
// receives the system's reason.
FilterRemoval RemoveKeyboardFilter(platform::Platform& p, KeyboardFilterRow row,
                                   common::Prompts& prompts, KeyboardFilterListing& listing,
                                   platform::SystemError* why = nullptr);

}  // namespace morvanta::inspect
