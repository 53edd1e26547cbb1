// The quarantine: copies of suspect files in a form that cannot run, in the program folder's
// "Quarantine" folder, and the index of where each came from. Files enter by an add and
// leave by a restore (back where they came from) or a removal (the copy deleted).
//
// Every change goes through a new file first: a stored copy is written beside its final
// name and then moved there, a restored file likewise beside its destination, and the index
// is replaced whole; a failure at any step leaves what was there before. Every change of the
// index is made under the quarantine's lock with the index read anew, so programs working
// at once (windows, console programs) never lose each other's entries. Nothing is ever read,
// written or deleted through a folder link, nor outside the quarantine folder, whatever the
// index says.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/views.h"
#include "platform/platform.h"
#include "remedy/quarantine_index.h"
#include "remedy/quarantine_lock.h"
#include "remedy/quarantine_transform.h"

namespace morvanta::remedy {

enum class RestoreOutcome {
  Restored,            // the file is back, its bytes checked; the entry is gone
  NotInQuarantine,     // no such entry (any more)
  NoCopy,              // its stored copy is not there, or not in the quarantine folder
  CopyDamaged,         // the copy does not give back the bytes recorded: nothing changed
  DestinationDiffers,  // another file is there and was not to be replaced
  Refused,             // a folder link on the way, or a folder in the file's place
  NotWritten,          // the copy could not be read, or the file not written there
  IndexUnreadable,     // the index file is there but cannot be read
  Busy,                // the quarantine's lock could not be had
};

enum class RemoveOutcome {
  Removed,          // the entry is gone, and its copy unless another entry names it
  CopyKept,         // the entry is gone; its copy could not be deleted
  NotInQuarantine,  // no such entry (any more)
  IndexUnreadable,  // the index file is there but cannot be read: the entry stays
  IndexNotWritten,  // the index could not be saved: the entry stays
  Busy,             // the quarantine's lock could not be had: the entry stays
};

// Why, in words for a message or the console.
std::string Explain(RestoreOutcome outcome);
std::string Explain(RemoveOutcome outcome);

// What a clear left behind, a line each ("NAME: why"); nothing when it left nothing.
struct ClearOutcome {
  std::vector<std::string> left;
  explicit operator bool() const { return left.empty(); }
};

// Asked, with the destination, when a file other than the one restored is there already;
// true replaces it.
using ReplaceQuestion = std::function<bool(const std::string& destination)>;

class QuarantineStore {
 public:
  QuarantineStore(platform::Platform platform, std::string programFolder,
                  std::string_view passphrase = kQuarantinePassphrase);

  // Program folder + "Quarantine", + "Quarantine.info" and + "Quarantine.lock".
  const std::string& Folder() const { return folder_; }
  const std::string& IndexFile() const { return indexFile_; }
  const std::string& LockFile() const { return lockFile_; }

  // The entries as the index file had them when last read or written here.
  const QuarantineIndex& Index() const { return index_; }

  // `LoadQuarantineIndex`: reads the index file anew; no file, no entries. False when it is
  // there but cannot be read, the index then empty.
  bool LoadQuarantineIndex();

  // `IsInQuarantine`: whether an entry of the index file came from this path, in any letter
  // case.
  bool IsInQuarantine(const std::string& path);

  // `AddToQuarantine`: stores a copy of the file and records it with the MD5 of the bytes
  // stored. False when the path is in the quarantine already, or the file cannot be read,
  // or the index cannot be read, or the copy or the index cannot be written (then nothing
  // of it stays). The file stays where it is. A second file of a name already stored is
  // kept under that name with a number after it.
  bool AddToQuarantine(const std::string& path, const std::string& taskName,
                       common::MessagePump* pump = nullptr);

  // `RestoreFromQuarantine`: the first entry of the path, restored as `RestoreEntry` does.
  RestoreOutcome RestoreFromQuarantine(const std::string& path, const std::string& folder,
                                       common::MessagePump* pump = nullptr,
                                       const ReplaceQuestion& mayReplace = {});
  // Puts the entry's file back as `folder` (ending with "\") + its name, creating missing
  // folders, then drops the entry and deletes its copy (unless another entry names it).
  // The entry must be in the index as given. The bytes are checked before anything is
  // replaced: against the recorded MD5 where there is one, and whole. A file there that
  // differs from them is replaced only when `mayReplace` says so. Whatever fails leaves
  // the stored copy, the entry and the file there as they were.
  RestoreOutcome RestoreEntry(const TQFileList& entry, const std::string& folder,
                              common::MessagePump* pump = nullptr,
                              const ReplaceQuestion& mayReplace = {});

