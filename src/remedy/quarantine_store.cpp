/*
 * Keeps files in a quarantine folder beside the program. Each file is copied through the cipher's
 * transform into the folder and recorded in the index with its source, stored path, threat name,
 * time and MD5; it can later be restored, removed or cleared. index_ is shared by every method and
 * is read anew under the lock before each change, so the lock file decides who writes. Adding and
 * restoring copy bytes without the lock, and take it only to pick a name and to move the result
 * into place. Removing and clearing hold the lock throughout.
 */
#include "remedy/quarantine_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/text.h"
#include "scan/md5.h"

namespace morvanta::remedy {

using platform::EqualsNoCase;
using platform::FileNamePart;
using platform::FolderPart;

namespace {

bool IsHexDigest(const std::string& text) {
  // A hex digest is twice its byte count long. Either letter case passes, as the restore compares
  // digests without regard to case.
  return text.size() == 2 * scan::Md5::kDigestSize &&
         text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

std::string Hex(const std::array<uint8_t, scan::Md5::kDigestSize>& digest) {
  // The high half of each byte comes first: byte 0x3A gives "3a", so the text is in lower case.
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : digest) {
    text += kHex[b >> 4];
    text += kHex[b & 0x0F];
  }
  return text;
}

}  // namespace

std::string Explain(RestoreOutcome outcome) {
  switch (outcome) {
    case RestoreOutcome::Restored: return "restored";
    case RestoreOutcome::NotInQuarantine: return "not in quarantine";
    case RestoreOutcome::NoCopy: return "its stored copy is missing";
    case RestoreOutcome::CopyDamaged:
      return "the stored copy is damaged (its bytes do not match the MD5 recorded when it was "
             "stored); it stays in the quarantine and nothing was written";
    case RestoreOutcome::DestinationDiffers: return "a different file is there; it was not replaced";
    case RestoreOutcome::Refused:
      return "the way there passes a folder link, or a folder is in the file's place";
    case RestoreOutcome::NotWritten:
      return "the stored copy could not be read, or the file not written there";
    case RestoreOutcome::IndexUnreadable: return "the quarantine index cannot be read";
    case RestoreOutcome::Busy:
      return "the quarantine is in use by another program, or its lock file cannot be made";
  }
  // A value outside the enumeration gives an empty text.
  return {};
}

std::string Explain(RemoveOutcome outcome) {
  switch (outcome) {
    case RemoveOutcome::Removed: return "removed from quarantine";
    case RemoveOutcome::CopyKept: return "removed from the index; its stored copy could not be deleted";
    case RemoveOutcome::NotInQuarantine: return "not in quarantine";
    case RemoveOutcome::IndexUnreadable: return "the quarantine index cannot be read";
    case RemoveOutcome::IndexNotWritten: return "the quarantine index cannot be written";
    case RemoveOutcome::Busy:
      return "the quarantine is in use by another program, or its lock file cannot be made";
  }
  return {};
}

// programFolder is joined without a separator, so it is expected to end in a backslash; the
// folder, the index and the lock file then sit side by side in it.
QuarantineStore::QuarantineStore(platform::Platform platform, std::string programFolder,
                                 std::string_view passphrase)
    : p_(platform),
      folder_(programFolder + "Quarantine"),
      indexFile_(programFolder + "Quarantine.info"),
      lockFile_(programFolder + "Quarantine.lock"),
      cipher_(passphrase) {}

// Records whether the file exists, its last write time, and its size when it can be opened. A mark
// taken again later shows whether the file changed between the two looks.
QuarantineStore::FileMark QuarantineStore::MarkOf(const std::string& path) {
  FileMark mark;
  mark.exists = p_.files.Exists(path);
  mark.written = p_.files.LastWriteTime(path);
  if (auto file = p_.files.Open(path, platform::OpenMode::Read)) mark.size = file->Size();
  return mark;
}

std::optional<QuarantineLock> QuarantineStore::Lock(common::MessagePump* pump) {
  return QuarantineLock::Take(p_, lockFile_, kLockWaitMilliseconds, pump);
}

// The index is cleared first, so after a failure it is empty. A file that cannot be read counts as
// success only when it is not there at all, which makes a missing index an empty quarantine.
bool QuarantineStore::ReadIndex() {
  index_.clear();
  const auto text = p_.files.ReadText(indexFile_);
  if (!text) return !p_.files.Exists(indexFile_);
  index_ = ParseQuarantineIndex(*text);
  return true;
}

bool QuarantineStore::LoadQuarantineIndex() { return Look(nullptr); }

bool QuarantineStore::Look(common::MessagePump* pump) {
  // A look needs no lock, but taking it keeps the file from being open here while another
  // program replaces it; one that cannot be had does not keep anyone from looking.
  const auto lock = Lock(pump);
  // The lock, if it was taken, is held until the return, so the read happens while it is held.
  return ReadIndex();
}

bool QuarantineStore::SaveQuarantineIndex() {
  const std::string text = FormatQuarantineIndex(index_);
  // Each failed write waits 100 ms and tries again, until kDeleteRetryMilliseconds have passed.
  for (uint32_t waited = 0;; waited += 100) {
    if (p_.files.WriteAtomically(indexFile_, text)) return true;
    // A folder in its place never goes; a reader (an older version, an editor) soon does.
    if (p_.files.DirectoryExists(indexFile_) || waited >= kDeleteRetryMilliseconds) return false;
    p_.system.Sleep(100);
  }
}

// Finds the first entry whose source path matches without regard to case. The pointer lasts only
// until index_ is read again.
const TQFileList* QuarantineStore::FirstEntry(const std::string& path) const {
  for (const TQFileList& entry : index_)
    if (EqualsNoCase(entry.SourcePath, path)) return &entry;
  return nullptr;
}

// Every field must match exactly, so an entry changed or removed by another program since it was
// picked is not found.
QuarantineIndex::iterator QuarantineStore::Find(const TQFileList& entry) {
  return std::find(index_.begin(), index_.end(), entry);
}

bool QuarantineStore::IsInQuarantine(const std::string& path) {
  // The index is reloaded. One that cannot be read leaves index_ empty, and the answer is then
  // false.
  LoadQuarantineIndex();
  return FirstEntry(path) != nullptr;
}

bool QuarantineStore::IsInsideStore(const std::string& storedPath) const {
  // Only a file directly in the store folder passes. "…\Quarantine\sub\a" has the folder part
  // "…\Quarantine\sub\" and is refused, and so is "…\Quarantine\..", whose name is dots alone.
  if (!EqualsNoCase(FolderPart(storedPath), folder_ + "\\")) return false;
  const std::string name = FileNamePart(storedPath);
  // '/' separates folders as well; a name of dots and blanks alone names the folder itself.
  if (name.find('/') != std::string::npos) return false;
  return name.find_first_not_of(". ") != std::string::npos;
}

std::string QuarantineStore::CopyOf(const TQFileList& entry) const {
  // An entry without a stored path names a copy in the store folder under the source's file name.
  // A source with no file name gives no copy.
  if (!entry.StoredPath.empty()) return entry.StoredPath;
  const std::string name = FileNamePart(entry.SourcePath);
  return name.empty() ? std::string() : folder_ + "\\" + name;
}

bool QuarantineStore::PassesLink(const std::string& path) {
  // Every folder from the drive on; the root itself is no link. Missing ones lead nowhere
  // yet, and are looked at again once they are made.
  for (size_t slash = path.find('\\', 3); slash != std::string::npos && slash + 1 < path.size();
       slash = path.find('\\', slash + 1)) {
    // For "C:\a\b\c", the prefixes "C:\a" and "C:\a\b" are looked at, then the path itself.
    // Searching from index 3 skips the "C:\" root, and a trailing backslash is not taken as a
    // separator.
    const auto attributes = p_.files.GetAttributes(path.substr(0, slash));
    if (attributes && (*attributes & platform::attr::ReparsePoint)) return true;
  }
  const auto attributes = p_.files.GetAttributes(path);
  return attributes && (*attributes & platform::attr::ReparsePoint);
}

bool QuarantineStore::FolderUsable() {
  // Another program may make it at the same moment: what counts is that it is there.
  if (!p_.files.DirectoryExists(folder_)) p_.files.CreateDirectory(folder_);
  // The result of the creation is not used. What counts is that the folder exists afterwards and
  // that its path passes no link.
  return p_.files.DirectoryExists(folder_) && !PassesLink(folder_);
}

bool QuarantineStore::NameInUse(const std::string& path) {
  // A name counts as taken when a file is there or when any entry's copy uses it, so an entry
  // whose copy is missing keeps its name from being reused.
  if (p_.files.Exists(path)) return true;
  return std::any_of(index_.begin(), index_.end(), [&](const TQFileList& entry) {
    return EqualsNoCase(CopyOf(entry), path);
  });
}

std::string QuarantineStore::FreeStoredPath(const std::string& fileName) {
  const std::string plain = folder_ + "\\" + fileName;
  // For "a.exe", the candidates are "a.exe", "a.exe.2", "a.exe.3" and so on up to kMaxNumber. A
  // candidate's reserving form with kNewFileSuffix must be free too, since an add in progress
  // holds that name. When every candidate is taken, the result is an empty path.
  for (int number = 1; number <= kMaxNumber; ++number) {
    const std::string candidate = number == 1 ? plain : plain + "." + std::to_string(number);
    if (!NameInUse(candidate) && !NameInUse(candidate + platform::Files::kNewFileSuffix))
      return candidate;
  }
  return {};
}

std::string QuarantineStore::FreeNeighbour(const std::string& path) {
  // The candidate is the path plus the suffix, then the path with 2, 3 and so on placed before the
  // suffix. Only the disk is asked, since these names never appear in the index.
  for (int number = 1; number <= kMaxNumber; ++number) {
    const std::string candidate =
        path + (number == 1 ? "" : std::to_string(number)) + platform::Files::kNewFileSuffix;
    if (!p_.files.Exists(candidate)) return candidate;
  }
  return {};
}

std::string QuarantineStore::ActualName(const std::string& path) {
  // A short name, or a name with dots or blanks at its end, leads to the same file as the
  // long name the listing gives.
  const std::string name = FileNamePart(path);
  // A name with wildcards is not listed, since it could match other files. Otherwise a listing
  // with exactly one result gives the name on disk.
  if (name.find_first_of("*?") == std::string::npos)
    if (const auto found = p_.files.List(path); found && found->size() == 1)
      return (*found)[0].name;
  // When there is no listing to go by, trailing dots and blanks are cut: "a.exe. " gives "a.exe",
  // and a name of dots and blanks alone gives nothing.
  const size_t keep = name.find_last_not_of(". ");
  return keep == std::string::npos ? std::string() : name.substr(0, keep + 1);
}

bool QuarantineStore::NamedByAnEntry(const std::string& copy) {
  // Copies are compared first by path and then, inside the store, by the name the disk gives, so
  // two spellings of one stored file count as the same. A copy outside the store is compared by
  // path only.
  const std::string actual = IsInsideStore(copy) ? ActualName(copy) : std::string();
  return std::any_of(index_.begin(), index_.end(), [&](const TQFileList& entry) {
    const std::string other = CopyOf(entry);
    if (EqualsNoCase(other, copy)) return true;
    return !actual.empty() && IsInsideStore(other) && EqualsNoCase(ActualName(other), actual);
  });
}

bool QuarantineStore::SameContent(const std::string& a, const std::string& b) {
  auto first = p_.files.Open(a, platform::OpenMode::Read);
  auto second = p_.files.Open(b, platform::OpenMode::Read);
  // Files that cannot both be opened, or that differ in size, count as different.
  if (!first || !second || first->Size() != second->Size()) return false;
  std::vector<uint8_t> one(kBlockSize), two(kBlockSize);
  for (;;) {
    const size_t got = first->Read(one.data(), one.size());
    // Both files are read block by block. A different read count, a different block, or both
    // reaching their end together decides the answer.
    if (second->Read(two.data(), two.size()) != got) return false;
    if (got == 0) return true;
    if (std::memcmp(one.data(), two.data(), got) != 0) return false;
  }
}

bool QuarantineStore::CopyFileBlockwise(const std::string& source, const std::string& destination,
                                        common::MessagePump* pump, QuarantineTransform* transform,
                                        std::string* plainDigest) {
  auto in = p_.files.Open(source, platform::OpenMode::Read);
  if (!in) return false;
  auto out = p_.files.Open(destination, platform::OpenMode::Write);
  if (!out) return false;
  const uint64_t size = in->Size();
  // The database's digests of files of 4 GiB and more take only the low 32 bits of the size
  // in bytes; a recorded digest is compared in that form.
  uint64_t digestLeft = size & 0xFFFFFFFFull;
  scan::Md5 md5;
  // Feeds at most digestLeft bytes, so the digest stops at the 32-bit size while the copy goes on.
  const auto digest = [&](const uint8_t* data, size_t count) {
    const size_t fed = static_cast<size_t>(std::min<uint64_t>(count, digestLeft));
    md5.Update(data, fed);
    digestLeft -= fed;
  };
  // The digest is fed before Process when there is no transform or the transform TakesPlainBytes,
  // and after Process otherwise.
  const bool plainIn = !transform || transform->TakesPlainBytes();
  std::vector<uint8_t> block(kBlockSize);
  uint64_t copied = 0;
  for (;;) {
    // The window is served once per block, so it keeps answering during a long copy.
    if (pump) pump->ProcessPendingMessages();
    // Full blocks until the end, so that only the file's last piece is short of 8 bytes.
    size_t got = 0;
    while (got < block.size()) {
      const size_t read = in->Read(block.data() + got, block.size() - got);
      if (read == 0) break;
      got += read;
    }
    if (got == 0) break;
    if (plainIn) digest(block.data(), got);
    if (transform) transform->Process(block.data(), got);
    if (!plainIn) digest(block.data(), got);
    if (!out->Write(block.data(), got)) return false;
    copied += got;
    // A block short of full means the input has ended.
    if (got < block.size()) break;
  }
  if (plainDigest) *plainDigest = Hex(md5.Final());
  // A read that stopped short of the size is an error, not the end.
  return copied == size;
}

bool QuarantineStore::AddToQuarantine(const std::string& path, const std::string& taskName,
                                      common::MessagePump* pump) {
  const std::string name = FileNamePart(path);
  // A path with no file name, or one that is not a file, is not taken.
  if (name.empty() || !p_.files.FileExists(path)) return false;
  // The time is taken once, before any wait for the lock.
  const std::string addedAt = p_.system.ShortDateText() + ", " + p_.system.LongTimeText();

  // The name is taken under the lock: the empty ".new" file keeps any other add from it
  // while the copy is written without the lock.
  std::string stored, incoming;
  {
    const auto lock = Lock(pump);
    // Under the lock the index is read anew. A source already in it, or a store folder that cannot
    // be had, ends the add.
    if (!lock || !ReadIndex() || FirstEntry(path) || !FolderUsable()) return false;
    stored = FreeStoredPath(name);
    if (stored.empty()) return false;
    incoming = stored + platform::Files::kNewFileSuffix;
    if (!p_.files.WriteAll(incoming, "")) return false;
  }
  std::string digest;
  QuarantineTransform transform(cipher_, QuarantineTransform::Direction::Store);
  // The copy runs without the lock. A failed copy leaves no reserving file behind.
  if (!CopyFileBlockwise(path, incoming, pump, &transform, &digest)) {
    p_.files.DeleteFile(incoming);
    return false;
  }
  // The lock is taken again for the move and the change to the index.
  const auto lock = Lock(pump);
  // Stored by another program meanwhile: one entry is enough.
  if (!lock || !ReadIndex() || FirstEntry(path) || !p_.files.MoveFile(incoming, stored)) {
    p_.files.DeleteFile(incoming);
    return false;
  }
  // The entry is appended to the index just read, so entries others added meanwhile are kept.
  index_.push_back({path, stored, taskName, addedAt, digest});
  if (SaveQuarantineIndex()) return true;
  // When the index cannot be saved, the copy is dropped, and reading the index again removes the
  // entry just appended to index_.
  p_.files.DeleteFile(stored);
  ReadIndex();
  return false;
}

bool QuarantineStore::DeleteWithRetries(const std::string& path) {
  for (uint32_t waited = 0;; waited += 100) {
    // A file that is gone counts as deleted, whoever deleted it. Otherwise another try follows
    // every 100 ms until kDeleteRetryMilliseconds have passed.
    if (p_.files.DeleteFile(path) || !p_.files.Exists(path)) return true;
    if (waited >= kDeleteRetryMilliseconds) return false;
    p_.system.Sleep(100);
  }
}

RestoreOutcome QuarantineStore::RestoreFromQuarantine(const std::string& path,
                                                      const std::string& folder,
                                                      common::MessagePump* pump,
                                                      const ReplaceQuestion& mayReplace) {
  if (!Look(pump)) return RestoreOutcome::IndexUnreadable;
  const TQFileList* entry = FirstEntry(path);
  if (!entry) return RestoreOutcome::NotInQuarantine;
  // The entry is copied because RestoreEntry reads the index again, which would leave a pointer
  // into index_ dangling.
  return RestoreEntry(TQFileList(*entry), folder, pump, mayReplace);
}

RestoreOutcome QuarantineStore::RestoreEntry(const TQFileList& wanted, const std::string& folder,
                                             common::MessagePump* pump,
                                             const ReplaceQuestion& mayReplace) {
  if (!Look(pump)) return RestoreOutcome::IndexUnreadable;
  if (Find(wanted) == index_.end()) return RestoreOutcome::NotInQuarantine;
  const std::string name = FileNamePart(wanted.SourcePath);
  const std::string stored = CopyOf(wanted);
  // Only a copy directly in the store is restored, and there must be both a file name and a
  // destination folder.
  if (name.empty() || folder.empty() || !IsInsideStore(stored)) return RestoreOutcome::NoCopy;
  if (PassesLink(folder_)) return RestoreOutcome::Refused;
  if (!p_.files.DirectoryExists(folder_) || !p_.files.FileExists(stored))
    return RestoreOutcome::NoCopy;

  // folder is joined without a separator, so it is expected to end in a backslash.
  const std::string destination = folder + name;
  if (PassesLink(destination) || p_.files.DirectoryExists(destination))
    return RestoreOutcome::Refused;
  // The missing folders, from the top down; then the way is looked at again, made as it is.
  std::vector<std::string> missing;
  // For the folder "C:\a\b\" with "C:\a" missing, missing becomes "C:\a\b", "C:\a". The loop stops
  // at a three-character drive root such as "C:\".
  for (std::string at = folder; at.size() > 3 && !p_.files.DirectoryExists(at);) {
    if (at.back() == '\\') at.pop_back();
    missing.push_back(at);
    at = FolderPart(at);
  }
  // What a restore that fails made on its way goes again, the folders deepest first.
  std::vector<std::string> made;
  std::string incoming;
  // Undoes only this restore's own work: incoming stays empty until a neighbour is chosen, and
  // only folders made here are removed, deepest first.
  const auto giveUp = [&](RestoreOutcome outcome) {
    if (!incoming.empty()) p_.files.DeleteFile(incoming);
    for (auto it = made.rbegin(); it != made.rend(); ++it) p_.files.RemoveDirectory(*it);
    return outcome;
  };
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // A folder that another program made meanwhile is not counted as made here.
    if (p_.files.DirectoryExists(*it)) continue;
    if (!p_.files.CreateDirectory(*it)) return giveUp(RestoreOutcome::NotWritten);
    made.push_back(*it);
  }
  // The way is checked again now that every folder on it exists.
  if (PassesLink(destination)) return giveUp(RestoreOutcome::Refused);

