#include "platform/win32/folders_win32.h"

#include "platform/text.h"
#include "platform/win32/handle.h"
#include "platform/win32/wide.h"

#include <shlobj.h>

#include <string_view>

namespace morvanta::platform::win32 {
namespace {

// The longest path the wide calls can return: 32767 characters and the NUL.
constexpr DWORD kLongestPath = 32768;

// For the calls that return the length copied, or the size needed (with the NUL) when the
// buffer is too small, and 0 on failure.
template <class Call>
std::string GrowingText(Call call) {
  std::wstring text(MAX_PATH + 1, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    UINT length = call(text.data(), static_cast<UINT>(text.size()));
    if (length == 0) return {};
    if (length < text.size()) {
      text.resize(length);
      return Narrow(text);
    }
    text.resize(length + 1);
  }
  return {};
}

// Text that Wine's own calls allocate on the process heap.
template <class Char>
struct ProcessHeapDeleter {
  static Char* Invalid() noexcept { return nullptr; }
  static void Close(Char* text) noexcept { ::HeapFree(::GetProcessHeap(), 0, text); }
};
template <class Char>
using ProcessHeapText = UniqueHandle<Char*, ProcessHeapDeleter<Char>>;

// Wine's exports that turn a Windows path into the host's path and back; Windows has none.
using UnixFileNameCall = char*(CDECL*)(const wchar_t*);
using DosFileNameCall = wchar_t*(CDECL*)(const char*);

template <class Call>
Call WineExport(const char* name) {
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return nullptr;
  return reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(kernel, name)));
}

std::string WithBackslash(std::string root) {
  if (root.empty() || root.back() != '\\') root += '\\';
  return root;
}

}  // namespace

std::string Win32Folders::WindowsDirectory() {
  return GrowingText([](wchar_t* buffer, UINT size) { return ::GetWindowsDirectoryW(buffer, size); });
}

std::string Win32Folders::SystemDirectory() {
  return GrowingText([](wchar_t* buffer, UINT size) { return ::GetSystemDirectoryW(buffer, size); });
}

std::string Win32Folders::TempPath() {
  return GrowingText([](wchar_t* buffer, UINT size) {
    return static_cast<UINT>(::GetTempPathW(size, buffer));
  });
}

std::string Win32Folders::SpecialFolder(int csidl) {
  PidlHandle pidl;
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, csidl, pidl.Put())) || !pidl) return {};
  // The plain call stops at MAX_PATH; this one takes a buffer of any size.
  std::wstring path(kLongestPath, L'\0');
  if (!::SHGetPathFromIDListEx(pidl.Get(), path.data(), kLongestPath, GPFIDL_DEFAULT)) return {};
  std::string folder = Narrow(path.c_str(), path.size());
  // Wine gives some folders (Documents) with a backslash at the end; a drive root keeps it.
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

std::vector<std::string> Win32Folders::LogicalDrives() {
  std::vector<std::string> roots;
  std::wstring buffer(256, L'\0');
  DWORD length = ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length > buffer.size()) {  // too small: `length` is the size needed
    buffer.assign(length + 1, L'\0');
    length = ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (length == 0 || length > buffer.size()) return roots;
  // "C:\<NUL>D:\<NUL><NUL>"
  for (size_t start = 0; start < length;) {
    size_t end = buffer.find(L'\0', start);
    if (end == std::wstring::npos || end == start) break;
    roots.push_back(Narrow(std::wstring_view(buffer).substr(start, end - start)));
    start = end + 1;
  }
  return roots;
}

DriveType Win32Folders::GetDriveType(const std::string& root) {
  switch (::GetDriveTypeW(Wide(root).c_str())) {
    case DRIVE_NO_ROOT_DIR: return DriveType::NoRootDir;
    case DRIVE_REMOVABLE: return DriveType::Removable;
    case DRIVE_FIXED: return DriveType::Fixed;
    case DRIVE_REMOTE: return DriveType::Remote;
    case DRIVE_CDROM: return DriveType::CdRom;
    case DRIVE_RAMDISK: return DriveType::RamDisk;
    default: return DriveType::Unknown;
  }
}

bool Win32Folders::IsHostRoot(const std::string& root) {
  static const auto unixFileName = WineExport<UnixFileNameCall>("wine_get_unix_file_name");
  static const auto dosFileName = WineExport<DosFileNameCall>("wine_get_dos_file_name");
  if (root.empty() || !unixFileName || !dosFileName) return false;
  const std::string drive = WithBackslash(root);
  // The drive Wine names for the host's "/" (the first, when several lead there) ...
  const ProcessHeapText<wchar_t> dosRoot(dosFileName("/"));
  if (dosRoot && EqualsNoCase(WithBackslash(Narrow(dosRoot.Get())), drive)) return true;
  // ... or any other whose host path is nothing but slashes.
  const ProcessHeapText<char> hostPath(unixFileName(Wide(drive).c_str()));
  if (!hostPath) return false;
  const std::string_view path = hostPath.Get();
  return !path.empty() && path.find_first_not_of('/') == std::string_view::npos;
}

}  // namespace morvanta::platform::win32
