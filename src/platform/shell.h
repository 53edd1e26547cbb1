// Shell: opening documents and addresses, properties sheets, reading shortcuts.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace morvanta::platform {

class Shell {
 public:
  virtual ~Shell() = default;
  // The verb "open" on a file, program or web address.
  virtual bool Open(const std::string& target) = 0;
  // Why the last Open failed, in words; empty after one that succeeded.
  virtual std::string OpenErrorText() const = 0;
  // The shell's properties sheet of a file, owned by `owner`.
  virtual bool ShowProperties(const std::string& path, WindowHandle owner) = 0;
  // The target path of a shell link (".lnk"); nothing when the file does not load as one.
  virtual std::optional<std::string> ShortcutTarget(const std::string& linkPath) = 0;
};

}  // namespace morvanta::platform
