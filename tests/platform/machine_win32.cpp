// The real machine: the Win32 implementation, with scratch places in the user's temp
// folder and HKEY_CURRENT_USER, and the helper programs beside the test executable.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "machine.h"
#include "platform/text.h"
#include "platform/win32/com_init.h"
#include "platform/win32/handle.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win_api.h"
#include "support/machine_operations.h"

#include <sddl.h>
#include <shlobj.h>
#include <winioctl.h>

namespace morvanta::testing {
namespace {

using platform::win32::ComInit;
using platform::win32::ComPtr;
using platform::win32::LongPath;
using platform::win32::Narrow;
using platform::win32::RootHandle;
using platform::win32::ServiceHandle;
using platform::win32::Wide;

class Win32Machine : public Machine {
 public:
  Win32Machine() {
    auto p = Get();
    std::string temp = p.folders.TempPath();
    if (!temp.empty() && temp.back() == '\\') temp.pop_back();
    const std::string module = p.system.ModulePath();
    folder_ = module.substr(0, module.find_last_of('\\'));
    // Tests run in parallel processes: the process id keeps their places apart.
    MakeScratch(temp, "win32-" + std::to_string(::GetCurrentProcessId()) + "-" +
                          std::to_string(p.system.TickCount()));
  }
  ~Win32Machine() override {
    for (const std::string& path : denied_) GiveAccessBack(path);
    while (!readOnlyKeys_.empty())
      RestoreKeyAccess(readOnlyKeys_.back().root, readOnlyKeys_.back().path);
    // Before the scratch folder: deleting a host's link by its name deletes its target.
    const std::vector<std::string> links = fileLinks_;  // RemoveFileLink takes each off
    for (const std::string& link : links) RemoveFileLink(link);
    RemoveScratch();
  }
  platform::Platform Get() override { return real_.Get(); }
  bool IsReal() const override { return true; }
  std::string HelperPath(const std::string& exeName) override {
    return folder_ + "\\" + exeName;
  }
  bool MakeFolderLink(const std::string& link, const std::string& target) override;
  bool RemoveFolderLink(const std::string& link) override;
  bool MakeFileLink(const std::string& link, const std::string& target) override;
  bool RemoveFileLink(const std::string& link) override;
  bool MakeHardLink(const std::string& name, const std::string& existing) override {
    return ::CreateHardLinkW(LongPath(name).c_str(), LongPath(existing).c_str(), nullptr) != 0;
  }
  bool DenyAccess(const std::string& path, std::string& why) override;
  std::vector<std::string> RestartDeletes() override;
  void ForgetRestartDelete(const std::string& path) override;
  bool CopyHelper(const std::string& exeName, const std::string& to) override {
    return CopyFile(HelperPath(exeName), to, true);
  }
  bool ChangeCurrentDirectory(const std::string& path) override {
    return ::SetCurrentDirectoryW(Wide(path).c_str()) != 0;
  }
  std::optional<std::string> HostRootDrive() override;
  std::optional<std::string> StoredText(const std::string& keyPath,
                                        const std::string& valueName) override;
  bool MakeKeyReadOnly(platform::RegRoot root, const std::string& path) override;
  bool RestoreKeyAccess(platform::RegRoot root, const std::string& path) override;
  void SetEnvironmentValue(const std::string& name, const std::string& value) override {
    ::SetEnvironmentVariableW(Wide(name).c_str(), value.empty() ? nullptr : Wide(value).c_str());
  }
  bool RegisterService(const platform::fake::NewService& service) override;
  bool RemoveService(const std::string& keyName) override;
  bool CreateShortcut(const std::string& linkPath, const std::string& target) override;
  // The same operations the window tests use over a bare Win32 platform.
  std::optional<uint32_t> StartProgram(const std::string& commandLine) override {
    return ::morvanta::testing::StartProgram(commandLine);
  }
  bool WaitForExit(uint32_t pid, uint32_t milliseconds) override {
    return ::morvanta::testing::WaitForExit(pid, milliseconds);
  }
  bool TerminateProcess(uint32_t pid) override {
    return ::morvanta::testing::TerminateProcess(pid);
  }
  bool DeleteKeyTree(platform::RegRoot root, const std::string& path) override {
    return ::morvanta::testing::DeleteKeyTree(root, path);
  }
  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override {
    return ::morvanta::testing::CopyFile(from, to, failIfExists);
  }

 private:
  // A key made read-only and the access list it had.
  struct ReadOnlyKey {
    platform::RegRoot root;
    std::string path;
    std::vector<uint8_t> descriptor;
  };

