/*
 * Stands in for the system shell: Open records each target unless FailOpens set a reason, and a
 * shortcut is a file in the given Files holding a marker line then the target, which
 * CreateShortcut writes and ShortcutTarget reads back.
 */
#include "platform/fake/fake_shell.h"

#include "platform/fake/plain_path.h"

namespace morvanta::platform::fake {
namespace {
const std::string kLinkMagic = "FAKE-SHELL-LINK\n";
}

bool FakeShell::Open(const std::string& target) {
  // Copied on every call, so a successful Open clears the text a failed one left.
  openError_ = failOpens_;
  if (!failOpens_.empty()) return false;
  opened_.push_back(target);
  return true;
}

bool FakeShell::ShowProperties(const std::string& path, WindowHandle) {
  return files_.Exists(path);
}

std::optional<std::string> FakeShell::ShortcutTarget(const std::string& linkPath) {
  auto bytes = files_.ReadAll(linkPath);
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  if (text.compare(0, kLinkMagic.size(), kLinkMagic) != 0) return std::nullopt;
  std::string target = text.substr(kLinkMagic.size());
  if (target.empty()) return std::nullopt;
  return target;
}

bool FakeShell::CreateShortcut(const std::string& linkPath, const std::string& target) {
  if (!FitsPlainPath(target)) return false;
  return files_.WriteAll(linkPath, kLinkMagic + target);
}

}  // namespace morvanta::platform::fake
