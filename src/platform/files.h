// Files and directories: listings, attributes, whole-file and streamed I/O, mappings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/utf8.h"

namespace morvanta::platform {

// File attribute bits, as the file system reports them.
namespace attr {
constexpr uint32_t ReadOnly = 0x01;
constexpr uint32_t Hidden = 0x02;
constexpr uint32_t System = 0x04;
constexpr uint32_t Directory = 0x10;
constexpr uint32_t Archive = 0x20;
constexpr uint32_t Normal = 0x80;
// A junction, symbolic link or mount point: the folder leads somewhere else.
constexpr uint32_t ReparsePoint = 0x400;
}  // namespace attr

// A point in time as a count of 100 ns intervals since 1601-01-01 UTC.
using FileTime = uint64_t;

struct DirEntry {
  std::string name;  // the name only, as stored (original letter case)
  uint32_t attributes = 0;
  uint64_t size = 0;
  FileTime lastWrite = 0;
  // The 8.3 name the system made for it, which listing patterns match too; empty when it
  // has none (the name itself is one, or the volume makes none).
  std::string shortName;
  bool IsDirectory() const { return (attributes & attr::Directory) != 0; }
};

// A folder's listing and how it ended: a listing that stopped part of the way, or never
// started, must not pass for a folder that holds nothing more.
struct Listing {
  enum class End {
    Complete,  // every entry is there (none, when nothing matches the pattern)
    NotFound,  // the folder is not there
    Denied,    // the system refused to list it
    Broken,    // it failed before the end: `entries` holds what came before
  };
  std::vector<DirEntry> entries;
  End end = End::Complete;
  // The system's error code and words for an end other than Complete; 0 and empty for
  // Complete.
  uint32_t code = 0;
  std::string reason;

  bool Complete() const { return end == End::Complete; }
};

enum class OpenMode {
  Read,       // existing file; others may read and write meanwhile
  Write,      // create or truncate; others may read meanwhile
  ReadWrite,  // existing file, or created; others may read meanwhile
  Append,     // existing file, or created, positioned at its end; others may read
};

// An open file. Closed when the object goes.
class File {
 public:
  virtual ~File() = default;
  // Bytes read; 0 at the end or on error.
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual bool Write(const void* data, size_t count) = 0;
  virtual bool Seek(uint64_t position) = 0;
  virtual uint64_t Size() = 0;
};

// What became of a removal (Files::Remove), with the words that say why.
struct Removal {
  enum class Outcome {
    Removed,         // it was there and is gone now
    NotFound,        // nothing is there by that name
    LeadsElsewhere,  // a folder on the way, or the name itself, is a link, or what the name
                     // opens is another file: nothing was touched
    InUse,           // another program holds it
    Denied,          // the system refused
    NotEmpty,        // a folder with something in it
    LeftForRestart,  // held: the system deletes it when it next starts
    Failed,          // anything else
  };
  Outcome outcome = Outcome::Failed;
  // Why it is not removed: the link or the file it leads to, or the system's words. Empty
  // for Removed and NotFound.
  std::string reason;
  // Other names the removed file still has (hard links): they keep its content.
  uint32_t otherNames = 0;

  bool Gone() const { return outcome == Outcome::Removed || outcome == Outcome::NotFound; }
};

// What Files::Remove does with a file another program holds.
enum class WhenHeld {
  Fail,       // InUse
  AtRestart,  // has the system delete it when it next starts (administrator rights)
};

// A read-only view of a whole file.
class MappedFile {
 public:
  virtual ~MappedFile() = default;
  virtual const uint8_t* Data() const = 0;
  virtual size_t Size() const = 0;
};

class Files {
 public:
  virtual ~Files() = default;

