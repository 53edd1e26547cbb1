/*
 * Parses version numbers out of free text, prints them, and compares an offered version with the
 * running program's. ReadProgramVersion fills a four-part array, and std::array compares such
 * arrays part by part, so IsNewerProgram needs only operator>.
 */
#include "update/program_version.h"

#include <cstdlib>

#include "morvanta_version.h"

namespace morvanta::update {

std::optional<ProgramVersion> ReadProgramVersion(std::string_view text) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t at = 0;
  while (at < text.size() && !isDigit(text[at])) ++at;
  if (at == text.size()) return std::nullopt;
  size_t end = at;
  while (end < text.size() && (isDigit(text[end]) || text[end] == '.')) ++end;
  const std::string_view run = text.substr(at, end - at);
  ProgramVersion version{};
  size_t part = 0, digits = 0;
  for (const char c : run) {
    if (c == '.') {
      // An empty part ("1..2") or a fifth part refuses the whole text.
      if (digits == 0 || ++part == version.size()) return std::nullopt;
      digits = 0;
      continue;
    }
    if (++digits > 9) return std::nullopt;
    version[part] = version[part] * 10 + static_cast<uint64_t>(c - '0');
  }
  if (digits == 0) return std::nullopt;  // a trailing dot
  return version;
}

std::string ProgramVersionText(const ProgramVersion& version) {
  std::string text = std::to_string(version[0]) + "." + std::to_string(version[1]) + "." +
                     std::to_string(version[2]);
  if (version[3] != 0) text += "." + std::to_string(version[3]);
  return text;
}

const ProgramVersion& RunningProgramVersion() {
  // Read once, on the first call; the static initialization is thread-safe.
  static const ProgramVersion version = [] {
    const auto read = ReadProgramVersion(MORVANTA_VERSION);
    // The build writes the release number; a build without one cannot run.
    if (!read) std::abort();
    return *read;
  }();
  return version;
}

std::string RunningProgramVersionText() { return ProgramVersionText(RunningProgramVersion()); }

bool IsNewerProgram(std::string_view line3) {
  const auto offered = ReadProgramVersion(line3);
  return offered && *offered > RunningProgramVersion();
}

}  // namespace morvanta::update
