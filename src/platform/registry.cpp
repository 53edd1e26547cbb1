/*
 * RegValue keeps registry data as raw bytes: a text gets a trailing NUL, a multi-string gets a NUL
 * after each item and one more at the end, and a DWORD is stored as four little-endian bytes.
 * RegistryObject holds at most one open key below its current root. OpenKey replaces that key, and
 * every read, write or delete goes through it, giving nothing or false while no key is open.
 * Opens, writes and deletes store the system's error in error_ and clear it on success; reads
 * leave it as it was.
 */
#include "platform/registry.h"

#include <cstring>

namespace morvanta::platform {

RegValue RegValue::FromString(const std::string& text, RegType type) {
  RegValue v;
  v.type = type;
  v.data.assign(text.begin(), text.end());
  // "ab" becomes the three bytes 'a', 'b', 0.
  v.data.push_back(0);
  return v;
}

RegValue RegValue::FromDword(uint32_t value) {
  RegValue v;
  v.type = RegType::Dword;
  v.data.resize(4);
  // Little-endian byte order: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) v.data[i] = static_cast<uint8_t>(value >> (8 * i));
  return v;
}

RegValue RegValue::FromMultiString(const std::vector<std::string>& items) {
  RegValue v;
  v.type = RegType::MultiString;
  for (const auto& item : items) {
    v.data.insert(v.data.end(), item.begin(), item.end());
    v.data.push_back(0);
  }
  // This extra NUL closes the list: {"a","b"} gives a 0 b 0 0, and an empty list gives a single 0.
  v.data.push_back(0);
  return v;
}

RegValue RegValue::FromBinary(std::vector<uint8_t> bytes) {
  RegValue v;
  v.type = RegType::Binary;
  v.data = std::move(bytes);
  return v;
}

std::string RegValue::AsText() const {
  const void* nul = std::memchr(data.data(), 0, data.size());
  // With no NUL in the data, every byte is taken as text.
  size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data.data()) : data.size();
  return std::string(reinterpret_cast<const char*>(data.data()), n);
}

std::optional<uint32_t> RegValue::AsDword() const {
  // Any other type, a Qword included, or any size other than four gives nothing, so no value is
  // narrowed.
  if (type != RegType::Dword || data.size() != 4) return std::nullopt;
  return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
         static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

bool RegistryObject::OpenKey(const std::string& path, bool canCreate, RegAccess access) {
  // The old key is closed before the new open, so after a failed open no key is left and later
  // reads give nothing.
  key_.reset();
  key_ = canCreate ? registry_.CreateKey(root_, path) : registry_.OpenKey(root_, path, access);
  // A successful open clears the error from an earlier failure.
  error_ = key_ ? SystemError{} : registry_.LastError();
  return key_ != nullptr;
}

bool RegistryObject::ValueExists(const std::string& name) { return ReadValue(name).has_value(); }

std::optional<RegType> RegistryObject::GetDataType(const std::string& name) {
  auto v = ReadValue(name);
  if (!v) return std::nullopt;
  return v->type;
}

std::optional<std::string> RegistryObject::ReadString(const std::string& name) {
  auto v = ReadValue(name);
  // Only String and ExpandString pass this check; a MultiString value gives nothing, even though
  // it is text.
  if (!v || !v->IsText()) return std::nullopt;
  return v->AsText();
}

std::optional<uint32_t> RegistryObject::ReadInteger(const std::string& name) {
  auto v = ReadValue(name);
  if (!v) return std::nullopt;
  // A value of any type other than Dword gives nothing here, because AsDword checks the type.
  return v->AsDword();
}

std::optional<RegValue> RegistryObject::ReadValue(const std::string& name) {
  if (!key_) return std::nullopt;
  return key_->ReadValue(name);
}

bool RegistryObject::WriteString(const std::string& name, const std::string& text) {
  return WriteValue(name, RegValue::FromString(text));
}

bool RegistryObject::WriteInteger(const std::string& name, uint32_t value) {
  return WriteValue(name, RegValue::FromDword(value));
}

bool RegistryObject::WriteValue(const std::string& name, const RegValue& value) {
  if (!key_) return false;
  const bool written = key_->WriteValue(name, value);
  // The error is cleared on success, so LastError always describes the latest write or delete.
  error_ = written ? SystemError{} : key_->LastError();
  return written;
}

bool RegistryObject::DeleteValue(const std::string& name) {
  if (!key_) return false;
  const bool deleted = key_->DeleteValue(name);
  error_ = deleted ? SystemError{} : key_->LastError();
  return deleted;
}

}  // namespace morvanta::platform
