// File digests in the database's text form, and file sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/views.h"
#include "platform/files.h"

namespace morvanta::scan {

// MD5 of empty input: what an empty file yields.
inline constexpr char kEmptyDigest[] = "d41d8cd98f00b204e9800998ecf8427e";

// MD5 (RFC 1321) of the bytes as 32 lower-case hexadecimal characters.
std::string DigestBytes(const uint8_t* data, size_t size);

// A file's digest, or why it could not be read: a file that was not read has no digest,
// least of all the empty file's.
struct FileDigestResult {
  std::optional<std::string> md5;  // the digest (of FileSha256: the SHA-256)
  std::string reason;  // the system's words when there is no digest

  bool Read() const { return md5.has_value(); }
};

// MD5 of the whole file, read through a read-only mapping opened with shared read and write
// access, so files that other programs hold open for writing are read too; one that cannot
// be mapped is read through a handle. Files of 4 GiB and more feed only the low 32 bits of
// their size in bytes, as the database's digests were made. An empty file has the
// empty-input digest.
FileDigestResult FileDigest(platform::Files& files, const std::string& path);
// The same for a run that may be aborted meanwhile: once `stop` is set the file is read no
// further (a few MiB at most), and there is no digest.
FileDigestResult FileDigest(platform::Files& files, const std::string& path,
                            const common::AbortFlag& stop);
// The same read through one handle in pieces of `buffer`'s size (the buffer kept by the
// caller for the next file), never the whole file at once: for walks over many files of
// any size, where a mapping per file costs more system calls than the read.
FileDigestResult StreamFileDigest(platform::Files& files, const std::string& path,
                                  std::vector<uint8_t>& buffer);
// The same where the reason does not matter.
std::optional<std::string> ReadFileDigest(platform::Files& files, const std::string& path);

// SHA-256 of the whole file as 64 lower-case hexadecimal characters, read as FileDigest
// reads (mapped, or through a handle in pieces), at any size; nothing, with the reason,
// when it cannot be read.
FileDigestResult FileSha256(platform::Files& files, const std::string& path);

// The file's size in bytes; 0 when it cannot be opened. Sizes above the largest 32-bit
// signed integer are reported as that largest value.
int32_t FileSize(platform::Files& files, const std::string& path);

}  // namespace morvanta::scan
