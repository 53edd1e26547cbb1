/*
 * Answers system queries through kernel32, advapi32 and the version library: the Windows version,
 * processors, user and module names, locale-formatted time, date and decimal separator, elevation,
 * console output and environment expansion. The version comes from ntdll's RtlGetVersion when that
 * can be found, with GetVersionEx as the fallback, and PackedVersion builds on the same record.
 * OpenVersionResource reads a file's whole version block once and hands it to
 * Win32VersionResource, whose two lookups work on that copy. The methods share no state, and most
 * of them answer failure with an empty string, nullopt, null or a fallback value rather than an
 * error.
 */
#include "platform/win32/system_info_win32.h"

#include "platform/win32/wide.h"

#include <cstring>

#include "platform/win32/win_api.h"

#include <lmcons.h>
#include <winver.h>

namespace morvanta::platform::win32 {

// The Translation value is an array of WORD pairs, language then code page, and `length` is in
// bytes; for example, 8 bytes hold 4 words and give two pairs, and an odd trailing word is
// skipped.
std::vector<std::pair<uint16_t, uint16_t>> Win32VersionResource::Translations() {
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
  void* data = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block_.data(), L"\\VarFileInfo\\Translation", &data, &length) || !data)
    return pairs;
  const auto* words = static_cast<const WORD*>(data);
  for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) pairs.emplace_back(words[i], words[i + 1]);
  return pairs;
}

// Narrow with a capacity stops at the first NUL, so the terminator counted in `length` is not
// copied into the result.
std::optional<std::string> Win32VersionResource::QueryString(const std::string& subBlock) {
  void* data = nullptr;
  UINT length = 0;  // characters, with the NUL
  if (!::VerQueryValueW(block_.data(), Wide(subBlock).c_str(), &data, &length) || !data)
    return std::nullopt;
  return Narrow(static_cast<const wchar_t*>(data), length);
}

namespace {

// GetVersionEx reports Windows 8 on every later system to a program whose manifest does not
// name it; ntdll's RtlGetVersion tells the truth whatever the manifest says. It takes the
// same record.
bool QueryTrueVersion(OSVERSIONINFOEXW& info) {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  // ntdll is loaded in every Win32 process, so looking up its handle is enough and nothing needs
  // to be loaded or freed; RtlGetVersion returns an NTSTATUS, 0 on success.
  if (HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll")) {
    auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
    if (rtlGetVersion && rtlGetVersion(&info) == 0) return true;
  }
  // The fallback receives the same EX record, which it accepts because dwOSVersionInfoSize gives
  // the EX size.
  return ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != 0;
}

}  // namespace

std::optional<OsVersion> Win32SystemInfo::QueryVersion() {
  OSVERSIONINFOEXW info;
  // The record is zeroed and its size set before either call: both read the size field, and fields
  // a call does not fill read as zero.
  std::memset(&info, 0, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);
  if (!QueryTrueVersion(info)) return std::nullopt;
  OsVersion version;
  version.major = info.dwMajorVersion;
  version.minor = info.dwMinorVersion;
  version.build = info.dwBuildNumber;
  version.platformId = info.dwPlatformId;
  // szCSDVersion is a fixed array that may be empty; the conversion stops at its first NUL.
  version.servicePack = Narrow(info.szCSDVersion, sizeof(info.szCSDVersion) / sizeof(wchar_t));
  version.servicePackMajor = info.wServicePackMajor;
  version.servicePackMinor = info.wServicePackMinor;
  version.suiteMask = info.wSuiteMask;
  version.productType = info.wProductType;
  return version;
}

// GetNativeSystemInfo reports the machine's architecture even when a 32-bit process runs on a
// 64-bit system.
uint16_t Win32SystemInfo::NativeProcessorArchitecture() {
  SYSTEM_INFO info;
  std::memset(&info, 0, sizeof(info));
  ::GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture;
}

