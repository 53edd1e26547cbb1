#include "scan/folder_listings.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/text.h"
#include "scan/path_tokens.h"

namespace morvanta::scan {
namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names the system opens as a device in every folder, whatever their extension.
bool IsDeviceName(std::string_view name) {
  std::string stem = platform::AsciiUpper(std::string(name.substr(0, name.find('.'))));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (stem == device) return true;
  // COM1 to COM9 and LPT1 to LPT9, and the superscript digits newer systems take as well.
  return stem.size() >= 4 && stem.size() <= 5 &&
         (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0);
}

enum class Part { Folder, Name, Mask };

// A part of a path that a folder's listing shows as the system opens it: the system drops
// blanks and dots at the end, reads "." and ".." as moves, takes 8.3 names ("~") and
// streams (":") that no listing names, and opens devices in every folder.
bool IsPlain(std::string_view part, Part kind) {
  if (part.empty() || part.size() > 255 || part == "." || part == "..") return false;
  if (part.back() == '.' || part.back() == ' ') return false;
  for (const char c : part) {
    if (static_cast<unsigned char>(c) < 32 || std::strchr("<>:\"|?/", c) != nullptr) return false;
    if (c == '*' && kind != Part::Mask) return false;
    if (c == '~' && kind == Part::Name) return false;
  }
  return !IsDeviceName(part);
}

// "X:\folder\name" split into the folder ("X:\" for the root) and the name; false for any
// other form of path (relative, UNC, "\\?\", doubled backslashes) and for parts IsPlain
// refuses.
bool SplitPath(const std::string& path, Part last, std::string& folder, std::string& name) {
  if (path.size() < 4 || path.size() >= 32767 || path[1] != ':' || path[2] != '\\') return false;
  const char drive = path[0];
  if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return false;
  const size_t slash = path.find_last_of('\\');
  if (path[slash - 1] == '\\') return false;
  for (size_t start = 3; start < slash;) {
    const size_t end = path.find('\\', start);
    if (!IsPlain(std::string_view(path).substr(start, end - start), Part::Folder)) return false;
    start = end + 1;
  }
  folder = slash == 2 ? path.substr(0, 3) : path.substr(0, slash);
  name = path.substr(slash + 1);
  return IsPlain(name, last);
}

}  // namespace

FolderListings::FolderListings(platform::Files& files, FolderListingLimits limits)
    : files_(files), limits_(limits) {}

void FolderListings::Forget() {
  folders_.clear();
  names_ = 0;
}

bool FolderListings::Ask(const std::string& path) {
  ++tally_.asked;
  return scan::IsFilePresent(files_, path);
}

void FolderListings::MakeRoom(size_t names) {
  while (names_ + names > limits_.mostNames) {
    auto oldest = folders_.end();
    for (auto it = folders_.begin(); it != folders_.end(); ++it)
      if (it->second.state == Folder::State::Listed &&
          (oldest == folders_.end() || it->second.lastUse < oldest->second.lastUse))
        oldest = it;
    if (oldest == folders_.end()) return;
    names_ -= oldest->second.entries.size() + 1;
    folders_.erase(oldest);
  }
}

FolderListings::Folder* FolderListings::Answering(const std::string& folder, bool listNow) {
  if (folders_.size() >= limits_.mostFolders) {
    for (auto it = folders_.begin(); it != folders_.end();)
      it = it->second.state == Folder::State::Listed ? std::next(it) : folders_.erase(it);
    if (folders_.size() >= limits_.mostFolders) Forget();
  }
  Folder& f = folders_[platform::FoldCase(folder)];
  f.lastUse = ++clock_;
  switch (f.state) {
    case Folder::State::Listed:
    case Folder::State::Missing:
      return &f;
    case Folder::State::Unlistable:
      return nullptr;
    case Folder::State::Counting:
      break;
  }
  if (++f.tests < limits_.listFromTest && !listNow) return nullptr;
  platform::Listing listing = files_.ListFolder(folder + (folder.back() == '\\' ? "*" : "\\*"));
  ++tally_.listings;
  // Nothing is found in a folder that is not there (nor in a file named as one).
  if (listing.end == platform::Listing::End::NotFound) {
    f.state = Folder::State::Missing;
    return &f;
  }
  // What a listing refused or broken off does not show is asked of the system.
  if (!listing.Complete() || listing.entries.size() >= limits_.mostNames) {
    f.state = Folder::State::Unlistable;
    return nullptr;
  }
  MakeRoom(listing.entries.size() + 1);
  f.entries = std::move(listing.entries);
  f.folded.reserve(2 * f.entries.size());
  for (size_t i = 0; i < f.entries.size(); ++i) {
    const platform::DirEntry& entry = f.entries[i];
    f.folded.push_back(platform::FoldCase(entry.name));
    f.folded.push_back(entry.shortName.empty() ? std::string() : platform::FoldCase(entry.shortName));
    const auto [it, added] = f.byName.emplace(f.folded[2 * i], i);
    if (!added) it->second = kSeveral;
  }
  names_ += f.entries.size() + 1;
  f.state = Folder::State::Listed;
  return &f;
}

