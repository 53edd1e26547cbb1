// The digests of many files, one after the other: each file is read on the caller's thread
// and hashed on a thread of the pipeline's own, so that reading the next file (opening and
// closing it cost most where each is a round trip to the system, as under Wine) goes on
// while the one before is hashed. Only the caller's thread touches the files.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "scan/file_digest.h"

namespace morvanta::scan {

class DigestPipeline {
 public:
  struct Digested {
    uint64_t id = 0;
    FileDigestResult digest;
  };

  explicit DigestPipeline(platform::Files& files);
  // Waits for what was added to be hashed.
  ~DigestPipeline();
  DigestPipeline(const DigestPipeline&) = delete;
  DigestPipeline& operator=(const DigestPipeline&) = delete;

  // Reads the file, as FileDigest would, and hands its bytes on in pieces; its digest comes
  // back with `id`, in the order the files were added. Why the file could not be read (then
  // it comes back without a digest), or nothing.
  std::optional<std::string> Add(uint64_t id, const std::string& path);
  // The digests done so far, in the order added; with `all`, once every file added is done.
  std::vector<Digested> Take(bool all);

 private:
  // Some bytes of a file, or its end.
  struct Piece {
    uint64_t id = 0;
    int buffer = -1;  // none: the end alone
    size_t size = 0;
    bool last = false;
    std::optional<std::string> failure;  // at the end of a file not read
  };

  void Push(Piece piece);
  int FreeBuffer();
  void Hash();

  platform::Files& files_;
  std::vector<std::vector<uint8_t>> buffers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> free_;
  std::deque<Piece> pieces_;
  std::vector<Digested> done_;
  size_t added_ = 0, taken_ = 0;
  bool stop_ = false;
  std::thread hasher_;  // last: started once everything it uses is there
};

}  // namespace morvanta::scan