  // Entries matching a FindFirstFile pattern such as "c:\dir\*.*", in listing order; "."
  // and ".." are included where the file system reports them. A pattern that matches
  // nothing in an existing folder is a complete listing without entries.
  virtual Listing ListFolder(const std::string& pattern) = 0;
  // Nothing when the path does not exist.
  virtual std::optional<uint32_t> GetAttributes(const std::string& path) = 0;
  virtual bool SetAttributes(const std::string& path, uint32_t attributes) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  virtual bool CreateDirectory(const std::string& path) = 0;
  virtual bool RemoveDirectory(const std::string& path) = 0;
  // Moves or renames a file or folder; fails when the target exists.
  virtual bool MoveFile(const std::string& from, const std::string& to) = 0;
  // Moves a file over another in one step, replacing it (or simply moves it when there is
  // none). When it fails (the target is open, read-only, or a folder) both stay as they were.
  virtual bool ReplaceFile(const std::string& from, const std::string& to) = 0;
  // Deletes a file, or an empty folder, never through a link: every folder from the drive
  // root down and the name itself must be no link (junction, symbolic link, mount point),
  // and the file is opened without following one, taken only when what the handle opened
  // has the path asked for (without regard to case), and deleted through that handle, so
  // nothing swapped in after the look is reached. A file with other names (hard links)
  // loses this name only; its content stays under the others. A read-only file is made
  // writable first, unless other names share that attribute. Held by another program and
  // `held` AtRestart, it is left for the system to delete when it next starts, the path
  // checked as before; the system does that by name, before any program runs.
  virtual Removal Remove(const std::string& path, WhenHeld held) = 0;

  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;
  // Opens the file (made when missing) for reading by this handle alone: every other open
  // of it, from this process or another, fails until the handle is closed. Nothing when it
  // is open elsewhere or cannot be made. What a lock file needs.
  virtual std::unique_ptr<File> OpenExclusive(const std::string& path) = 0;
  // Maps the whole file read-only, opened with shared read and write access. Nothing when
  // the file cannot be opened or mapped (an empty file cannot be mapped).
  virtual std::unique_ptr<MappedFile> MapReadOnly(const std::string& path) = 0;
  virtual std::optional<FileTime> LastWriteTime(const std::string& path) = 0;
  // The local time of a file time as a packed DOS date (high word) and time (low word).
  virtual std::optional<uint32_t> ToLocalDosDateTime(FileTime time) = 0;
  virtual std::string CurrentDirectory() = 0;
  // The system's words for why the last operation of this thread failed, for messages;
  // empty when it gave none.
  virtual std::string LastErrorText() = 0;
  // The ANSI code page: what the system's own 8-bit files (Win.ini, System.ini) and the
  // data files of earlier versions are written in. Lives as long as the program.
  virtual const CodePage& AnsiCodePage() = 0;
  // Whether ListFolder (and List), Open, MapReadOnly, the reads of the files and mappings
  // they opened, and LastErrorText (which then tells of the calling thread's last operation)
  // may be called from several threads at once.
  virtual bool ConcurrentReads() const { return false; }

  // Conveniences built on the operations above.
  // The entries listed, for callers that need not tell why a listing ended: nothing when it
  // listed none (a missing folder, no entry matches, or a refusal).
  std::optional<std::vector<DirEntry>> List(const std::string& pattern);
  bool Exists(const std::string& path) { return GetAttributes(path).has_value(); }
  // True for an existing file that is not a directory.
  bool FileExists(const std::string& path);
  bool DirectoryExists(const std::string& path);
  // The whole content; nothing when the file cannot be opened or read.
  std::optional<std::vector<uint8_t>> ReadAll(const std::string& path);
  // The whole content of one of the program's text files as UTF-8: the files are written in
  // UTF-8, and lines written in the ANSI code page by earlier versions are read in it.
  std::optional<std::string> ReadText(const std::string& path);
  bool WriteAll(const std::string& path, const void* data, size_t size);
  bool WriteAll(const std::string& path, const std::string& text) {
    return WriteAll(path, text.data(), text.size());
  }
  // Rewrites a file whole without ever leaving a part of it: the content goes into a new
  // file beside it (path + ".new"), which then replaces the file in one step. On failure
  // the new file is removed and the old one is as it was.
  bool WriteAtomically(const std::string& path, const void* data, size_t size);
  bool WriteAtomically(const std::string& path, const std::string& text) {
    return WriteAtomically(path, text.data(), text.size());
  }
  static constexpr char kNewFileSuffix[] = ".new";
};

}  // namespace morvanta::platform
