/*
 * Carries out the platform's file calls with kernel32's wide functions, and every path argument
 * goes through LongPath first. Win32File reads and writes an open handle in pieces small enough
 * for a DWORD count. Win32Files opens, maps, lists, moves and queries files by path, and hands
 * open files back as Win32File or Win32MappedFile, which own their handles. Most failures come
 * back as false, nullptr, nullopt or an empty value, with the cause left in the thread's last
 * error for LastErrorText. ListFolder is the exception: it records its own code and text in the
 * listing.
 */
#include "platform/win32/files_win32.h"

#include <cstdint>

#include "platform/win32/ansi_code_page.h"
#include "platform/win32/error_text.h"
#include "platform/win32/wide.h"

#include <algorithm>

namespace morvanta::platform::win32 {
namespace {

// ReadFile and WriteFile count in DWORDs; larger requests go in pieces of this size.
constexpr size_t kMaxChunk = 1u << 30;

// Joins the two 32-bit halves into one 64-bit count: high 1 and low 5 give 4294967301.
FileTime FromFileTime(const FILETIME& time) {
  return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// The inverse of FromFileTime: the low 32 bits go to dwLowDateTime and the high 32 bits to
// dwHighDateTime.
FILETIME ToFileTime(FileTime time) {
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(time & 0xFFFFFFFFu);
  result.dwHighDateTime = static_cast<DWORD>(time >> 32);
  return result;
}

// Sorts a failed search's error: a path or name that leads nowhere is NotFound, refused access is
// Denied, and anything else is Broken.
Listing::End ListingEndOf(DWORD error) {
  switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_NAME:  // Wine's answer for a file named as a folder ("a.txt\*")
      return Listing::End::NotFound;
    case ERROR_ACCESS_DENIED:
      return Listing::End::Denied;
    default:
      return Listing::End::Broken;
  }
}

}  // namespace

// Returns the count actually read and stops at the first failed call or short read. A 3 GiB
// request with 1.5 GiB left in the file goes as a full 1 GiB piece and then a short second piece,
// and returns 1.5 GiB.
size_t Win32File::Read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    // The cast is exact because a piece is at most 2^30 bytes, well under the DWORD limit.
    DWORD want = static_cast<DWORD>(std::min(count - done, kMaxChunk));
    DWORD got = 0;
    if (!::ReadFile(file_.Get(), out + done, want, &got, nullptr)) break;
    done += got;
    if (got < want) break;  // end of file
  }
  return done;
}

// True only when every byte went out: a failed call or a short write ends it with false, and the
// pieces already written stay written.
bool Win32File::Write(const void* data, size_t count) {
  const auto* in = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < count) {
    DWORD want = static_cast<DWORD>(std::min(count - done, kMaxChunk));
    DWORD written = 0;
    if (!::WriteFile(file_.Get(), in + done, want, &written, nullptr) || written != want)
      return false;
    done += written;
  }
  return true;
}

// Always measured from the start of the file, not from the current position.
bool Win32File::Seek(uint64_t position) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(position);
  return ::SetFilePointerEx(file_.Get(), distance, nullptr, FILE_BEGIN) != 0;
}

uint64_t Win32File::Size() {
  LARGE_INTEGER size;
  // A failed query returns 0, the same as an empty file.
  if (!::GetFileSizeEx(file_.Get(), &size)) return 0;
  return static_cast<uint64_t>(size.QuadPart);
}

// The pattern is what FindFirstFileW takes, such as a folder followed by "\*". The entries come in
// the order the search yields them. The end, code and reason are set only when the search fails,
// at its start or part way through.
Listing Win32Files::ListFolder(const std::string& pattern) {
  Listing listing;
  WIN32_FIND_DATAW data;
  FindHandle find(::FindFirstFileW(LongPath(pattern).c_str(), &data));
  if (!find) {
    const DWORD error = ::GetLastError();
    // An existing folder with nothing that matches: a listing, just an empty one.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return listing;
    listing.end = ListingEndOf(error);
    listing.code = error;
    listing.reason = ErrorText(error);
    return listing;
  }
  do {
    DirEntry entry;
    entry.name = Narrow(data.cFileName, MAX_PATH);
    entry.attributes = data.dwFileAttributes;
    entry.size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    entry.lastWrite = FromFileTime(data.ftLastWriteTime);
    // The 8.3 name fits in 14 characters and is empty when the file has none.
    entry.shortName = Narrow(data.cAlternateFileName, 14);
    listing.entries.push_back(std::move(entry));
  } while (::FindNextFileW(find.Get(), &data));
  // The loop ends when FindNextFileW fails. Only ERROR_NO_MORE_FILES is the normal end; any other
  // error keeps the entries gathered so far and marks the listing Broken.
  if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) {
    listing.end = Listing::End::Broken;
    listing.code = error;
    listing.reason = ErrorText(error);
  }
  return listing;
}

