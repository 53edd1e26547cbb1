/*
 * Builds the Files conveniences on its virtual operations: existence checks from attributes,
 * whole-file reads through Open, and writes, including one that fills a sibling file and then
 * swaps it in with ReplaceFile.
 */
#include "platform/files.h"

namespace morvanta::platform {

std::optional<std::vector<DirEntry>> Files::List(const std::string& pattern) {
  Listing listing = ListFolder(pattern);
  // Any listing without entries gives nothing, whatever its end; one that broke after some entries
  // still returns them.
  if (listing.entries.empty()) return std::nullopt;
  return std::move(listing.entries);
}

bool Files::FileExists(const std::string& path) {
  auto a = GetAttributes(path);
  return a && (*a & attr::Directory) == 0;
}

bool Files::DirectoryExists(const std::string& path) {
  auto a = GetAttributes(path);
  return a && (*a & attr::Directory) != 0;
}

std::optional<std::vector<uint8_t>> Files::ReadAll(const std::string& path) {
  auto file = Open(path, OpenMode::Read);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(file->Size()));
  size_t done = 0;
  while (done < bytes.size()) {
    size_t n = file->Read(bytes.data() + done, bytes.size() - done);
    // A read of 0 before the size taken at opening is reached counts as failure; an empty file
    // skips the loop and gives an empty vector.
    if (n == 0) return std::nullopt;
    done += n;
  }
  return bytes;
}

std::optional<std::string> Files::ReadText(const std::string& path) {
  const auto bytes = ReadAll(path);
  if (!bytes) return std::nullopt;
  return DecodeStoredText(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
      AnsiCodePage());
}

bool Files::WriteAll(const std::string& path, const void* data, size_t size) {
  auto file = Open(path, OpenMode::Write);
  return file && file->Write(data, size);
}

bool Files::WriteAtomically(const std::string& path, const void* data, size_t size) {
  const std::string fresh = path + kNewFileSuffix;
  bool written = false;
  {
    auto file = Open(fresh, OpenMode::Write);
    written = file && file->Write(data, size);
  }  // closed before it replaces the old file
  if (written && ReplaceFile(fresh, path)) return true;
  // Also runs when the new file never opened.
  DeleteFile(fresh);
  return false;
}

}  // namespace morvanta::platform
