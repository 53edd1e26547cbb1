// Expanding "%NAME%" in autostart values as the machine's own programs see them, whatever
// environment this process was started with (a service's, another user's).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "platform/system_info.h"

namespace morvanta::platform {

// Where the system keeps the variables every process it starts inherits.
inline constexpr char kMachineEnvironmentKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// Replaces each "%NAME%" whose value `valueOf` knows, as the system does it: a "%" without a
// known name after it stays, and the "%" that ended the unknown name may begin the next one.
// `valueOf` is asked only for names that are not empty.
std::string ExpandPercentNames(
    const std::string& text,
    const std::function<std::optional<std::string>(const std::string& name)>& valueOf);

// Replaces each "%NAME%" by the process's variable of that name (ExpandEnvironment) or, for
// a name the process does not define, by the machine's stored one: a REG_SZ or
// REG_EXPAND_SZ value of kMachineEnvironmentKey (names without regard to case), the latter
// expanded once by the process's environment. Unknown names and lone "%" stay, as the
// system leaves them.
std::string ExpandWithMachineEnvironment(SystemInfo& system, Registry& registry,
                                         const std::string& text);

}  // namespace morvanta::platform
