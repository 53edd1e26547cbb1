// Files::Remove: the look at every folder on the way, then the file opened without following
// a link, checked by what its handle says, and deleted through that handle.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/win32/error_text.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/wide.h"

namespace morvanta::platform::win32 {
namespace {

using Outcome = Removal::Outcome;

// Shared with everyone, so a program that lets others delete keeps us from nothing; the
// handle is of the name itself, not of what a link there leads to.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kOwnName = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

Removal Refused(Outcome outcome, std::string reason) {
  Removal removal;
  removal.outcome = outcome;
  removal.reason = std::move(reason);
  return removal;
}

Removal Done(Outcome outcome) {
  Removal removal;
  removal.outcome = outcome;
  return removal;
}

// The plain form of a path the system gives or takes: without "\\?\" (or with "\\" for
// "\\?\UNC\") and without a separator at the end, unless it is the root.
std::wstring Plain(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
    path = L"\\\\" + path.substr(8);
  else if (path.rfind(L"\\\\?\\", 0) == 0)
    path.erase(0, 4);
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

// Where the folders of a plain path begin: after "C:\", or after "\\server\share\".
size_t RootLength(const std::wstring& path) {
  if (path.rfind(L"\\\\", 0) == 0) {
    const size_t share = path.find(L'\\', 2);
    if (share == std::wstring::npos) return path.size();
    const size_t end = path.find(L'\\', share + 1);
    return end == std::wstring::npos ? path.size() : end + 1;
  }
  return path.size() >= 3 && path[1] == L':' ? 3 : 0;
}

// The whole path the name must have when opened: absolute, "." and ".." resolved, and
// short (8.3) names spelled out, as the system's final path spells them.
std::optional<std::wstring> ExpectedPath(const std::string& path) {
  const std::wstring asked = LongPath(path);
  if (asked.empty()) return std::nullopt;
  std::wstring full(asked.size() + MAX_PATH, L'\0');
  DWORD length = ::GetFullPathNameW(asked.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.assign(length, L'\0');
    length = ::GetFullPathNameW(asked.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return std::nullopt;
  full.resize(length);
  std::wstring spelled(full.size() + MAX_PATH, L'\0');
  length = ::GetLongPathNameW(full.c_str(), spelled.data(), static_cast<DWORD>(spelled.size()));
  if (length >= spelled.size()) {
    spelled.assign(length, L'\0');
    length = ::GetLongPathNameW(full.c_str(), spelled.data(), static_cast<DWORD>(spelled.size()));
  }
  if (length == 0 || length >= spelled.size()) return Plain(full);
  spelled.resize(length);
  return Plain(spelled);
}

bool IsLink(const std::wstring& plainPath) {
  const DWORD attributes = ::GetFileAttributesW(LongPath(Narrow(plainPath)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The first folder from the drive root down, or the name itself, that is a link.
std::optional<std::wstring> FirstLinkOnTheWay(const std::wstring& path) {
  for (size_t slash = path.find(L'\\', RootLength(path)); slash != std::wstring::npos;
       slash = path.find(L'\\', slash + 1)) {
    const std::wstring folder = path.substr(0, slash);
    if (IsLink(folder)) return folder;
  }
  if (IsLink(path)) return path;
  return std::nullopt;
}

// The path of what the handle opened, as the system spells it.
std::optional<std::wstring> FinalPath(HANDLE file) {
  constexpr size_t kLongest = 32767 + 8;  // "\\?\UNC\" and the longest path
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        file, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length > 0 && length < final.size()) {
      final.resize(length);
      return final;
    }
    // Windows gives the size it needs; Wine only says that there is more.
    const bool more = length >= final.size() || ::GetLastError() == ERROR_MORE_DATA;
    if (!more || final.size() >= kLongest) return std::nullopt;
    final.assign(std::min<size_t>(std::max<size_t>(length + 1, final.size() * 2), kLongest), L'\0');
  }
}

// Wine gives no final path beyond about MAX_PATH characters. The same is told by the path
// within the drive the handle's file is on and that drive's serial number: "C:" and the path
// when the drive is the one asked for. Nothing for other paths.
std::optional<std::wstring> PathWithinDrive(HANDLE file, const std::wstring& expected) {
  if (RootLength(expected) != 3 || expected[1] != L':') return std::nullopt;
  const std::wstring root = expected.substr(0, 3);
  DWORD serial = 0;
  BY_HANDLE_FILE_INFORMATION information = {};
  if (!::GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) ||
      !::GetFileInformationByHandle(file, &information) ||
      information.dwVolumeSerialNumber != serial)
    return std::nullopt;
  std::vector<char> buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
  auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
  if (!::GetFileInformationByHandleEx(file, FileNameInfo, name, static_cast<DWORD>(buffer.size())))
    return std::nullopt;
  return root.substr(0, 2) + std::wstring(name->FileName, name->FileNameLength / sizeof(wchar_t));
}

// Why what the handle opened is not the name asked for; nothing when it is. Windows opens a
// link itself here and marks it; Wine follows a host's symbolic link whatever it is asked,
// and shows no mark, so its final path is what tells.
std::optional<std::string> WhereItLeads(HANDLE file, const std::wstring& expected) {
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  if (::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return "it is a link";
  std::optional<std::wstring> final = FinalPath(file);
  if (!final) {
    const DWORD error = ::GetLastError();
    final = PathWithinDrive(file, expected);
    if (!final) return "where it leads cannot be told (" + ErrorText(error) + ")";
  }
  const std::string opened = Narrow(Plain(*final));
  if (EqualsNoCase(opened, Narrow(expected))) return std::nullopt;
  return "it opens " + opened;
}

Outcome OutcomeOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return Outcome::NotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Outcome::InUse;
    case ERROR_ACCESS_DENIED:
      return Outcome::Denied;
    case ERROR_DIR_NOT_EMPTY:
      return Outcome::NotEmpty;
    default:
      return Outcome::Failed;
  }
}

// What stays because another program holds it, or the system refused: with `held`
// AtRestart, the system deletes it when it next starts, by the name checked here.
Removal Held(Removal removal, const std::wstring& expected, WhenHeld held) {
  const bool leftable = removal.outcome == Outcome::InUse || removal.outcome == Outcome::Denied ||
                        removal.outcome == Outcome::Failed;
  if (!leftable || held != WhenHeld::AtRestart) return removal;
  if (!::MoveFileExW(LongPath(Narrow(expected)).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    return Refused(removal.outcome, ErrorText(::GetLastError()));
  return Refused(Outcome::LeftForRestart, removal.reason);
}

}  // namespace

Removal Win32Files::Remove(const std::string& path, WhenHeld held) {
  const std::optional<std::wstring> expected = ExpectedPath(path);
  if (!expected) return Refused(Outcome::Failed, ErrorText(ERROR_FILENAME_EXCED_RANGE));
  if (const auto link = FirstLinkOnTheWay(*expected))
    return Refused(Outcome::LeadsElsewhere,
                   *link == *expected ? "it is a link" : Narrow(*link) + " is a link");
  const std::wstring name = LongPath(Narrow(*expected));
  FileHandle file(::CreateFileW(name.c_str(),
                                DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                                kShareAll, nullptr, OPEN_EXISTING, kOwnName, nullptr));
  if (!file) {
    const DWORD error = ::GetLastError();
    if (OutcomeOf(error) == Outcome::NotFound) return Done(Outcome::NotFound);
    // Attributes alone can be read whoever holds it: enough to see where it leads.
    FileHandle look(::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                                  nullptr, OPEN_EXISTING, kOwnName, nullptr));
    if (look) {
      if (auto why = WhereItLeads(look.Get(), *expected))
        return Refused(Outcome::LeadsElsewhere, *why);
    } else if (OutcomeOf(::GetLastError()) == Outcome::NotFound) {
      return Done(Outcome::NotFound);
    } else {
      // Where it leads is not known: nothing is left for the restart either.
      return Refused(OutcomeOf(error), ErrorText(error));
    }
    return Held(Refused(OutcomeOf(error), ErrorText(error)), *expected, held);
  }
  if (auto why = WhereItLeads(file.Get(), *expected)) return Refused(Outcome::LeadsElsewhere, *why);

  FILE_BASIC_INFO basic = {};
  FILE_STANDARD_INFO standard = {};
  if (!::GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic) ||
      !::GetFileInformationByHandleEx(file.Get(), FileStandardInfo, &standard, sizeof standard)) {
    const DWORD error = ::GetLastError();
    return Held(Refused(OutcomeOf(error), ErrorText(error)), *expected, held);
  }
  const uint32_t otherNames = standard.NumberOfLinks > 1 ? standard.NumberOfLinks - 1 : 0;
  const DWORD attributes = basic.FileAttributes;
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) {
    // The attribute belongs to the file, not to the name: its other names would lose it.
    if (otherNames > 0)
      return Refused(Outcome::Denied, "it is read-only, and has other names that share that");
    FILE_BASIC_INFO writable = {};  // times of zero stay as they are
    writable.FileAttributes = attributes & ~FILE_ATTRIBUTE_READONLY;
    if (writable.FileAttributes == 0) writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(file.Get(), FileBasicInfo, &writable, sizeof writable)) {
      const DWORD error = ::GetLastError();
      return Held(Refused(OutcomeOf(error), ErrorText(error)), *expected, held);
    }
  }
  FILE_DISPOSITION_INFO disposition = {TRUE};
  if (!::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof disposition)) {
    const DWORD error = ::GetLastError();
    if (readOnly) {
      FILE_BASIC_INFO back = {};
      back.FileAttributes = attributes;
      ::SetFileInformationByHandle(file.Get(), FileBasicInfo, &back, sizeof back);
    }
    return Held(Refused(OutcomeOf(error), ErrorText(error)), *expected, held);
  }
  file.Reset();
  // The name goes when the last handle closes; a program that shares deletion may hold one.
  if (::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES)
    return Held(Refused(Outcome::InUse, "another program still holds it open"), *expected, held);
  Removal removed = Done(Outcome::Removed);
  removed.otherNames = otherNames;
  return removed;
}

}  // namespace morvanta::platform::win32
