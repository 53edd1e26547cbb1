/*
 * Simulates a Windows file system in memory. Every file, folder and link is a Node in one map
 * keyed by the case-folded full path, so each spelling of a path finds the same node, and a
 * contiguous range of keys holds a folder's contents. Paths are first made absolute and normalized
 * by Lexical, then led through folder links by ThroughLinks. Opened follows file links to the node
 * an open reaches, and Shown picks the node a listing reports. Open files and mappings count
 * themselves into their node's readers and writers, which delete, move and replace consult. One
 * recursive mutex, shared with the handles, guards the map and these counts.
 */
#include "platform/fake/fake_files.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

namespace morvanta::platform::fake {
namespace {

// 2026-01-01 00:00:00 UTC as a file time: the fake clock's start.
constexpr FileTime kDefaultClock = 134116992000000000ULL;

// Expects a path Lexical produced, in which a drive root is exactly three characters, "X:\".
bool IsDriveRoot(const std::string& full) { return full.size() == 3 && full[1] == ':'; }

// The parent of "C:\a" is "C:\", with the root's backslash kept. The parent of a root is the root
// itself, which MakeFolders uses to stop.
std::string ParentOf(const std::string& full) {
  size_t slash = full.find_last_of('\\');
  if (slash == std::string::npos) return "";
  if (slash == 2) return full.substr(0, 3);  // "C:\"
  return full.substr(0, slash);
}

std::string NameOf(const std::string& full) {
  size_t slash = full.find_last_of('\\');
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

// The key of a full path in the node map: every spelling of it in other letter case shares it.
std::string Key(const std::string& full) { return FoldCase(full); }

// FindFirstFile masks: '*' any run, '?' one UTF-16 code unit (a character beyond U+FFFF
// takes two), without regard to case; "*.*" is all.
bool MaskMatches(const std::string& mask, const std::string& name) {
  // Both "*" and "*.*" match any name, including one without a dot.
  if (mask == "*" || mask == "*.*") return true;
  const std::u16string m = Utf8ToUtf16(FoldCase(mask)), n = Utf8ToUtf16(FoldCase(name));
  // Greedy matching with one backtrack point: after a mismatch following a '*', the star swallows
  // one more code unit and matching resumes. Worked: for "*.txt" against "a.txt", the star is
  // first taken as empty, '.' fails on 'a', the star then takes "a", and ".txt" matches unit by
  // unit.
  size_t mi = 0, ni = 0, starM = std::u16string::npos, starN = 0;
  while (ni < n.size()) {
    if (mi < m.size() && (m[mi] == u'?' || m[mi] == n[ni])) {
      ++mi;
      ++ni;
    } else if (mi < m.size() && m[mi] == u'*') {
      starM = mi++;
      starN = ni;
    } else if (starM != std::u16string::npos) {
      mi = starM + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == u'*') ++mi;
  return mi == m.size();
}

// The longest name of one folder or file, and of a whole path in its "\\?\" form, in the
// UTF-16 code units the system counts.
constexpr size_t kLongestName = 255;
constexpr size_t kLongestPath = 32767;
constexpr size_t kLongPathPrefix = 4;

// Characters no name may hold; '?' and '*' only stand for others in a listing's pattern.
bool IsRefusedInName(char c) {
  // strchr also finds the string's terminating NUL, so a zero byte is refused as well.
  return (c >= 1 && c <= 31) || std::strchr("<>:\"|?*", c) != nullptr;
}

// An open handle on one node. Reads and writes go straight to the node's shared bytes at the
// handle's own position, so two handles see each other's writes. While it lives, the handle holds
// a reader or writer count and, for OpenExclusive, the node's exclusive flag.
class FakeFile : public File {
 public:
  // Made while the files' lock is held.
  FakeFile(std::shared_ptr<FakeFiles::Node> node, bool writer, uint64_t position, FileTime now,
           std::shared_ptr<FakeFiles::FreeSpace> space, std::shared_ptr<std::recursive_mutex> mutex,
           bool exclusive = false)
      : node_(std::move(node)), writer_(writer), position_(position), now_(now),
        space_(std::move(space)), mutex_(std::move(mutex)), exclusive_(exclusive) {
    (writer_ ? node_->writers : node_->readers)++;
    if (exclusive_) node_->exclusive = true;
  }
  // The destructor takes the lock itself because a handle may be released outside any FakeFiles
  // call.
  ~FakeFile() override {
    std::lock_guard<std::recursive_mutex> lock(*mutex_);
    (writer_ ? node_->writers : node_->readers)--;
    if (exclusive_) node_->exclusive = false;
  }

  size_t Read(void* buffer, size_t count) override {
    std::lock_guard<std::recursive_mutex> lock(*mutex_);
    if (position_ >= node_->data.size()) return 0;
    // A read stops at the end of the data: at size 10 and position 8, a 5-byte read returns 2.
    size_t n = std::min<uint64_t>(count, node_->data.size() - position_);
    std::memcpy(buffer, node_->data.data() + position_, n);
    position_ += n;
    return n;
  }

  bool Write(const void* data, size_t count) override {
    std::lock_guard<std::recursive_mutex> lock(*mutex_);
    if (!writer_) return false;
    // Only bytes past the current end draw on free space: writing 4 bytes at position 8 of a
    // 10-byte file grows it by 2. When a limit is set, a write that would exceed it fails whole
    // and changes nothing.
    const uint64_t growth =
        position_ + count > node_->data.size() ? position_ + count - node_->data.size() : 0;
    if (space_->bytes) {
      if (growth > *space_->bytes) return false;  // the disk is full
      *space_->bytes -= growth;
    }
    if (position_ + count > node_->data.size()) node_->data.resize(position_ + count);
    if (count) std::memcpy(node_->data.data() + position_, data, count);
    position_ += count;
    // The write time is the fake clock as it stood when the handle was opened.
    node_->lastWrite = now_;
    return true;
  }

  // Seeking past the end is allowed: a later Read there returns 0, and a later Write fills the gap
  // with zero bytes through resize.
  bool Seek(uint64_t position) override {
    position_ = position;
    return true;
  }

  uint64_t Size() override {
    std::lock_guard<std::recursive_mutex> lock(*mutex_);
    return node_->data.size();
  }

 private:
  std::shared_ptr<FakeFiles::Node> node_;
  bool writer_;
  uint64_t position_;
  FileTime now_;
  std::shared_ptr<FakeFiles::FreeSpace> space_;
  std::shared_ptr<std::recursive_mutex> mutex_;
  bool exclusive_;
};

// A read-only view holding a copy of the node's bytes taken at mapping time. It counts as a
// reader, so the file cannot be deleted, moved or replaced while it is mapped.
class FakeMapping : public MappedFile {
 public:
  // Made while the files' lock is held.
  FakeMapping(std::shared_ptr<FakeFiles::Node> node, std::shared_ptr<std::recursive_mutex> mutex)
      : node_(std::move(node)), mutex_(std::move(mutex)), bytes_(node_->data) {
    node_->readers++;
  }
  ~FakeMapping() override {
    std::lock_guard<std::recursive_mutex> lock(*mutex_);
    node_->readers--;
  }
  const uint8_t* Data() const override { return bytes_.data(); }
  size_t Size() const override { return bytes_.size(); }

 private:
  std::shared_ptr<FakeFiles::Node> node_;
  std::shared_ptr<std::recursive_mutex> mutex_;
  std::vector<uint8_t> bytes_;  // a snapshot: later writes do not move the view's memory
};

}  // namespace

// The machine starts with drive C: and the fake clock at its default.
FakeFiles::FakeFiles() : clock_(kDefaultClock) { AddDrive("C:"); }

// Lexical reads the current directory and ThroughLinks reads the map, so both run under the lock.
std::string FakeFiles::FullPath(const std::string& path) const {
  const auto lock = Lock();
  return ThroughLinks(Lexical(path));
}

// Turns any spelling into "X:\a\b" form. The drive letter is upper-cased, a root-relative path
// gets the current drive, and a relative path gets the current directory in front.
std::string FakeFiles::Lexical(const std::string& path) const {
  std::string p = path;
  std::replace(p.begin(), p.end(), '/', '\\');
  if (p.size() >= 2 && p[1] == ':') {
    p[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
    if (p.size() == 2 || p[2] != '\\') p.insert(2, "\\");  // "C:x" is taken as "C:\x"
  } else if (!p.empty() && p[0] == '\\') {
    p = currentDirectory_.substr(0, 2) + p;
  } else {
    std::string base = currentDirectory_;
    if (base.back() != '\\') base += '\\';
    p = base + p;
  }
  // Collapse doubled separators and resolve "." and "..".
  std::vector<std::string> parts;
  // Splits the path after "X:\". A ".." drops the last kept part and stops at the root, while
  // empty parts and "." vanish. Worked: "c:/a//b/./../c" becomes "C:\a\c".
  for (size_t start = 3; start <= p.size();) {
    size_t end = p.find('\\', start);
    if (end == std::string::npos) end = p.size();
    const std::string part = p.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      // Windows drops blanks and dots at the end of a name: "a.exe " opens "a.exe".
      size_t keep = part.find_last_not_of(" .");
      // A part made only of dots and blanks, such as "...", is dropped entirely.
      if (keep != std::string::npos) parts.push_back(part.substr(0, keep + 1));
    }
    start = end + 1;
  }
  std::string full = p.substr(0, 3);
  for (size_t i = 0; i < parts.size(); ++i) full += (i ? "\\" : "") + parts[i];
  return full;
}

// Walks the path's folders from the left. At the first folder link it swaps that prefix for the
// link's target and starts over, at most 32 times, so chains resolve and cycles end. Worked:
// "C:\L\x" with L linked to "D:\t" becomes "D:\t\x".
std::string FakeFiles::ThroughLinks(std::string full) const {
  // A folder link on the way leads into its target, as the system's path lookup does; the
  // last name is left alone, so a link itself is still the link.
  if (!madeLinks_) return full;
  for (int hops = 0; hops < 32; ++hops) {
    bool followed = false;
    for (size_t slash = full.find('\\', 3); slash != std::string::npos;
         slash = full.find('\\', slash + 1)) {
      auto it = nodes_.find(Key(full.substr(0, slash)));
      if (it == nodes_.end()) break;  // nothing below a missing folder
      if (it->second->linkTarget.empty()) continue;
      full = it->second->linkTarget + full.substr(slash);
      followed = true;
      break;
    }
    if (!followed) break;
  }
  return full;
}

// Returns the node a normalized path names, without following a link at the last name.
std::shared_ptr<FakeFiles::Node> FakeFiles::Find(const std::string& path) const {
  if (path.empty()) return nullptr;
  auto it = nodes_.find(Key(FullPath(path)));
  if (it == nodes_.end()) return nullptr;
  // A name followed by a separator names a folder; Windows finds no file as "x.exe\".
  const char last = path.back();
  if ((last == '\\' || last == '/') && !it->second->directory) return nullptr;
  return it->second;
}

// Follows file links to the node an open reaches; a folder or a plain file stops the walk. A
// target that does not exist, or a chain longer than 32 hops, gives null.
std::shared_ptr<FakeFiles::Node> FakeFiles::Opened(std::shared_ptr<Node> node) const {
  for (int hops = 0; node && !node->directory && !node->linkTarget.empty(); ++hops) {
    if (hops == 32) return nullptr;
    auto it = nodes_.find(Key(FullPath(node->linkTarget)));
    node = it == nodes_.end() ? nullptr : it->second;
  }
  return node;
}

// A marked link is shown as itself. An unmarked one shows its target's attributes, size and time,
// or itself when the target is gone.
const FakeFiles::Node& FakeFiles::Shown(const std::shared_ptr<Node>& node) const {
  if (node->marked || node->linkTarget.empty()) return *node;
  const auto target = Opened(node);
  return target ? *target : *node;
}

// Null for a drive root, and also when the parent is a file or missing.
std::shared_ptr<FakeFiles::Node> FakeFiles::FindParentFolder(const std::string& full) const {
  if (IsDriveRoot(full)) return nullptr;
  auto parent = Find(ParentOf(full));
  return parent && parent->directory ? parent : nullptr;
}

// Keys sort so that a folder's descendants follow "folder\" directly, so finding one key with that
// prefix is enough.
bool FakeFiles::HasChildren(const std::string& full) const {
  std::string prefix = Key(full);
  if (prefix.back() != '\\') prefix += '\\';
  auto it = nodes_.lower_bound(prefix);
  return it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// Checks the whole path's UTF-16 length plus the four-unit long-path prefix, then checks each name
// between backslashes. The first fault found becomes LastError, which is left untouched on
// success. Worked: a 255-unit name passes, while 256 units gives kNameTooLong.
bool FakeFiles::CanName(const std::string& full) {
  const char* error = nullptr;
  if (Utf8ToUtf16(full).size() + kLongPathPrefix > kLongestPath) error = kNameTooLong;
  for (size_t start = 3, end = start; !error && end <= full.size(); ++end) {  // after "C:\"
    if (end < full.size() && full[end] != '\\') continue;
    const std::string name = full.substr(start, end - start);
    if (std::any_of(name.begin(), name.end(), IsRefusedInName))
      error = kBadName;
    else if (Utf8ToUtf16(name).size() > kLongestName)
      error = kNameTooLong;
    start = end + 1;
  }
  if (error) LastError() = error;
  return error == nullptr;
}

void FakeFiles::AddDrive(const std::string& letterColon) {
  const auto lock = Lock();
  auto node = std::make_shared<Node>();
  node->path = FullPath(letterColon + "\\");
  node->directory = true;
  node->attributes = attr::Directory;
  nodes_[Key(node->path)] = node;
}

// Creates missing ancestors first by recursion, then the folder itself. A path that already
// exists, even as a file, stops the recursion there.
void FakeFiles::MakeFolders(const std::string& path) {
  const auto lock = Lock();
  std::string full = FullPath(path);
  if (Find(full)) return;
  const std::string parent = ParentOf(full);
  if (parent == full) return;  // the root of a drive the machine does not have
  MakeFolders(parent);
  CreateDirectory(full);
}

// The link is stored under its own name, with its target normalized at this point, and the folders
// above it are made as needed. Setting madeLinks_ turns on the walk in ThroughLinks.
void FakeFiles::MakeFolderLink(const std::string& link, const std::string& target) {
  const auto lock = Lock();
  const std::string full = FullPath(link);
  if (!CanName(full)) return;
  MakeFolders(ParentOf(full));
  auto node = std::make_shared<Node>();
  node->path = full;
  node->directory = true;
  node->attributes = attr::Directory | attr::ReparsePoint;
  node->lastWrite = clock_;
  node->linkTarget = FullPath(target);
  madeLinks_ = true;
  nodes_[Key(full)] = node;
}

// A marked link carries the reparse bit and is seen as itself by Shown and DeleteFile. An unmarked
// one passes for its target in listings, attributes, times and deletion.
void FakeFiles::MakeFileLink(const std::string& link, const std::string& target, bool marked) {
  const auto lock = Lock();
  const std::string full = FullPath(link);
  if (!CanName(full)) return;
  MakeFolders(ParentOf(full));
  auto node = std::make_shared<Node>();
  node->path = full;
  node->attributes = marked ? attr::Archive | attr::ReparsePoint : attr::Archive;
  node->lastWrite = clock_;
  node->linkTarget = FullPath(target);
  node->marked = marked;
  madeLinks_ = true;
  nodes_[Key(full)] = node;
}

// Marks the node so that opens, mappings and listings of it fail with access denied.
void FakeFiles::DenyAccess(const std::string& path) {
  const auto lock = Lock();
  if (auto node = Find(path)) node->denied = true;
}

// A listing of this folder stops after this many entries, "." and ".." included, and reports a
// network error.
void FakeFiles::BreakListing(const std::string& folder, size_t entries) {
  const auto lock = Lock();
  if (auto node = Find(folder)) node->breaksAfter = entries;
}

// Writes content without a handle, so it ignores open counts, read-only and free space. An
// existing node is reused, so open handles see the new bytes.
void FakeFiles::PutFile(const std::string& path, const std::string& content) {
  const auto lock = Lock();
  std::string full = FullPath(path);
  if (!CanName(full)) return;
  MakeFolders(ParentOf(full));
  auto node = Find(full);
  if (!node) {
    node = std::make_shared<Node>();
    node->path = full;
    nodes_[Key(full)] = node;
  }
  node->data.assign(content.begin(), content.end());
  node->lastWrite = clock_;
}

// The pattern's last name becomes the mask and the rest the folder. A pattern that is itself a
// drive root gives an empty listing with its default end.
Listing FakeFiles::ListFolder(const std::string& pattern) {
  const auto lock = Lock();
  Listing listing;
  std::string full = FullPath(pattern);
  if (IsDriveRoot(full)) return listing;
  std::string folder = ParentOf(full), mask = NameOf(full);
  auto dir = Find(folder);
  // A listing through a folder link is the target's (a few hops at most, as the system's).
  for (int hops = 0; dir && !dir->linkTarget.empty() && hops < 32; ++hops) {
    folder = dir->linkTarget;
    dir = Find(folder);
  }
  // A folder link still unresolved after 32 hops counts as not found, as do a file and a missing
  // folder.
  if (!dir || !dir->directory || !dir->linkTarget.empty()) {
    listing.end = Listing::End::NotFound;
    listing.code = 3;  // ERROR_PATH_NOT_FOUND
    listing.reason = kPathNotFound;
    return listing;
  }
  if (dir->denied) {
    listing.end = Listing::End::Denied;
    listing.code = 5;  // ERROR_ACCESS_DENIED
    listing.reason = kAccessDenied;
    return listing;
  }
  std::vector<DirEntry>& entries = listing.entries;
  // Only folders below a root list "." and "..", and each only when the mask matches it.
  if (!IsDriveRoot(folder)) {
    for (const char* dots : {".", ".."})
      if (MaskMatches(mask, dots)) entries.push_back({dots, attr::Directory, 0, dir->lastWrite, ""});
  }
  std::string prefix = Key(folder);
  if (prefix.back() != '\\') prefix += '\\';
  // Walks the map range whose keys begin with "folder\" and keeps direct children only, in
  // folded-key order. Sizes and attributes come from Shown.
  for (auto it = nodes_.lower_bound(prefix);
       it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    // Neither the root itself (whose key is the prefix) nor what lies deeper.
    if (it->first.size() == prefix.size()) continue;
    if (it->first.find('\\', prefix.size()) != std::string::npos) continue;
    const Node& n = Shown(it->second);
    std::string name = NameOf(it->second->path);
    if (!MaskMatches(mask, name)) continue;
    entries.push_back({name, n.attributes, n.directory ? 0 : n.data.size(), n.lastWrite, ""});
  }
  // Worked: a limit of 3 on a folder holding two files plus the dots keeps 3 of the 4 entries and
  // reports Broken. A folder with no more entries than the limit lists fully.
  if (dir->breaksAfter && *dir->breaksAfter < entries.size()) {
    entries.resize(*dir->breaksAfter);
    listing.end = Listing::End::Broken;
    listing.code = 64;  // ERROR_NETNAME_DELETED
    listing.reason = kNetworkGone;
  }
  return listing;
}

// An unmarked link reports its target's attributes; a marked link reports its own, including the
// reparse bit.
std::optional<uint32_t> FakeFiles::GetAttributes(const std::string& path) {
  const auto lock = Lock();
  auto node = Find(path);
  if (!node) return std::nullopt;
  return Shown(node).attributes;
}

// Only the read-only, hidden, system and archive bits change; the directory and reparse bits stay.
// Clearing everything on a file stores Normal rather than zero.
bool FakeFiles::SetAttributes(const std::string& path, uint32_t attributes) {
  const auto lock = Lock();
  auto node = Find(path);
  if (!node) return false;
  uint32_t settable = attr::ReadOnly | attr::Hidden | attr::System | attr::Archive;
  node->attributes =
      (node->attributes & (attr::Directory | attr::ReparsePoint)) | (attributes & settable);
  if (node->attributes == 0) node->attributes = attr::Normal;
  return true;
}

bool FakeFiles::DeleteFile(const std::string& path) {
  const auto lock = Lock();
  auto node = Find(path);
  // The system deletes an unmarked link's target: it cannot tell the link from the file.
  if (node && !node->marked) node = Opened(node);
  // LastError is set before each check, so the check that fails leaves its own reason. A missing
  // node gives not found, and a folder gives access denied. A read-only file also gives access
  // denied, and an open file gives in use.
  LastError() = node ? kAccessDenied : kNotFound;
  if (!node || node->directory) return false;
  LastError() = node->attributes & attr::ReadOnly ? kAccessDenied : kInUse;
  if (node->readers || node->writers || (node->attributes & attr::ReadOnly)) return false;
  nodes_.erase(Key(node->path));
  return true;
}

// Fails for a bad name, for an existing node of either kind, or for a missing parent folder. No
// ancestors are made.
bool FakeFiles::CreateDirectory(const std::string& path) {
  const auto lock = Lock();
  std::string full = FullPath(path);
  if (!CanName(full) || Find(full) || !FindParentFolder(full)) return false;
  auto node = std::make_shared<Node>();
  node->path = full;
  node->directory = true;
  node->attributes = attr::Directory;
  node->lastWrite = clock_;
  nodes_[Key(full)] = node;
  return true;
}

// A drive root, a file, or a folder with anything below it stays.
bool FakeFiles::RemoveDirectory(const std::string& path) {
  const auto lock = Lock();
  auto node = Find(path);
  if (!node || !node->directory || IsDriveRoot(node->path) || HasChildren(node->path))
    return false;
  nodes_.erase(Key(node->path));
  return true;
}

// Renames a node and everything under it by rewriting each path's prefix and re-keying the node.
// An open handle on the node or anywhere below it refuses the whole move before anything changes.
bool FakeFiles::MoveFile(const std::string& from, const std::string& to) {
  const auto lock = Lock();
  auto node = Find(from);
  std::string target = FullPath(to);
  if (!node || !CanName(target) || Find(target) || !FindParentFolder(target) ||
      IsDriveRoot(node->path))
    return false;
  if (node->readers || node->writers) return false;
  std::string oldKey = Key(node->path), newKey = Key(target);
  if (newKey.rfind(oldKey + "\\", 0) == 0) return false;  // into itself
  // The node itself and everything below it; other names may sort in between.
  std::vector<std::shared_ptr<Node>> moved;
  for (auto it = nodes_.lower_bound(oldKey);
       it != nodes_.end() && it->first.compare(0, oldKey.size(), oldKey) == 0; ++it) {
    // Keys that merely share leading letters, such as "a\b2" next to "a\b", are left out: the next
    // character must be the end or a backslash.
    if (it->first == oldKey || it->first[oldKey.size()] == '\\') moved.push_back(it->second);
  }
  for (auto& n : moved) {
    if (n->readers || n->writers) return false;
  }
  const size_t oldLength = node->path.size();
  // All old keys are erased before any new one is inserted, so a new key never collides with an
  // old one still waiting to move.
  for (auto& n : moved) {
    nodes_.erase(Key(n->path));
    n->path = target + n->path.substr(oldLength);
  }
  for (auto& n : moved) nodes_[Key(n->path)] = n;
  return true;
}

// With no target this is a plain move. Otherwise the source node takes the target's path and map
// entry, and the old target node leaves the map.
bool FakeFiles::ReplaceFile(const std::string& from, const std::string& to) {
  const auto lock = Lock();
  auto source = Find(from);
  auto target = Find(to);
  if (!target) return MoveFile(from, to);
  if (!source || source->directory || target->directory) return false;
  // Open files, either one, and a read-only target cannot be replaced.
  if (source->readers || source->writers || target->readers || target->writers ||
      (target->attributes & attr::ReadOnly))
    return false;
  const std::string path = target->path;
  nodes_.erase(Key(source->path));
  source->path = path;
  nodes_[Key(path)] = source;
  return true;
}

// Copies what the source opens, following file links. An existing target that is allowed to be
// overwritten keeps its own spelling of the path.
bool FakeFiles::CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  const auto lock = Lock();
  auto source = Opened(Find(from));
  if (!source || source->directory || source->exclusive) return false;
  std::string target = FullPath(to);
  auto existing = Find(target);
  if (existing && (failIfExists || existing->directory || existing->readers ||
                   existing->writers || (existing->attributes & attr::ReadOnly)))
    return false;
  if (!CanName(target) || !FindParentFolder(target)) return false;
  // The new node starts as a copy of the source's fields, data, attributes and time included; only
  // the open counts are reset.
  auto node = std::make_shared<Node>(*source);
  node->path = existing ? existing->path : target;
  node->readers = node->writers = 0;
  nodes_[Key(node->path)] = node;
  return true;
}

// Deletes a name only where it names itself. Each folder on the way, and the name itself, is
// looked up without following links. A marked link anywhere, or a name that opens another path, is
// refused as leading elsewhere.
Removal FakeFiles::Remove(const std::string& path, WhenHeld held) {
  const auto lock = Lock();
  using Outcome = Removal::Outcome;
  const auto result = [](Outcome outcome, std::string reason) {
    Removal removal;
    removal.outcome = outcome;
    removal.reason = std::move(reason);
    return removal;
  };
  // Lexical only: the path does not pass through ThroughLinks, so a folder link on the way is
  // caught by the walk below.
  const std::string full = Lexical(path);
  // Every folder from the root down, and the name itself: no link followed, none passed.
  std::shared_ptr<Node> node;
  // Looks up "C:\a", then "C:\a\b", and so on, ending with the full path.
  for (size_t end = full.find('\\', 3);; end = full.find('\\', end + 1)) {
    const std::string part = end == std::string::npos ? full : full.substr(0, end);
    auto it = nodes_.find(Key(part));
    if (it == nodes_.end()) return result(Outcome::NotFound, "");
    const Node& n = *it->second;
    if (!n.linkTarget.empty() && n.marked) {
      return result(Outcome::LeadsElsewhere,
                     end == std::string::npos ? "it is a link" : part + " is a link");
    }
    if (end == std::string::npos) {
      node = it->second;
      break;
    }
  }
  // What the name opens must be the name itself.
  const auto opened = Opened(node);
  if (!opened) return result(Outcome::NotFound, "");
  // Worked: an unmarked file link "C:\l" to "C:\t" opens "C:\t", so removing "C:\l" reports that
  // it opens C:\t, and nothing is removed.
  if (!EqualsNoCase(opened->path, full))
    return result(Outcome::LeadsElsewhere, "it opens " + opened->path);
  if (IsDriveRoot(full)) return result(Outcome::Denied, kAccessDenied);
  if (node->directory && HasChildren(full)) return result(Outcome::NotEmpty, kNotEmpty);
  // When the caller does not ask for failure, an open node stays in place and its path is queued
  // for deletion at restart.
  if (node->readers || node->writers) {
    if (held == WhenHeld::Fail) return result(Outcome::InUse, kInUse);
    restartDeletes_.push_back(full);
    return result(Outcome::LeftForRestart, kInUse);
  }
  nodes_.erase(Key(full));
  return result(Outcome::Removed, "");
}

// Drops every queued restart deletion whose path folds to the same key, duplicates included.
void FakeFiles::ForgetRestartDelete(const std::string& path) {
  const auto lock = Lock();
  const std::string full = Key(FullPath(path));
  restartDeletes_.erase(std::remove_if(restartDeletes_.begin(), restartDeletes_.end(),
                                       [&](const std::string& p) { return Key(p) == full; }),
                        restartDeletes_.end());
}

// LastError is set before each refusal in turn, so the first failing check reports. A folder gives
// access denied, and a missing name ending in a separator gives not found. An exclusively held
// file gives in use, and a denied node gives access denied.
std::unique_ptr<File> FakeFiles::Open(const std::string& path, OpenMode mode) {
  const auto lock = Lock();
  std::string full = FullPath(path);
  auto node = Opened(Find(path));
  LastError() = kAccessDenied;
  if (node && node->directory) return nullptr;
  LastError() = kNotFound;
  if (!node && !path.empty() && (path.back() == '\\' || path.back() == '/')) return nullptr;
  if (node && node->exclusive) {
    LastError() = kInUse;
    return nullptr;
  }
  LastError() = kAccessDenied;
  if (node && node->denied) return nullptr;
  LastError() = kNotFound;
  // Reading needs an existing node and never changes it.
  if (mode == OpenMode::Read) {
    if (!node) return nullptr;
    return std::make_unique<FakeFile>(node, false, 0, clock_, space_, mutex_);
  }
  // Writing refuses a file another writer holds (in use) or a read-only one (access denied). A new
  // file needs a valid name and an existing parent folder.
  LastError() = node && node->writers ? kInUse : kAccessDenied;
  if (node && (node->writers || (node->attributes & attr::ReadOnly))) return nullptr;
  if (!node && !CanName(full)) return nullptr;
  LastError() = kPathNotFound;
  if (!node) {
    if (!FindParentFolder(full)) return nullptr;
    node = std::make_shared<Node>();
    node->path = full;
    node->lastWrite = clock_;
    nodes_[Key(full)] = node;
  }
  // Write truncates an existing file and Append starts the handle at the end. Other writing modes
  // start at 0 without truncating.
  if (mode == OpenMode::Write) {
    node->data.clear();
    node->lastWrite = clock_;
  }
  uint64_t start = mode == OpenMode::Append ? node->data.size() : 0;
  return std::make_unique<FakeFile>(node, true, start, clock_, space_, mutex_);
}

// Refuses a node that anyone holds. A missing file is first created through Open in Write mode,
// whose handle closes at once; the node is then taken with the exclusive flag, which blocks other
// opens, copies and mappings.
std::unique_ptr<File> FakeFiles::OpenExclusive(const std::string& path) {
  const auto lock = Lock();
  auto node = Find(path);
  if (node && (node->readers || node->writers)) {
    LastError() = kInUse;
    return nullptr;
  }
  if (!node && !Open(path, OpenMode::Write)) return nullptr;  // made, then taken
  node = Find(path);
  if (!node || node->directory) return nullptr;
  // Opened for reading, as the system's lock is: a read-only file can be taken too.
  return std::make_unique<FakeFile>(node, false, 0, clock_, space_, mutex_, true);
}

// Maps what the path opens. A missing file reports not found, and an exclusively held one reports
// in use. An empty, denied or folder node reports access denied.
std::unique_ptr<MappedFile> FakeFiles::MapReadOnly(const std::string& path) {
  const auto lock = Lock();
  auto node = Opened(Find(path));
  if (!node || node->directory || node->data.empty() || node->exclusive || node->denied) {
    LastError() = !node ? kNotFound : node->exclusive ? kInUse : kAccessDenied;
    return nullptr;
  }
  return std::make_unique<FakeMapping>(node, mutex_);
}

// An unmarked link reports its target's write time.
std::optional<FileTime> FakeFiles::LastWriteTime(const std::string& path) {
  const auto lock = Lock();
  auto node = Find(path);
  if (!node) return std::nullopt;
  return Shown(node).lastWrite;
}

// Converts the file time to seconds since 1970 and shifts it by the fake UTC offset. It then
// splits the result into days and seconds of day and packs the civil date and time into DOS form.
// Years outside 1980 to 2107 have no DOS form and give nothing.
std::optional<uint32_t> FakeFiles::ToLocalDosDateTime(FileTime time) {
  int64_t seconds = static_cast<int64_t>(time / 10000000ULL) - 11644473600LL;
  seconds += static_cast<int64_t>(utcOffsetMinutes_) * 60;
  // Floor division for times before 1970: -1 second gives day -1 and 86399 seconds into that day.
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  int64_t secs = seconds - days * 86400;
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
  int64_t year = yoe + era * 400 + (month <= 2);
  if (year < 1980 || year > 2107) return std::nullopt;
  // The date holds year minus 1980 from bit 9, month from bit 5 and day in the low five bits. The
  // time holds hours from bit 11, minutes from bit 5 and halved seconds in the low five bits, so
  // odd seconds round down. The date takes the high 16 bits.
  uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  uint32_t clock = static_cast<uint32_t>(((secs / 3600) << 11) | ((secs / 60 % 60) << 5) |
                                          (secs % 60 / 2));
  return date << 16 | clock;
}

}  // namespace morvanta::platform::fake
