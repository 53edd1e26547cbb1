// The shell: records what was opened; shortcuts are small marker files in the fake file
// system.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/shell.h"

namespace morvanta::platform::fake {

class FakeShell : public Shell {
 public:
  explicit FakeShell(Files& files) : files_(files) {}

  bool Open(const std::string& target) override;
  std::string OpenErrorText() const override { return openError_; }
  bool ShowProperties(const std::string& path, WindowHandle owner) override;
  std::optional<std::string> ShortcutTarget(const std::string& linkPath) override;

  // Makes a shell link: a target of MAX_PATH or more is refused, as the system's links
  // cannot hold one.
  bool CreateShortcut(const std::string& linkPath, const std::string& target);
  const std::vector<std::string>& Opened() const { return opened_; }
  // Every later Open fails with `reason` (opening nothing); an empty reason lets them work.
  void FailOpens(std::string reason) { failOpens_ = std::move(reason); }

 private:
  Files& files_;
  std::vector<std::string> opened_;
  std::string failOpens_;
  std::string openError_;
};

}  // namespace morvanta::platform::fake
