// The path scan's run on the fake machine: with files read on the scan's own thread, and
// with readers of their own (over a fake that lets several threads read), the same
// findings and places not examined, in the order the walk met them.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/session.h"
#include "common/memory_views.h"
#include "database/container.h"
#include "platform/fake/fake_platform.h"
#include "runs/path_scan.h"
#include "scan/file_digest.h"

namespace morvanta::runs {
namespace {

// The fake's files behind one lock, so that readers on several threads may open and read
// them; the reason of a failed open is kept for the thread that asked.
class SharedFakeFiles : public platform::fake::FakeFiles {
 public:
  // Answering true lets the scan read with readers of its own, and this is the run that ScanTree's
  // plain FakeFiles run is compared against.
  bool ConcurrentReads() const override { return true; }
  // The base open and the error it leaves are taken under one lock, so no other thread's open can
  // slip in between them. A success empties lastError_, so a thread never reports an older
  // failure. The open file is wrapped so its own calls take the same lock.
  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto file = FakeFiles::Open(path, mode);
    lastError_ = file ? "" : FakeFiles::LastErrorText();
    if (!file) return nullptr;
    return std::make_unique<Locked>(std::move(file), mutex_);
  }
  std::string LastErrorText() override { return lastError_; }

 private:
  // Forwards each call to the fake's file under the owner's mutex, and closes it under that mutex
  // too. It holds the mutex by reference, so the SharedFakeFiles must outlive every file it
  // opened.
  class Locked : public platform::File {
   public:
    Locked(std::unique_ptr<platform::File> file, std::mutex& mutex) : file_(std::move(file)), mutex_(mutex) {}
    ~Locked() override {
      std::lock_guard<std::mutex> lock(mutex_);
      file_.reset();
    }
    size_t Read(void* buffer, size_t count) override {
      std::lock_guard<std::mutex> lock(mutex_);
      return file_->Read(buffer, count);
    }
    bool Write(const void* data, size_t count) override {
      std::lock_guard<std::mutex> lock(mutex_);
      return file_->Write(data, count);
    }
    bool Seek(uint64_t position) override {
      std::lock_guard<std::mutex> lock(mutex_);
      return file_->Seek(position);
    }
    uint64_t Size() override {
      std::lock_guard<std::mutex> lock(mutex_);
      return file_->Size();
    }

   private:
    std::unique_ptr<platform::File> file_;
    std::mutex& mutex_;
  };

  std::mutex mutex_;
  // Each thread keeps the reason of its own last failed open, so reading it needs no lock.
  static thread_local std::string lastError_;
};

thread_local std::string SharedFakeFiles::lastError_;

// Put in the database text below, so that files holding exactly these bytes are found by their
// content.
std::string DigestOf(const std::string& bytes) {
  return scan::DigestBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

struct Seen {
  std::vector<std::string> findings;  // "PATH THREAT"
  std::vector<std::string> notExamined;
  uint64_t files = 0;
};

// Builds the same tree over the given files type and scans it. There are 12 folders, f00 to f11,
// of 25 files each, with the worm's bytes at i = 4, 13 and 22: 36 findings, plus n.exe found by
// its path, make 37. f01, f05 and f09 each get a shut subfolder; with held.bin and the missing
// D:\Nowhere, that makes 5 places not examined.
template <class Files>
Seen ScanTree() {
  platform::fake::FakePlatform fake;
  Files files;
  files.AddDrive("D:");
  platform::Platform p{fake.registry, files, fake.folders, fake.processes, fake.services, fake.shell,
                       fake.system, fake.dialogs, fake.sockets, fake.internet};
  app::Session session(p);
  const std::string worm = "a worm's bytes";
  const std::string text = "Thursday, 10.12.2026, Upd 0042   \r\n/" + DigestOf(worm) +
                           "/[Worm.Bytes]::\r\n[Worm.Named]:D:\\Tree\\f07\\n.exe\r\n_end\r\n";
  session.Database().SetText(std::vector<uint8_t>(text.begin(), text.end()));
  for (int f = 0; f < 12; ++f) {
    const std::string folder = "D:\\Tree\\f" + std::string(f < 10 ? "0" : "") + std::to_string(f);
    for (int i = 0; i < 25; ++i)
      files.PutFile(folder + "\\" + std::to_string(i) + ".bin",
                    i % 9 == 4 ? worm : std::string(static_cast<size_t>(i * 997 + f), 'x'));
    if (f % 4 != 1) continue;
    files.PutFile(folder + "\\shut\\x.bin", worm);
    files.DenyAccess(folder + "\\shut");
  }
  files.PutFile("D:\\Tree\\f07\\n.exe", "known by where it lies");
  files.PutFile("D:\\Tree\\f03\\held.bin", "held");
  // Held exclusively until ScanTree returns, so the scan cannot read held.bin.
  auto held = files.OpenExclusive("D:\\Tree\\f03\\held.bin");
  common::MemoryCheckList results;
  common::MemoryLog log;
  common::NoMessages pump;
  const PathScanResult result = ScanPaths(session, {results, log, pump, nullptr}, {"D:\\Tree", "D:\\Nowhere"});
  Seen seen;
  for (const PathFinding& finding : result.findings) seen.findings.push_back(finding.path + " " + finding.threatName);
  for (const scan::Unexamined& place : session.Scan().NotExamined())
    seen.notExamined.push_back(place.path + ": " + place.reason);
  seen.files = result.filesExamined;
  EXPECT_EQ(results.RowCount(), static_cast<int>(result.findings.size()));
  return seen;
}

TEST(PathScanReaders, ReadersOfTheirOwnFindTheSameInTheSameOrder) {
  const Seen alone = ScanTree<platform::fake::FakeFiles>();
  // The 300 files in the folders plus n.exe and held.bin; the x.bin files under the shut folders
  // are never reached.
  EXPECT_EQ(alone.files, 12u * 25 + 2);
  EXPECT_EQ(alone.findings.size(), 12u * 3 + 1);
  EXPECT_EQ(alone.notExamined.size(), 3u + 1 + 1);  // the shut folders, the held file, the missing path
  // Several rounds, since threads may interleave differently each time and the order must still
  // match.
  for (int round = 0; round < 5; ++round) {
    const Seen shared = ScanTree<SharedFakeFiles>();
    EXPECT_EQ(shared.files, alone.files);
    EXPECT_EQ(shared.findings, alone.findings);
    EXPECT_EQ(shared.notExamined, alone.notExamined);
  }
}

}  // namespace
}  // namespace morvanta::runs