  // The file comes out beside its place and is checked there before anything is replaced.
  incoming = FreeNeighbour(destination);
  if (incoming.empty()) return giveUp(RestoreOutcome::NotWritten);
  std::string digest;
  QuarantineTransform transform(cipher_, QuarantineTransform::Direction::Restore);
  if (!CopyFileBlockwise(stored, incoming, pump, &transform, &digest))
    return giveUp(RestoreOutcome::NotWritten);
  // An entry whose FileMd5 is not a full hex digest is restored without this check.
  if (IsHexDigest(wanted.FileMd5) && !EqualsNoCase(digest, wanted.FileMd5))
    return giveUp(RestoreOutcome::CopyDamaged);
  const FileMark there = MarkOf(destination);
  const bool same = there.exists && SameContent(incoming, destination);
  // Identical content needs no replacing. Different content is replaced only when mayReplace is
  // given and agrees.
  if (there.exists && !same && !(mayReplace && mayReplace(destination)))
    return giveUp(RestoreOutcome::DestinationDiffers);

  // The lock is taken only now, after the copy and any question, and everything seen before it is
  // checked again.
  std::optional<QuarantineLock> lock = Lock(pump);
  if (!lock) return giveUp(RestoreOutcome::Busy);
  if (!ReadIndex()) return giveUp(RestoreOutcome::IndexUnreadable);
  const auto entry = Find(wanted);
  // The entry may have been restored or removed by another program meanwhile.
  if (entry == index_.end()) return giveUp(RestoreOutcome::NotInQuarantine);
  // Changed since it was compared (or asked about): the answer was about another file.
  if (!(MarkOf(destination) == there)) return giveUp(RestoreOutcome::DestinationDiffers);
  if (same) {
    // The same bytes are already in place, so the restored copy is just dropped.
    p_.files.DeleteFile(incoming);
  } else if (!(there.exists ? p_.files.ReplaceFile(incoming, destination)
                            : p_.files.MoveFile(incoming, destination))) {
    // A move never replaces: a file that came meanwhile stays.
    return giveUp(!there.exists && p_.files.Exists(destination) ? RestoreOutcome::DestinationDiffers
                                                                 : RestoreOutcome::NotWritten);
  }
  index_.erase(entry);
  // The file is back. An index that cannot be saved keeps the entry and so the copy; a
  // copy that will not go stays behind under a name no entry uses.
  const bool saved = SaveQuarantineIndex();
  // An index that was not saved is read again, which brings the entry back, so NamedByAnEntry then
  // keeps the copy.
  if (!saved) ReadIndex();
  const bool shared = NamedByAnEntry(stored);
  // The lock is released before the deletion, which may retry for up to kDeleteRetryMilliseconds.
  lock.reset();
  if (saved && !shared) DeleteWithRetries(stored);
  // The file is in place, so the restore counts as done even when the copy or the index change
  // stayed behind.
  return RestoreOutcome::Restored;
}