std::optional<uint32_t> Win32Files::GetAttributes(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

bool Win32Files::SetAttributes(const std::string& path, uint32_t attributes) {
  return ::SetFileAttributesW(LongPath(path).c_str(), attributes) != 0;
}

bool Win32Files::DeleteFile(const std::string& path) {
  return ::DeleteFileW(LongPath(path).c_str()) != 0;
}

bool Win32Files::CreateDirectory(const std::string& path) {
  return ::CreateDirectoryW(LongPath(path).c_str(), nullptr) != 0;
}

bool Win32Files::RemoveDirectory(const std::string& path) {
  return ::RemoveDirectoryW(LongPath(path).c_str()) != 0;
}

bool Win32Files::MoveFile(const std::string& from, const std::string& to) {
  // The copy flag lets the move cross volumes as a copy and a delete. Without the replace flag it
  // fails when `to` already exists.
  return ::MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(), MOVEFILE_COPY_ALLOWED) != 0;
}

// Overwrites an existing `to`. The write-through flag makes the call return only once the move has
// been flushed to disk.
bool Win32Files::ReplaceFile(const std::string& from, const std::string& to) {
  return ::MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::string Win32Files::LastErrorText() { return ErrorText(::GetLastError()); }

const CodePage& Win32Files::AnsiCodePage() { return SystemAnsiCodePage(); }

// Read opens only an existing file and still lets others read and write it. Write creates the file
// or empties an existing one. ReadWrite and Append open the file or create it, keep its content
// and let others only read.
std::unique_ptr<File> Win32Files::Open(const std::string& path, OpenMode mode) {
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  DWORD share = FILE_SHARE_READ;
  DWORD disposition = OPEN_ALWAYS;
  switch (mode) {
    case OpenMode::Read:
      access = GENERIC_READ;
      share = FILE_SHARE_READ | FILE_SHARE_WRITE;
      disposition = OPEN_EXISTING;
      break;
    case OpenMode::Write:
      access = GENERIC_WRITE;
      disposition = CREATE_ALWAYS;
      break;
    case OpenMode::ReadWrite:
    case OpenMode::Append:
      break;
  }
  FileHandle file(::CreateFileW(LongPath(path).c_str(), access, share, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return nullptr;
  if (mode == OpenMode::Append) {
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    // Append moves the pointer to the end only once, here; a later Seek can move it elsewhere. On
    // failure `file` closes the handle as it goes out of scope.
    if (!::SetFilePointerEx(file.Get(), zero, nullptr, FILE_END)) return nullptr;
  }
  return std::make_unique<Win32File>(std::move(file));
}

std::unique_ptr<File> Win32Files::OpenExclusive(const std::string& path) {
  // Read access is enough for a lock: sharing nothing shuts out every other open, and a
  // user without write rights to the file can still take it.
  FileHandle file(::CreateFileW(LongPath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return nullptr;
  return std::make_unique<Win32File>(std::move(file));
}

std::unique_ptr<MappedFile> Win32Files::MapReadOnly(const std::string& path) {
  FileHandle file(::CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return nullptr;
  LARGE_INTEGER size;
  // An empty file returns nullptr, because a mapping of size zero cannot be made.
  if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0) return nullptr;
  // A file larger than the address space can hold, possible in a 32-bit process, returns nullptr.
  if (static_cast<uint64_t>(size.QuadPart) > SIZE_MAX) return nullptr;
  // The mapping is made of exactly the size taken, so the view holds what Size() says: a
  // file cut shorter in between cannot be mapped read-only at that size (the mapping fails),
  // and one grown longer is mapped as far as the size taken.
  const auto high = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
  const auto low = static_cast<DWORD>(size.QuadPart & 0xFFFFFFFF);
  MappingHandle mapping(::CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, high, low, nullptr));
  if (!mapping) return nullptr;
  ViewHandle view(::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size.QuadPart)));
  if (!view) return nullptr;
  // The file and mapping handles close when this returns; the view keeps both of them alive.
  return std::make_unique<Win32MappedFile>(std::move(view), static_cast<size_t>(size.QuadPart));
}

std::optional<FileTime> Win32Files::LastWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return FromFileTime(data.ftLastWriteTime);
}

// Converts the UTC time to local time and then to DOS form. A time outside the range DOS dates can
// hold makes the conversion fail and returns nullopt.
std::optional<uint32_t> Win32Files::ToLocalDosDateTime(FileTime time) {
  FILETIME utc = ToFileTime(time);
  FILETIME local;
  WORD date = 0, clock = 0;
  if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToDosDateTime(&local, &date, &clock))
    return std::nullopt;
  // The date goes in the high half and the time in the low half: date 0x5A21 and time 0x6000 give
  // 0x5A216000.
  return static_cast<uint32_t>(date) << 16 | clock;
}

// Returns an empty string when the call fails.
std::string Win32Files::CurrentDirectory() {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(text.size()), text.data());
    if (length == 0) return {};
    // On success the length excludes the NUL. A 300-character folder returns 301 against the first
    // buffer of 260, the buffer grows to 301, and the second call returns 300, which is kept.
    if (length < text.size()) {
      text.resize(length);
      return Narrow(text);
    }
    text.resize(length);  // too small: `length` is the size needed with the NUL
  }
}

}  // namespace morvanta::platform::win32
