// The shell: ShellExecute verbs and shell links.
#pragma once

#include <string>

#include "platform/shell.h"

namespace morvanta::platform::win32 {

class Win32Shell : public Shell {
 public:
  bool Open(const std::string& target) override;
  std::string OpenErrorText() const override { return openError_; }
  bool ShowProperties(const std::string& path, WindowHandle owner) override;
  std::optional<std::string> ShortcutTarget(const std::string& linkPath) override;

 private:
  // Holds the error text of the latest failed Open and is emptied when Open succeeds;
  // ShowProperties and ShortcutTarget leave it unchanged.
  std::string openError_;
};

}  // namespace morvanta::platform::win32
