/*
 * Expands "%NAME%" tokens by scanning for pairs of percent signs and asking a lookup for each name
 * between them. The machine-wide lookup tries the process's own variable first and falls back to
 * the system's stored environment key. ExpandPercentNames holds only the scanning rules and does
 * not know where values come from.
 */
#include "platform/environment.h"

#include <optional>

#include "platform/text.h"

namespace morvanta::platform {
namespace {

// The machine's stored value of one variable; read only when the process lacks a name.
std::optional<std::string> MachineValue(SystemInfo& system, Registry& registry,
                                        const std::string& name) {
  auto key = registry.OpenKey(RegRoot::LocalMachine, kMachineEnvironmentKey, RegAccess::Read);
  if (!key) return std::nullopt;
  for (const std::string& valueName : key->ListValueNames()) {
    // Names compare without regard to case. The first match in listing order decides, and a match
    // that is not text ends the search with nothing.
    if (!EqualsNoCase(valueName, name)) continue;
    const auto value = key->ReadValue(valueName);
    if (!value || !value->IsText()) return std::nullopt;
    // Once: a stored value naming another stored one is not followed further.
    return value->type == RegType::ExpandString ? system.ExpandEnvironment(value->AsText())
                                                : value->AsText();
  }
  return std::nullopt;
}

}  // namespace

std::string ExpandPercentNames(
    const std::string& text,
    const std::function<std::optional<std::string>(const std::string& name)>& valueOf) {
  std::string result;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '%') {
      result += text[at++];
      continue;
    }
    const size_t close = text.find('%', at + 1);
    if (close == std::string::npos) {
      result += text.substr(at);
      break;
    }
    // Worked: in "%A%B%" with A unknown, "%A" is copied and the scan restarts at the second "%",
    // so "%B%" can still expand. An empty "%%" is never looked up: "%%" comes out unchanged.
    const std::optional<std::string> value =
        close > at + 1 ? valueOf(text.substr(at + 1, close - at - 1)) : std::nullopt;
    if (value) {
      result += *value;
      at = close + 1;
    } else {
      result += text.substr(at, close - at);
      at = close;
    }
  }
  return result;
}

std::string ExpandWithMachineEnvironment(SystemInfo& system, Registry& registry,
                                         const std::string& text) {
  if (text.find('%') == std::string::npos) return text;
  return ExpandPercentNames(text, [&](const std::string& name) -> std::optional<std::string> {
    const std::string token = "%" + name + "%";
    // A token the process cannot expand comes back unchanged, which is how an undefined name is
    // told apart from a defined one.
    const std::string own = system.ExpandEnvironment(token);
    if (own != token) return own;
    return MachineValue(system, registry, name);
  });
}

}  // namespace morvanta::platform
