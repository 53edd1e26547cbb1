// The registry through advapi32: keys below the five predefined roots.
#pragma once

#include "platform/registry.h"
#include "platform/win32/handle.h"

namespace morvanta::platform::win32 {

// The predefined key of a root.
HKEY RootHandle(RegRoot root);

// Owns one open key; dropping this object releases the key.
class Win32RegistryKey : public RegistryKey {
 public:
  explicit Win32RegistryKey(KeyHandle key) : key_(std::move(key)) {}

  std::vector<std::string> ListValueNames() override;
  std::vector<std::string> ListSubKeys() override;
  std::optional<RegValue> ReadValue(const std::string& name) override;
  bool WriteValue(const std::string& name, const RegValue& value) override;
  bool DeleteValue(const std::string& name) override;
  bool Flush() override;
  // Reflects only the last WriteValue or DeleteValue; reads, listings and Flush leave it
  // unchanged.
  SystemError LastError() const override { return error_; }

 private:
  KeyHandle key_;
  SystemError error_;
};

class Win32Registry : public Registry {
 public:
  std::unique_ptr<RegistryKey> OpenKey(RegRoot root, const std::string& path,
                                       RegAccess access = RegAccess::All) override;
  std::unique_ptr<RegistryKey> CreateKey(RegRoot root, const std::string& path) override;
  // Holds the outcome of the most recent OpenKey or CreateKey, overwritten by each call, including
  // a successful one.
  SystemError LastError() const override { return error_; }

 private:
  SystemError error_;
};

}  // namespace morvanta::platform::win32