RemoveOutcome QuarantineStore::RemoveFromQuarantine(const std::string& path) {
  // Drops every entry with this source path, compared without regard to case.
  return RemoveWhere([&](const TQFileList& e) { return EqualsNoCase(e.SourcePath, path); });
}

RemoveOutcome QuarantineStore::RemoveEntry(const TQFileList& entry) {
  bool first = true;
  // Only the first entry equal in every field is dropped; identical entries after it stay.
  return RemoveWhere([&](const TQFileList& e) {
    if (!first || !(e == entry)) return false;
    first = false;
    return true;
  });
}

RemoveOutcome QuarantineStore::RemoveWhere(const std::function<bool(const TQFileList&)>& drops) {
  const auto lock = Lock(nullptr);
  if (!lock) return RemoveOutcome::Busy;
  if (!ReadIndex()) return RemoveOutcome::IndexUnreadable;
  std::vector<std::string> copies;
  QuarantineIndex kept;
  for (const TQFileList& entry : index_) {
    if (drops(entry))
      copies.push_back(CopyOf(entry));
    else
      kept.push_back(entry);
  }
  if (copies.empty()) return RemoveOutcome::NotInQuarantine;
  index_ = std::move(kept);
  // The index is written before any copy is deleted. If it cannot be written, index_ is read back
  // and no copy is touched.
  if (!SaveQuarantineIndex()) {
    ReadIndex();
    return RemoveOutcome::IndexNotWritten;
  }
  bool firstDeleted = true;
  for (size_t i = 0; i < copies.size(); ++i) {
    const std::string& copy = copies[i];
    // A copy is left when it lies outside the store, when the store is reached through a link,
    // when it is missing, or when a kept entry still names it. A skipped copy does not count as a
    // failure.
    if (!IsInsideStore(copy) || PassesLink(folder_) || !p_.files.FileExists(copy) ||
        NamedByAnEntry(copy))
      continue;
    const bool deleted = p_.files.DeleteFile(copy);
    if (i == 0) firstDeleted = deleted;
  }
  // Only the first copy decides. With two dropped entries, the first copy deleted and the second
  // not, the outcome is Removed.
  return firstDeleted ? RemoveOutcome::Removed : RemoveOutcome::CopyKept;
}