FolderListings::Found FolderListings::Look(const std::string& path) {
  Found found;
  std::string folder, name;
  // "name\" is looked for as "name"; what a file's path with a backslash after it gives
  // differs between systems, and is asked.
  found.slash = path.size() > 4 && path.back() == '\\';
  if (!SplitPath(found.slash ? path.substr(0, path.size() - 1) : path, Part::Name, folder, name))
    return found;
  const Folder* f = Answering(folder);
  if (!f) return found;
  if (f->state == Folder::State::Missing) {
    found.kind = Found::Kind::Absent;
    return found;
  }
  const bool ascii = IsAscii(name);
  const auto it = f->byName.find(platform::FoldCase(name));
  if (it == f->byName.end()) {
    // ASCII letters compare alike everywhere; other scripts by the volume's own table,
    // which may take more as the same than the system's mapping says.
    if (ascii) found.kind = Found::Kind::Absent;
    return found;
  }
  if (it->second == kSeveral) return found;  // the system picks one of them
  const platform::DirEntry& entry = f->entries[it->second];
  if (ascii ? !IsAscii(entry.name) : entry.name != name) return found;
  // A link answers for what it leads to.
  if (entry.attributes & platform::attr::ReparsePoint) return found;
  found.kind = Found::Kind::Entry;
  found.entry = &entry;
  return found;
}

bool FolderListings::IsFilePresent(const std::string& path) {
  const Found found = Look(path);
  if (found.kind == Found::Kind::Ask || (found.kind == Found::Kind::Entry &&
                                         !found.entry->IsDirectory() && found.slash))
    return Ask(path);
  ++tally_.answered;
  // Present as a file, whatever its size; a folder does not open as one.
  return found.kind == Found::Kind::Entry && !found.entry->IsDirectory();
}

bool FolderListings::DirectoryExists(const std::string& path) {
  const Found found = Look(path);
  if (found.kind == Found::Kind::Ask || (found.kind == Found::Kind::Entry &&
                                         !found.entry->IsDirectory() && found.slash)) {
    ++tally_.asked;
    return files_.DirectoryExists(path);
  }
  ++tally_.answered;
  return found.kind == Found::Kind::Entry && found.entry->IsDirectory();
}

platform::Listing FolderListings::ListFolder(const std::string& pattern) {
  std::string folder, mask;
  const bool plain = SplitPath(pattern, Part::Mask, folder, mask) && IsAscii(mask);
  const size_t star = mask.find('*');
  // One "*" among plain characters matches alike everywhere; a "." before it (or "?",
  // "<", ">", '"') is read with the DOS rules, which differ between systems.
  const bool oneStar = star != std::string::npos && mask.find('*', star + 1) == std::string::npos &&
                       (star == 0 || mask[star - 1] != '.');
  const Folder* f = plain && oneStar ? Answering(folder, true) : nullptr;
  if (!f || f->state == Folder::State::Missing) {
    ++tally_.asked;
    return files_.ListFolder(pattern);
  }
  ++tally_.answered;
  const std::string stem = platform::FoldCase(mask.substr(0, star));
  const std::string tail = platform::FoldCase(mask.substr(star + 1));
  const auto fits = [&](const std::string& name) {
    return name.size() >= stem.size() + tail.size() && name.compare(0, stem.size(), stem) == 0 &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  platform::Listing listing;
  for (size_t i = 0; i < f->entries.size(); ++i) {
    const std::string& shortName = f->folded[2 * i + 1];
    if (fits(f->folded[2 * i]) || (!shortName.empty() && fits(shortName)))
      listing.entries.push_back(f->entries[i]);
  }
  return listing;
}

}  // namespace morvanta::scan
