/*
 * Finds a program's file version by scanning its bytes for a fixed version block and splitting the
 * two version words into four numbers.
 */
#include "exe_version.h"

namespace morvanta::tools {

namespace {

// Reads four bytes as a little-endian 32-bit value.
uint32_t Dword(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::optional<update::ProgramVersion> ReadExeFileVersion(const uint8_t* data, size_t size) {
  constexpr uint32_t kSignature = 0xFEEF04BD;
  constexpr uint32_t kStructureVersion = 0x00010000;
  constexpr size_t kNeeded = 16;  // signature, structure version, file version MS and LS
  if (!data) return std::nullopt;
  // Steps of 4 keep the search 4-byte aligned; with fewer than 16 bytes the loop never runs.
  for (size_t at = 0; at + kNeeded <= size; at += 4) {
    if (Dword(data + at) != kSignature || Dword(data + at + 4) != kStructureVersion) continue;
    const uint32_t high = Dword(data + at + 8), low = Dword(data + at + 12);
    // Example: high 0x00020003 and low 0x00040005 give version 2.3.4.5.
    return update::ProgramVersion{high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF};
  }
  return std::nullopt;
}

}  // namespace morvanta::tools