ClearOutcome QuarantineStore::ClearQuarantine(common::MessagePump* pump) {
  ClearOutcome outcome;
  const auto lock = Lock(pump);
  if (!lock) {
    outcome.left.push_back(FileNamePart(lockFile_) + ": " + Explain(RestoreOutcome::Busy) +
                           "; nothing was deleted");
    return outcome;
  }
  // index_ is cleared first, since the index file is about to go.
  index_.clear();
  // Copies without their index are only orphans; an index without its copies would lie.
  if (p_.files.Exists(indexFile_) && !p_.files.DeleteFile(indexFile_) &&
      p_.files.Exists(indexFile_)) {
    // The index file stays, so index_ is read back from it and nothing else is deleted.
    ReadIndex();
    outcome.left.push_back(FileNamePart(indexFile_) + ": cannot be deleted; nothing was deleted");
    return outcome;
  }
  // Without a store folder there is nothing more to clear.
  if (!p_.files.Exists(folder_)) return outcome;
  if (PassesLink(folder_) || !p_.files.DirectoryExists(folder_)) {
    outcome.left.push_back(folder_ + ": not a folder of its own (a link or a file); not entered");
    return outcome;
  }
  // A folder that cannot be listed gives no report.
  const auto listing = p_.files.List(folder_ + "\\*");
  if (!listing) return outcome;
  namespace attr = platform::attr;
  for (const platform::DirEntry& e : *listing) {
    if (e.name == "." || e.name == "..") continue;
    // Only plain files are deleted. Links, folders and files with the hidden, system or read-only
    // attribute are reported and left.
    if (e.attributes & attr::ReparsePoint) {
      outcome.left.push_back(e.name + ": a link; not followed");
    } else if (e.IsDirectory()) {
      outcome.left.push_back(e.name + ": a folder; not entered");
    } else if (e.attributes & (attr::Hidden | attr::System | attr::ReadOnly)) {
      outcome.left.push_back(e.name + ": hidden, system or read-only; not made by the quarantine");
    } else {
      const std::string path = folder_ + "\\" + e.name;
      if (p_.files.DeleteFile(path)) continue;
      // The error text is taken right after the failed deletion, before the next call can change
      // it. A file that is gone by then is not reported.
      const std::string why = p_.files.LastErrorText();
      if (p_.files.Exists(path))
        outcome.left.push_back(e.name + ": cannot be deleted" + (why.empty() ? "" : " (" + why + ")"));
    }
  }
  return outcome;
}

}  // namespace morvanta::remedy
