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

std::string ExpandWithMachineEnvironment(SystemInfo& system, Registry& registry,
                                         const std::string& text) {
  if (text.find('%') == std::string::npos) return text;
  const auto valueOf = [&](const std::string& name) -> std::optional<std::string> {
    if (name.empty()) return std::nullopt;
    const std::string token = "%" + name + "%";
    const std::string own = system.ExpandEnvironment(token);
    if (own != token) return own;
    return MachineValue(system, registry, name);
  };
  // As the system does it: a "%" without a known name after it stays, and the "%" that
  // ended the unknown name may begin the next one.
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
    if (const auto value = valueOf(text.substr(at + 1, close - at - 1))) {
      result += *value;
      at = close + 1;
    } else {
      result += text.substr(at, close - at);
      at = close;
    }
  }
  return result;
}

}  // namespace morvanta::platform
