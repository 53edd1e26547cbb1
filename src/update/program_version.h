// Program versions as the update list's line 3 names them ("7.1.0"), compared part by part,
// so that only a newer program is ever offered: a list naming an older or the same version
// (replayed, or written for another release) offers nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvanta::update {

// Up to four numeric parts; missing parts are 0.
using ProgramVersion = std::array<uint64_t, 4>;

// The first run of digits and dots in the text that begins with a digit, read as parts
// separated by single dots: "7.1.0", "v7" (7.0.0.0, as in the program version string of
// the lists before this one). Nothing when there is none, when it has more than four parts,
// an empty part, or a part beyond 9 digits.
std::optional<ProgramVersion> ReadProgramVersion(std::string_view text);
std::string ProgramVersionText(const ProgramVersion& version);

// This program's own version.
const ProgramVersion& RunningProgramVersion();
std::string RunningProgramVersionText();

// True when line 3 names a version above this program's.
bool IsNewerProgram(std::string_view line3);

}  // namespace morvanta::update