uint32_t Win32SystemInfo::ProcessorCount() {
  DWORD_PTR process = 0, system = 0;
  // Counts the processors this process may run on: each `process &= process - 1` clears the lowest
  // set bit, so the mask 0b1011 gives 3. A mask that cannot be read or is empty falls back to the
  // system count, and the result is never 0.
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    uint32_t count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  SYSTEM_INFO info;
  std::memset(&info, 0, sizeof(info));
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

uint32_t Win32SystemInfo::PackedVersion() {
  const DWORD packed = ::GetVersion();
  // The high bit marks the 9x family, whose packed value is returned as it is.
  if (packed & 0x80000000u) return packed;  // the Windows 9x family
  // The same truth as the version record: GetVersion is held at Windows 8 as GetVersionEx is.
  OSVERSIONINFOEXW info;
  std::memset(&info, 0, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);
  if (!QueryTrueVersion(info)) return packed;
  // Follows GetVersion's layout: major version in the low byte, minor in the next byte, build in
  // bits 16 to 30 with bit 31 clear. For 10.0 build 19045 the result is 0x4A65000A.
  return (info.dwMajorVersion & 0xFF) | (info.dwMinorVersion & 0xFF) << 8 |
         (info.dwBuildNumber & 0x7FFF) << 16;
}

std::string Win32SystemInfo::UserName() {
  // On ERROR_INSUFFICIENT_BUFFER, `size` reports the room needed, and the call is retried up to 4
  // times. A reported size no larger than the buffer ends the attempts, because the buffer would
  // not grow.
  std::wstring name(UNLEN + 1, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = static_cast<DWORD>(name.size());
    if (::GetUserNameW(name.data(), &size)) return Narrow(name.c_str(), name.size());
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= name.size()) return {};
    name.resize(size);
  }
  return {};
}

std::string Win32SystemInfo::ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A truncated result returns the full buffer size, so only a length below the size is
    // complete. The buffer grows 260, 520, …, 33280; a path that still fills 33280 gives an empty
    // result.
    DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return Narrow(std::wstring_view(path.data(), length));
    if (path.size() >= 0x8000) return {};  // longer than any path can be
    path.resize(path.size() * 2);  // cut short: the result filled the whole buffer
  }
}

std::unique_ptr<VersionResource> Win32SystemInfo::OpenVersionResource(const std::string& path) {
  const std::wstring file = LongPath(path);
  DWORD ignored = 0;
  // A size of 0 means the file has no version resource or cannot be read; `ignored` is a required
  // output parameter.
  DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return nullptr;
  std::vector<uint8_t> block(size);
  if (!::GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return nullptr;
  return std::make_unique<Win32VersionResource>(std::move(block));
}

std::string Win32SystemInfo::LongTimeText() {
  // With a zero size the call returns the characters needed, NUL included; the second call fills
  // them, and Narrow drops the NUL.
  int length = ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, nullptr, 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length), L'\0');
  length = ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, text.data(), length);
  if (length <= 0) return {};
  return Narrow(text.c_str(), text.size());
}

std::string Win32SystemInfo::ShortDateText() {
  int length = ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, nullptr, 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length), L'\0');
  length = ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, text.data(), length);
  if (length <= 0) return {};
  return Narrow(text.c_str(), text.size());
}

std::string Win32SystemInfo::DecimalSeparator() {
  wchar_t text[8] = {};
  const int length = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 8);
  // A failed locale query falls back to ".".
  if (length <= 0) return ".";
  return Narrow(text, 8);
}

// This 32-bit count wraps about every 49.7 days; NowMs in the sockets code uses the 64-bit count.
uint32_t Win32SystemInfo::TickCount() { return ::GetTickCount(); }

void Win32SystemInfo::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

// The token is closed before the answer is returned, and any failure to read it counts as not
// elevated.
bool Win32SystemInfo::HasAdministratorRights() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  const bool read =
      ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  ::CloseHandle(token);
  return read && elevation.TokenIsElevated != 0;
}

bool Win32SystemInfo::ErrorOutputIsConsole() {
  const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so stderr redirected to a file or pipe, or
  // missing, gives false.
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode) != 0;
}

std::string Win32SystemInfo::ExpandEnvironment(const std::string& text) {
  // Text without '%' has nothing to expand and is returned without conversion.
  if (text.find('%') == std::string::npos) return text;
  const std::wstring source = Wide(text);
  std::wstring expanded(source.size() + 256, L'\0');
  // The call tells the room it needs, its NUL included; the environment can grow between
  // two calls, so ask again until the text fits.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD needed = ::ExpandEnvironmentStringsW(source.c_str(), expanded.data(),
                                                     static_cast<DWORD>(expanded.size()));
    // A failed expansion returns the caller's text unchanged; for example, "%A%" with A=xy needs
    // 3, which fits, and 2 characters are returned.
    if (needed == 0) return text;
    if (needed <= expanded.size()) return Narrow(expanded.c_str(), needed - 1);
    expanded.assign(needed, L'\0');
  }
  return text;
}

}  // namespace morvanta::platform::win32
