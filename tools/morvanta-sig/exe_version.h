// The file version a Windows program carries in its version resource, for the update list's
// line 3 when the maker names none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "update/program_version.h"

namespace morvanta::tools {

// The file version of the first fixed version block (VS_FIXEDFILEINFO: its signature
// 0xFEEF04BD, structure version 1.0, 4-byte aligned) in the file's bytes; nothing when there
// is none.
std::optional<update::ProgramVersion> ReadExeFileVersion(const uint8_t* data, size_t size);

}  // namespace morvanta::tools
