// An in-memory file system: paths without regard to case (for every script, as Windows
// compares them), drive roots, attributes, write times from a clock the test moves, the
// sharing rules of open files (a file that is open cannot be deleted or moved; only one
// writer at a time), the names the system refuses to create (characters it reserves,
// a name over 255 or a path over 32767 UTF-16 code units), and links to folders and files.
// Safe to call from several threads: one lock guards it all, and the reason of a failure is
// kept for the thread that asked, as the system keeps its last error.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/types.h"
#include "platform/files.h"

namespace morvanta::platform::fake {

class FakeFiles : public Files {
 public:
  struct Node {
    std::string path;  // full path as created (original letter case)
    bool directory = false;
    uint32_t attributes = attr::Archive;
    std::vector<uint8_t> data;
    FileTime lastWrite = 0;
    int readers = 0;
    int writers = 0;
    bool exclusive = false;  // open for one handle alone: every other open fails
    std::string linkTarget;  // a link's target (full path); empty for others
    // Whether the system shows the link as one (the reparse-point attribute) and opens the
    // link itself when asked to; Wine shows a host's symbolic link to a file as that file.
    bool marked = true;
    // Access denied to this process: a folder cannot be listed, a file not opened or mapped.
    bool denied = false;
    // A folder whose listing fails after this many entries, as on a network drive that goes.
    std::optional<size_t> breaksAfter;
  };

  // What a full disk has left; no limit when empty.
  struct FreeSpace {
    std::optional<uint64_t> bytes;
  };

  FakeFiles();

  Listing ListFolder(const std::string& pattern) override;
  std::optional<uint32_t> GetAttributes(const std::string& path) override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  bool DeleteFile(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override;
  bool RemoveDirectory(const std::string& path) override;
  bool MoveFile(const std::string& from, const std::string& to) override;
  bool ReplaceFile(const std::string& from, const std::string& to) override;
  Removal Remove(const std::string& path, WhenHeld held) override;
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<File> OpenExclusive(const std::string& path) override;
  std::unique_ptr<MappedFile> MapReadOnly(const std::string& path) override;
  std::optional<FileTime> LastWriteTime(const std::string& path) override;
  std::optional<uint32_t> ToLocalDosDateTime(FileTime time) override;
  std::string CurrentDirectory() override {
    const auto lock = Lock();
    return currentDirectory_;
  }
  // Set by a failed Open, in the system's words.
  std::string LastErrorText() override {
    const auto lock = Lock();
    return LastError();
  }
  // Windows-1252, as on the machines most earlier versions ran on.
  const CodePage& AnsiCodePage() override { return Windows1252(); }
  // Off until a test turns it on, so runs that read on threads of their own when the files
  // allow it can be tried both ways over the same fake.
  bool ConcurrentReads() const override { return concurrentReads_; }

  // Test set-up.
  void AddDrive(const std::string& letterColon);  // "D:"
  // Creates the folder and its missing parents.
  void MakeFolders(const std::string& path);
  // Creates or replaces a file, making its folders; nothing for a name the system refuses.
  void PutFile(const std::string& path, const std::string& content);
  // Copies a file as the system's CopyFile does (the tests' own, not the program's): refused
  // for a source that is missing, a folder or open exclusively, and for a target that exists
  // with `failIfExists`, or is a folder, open or read-only, or a name the system refuses.
  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
  // A folder that leads to another, as a junction does: listed with the reparse-point
  // attribute, its listing is the target's.
  void MakeFolderLink(const std::string& link, const std::string& target);
  // A file that leads to another, as a symbolic link does: reading it reads the target.
  // Marked, it is listed with the reparse-point attribute and deleting it deletes the link;
  // unmarked (as Wine shows a host's link), it looks like the target in every way, and
  // deleting it by name deletes the target.
  void MakeFileLink(const std::string& link, const std::string& target, bool marked = true);
  // Takes this process's access to an existing file or folder away: what a folder of another
  // user's, or a file the system keeps to itself, is to a program without rights.
  void DenyAccess(const std::string& path);
  // Has the listing of an existing folder fail after `entries` entries.
  void BreakListing(const std::string& folder, size_t entries);
  void SetCurrentDirectory(const std::string& path) {
    const auto lock = Lock();
    currentDirectory_ = path;
  }
  void SetClock(FileTime now) {
    const auto lock = Lock();
    clock_ = now;
  }
  // Minutes east of UTC for the local time of ToLocalDosDateTime.
  void SetUtcOffsetMinutes(int minutes) { utcOffsetMinutes_ = minutes; }
  // Leaves `bytes` free on the disk: writes that would grow files beyond it fail.
  void SetFreeSpace(std::optional<uint64_t> bytes) {
    const auto lock = Lock();
    space_->bytes = bytes;
  }
  void SetConcurrentReads(bool allowed) { concurrentReads_ = allowed; }

  // The files marked for deletion at the next start, in the order marked.
  const std::vector<std::string>& RestartDeletes() const { return restartDeletes_; }
  void ForgetRestartDelete(const std::string& path);

  // The full path a path names: relative paths are taken from the current directory.
  std::string FullPath(const std::string& path) const;

 private:
  std::unique_lock<std::recursive_mutex> Lock() const {
    return std::unique_lock<std::recursive_mutex>(*mutex_);
  }
  // The reason of the calling thread's last failure; the lock held.
  std::string& LastError() { return lastErrors_[std::this_thread::get_id()]; }
  // The full path as written, no link followed.
  std::string Lexical(const std::string& path) const;
  std::string ThroughLinks(std::string full) const;
  std::shared_ptr<Node> Find(const std::string& path) const;
  // What opening the node reaches: the target of a file link, the node itself otherwise;
  // nothing for a link that leads nowhere.
  std::shared_ptr<Node> Opened(std::shared_ptr<Node> node) const;
  // What the system shows of a node: an unmarked link shows its target.
  const Node& Shown(const std::shared_ptr<Node>& node) const;
  std::shared_ptr<Node> FindParentFolder(const std::string& fullPath) const;
  bool HasChildren(const std::string& fullPath) const;
  // Whether the system would make a file or folder of this full path; sets the error text.
  bool CanName(const std::string& fullPath);

  static constexpr char kNotFound[] = "The system cannot find the file specified.";
  static constexpr char kPathNotFound[] = "The system cannot find the path specified.";
  static constexpr char kAccessDenied[] = "Access is denied.";
  static constexpr char kInUse[] =
      "The process cannot access the file because it is being used by another process.";
  static constexpr char kBadName[] =
      "The filename, directory name, or volume label syntax is incorrect.";
  static constexpr char kNameTooLong[] = "The filename or extension is too long.";
  static constexpr char kNotEmpty[] = "The directory is not empty.";
  static constexpr char kNetworkGone[] = "The specified network name is no longer available.";

  std::map<std::string, std::shared_ptr<Node>> nodes_;  // by full path, case folded
  std::shared_ptr<FreeSpace> space_ = std::make_shared<FreeSpace>();
  // Shared with the files and mappings opened, which may outlive a call.
  std::shared_ptr<std::recursive_mutex> mutex_ = std::make_shared<std::recursive_mutex>();
  std::map<std::thread::id, std::string> lastErrors_;
  bool concurrentReads_ = false;
  std::string currentDirectory_ = "C:\\";
  FileTime clock_ = 0;
  int utcOffsetMinutes_ = 0;
  std::vector<std::string> restartDeletes_;
  // No path needs looking through for links until one is made.
  bool madeLinks_ = false;
};

}  // namespace morvanta::platform::fake
