/*
 * Computes MD5 digests as lower-case hex, preferring a read-only mapping and falling back to a
 * handle read in buffer-sized pieces, with an optional abort flag polled between pieces; SHA-256
 * and a clamped file size are read the same way. The MD5 paths hash only the low 32 bits of a
 * file's size, while SHA-256 hashes the whole file.
 */
#include "scan/file_digest.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <cryptopp/sha.h>

#include "scan/md5.h"

namespace morvanta::scan {

namespace {

// Each byte of the final digest becomes two characters, high nibble first: 0xA7 gives "a7".
std::string HexOf(Md5& md5) {
  static const char kHex[] = "0123456789abcdef";
  std::string text(2 * Md5::kDigestSize, '0');
  size_t at = 0;
  for (uint8_t b : md5.Final()) {
    text[at++] = kHex[b >> 4];
    text[at++] = kHex[b & 0x0F];
  }
  return text;
}

// The bytes digested between two looks at a run's abort flag.
constexpr size_t kBytesBetweenStops = 4 << 20;
constexpr char kStopped[] = "the run was aborted before the file was read to its end";

FileDigestResult StreamDigest(platform::Files& files, const std::string& path,
                              std::vector<uint8_t>& buffer, const common::AbortFlag* stop);

FileDigestResult Digest(platform::Files& files, const std::string& path,
                        const common::AbortFlag* stop) {
  if (auto view = files.MapReadOnly(path); view && view->Data()) {
    // A file of 4 GiB plus 10 bytes hashes only its first 10 bytes.
    const uint64_t low32 = static_cast<uint64_t>(view->Size()) & 0xFFFFFFFFull;
    Md5 md5;
    // The flag is looked at before each 4 MiB stretch, so an abort is noticed after at most one
    // more stretch.
    for (uint64_t at = 0; at < low32; at += kBytesBetweenStops) {
      if (stop && stop->IsSet()) return {std::nullopt, kStopped};
      const uint64_t piece = std::min<uint64_t>(kBytesBetweenStops, low32 - at);
      md5.Update(view->Data() + at, static_cast<size_t>(piece));
    }
    return {HexOf(md5), ""};
  }
  // A path that cannot be mapped, or maps to no data, is read through a handle instead.
  std::vector<uint8_t> buffer(1 << 16);
  return StreamDigest(files, path, buffer, stop);
}

FileDigestResult StreamDigest(platform::Files& files, const std::string& path,
                              std::vector<uint8_t>& buffer, const common::AbortFlag* stop) {
  auto file = files.Open(path, platform::OpenMode::Read);
  if (!file) {
    std::string reason = files.LastErrorText();
    return {std::nullopt, reason.empty() ? "the file cannot be opened" : std::move(reason)};
  }
  const uint64_t size = file->Size();
  // Returned without hashing; a file of exactly 4 GiB passes this check, gets low32 0, reads
  // nothing and yields the same digest.
  if (size == 0) return {std::string(kEmptyDigest), ""};
  // An empty buffer would make each read ask for zero bytes and stop at once as a failure, so it
  // is given 64 KiB first.
  if (buffer.empty()) buffer.resize(1 << 16);
  // To the size it had when opened.
  const uint64_t low32 = size & 0xFFFFFFFFull;
  Md5 md5;
  uint64_t done = 0;
  while (done < low32) {
    // Here the flag is looked at before every read, so at most one buffer's worth is read after an
    // abort.
    if (stop && stop->IsSet()) return {std::nullopt, kStopped};
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), low32 - done));
    const size_t got = file->Read(buffer.data(), want);
    if (got == 0) break;
    md5.Update(buffer.data(), got);
    done += got;
  }
  // A read that returns nothing before the expected size fails without a digest rather than
  // hashing only part of the file.
  if (done < low32) {
    std::string reason = files.LastErrorText();
    return {std::nullopt, "the file could not be read to its end" +
                              (reason.empty() ? std::string() : " (" + reason + ")")};
  }
  return {HexOf(md5), ""};
}

}  // namespace

std::string DigestBytes(const uint8_t* data, size_t size) {
  Md5 md5;
  md5.Update(data, size);
  return HexOf(md5);
}

FileDigestResult FileDigest(platform::Files& files, const std::string& path) {
  return Digest(files, path, nullptr);
}

FileDigestResult FileDigest(platform::Files& files, const std::string& path,
                            const common::AbortFlag& stop) {
  return Digest(files, path, &stop);
}

FileDigestResult StreamFileDigest(platform::Files& files, const std::string& path,
                                  std::vector<uint8_t>& buffer) {
  return StreamDigest(files, path, buffer, nullptr);
}

FileDigestResult FileSha256(platform::Files& files, const std::string& path) {
  CryptoPP::SHA256 sha;
  uint8_t digest[CryptoPP::SHA256::DIGESTSIZE];
  auto hex = [&] {
    static const char kHex[] = "0123456789abcdef";
    sha.Final(digest);
    std::string text;
    for (uint8_t b : digest) {
      text += kHex[b >> 4];
      text += kHex[b & 0x0F];
    }
    return text;
  };
  if (auto view = files.MapReadOnly(path); view && view->Data()) {
    // Unlike the MD5 paths, SHA-256 covers the full size and polls no abort flag.
    sha.Update(view->Data(), static_cast<size_t>(view->Size()));
    return {hex(), ""};
  }
  auto file = files.Open(path, platform::OpenMode::Read);
  if (!file) {
    std::string reason = files.LastErrorText();
    return {std::nullopt, reason.empty() ? "the file cannot be opened" : std::move(reason)};
  }
  const uint64_t size = file->Size();
  std::vector<uint8_t> buffer(1 << 16);
  uint64_t done = 0;
  while (done < size) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - done));
    const size_t got = file->Read(buffer.data(), want);
    if (got == 0) break;
    sha.Update(buffer.data(), got);
    done += got;
  }
  if (done < size) {
    std::string reason = files.LastErrorText();
    return {std::nullopt, "the file could not be read to its end" +
                              (reason.empty() ? std::string() : " (" + reason + ")")};
  }
  return {hex(), ""};
}

std::optional<std::string> ReadFileDigest(platform::Files& files, const std::string& path) {
  // Only the digest is kept; the reason is dropped, so nothing tells an open failure from a short
  // read.
  return FileDigest(files, path).md5;
}

int32_t FileSize(platform::Files& files, const std::string& path) {
  auto file = files.Open(path, platform::OpenMode::Read);
  if (!file) return 0;
  const uint64_t size = file->Size();
  constexpr uint64_t kLargest = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  // A 3 GiB file reports 2147483647, as does any larger one; a file that cannot be opened reports
  // 0, like an empty one.
  return static_cast<int32_t>(size > kLargest ? kLargest : size);
}

}  // namespace morvanta::scan
