/*
 * Hashes files in turn: Add reads each into one of sixteen 256 KiB buffers on the caller's thread
 * and queues the pieces, the hasher thread feeds them to one MD5 and frees each buffer, and Take
 * collects finished digests. Pieces arrive in file order, so one running MD5, reset at each end
 * piece, suffices; FreeBuffer blocking while all buffers are queued bounds how far reading runs
 * ahead.
 */
#include "scan/digest_pipeline.h"

#include <algorithm>
#include <utility>

#include "scan/md5.h"

namespace morvanta::scan {
namespace {

// Pieces of this size, this many at most on their way: the reading runs at most a few
// MiB ahead, and a small file takes one piece.
constexpr size_t kPieceSize = 256 << 10;
constexpr int kPieces = 16;

}  // namespace

DigestPipeline::DigestPipeline(platform::Files& files)
    : files_(files), buffers_(kPieces, std::vector<uint8_t>(kPieceSize)) {
  for (int i = 0; i < kPieces; ++i) free_.push_back(i);
  hasher_ = std::thread([this] { Hash(); });
}

DigestPipeline::~DigestPipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // The hasher returns only once the queue is empty, so pieces already pushed are still hashed
  // before the join ends.
  hasher_.join();
}

std::optional<std::string> DigestPipeline::Add(uint64_t id, const std::string& path) {
  // Counted before the open, so a file that fails still yields one Digested entry and Take(true)
  // waits for it.
  ++added_;
  auto file = files_.Open(path, platform::OpenMode::Read);
  if (!file) {
    std::string reason = files_.LastErrorText();
    if (reason.empty()) reason = "the file cannot be opened";
    Push({id, -1, 0, true, reason});
    return reason;
  }
  // To the size it had when opened; files of 4 GiB and more by the low 32 bits of their
  // size, as the database's digests were made.
  const uint64_t size = file->Size() & 0xFFFFFFFFull;
  uint64_t done = 0;
  // A 600 KiB file goes out as pieces of 256, 256 and 88 KiB, the last marked as the file's end.
  while (done < size) {
    const int buffer = FreeBuffer();
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kPieceSize, size - done));
    const size_t got = file->Read(buffers_[static_cast<size_t>(buffer)].data(), want);
    if (got == 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(buffer);
      break;
    }
    done += got;
    Push({id, buffer, got, done == size, std::nullopt});
  }
  if (done < size) {
    const std::string reason = files_.LastErrorText();
    std::string why = "the file could not be read to its end" +
                      (reason.empty() ? std::string() : " (" + reason + ")");
    Push({id, -1, 0, true, why});
    return why;
  }
  if (size == 0) Push({id, -1, 0, true, std::nullopt});
  return std::nullopt;
}

std::vector<DigestPipeline::Digested> DigestPipeline::Take(bool all) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Each added file puts exactly one entry into done_, so the taken and ready ones adding up to
  // added_ means every file is done.
  if (all) changed_.wait(lock, [&] { return taken_ + done_.size() == added_; });
  std::vector<Digested> ready = std::move(done_);
  done_.clear();
  taken_ += ready.size();
  return ready;
}

void DigestPipeline::Push(Piece piece) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pieces_.push_back(std::move(piece));
  }
  changed_.notify_all();
}

int DigestPipeline::FreeBuffer() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return !free_.empty(); });
  const int buffer = free_.back();
  free_.pop_back();
  return buffer;
}

void DigestPipeline::Hash() {
  Md5 md5;
  for (;;) {
    Piece piece;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || !pieces_.empty(); });
      if (pieces_.empty()) return;  // stopped, with nothing left
      piece = std::move(pieces_.front());
      pieces_.pop_front();
    }
    if (piece.buffer >= 0) md5.Update(buffers_[static_cast<size_t>(piece.buffer)].data(), piece.size);
    Digested digested{piece.id, {}};
    // A failed file's partial bytes are discarded by the reset, so the next file starts from an
    // empty MD5.
    if (piece.last) {
      if (piece.failure)
        digested.digest.reason = std::move(*piece.failure);
      else
        digested.digest.md5 = HexDigest(md5);
      md5 = Md5();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (piece.buffer >= 0) free_.push_back(piece.buffer);
      if (piece.last) done_.push_back(std::move(digested));
    }
    changed_.notify_all();
  }
}

}  // namespace morvanta::scan
