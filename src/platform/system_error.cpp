/*
 * Formats a SystemError as its text with the code in brackets, or as the code alone when there is
 * no text.
 */
#include "platform/system_error.h"

namespace morvanta::platform {

std::string DescribeError(const SystemError& error) {
  if (!error.Failed()) return "";
  const std::string code = "error " + std::to_string(error.code);
  return error.text.empty() ? code : error.text + " (" + code + ")";
}

}  // namespace morvanta::platform
