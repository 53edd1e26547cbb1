/*
 * Reads the keyboard class key's "UpperFilters" value into a fixed, blank-padded buffer, splits it
 * into names and makes a row for each name with its driver file. When the key, the value or any
 * name is missing, or the value cannot be read, the listing is one notice row instead. Removal
 * rereads the value rather than trusting the shown listing, writes it back without the chosen
 * name, rebuilds the caller's listing and then may rename the driver file. Listing and removal
 * share the buffer and name rules, so a change there affects both.
 */
#include "inspect/keyboard_filters.h"

#include "platform/text.h"
#include "platform/types.h"

namespace morvanta::inspect {

const char* const kKeyboardClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96B-E325-11CE-BFC1-08002BE10318}";

namespace {

const char kUpperFilters[] = "UpperFilters";
const char kPlaceholder[] = "No Keyboard Filter driver found!";

enum class ReadResult { Ok, Missing, TooLong, WrongType };

// The value in its blank-padded buffer.
ReadResult ReadUpperFilters(platform::RegistryKey& key, std::vector<uint8_t>& buffer) {
  // The buffer is refilled with blanks on every call, so a shorter value never shows names left
  // from an earlier read. A value of exactly kUpperFiltersBufferBytes bytes still fits.
  buffer.assign(kUpperFiltersBufferBytes, ' ');
  auto value = key.ReadValue(kUpperFilters);
  if (!value) return ReadResult::Missing;
  if (value->type != platform::RegType::MultiString && value->type != platform::RegType::Binary)
    return ReadResult::WrongType;
  if (value->data.size() > kUpperFiltersBufferBytes) return ReadResult::TooLong;
  std::copy(value->data.begin(), value->data.end(), buffer.begin());
  return ReadResult::Ok;
}

std::string DriverFile(platform::Platform& p, const std::string& name) {
  const std::string system = p.folders.SystemDirectory();
  // The Drivers subfolder is tried first, so a name found in both places gives the Drivers copy.
  // When neither exists the path is empty, which later shows as "File not found" and blocks any
  // rename.
  const std::string candidates[] = {system + "\\Drivers\\" + name + ".sys",
                                    system + "\\" + name + ".sys"};
  for (const auto& c : candidates)
    if (p.files.Exists(c)) return c;
  return "";
}

}  // namespace

bool IsKeyboardClassDriver(const std::string& name) {
  return platform::EqualsNoCase(platform::TrimControls(name), "kbdclass");
}

std::vector<std::string> UpperFilterNames(const std::vector<uint8_t>& data) {
  const std::string buf(data.begin(), data.end());
  std::vector<std::string> names;
  for (size_t start = 0; start < buf.size();) {
    // Example: "kbdhook\0kbdclass\0\0" followed by blanks gives "kbdhook" and "kbdclass" and stops
    // at the empty string. A value without its final NUL runs to the buffer's end, and trimming
    // strips the padding from its last name.
    size_t end = buf.find('\0', start);
    if (end == std::string::npos) end = buf.size();
    if (end == start) break;  // the empty string that ends the list
    std::string name = platform::TrimControls(buf.substr(start, end - start));
    // blanks of the padding behind a value without its final NUL name nothing
    if (!name.empty()) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

KeyboardFilterListing ListKeyboardFilters(platform::Platform& p) {
  KeyboardFilterListing listing;
  auto key = p.registry.OpenKey(platform::RegRoot::LocalMachine, kKeyboardClassKey,
                                platform::RegAccess::Read);
  if (key) {
    std::vector<uint8_t> buffer;
    switch (ReadUpperFilters(*key, buffer)) {
      case ReadResult::Ok:
        for (const auto& name : UpperFilterNames(buffer))
          listing.rows.push_back({name, DriverFile(p, name), "", IsKeyboardClassDriver(name)});
        break;
      case ReadResult::Missing:
        break;
      case ReadResult::TooLong:
        // A notice row returns at once, so its reason is the only row and the placeholder is not
        // added.
        listing.rows.push_back({"UpperFilters can not be read!", "", "The value is too long"});
        listing.notice = true;
        return listing;
      case ReadResult::WrongType:
        listing.rows.push_back({"UpperFilters can not be read!", "", "The value has another type"});
        listing.notice = true;
        return listing;
    }
  }
  // Reached with no rows when the key cannot be opened, when the value is missing, or when it
  // holds no names.
  if (listing.rows.empty()) {
    listing.rows.push_back({kPlaceholder, "", ""});
    listing.notice = true;
  }
  return listing;
}

std::string FilterPathCellText(const KeyboardFilterRow& row) {
  // The placeholder's note is empty, so its path cell stays blank instead of reading "File not
  // found".
  if (!row.note.empty() || row.name == kPlaceholder) return row.note;
  return row.file.empty() ? "File not found" : row.file;
}

FilterRemoval RemoveKeyboardFilter(platform::Platform& p, KeyboardFilterRow row,
                                   common::Prompts& prompts, KeyboardFilterListing& listing,
                                   platform::SystemError* why) {
  auto failed = [&](FilterRemoval removal, const platform::SystemError& error) {
    if (why) *why = error;
    return removal;
  };
  if (row.classDriver || IsKeyboardClassDriver(row.name)) return FilterRemoval::ClassDriver;
  auto key = p.registry.OpenKey(platform::RegRoot::LocalMachine, kKeyboardClassKey,
                                platform::RegAccess::Read);
  if (!key) return failed(FilterRemoval::NotRemoved, p.registry.LastError());
  std::vector<uint8_t> buffer;
  // A missing or unreadable value ends with NotRemoved and leaves `why` untouched.
  if (ReadUpperFilters(*key, buffer) != ReadResult::Ok) return FilterRemoval::NotRemoved;
  key.reset();

  std::vector<std::string> kept;
  for (const auto& name : UpperFilterNames(buffer))
    if (name != row.name || IsKeyboardClassDriver(name)) kept.push_back(name);

  auto writable =
      p.registry.OpenKey(platform::RegRoot::LocalMachine, kKeyboardClassKey,
                         platform::RegAccess::Write);
  // Write access is tried before the prompt, so a user without rights gets NoAccess without being
  // asked.
  if (!writable) return failed(FilterRemoval::NoAccess, p.registry.LastError());

  if (!prompts.Ask({common::PromptKind::Irreversible, common::Msg::None,
                    "Disable [" + row.name + "] ?"}))
    return FilterRemoval::Refused;

  const bool written = writable->WriteValue(kUpperFilters, platform::RegValue::FromMultiString(kept));
  const platform::SystemError writeError = writable->LastError();
  writable.reset();
  // Rebuilt after the write attempt and before its result is checked, so the caller's view shows
  // the value as it now stands.
  listing = ListKeyboardFilters(p);
  if (!written) return failed(FilterRemoval::NotRemoved, writeError);
  // The driver file stays while any registered name still loads it.
  for (const auto& name : kept)
    if (platform::EqualsNoCase(name, row.name)) return FilterRemoval::StillListed;
  // A row without a driver file has nothing to rename, and the class driver's file is never
  // renamed, whatever name led to it; a failed rename stays silent.
  const std::string classFile = DriverFile(p, "kbdclass");
  if (!row.file.empty() && !(!classFile.empty() && platform::EqualsNoCase(row.file, classFile)))
    p.files.MoveFile(row.file, row.file + ".del");
  return FilterRemoval::Removed;
}

}  // namespace morvanta::inspect
