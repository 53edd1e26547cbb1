/*
 * Converts the program's roots, access kinds and value types to their advapi32 counterparts, and
 * wraps opened keys for listing, reading, writing and deleting values. Win32Registry opens or
 * creates a key, records that call's outcome in its own error_, and hands the handle to a
 * Win32RegistryKey, which then owns it. Text values cross the boundary as UTF-8 in the program and
 * little-endian UTF-16 in storage, converted on each read and write. Only writes, deletes, opens
 * and creates record an error; reads, listings and flushes report failure just through their
 * return value.
 */
#include "platform/win32/registry_win32.h"

#include <string_view>

#include "platform/utf8.h"
#include "platform/win32/error_text.h"
#include "platform/win32/wide.h"

namespace morvanta::platform::win32 {

HKEY RootHandle(RegRoot root) {
  switch (root) {
    case RegRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegRoot::Users: return HKEY_USERS;
    case RegRoot::CurrentConfig: return HKEY_CURRENT_CONFIG;
  }
  // Reached only for a value outside the enumeration; such a value falls back to the current
  // user's root.
  return HKEY_CURRENT_USER;
}

namespace {

REGSAM AccessMask(RegAccess access) {
  switch (access) {
    case RegAccess::All: return KEY_ALL_ACCESS;
    case RegAccess::Read: return KEY_READ;
    case RegAccess::Write: return KEY_WRITE;
  }
  // An out-of-range value asks for full access.
  return KEY_ALL_ACCESS;
}

RegType TypeFromWin32(DWORD type) {
  switch (type) {
    case REG_SZ: return RegType::String;
    case REG_EXPAND_SZ: return RegType::ExpandString;
    case REG_MULTI_SZ: return RegType::MultiString;
    case REG_BINARY: return RegType::Binary;
    case REG_DWORD: return RegType::Dword;
    case REG_QWORD: return RegType::Qword;
    // Any other stored type, such as REG_NONE, comes back as Other, and TypeToWin32 writes Other
    // as REG_NONE, so the original type is not kept on a round trip.
    default: return RegType::Other;
  }
}

DWORD TypeToWin32(RegType type) {
  switch (type) {
    case RegType::String: return REG_SZ;
    case RegType::ExpandString: return REG_EXPAND_SZ;
    case RegType::MultiString: return REG_MULTI_SZ;
    case RegType::Binary: return REG_BINARY;
    case RegType::Dword: return REG_DWORD;
    case RegType::Qword: return REG_QWORD;
    case RegType::Other: return REG_NONE;
  }
  return REG_NONE;
}

// The outcome of a registry call as the callers keep it: nothing for success.
SystemError ErrorOf(LONG result) {
  if (result == ERROR_SUCCESS) return {};
  return {static_cast<uint32_t>(result), ErrorText(static_cast<unsigned long>(result))};
}

bool IsTextType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The system stores text as UTF-16; the program's values carry it as UTF-8, each NUL the
// system stored kept as one NUL byte. An odd byte at the end belongs to no character.
std::vector<uint8_t> TextFromStored(const std::vector<uint8_t>& stored) {
  // Each pair of bytes is one UTF-16 unit, low byte first; for example, the bytes 0x41, 0x00 give
  // u'A'.
  std::u16string units(stored.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(stored[2 * i] | stored[2 * i + 1] << 8);
  const std::string text = Utf16ToUtf8(units);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Adds no terminating NUL of its own: one is stored only if the UTF-8 data already ends in a NUL
// byte.
std::vector<uint8_t> TextToStored(const std::vector<uint8_t>& data) {
  const std::u16string units = Utf8ToUtf16(
      std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  std::vector<uint8_t> stored(units.size() * 2);
  for (size_t i = 0; i < units.size(); ++i) {
    // Low byte first, as TextFromStored reads it; for example, "é" (UTF-8 C3 A9) is one unit,
    // 0x00E9, stored as E9 00.
    stored[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
    stored[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
  }
  return stored;
}

// Names of values or subkeys by index. The buffer starts at the key's longest name and
// grows when a name turns out longer (a key that changed meanwhile).
template <class EnumOne>
std::vector<std::string> EnumerateNames(HKEY key, bool subKeys, EnumOne enumOne) {
  std::vector<std::string> names;
  DWORD maxSubKey = 0, maxValueName = 0;
  // If the key cannot be queried, the result is an empty list, the same as for a key without
  // names.
  if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &maxSubKey, nullptr, nullptr,
                         &maxValueName, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  // The reported maximum lengths leave out the terminator; one unit is added for it and one more
  // is spare. For example, a longest name of 10 gives a buffer of 12.
  std::vector<wchar_t> buffer((subKeys ? maxSubKey : maxValueName) + 1 + 1);
  for (DWORD index = 0;;) {
    // Reset on every pass, because the call overwrites it with the length of the name it returned.
    DWORD length = static_cast<DWORD>(buffer.size());
    LONG result = enumOne(key, index, buffer.data(), &length);
    if (result == ERROR_MORE_DATA) {
      if (buffer.size() > 0x10000) break;  // names are at most 16383 characters
      buffer.resize(buffer.size() * 2);
      // The same index is asked again with the doubled buffer.
      continue;
    }
    if (result != ERROR_SUCCESS) break;  // ERROR_NO_MORE_ITEMS, or the key went away
    names.push_back(Narrow(std::wstring_view(buffer.data(), length)));
    ++index;
  }
  return names;
}

}  // namespace

std::vector<std::string> Win32RegistryKey::ListValueNames() {
  return EnumerateNames(key_.Get(), false, [](HKEY key, DWORD index, wchar_t* name, DWORD* length) {
    return ::RegEnumValueW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

std::vector<std::string> Win32RegistryKey::ListSubKeys() {
  return EnumerateNames(key_.Get(), true, [](HKEY key, DWORD index, wchar_t* name, DWORD* length) {
    return ::RegEnumKeyExW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

std::optional<RegValue> Win32RegistryKey::ReadValue(const std::string& name) {
  const std::wstring wideName = Wide(name);
  DWORD type = 0, size = 0;
  // This first call asks only for the size; a missing value or an unreadable key gives nothing.
  LONG result = ::RegQueryValueExW(key_.Get(), wideName.c_str(), nullptr, &type, nullptr, &size);
  if (result != ERROR_SUCCESS) return std::nullopt;
  RegValue value;
  // The size can grow between the two calls; ask again until the data fits.
  for (int attempt = 0; attempt < 8; ++attempt) {
    value.data.resize(size);
    // This is the size of the buffer just made; on ERROR_MORE_DATA the call replaces it with the
    // size now needed, which the next pass allocates.
    size = static_cast<DWORD>(value.data.size());
    result = ::RegQueryValueExW(key_.Get(), wideName.c_str(), nullptr, &type,
                                value.data.empty() ? nullptr : value.data.data(), &size);
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) return std::nullopt;
    // Trimmed to the byte count actually returned, which can be less than the buffer.
    value.data.resize(size);
    if (IsTextType(type)) value.data = TextFromStored(value.data);
    value.type = TypeFromWin32(type);
    return value;
  }
  return std::nullopt;
}

bool Win32RegistryKey::WriteValue(const std::string& name, const RegValue& value) {
  const DWORD type = TypeToWin32(value.type);
  const std::vector<uint8_t> data = IsTextType(type) ? TextToStored(value.data) : value.data;
  error_ = ErrorOf(::RegSetValueExW(key_.Get(), Wide(name).c_str(), 0, type,
                                    data.empty() ? nullptr : data.data(),
                                    static_cast<DWORD>(data.size())));
  return !error_.Failed();
}

bool Win32RegistryKey::DeleteValue(const std::string& name) {
  error_ = ErrorOf(::RegDeleteValueW(key_.Get(), Wide(name).c_str()));
  return !error_.Failed();
}

// Its outcome is not recorded, so LastError keeps whatever the previous write or delete left.
bool Win32RegistryKey::Flush() { return ::RegFlushKey(key_.Get()) == ERROR_SUCCESS; }

std::unique_ptr<RegistryKey> Win32Registry::OpenKey(RegRoot root, const std::string& path,
                                                    RegAccess access) {
  KeyHandle key;
  // Recorded on success too, which clears an earlier failure.
  error_ = ErrorOf(::RegOpenKeyExW(RootHandle(root), Wide(path).c_str(), 0, AccessMask(access),
                                   key.Put()));
  if (error_.Failed()) return nullptr;
  return std::make_unique<Win32RegistryKey>(std::move(key));
}

std::unique_ptr<RegistryKey> Win32Registry::CreateKey(RegRoot root, const std::string& path) {
  KeyHandle key;
  // Opens the key if it already exists, and always asks for full access, whatever the caller may
  // need.
  error_ = ErrorOf(::RegCreateKeyExW(RootHandle(root), Wide(path).c_str(), 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.Put(),
                                     nullptr));
  if (error_.Failed()) return nullptr;
  return std::make_unique<Win32RegistryKey>(std::move(key));
}

}  // namespace morvanta::platform::win32
