// Why a call into the system failed: its error code and its own words for the code, kept
// for the messages that tell a user what went wrong.
#pragma once

#include <cstdint>
#include <string>

namespace morvanta::platform {

inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorAccessDenied = 5;

struct SystemError {
  uint32_t code = 0;  // 0: nothing failed
  std::string text;   // the system's message for the code, without a line break

  bool Failed() const { return code != 0; }
};

// "Access is denied. (error 5)": the words and the code for a message or a log line;
// empty when nothing failed.
std::string DescribeError(const SystemError& error);

}  // namespace morvanta::platform