  platform::win32::Win32Platform real_;
  std::string folder_;
  std::vector<std::string> denied_;  // given back when the machine goes
  void GiveAccessBack(const std::string& path);
  std::vector<std::string> fileLinks_;
  std::vector<ReadOnlyKey> readOnlyKeys_;
};

}  // namespace

namespace {

// A junction: the folder's reparse data names the target. Windows has it; Wine answers
// ERROR_NOT_SUPPORTED.
bool MakeJunction(const std::string& link, const std::string& target) {
  const std::wstring linkPath = LongPath(link);
  if (!::CreateDirectoryW(linkPath.c_str(), nullptr)) return false;
  HANDLE folder = ::CreateFileW(linkPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    ::RemoveDirectoryW(linkPath.c_str());
    return false;
  }
  const std::wstring substitute = L"\\??\\" + Wide(target);
  const std::wstring print = Wide(target);
  struct {
    DWORD tag;
    WORD length, reserved;
    WORD substituteOffset, substituteLength, printOffset, printLength;
    WCHAR paths[1024];
  } data = {};
  const size_t s = substitute.size() * 2, p = print.size() * 2;
  data.tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(data.paths, substitute.data(), s);
  std::memcpy(reinterpret_cast<char*>(data.paths) + s + 2, print.data(), p);
  data.substituteLength = static_cast<WORD>(s);
  data.printOffset = static_cast<WORD>(s + 2);
  data.printLength = static_cast<WORD>(p);
  data.length = static_cast<WORD>(8 + s + 2 + p + 2);
  DWORD returned = 0;
  const bool made = ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &data, data.length + 8,
                                      nullptr, 0, &returned, nullptr) != 0;
  ::CloseHandle(folder);
  if (!made) ::RemoveDirectoryW(linkPath.c_str());
  return made;
}

// The Unix path of a Windows path under Wine; empty elsewhere.
std::string UnixPathOf(const std::string& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return "";
  const std::wstring wide = Wide(path);
  char* name = unixName(wide.c_str());
  std::string text = name ? name : "";
  if (name) ::HeapFree(::GetProcessHeap(), 0, name);
  return text;
}

// Runs a program of the host system (Wine starts Unix programs too) and waits until `done`
// holds: the host program runs apart from Wine's process handles.
bool RunHostProgram(const std::string& command, const std::function<bool()>& done) {
  std::wstring line = Wide(command);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  for (int waited = 0; waited < 5000; waited += 50) {
    if (done()) return true;
    ::Sleep(50);
  }
  return done();
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Wine makes no junction from Windows code, but shows a Unix symbolic link to a folder as
// one (a folder with the reparse-point attribute); the host's "ln" makes it.
bool MakeHostSymlink(const std::string& link, const std::string& target) {
  const std::string from = UnixPathOf(target), to = UnixPathOf(link);
  if (from.empty() || to.empty() || !Exists("Z:\\bin\\ln")) return false;
  return RunHostProgram("Z:\\bin\\ln -s \"" + from + "\" \"" + to + "\"", [&] { return Exists(link); });
}

}  // namespace

bool Win32Machine::MakeFolderLink(const std::string& link, const std::string& target) {
  return MakeJunction(link, target) || MakeHostSymlink(link, target);
}

// Under Wine the test program has a host path; the drive below whose root that path leads to
// the program itself shows the host's "/". (The prefix's own folders are reached through its
// drive links, whose names Windows paths cannot hold.)
std::optional<std::string> Win32Machine::HostRootDrive() {
  const std::string program = Get().system.ModulePath();
  std::string unix = UnixPathOf(program);
  if (unix.empty() || unix[0] != '/' || unix.find(':') != std::string::npos) return std::nullopt;
  std::replace(unix.begin(), unix.end(), '/', '\\');
  for (const std::string& root : Get().folders.LogicalDrives())
    if (Get().files.FileExists(root.substr(0, 2) + unix)) return root;
  return std::nullopt;
}

namespace {

bool OnWine() { return !UnixPathOf("C:\\").empty(); }

// Wine removes a Unix symbolic link neither as a folder nor as a file: asked to, it removes
// the folder or file the link leads to. The host's "rm" removes the link, not following it.
// A link whose target is gone is not seen at all, so the end of "rm" is told by a file of
// our own that it removes after the link.
bool RemoveHostSymlink(const std::string& link) {
  const std::string unix = UnixPathOf(link);
  if (unix.empty() || !Exists("Z:\\bin\\rm")) return false;
  const std::string marker = link + ".unlinking";
  HANDLE made = ::CreateFileW(LongPath(marker).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(made);
  const std::string unixMarker = UnixPathOf(marker);
  return RunHostProgram("Z:\\bin\\rm -f \"" + unix + "\" \"" + unixMarker + "\"",
                        [&] { return !Exists(marker); }) &&
         !Exists(link);
}

// Sets the host's mode bits of a path under Wine, told done by a marker file of our own
// that the same host command removes after.
bool SetHostMode(const std::string& path, const char* mode) {
  const std::string unix = UnixPathOf(path);
  if (unix.empty() || !Exists("Z:\\bin\\sh")) return false;
  const std::string marker = path + ".mode";
  HANDLE made = ::CreateFileW(LongPath(marker).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(made);
  const std::string unixMarker = UnixPathOf(marker);
  return RunHostProgram("Z:\\bin\\sh -c \"chmod " + std::string(mode) + " '" + unix + "'; rm -f '" +
                            unixMarker + "'\"",
                        [&] { return !Exists(marker); });
}

// Whether this process may still look into the path: list a folder, open a file.
bool StillOpen(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(LongPath(path + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    ::FindClose(find);
    return true;
  }
  HANDLE file = ::CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

}  // namespace

// Wine keeps no access control lists: the host's mode bits are what it has of a refusal. A
// user the host lets in anyway (root) cannot be kept out that way.
bool Win32Machine::DenyAccess(const std::string& path, std::string& why) {
  if (!OnWine()) {
    why = "no way to deny access on this system is known to the tests";
    return false;
  }
  if (!SetHostMode(path, "000")) {
    why = "the host's chmod could not be run";
    return false;
  }
  denied_.push_back(path);
  if (!StillOpen(path)) return true;
  why = "the host lets this user into a folder of mode 000 (running as root?)";
  GiveAccessBack(path);
  return false;
}

void Win32Machine::GiveAccessBack(const std::string& path) {
  auto at = std::find(denied_.begin(), denied_.end(), path);
  if (at == denied_.end()) return;
  denied_.erase(at);
  SetHostMode(path, "u+rwx");
}

bool Win32Machine::RemoveFolderLink(const std::string& link) {
  if (OnWine()) return RemoveHostSymlink(link);
  return ::RemoveDirectoryW(LongPath(link).c_str()) != 0;
}

bool Win32Machine::MakeFileLink(const std::string& link, const std::string& target) {
  // Windows makes one where the user may (developer mode, or the privilege); Wine's own
  // call makes none, the host's "ln" does.
  const bool made =
      OnWine() ? MakeHostSymlink(link, target)
               : ::CreateSymbolicLinkW(LongPath(link).c_str(), LongPath(target).c_str(),
                                       SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
  if (made) fileLinks_.push_back(link);
  return made;
}

bool Win32Machine::RemoveFileLink(const std::string& link) {
  fileLinks_.erase(std::remove(fileLinks_.begin(), fileLinks_.end(), link), fileLinks_.end());
  if (OnWine()) return RemoveHostSymlink(link);
  return ::DeleteFileW(LongPath(link).c_str()) != 0;
}

namespace {

// Where the system keeps the renames and deletions it does at the next start: pairs of
// strings, the file ("\??\" and its path) and its new name, empty for a deletion.
constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingValue[] = L"PendingFileRenameOperations";

std::vector<std::wstring> ReadPendingOperations() {
  std::vector<std::wstring> strings;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return strings;
  DWORD type = 0, bytes = 0;
  if (::RegQueryValueExW(key, kPendingValue, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      type == REG_MULTI_SZ && bytes > 0) {
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key, kPendingValue, nullptr, &type,
                           reinterpret_cast<BYTE*>(&data[0]), &bytes) == ERROR_SUCCESS) {
      data.resize(bytes / sizeof(wchar_t));
      // Pairs until an empty first string or the end.
      for (size_t at = 0; at < data.size();) {
        const size_t end = data.find(L'\0', at);
        const std::wstring text = data.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        if (strings.size() % 2 == 0 && text.empty()) break;
        strings.push_back(text);
        if (end == std::wstring::npos) break;
        at = end + 1;
      }
      if (strings.size() % 2) strings.emplace_back();
    }
  }
  ::RegCloseKey(key);
  return strings;
}

std::string PathOf(const std::wstring& entry) {
  std::string path = Narrow(entry);
  if (path.rfind("\\??\\", 0) == 0) path.erase(0, 4);
  if (!path.empty() && path[0] == '!') path.erase(0, 1);  // "replace an existing target"
  return path;
}

}  // namespace

std::vector<std::string> Win32Machine::RestartDeletes() {
  std::vector<std::string> paths;
  const auto strings = ReadPendingOperations();
  for (size_t i = 0; i + 1 < strings.size(); i += 2)
    if (strings[i + 1].empty()) paths.push_back(PathOf(strings[i]));
  return paths;
}

void Win32Machine::ForgetRestartDelete(const std::string& path) {
  const auto strings = ReadPendingOperations();
  std::wstring kept;
  bool any = false;
  for (size_t i = 0; i + 1 < strings.size(); i += 2) {
    if (strings[i + 1].empty() && platform::EqualsNoCase(PathOf(strings[i]), path)) continue;
    kept += strings[i] + L'\0' + strings[i + 1] + L'\0';
    any = true;
  }
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  if (any) {
    kept += L'\0';
    ::RegSetValueExW(key, kPendingValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                     static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
  } else {
    ::RegDeleteValueW(key, kPendingValue);
  }
  ::RegCloseKey(key);
}

std::optional<std::string> Win32Machine::StoredText(const std::string& keyPath,
                                                    const std::string& valueName) {
  const std::wstring key = Wide(keyPath), name = Wide(valueName);
  DWORD bytes = 0;
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                     text.data(), &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  return Narrow(text.c_str(), text.size());
}

bool Win32Machine::MakeKeyReadOnly(platform::RegRoot root, const std::string& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(RootHandle(root), Wide(path).c_str(), 0, READ_CONTROL | WRITE_DAC, &key) !=
      ERROR_SUCCESS)
    return false;
  ReadOnlyKey kept{root, path, {}};
  DWORD size = 0;
  ::RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
  kept.descriptor.resize(size);
  bool made = size > 0 &&
              ::RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, kept.descriptor.data(), &size) ==
                  ERROR_SUCCESS;
  // Everyone may read; no one, its owner included, may change a value or add a key.
  PSECURITY_DESCRIPTOR readOnly = nullptr;
  made = made && ::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                     L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &readOnly, nullptr);
  made = made && ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly) == ERROR_SUCCESS;
  if (readOnly) ::LocalFree(readOnly);
  ::RegCloseKey(key);
  if (made) readOnlyKeys_.push_back(std::move(kept));
  return made;
}

bool Win32Machine::RestoreKeyAccess(platform::RegRoot root, const std::string& path) {
  auto it = std::find_if(readOnlyKeys_.begin(), readOnlyKeys_.end(), [&](const ReadOnlyKey& k) {
    return k.root == root && platform::EqualsNoCase(k.path, path);
  });
  if (it == readOnlyKeys_.end()) return false;
  const ReadOnlyKey kept = std::move(*it);
  readOnlyKeys_.erase(it);
  HKEY key = nullptr;
  // The owner may always change the access list.
  if (::RegOpenKeyExW(RootHandle(root), Wide(path).c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS)
    return false;
  std::vector<uint8_t> descriptor = kept.descriptor;
  const bool restored = ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION,
                                            descriptor.data()) == ERROR_SUCCESS;
  ::RegCloseKey(key);
  return restored;
}

bool Win32Machine::RegisterService(const platform::fake::NewService& service) {
  const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
  if (!manager) return false;
  const ServiceHandle created(::CreateServiceW(
      manager.Get(), Wide(service.keyName).c_str(),
      service.displayName.empty() ? nullptr : Wide(service.displayName).c_str(),
      SERVICE_QUERY_STATUS, SERVICE_WIN32_OWN_PROCESS, static_cast<DWORD>(service.startType),
      SERVICE_ERROR_NORMAL, Wide(service.binaryPath).c_str(), nullptr, nullptr, nullptr, nullptr,
      nullptr));
  return created.Valid();
}

bool Win32Machine::RemoveService(const std::string& keyName) {
  const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return false;
  const ServiceHandle service(::OpenServiceW(manager.Get(), Wide(keyName).c_str(), DELETE));
  return service && ::DeleteService(service.Get());
}

bool Win32Machine::CreateShortcut(const std::string& linkPath, const std::string& target) {
  ComInit com;
  if (!com.Usable()) return false;
  // A target of MAX_PATH or more is taken without a word, and the link saved with it reads
  // back broken: no such link is made.
  const std::wstring path = Wide(target);
  if (path.size() >= MAX_PATH) return false;
  ComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.Put()))) ||
      FAILED(link.Get()->SetPath(path.c_str())))
    return false;
  ComPtr<IPersistFile> file;
  return SUCCEEDED(link.Get()->QueryInterface(IID_IPersistFile,
                                              reinterpret_cast<void**>(file.Put()))) &&
         SUCCEEDED(file.Get()->Save(LongPath(linkPath).c_str(), TRUE));
}

std::unique_ptr<Machine> CreateWin32Machine() { return std::make_unique<Win32Machine>(); }

}  // namespace morvanta::testing