  // `RemoveFromQuarantine`: drops every entry of the path, saves the index, and deletes
  // their copies that no remaining entry names. The outcome tells of the first entry's
  // copy. A copy the index places outside the quarantine folder is left alone, and its
  // entry goes all the same.
  RemoveOutcome RemoveFromQuarantine(const std::string& path);
  // The same for the one entry as given.
  RemoveOutcome RemoveEntry(const TQFileList& entry);

  // Deletes the index file, then every file the quarantine made in its folder: the plain
  // files there, whether an entry names them or not. Left, and told: hidden, system or
  // read-only files (the quarantine makes none), folders and links in it (never entered),
  // files that would not go, and everything when the folder itself is a link or the index
  // file cannot be deleted.
  ClearOutcome ClearQuarantine(common::MessagePump* pump = nullptr);

  // `CopyFileBlockwise`: copies a file in blocks, the window served before each; `transform`
  // (when given) passes over each block in order on the way. `plainDigest` (when given)
  // receives the MD5 of the plain side (before a storing transform, after a restoring one)
  // in the database's form. False on any error; the destination may then be left partly
  // written.
  bool CopyFileBlockwise(const std::string& source, const std::string& destination,
                         common::MessagePump* pump = nullptr,
                         QuarantineTransform* transform = nullptr,
                         std::string* plainDigest = nullptr);

  // Whether a stored copy's path lies in the quarantine folder itself: the index names it,
  // so a damaged or altered index could name any file.
  bool IsInsideStore(const std::string& storedPath) const;
  // Whether an existing folder on the way to `path` (or `path` itself) is a folder link.
  bool PassesLink(const std::string& path);
  // Where the entry's copy is: its stored path, or for an entry of an older index without
  // one, the file's own name in the quarantine folder.
  std::string CopyOf(const TQFileList& entry) const;

  // How long a restore keeps trying to delete the stored copy it put back, and a save to
  // replace an index file that a reader holds open for a moment.
  static constexpr uint32_t kDeleteRetryMilliseconds = 3000;
  // How long a step waits for another program's step to let go of the lock.
  static constexpr uint32_t kLockWaitMilliseconds = 30000;
  // How far the numbers after a name go when looking for a free one.
  static constexpr int kMaxNumber = 9999;
  // Bytes per block of a copy: a multiple of the cipher's 8.
  static constexpr size_t kBlockSize = 64 * 1024;

 private:
  // What is at a path, to tell whether it changed between a look and an act.
  struct FileMark {
    bool exists = false;
    std::optional<platform::FileTime> written;
    uint64_t size = 0;
    bool operator==(const FileMark& o) const {
      return exists == o.exists && written == o.written && size == o.size;
    }
  };
  FileMark MarkOf(const std::string& path);

  std::optional<QuarantineLock> Lock(common::MessagePump* pump);
  // `LoadQuarantineIndex`, the window served while another program has the lock.
  bool Look(common::MessagePump* pump);
  // Reads the index file into the index: with the lock held, or for a look only.
  bool ReadIndex();
  // `SaveQuarantineIndex`: replaces the index file whole, with the lock held.
  bool SaveQuarantineIndex();
  RemoveOutcome RemoveWhere(const std::function<bool(const TQFileList&)>& drops);
  // A name in the quarantine folder that neither a file there nor an entry uses, with its
  // ".new" beside it free as well.
  std::string FreeStoredPath(const std::string& fileName);
  bool NameInUse(const std::string& path);
  // A path beside `path` that nothing uses, for a file on its way there.
  std::string FreeNeighbour(const std::string& path);
  const TQFileList* FirstEntry(const std::string& path) const;
  QuarantineIndex::iterator Find(const TQFileList& entry);
  bool FolderUsable();
  bool DeleteWithRetries(const std::string& path);
  // Whether an entry of the index names this copy, by any spelling of its name.
  bool NamedByAnEntry(const std::string& copy);
  std::string ActualName(const std::string& path);
  bool SameContent(const std::string& a, const std::string& b);

  platform::Platform p_;
  std::string folder_;
  std::string indexFile_;
  std::string lockFile_;
  QuarantineCipher cipher_;
  QuarantineIndex index_;
};

}  // namespace morvanta::remedy
