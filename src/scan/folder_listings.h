// The file presence tests and wildcard listings of one scan, answered from one listing of
// each folder the scan tests often: every test of a missing name costs the system a search
// of the folder (two, with the open that follows), and a scan tests thousands of names in
// a few folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files.h"

namespace morvanta::scan {

struct FolderListingLimits {
  // A folder is listed at its this-many-th test; the tests before go to the system. Listing
  // a folder costs about as much as three to six tests of names in it, more for bigger
  // folders (measured under Wine), so a folder tested once or twice is never listed and
  // one tested often costs little more than its listing. A wildcard listing costs as much
  // as the whole listing: the folder is listed at once.
  size_t listFromTest = 4;
  // The names kept over all listings (about 250 bytes each with their folded forms and
  // look-up); the folder used longest ago goes first. A folder holding more is never kept.
  size_t mostNames = 100000;
  // The folders counted at a time; the counts start again when there are more.
  size_t mostFolders = 20000;
};

// Kept for one scan, never longer: what the scan changes (a process it ends may take its
// files with it) or others change meanwhile is seen only after Forget().
class FolderListings {
 public:
  explicit FolderListings(platform::Files& files, FolderListingLimits limits = {});

  // The answer of scan::IsFilePresent(files, path). A name a listing cannot show the way the
  // system opens it (wildcards, "." or "..", blanks or dots at the end, 8.3 names, streams,
  // device names, a relative path) or a folder that could not be listed whole is asked of
  // the system.
  bool IsFilePresent(const std::string& path);
  // The answer of files.DirectoryExists(path), by the same rules.
  bool DirectoryExists(const std::string& path);
  // What files.ListFolder(pattern) lists, in the same order. Only a name with one "*"
  // among plain characters is matched here (against the names and their 8.3 names);
  // anything else is listed by the system.
  platform::Listing ListFolder(const std::string& pattern);
  // Drops every listing kept.
  void Forget();

  platform::Files& Files() { return files_; }

  // What the listings saved: folders listed, tests and listings answered from them, and
  // those passed to the system.
  struct Tally {
    uint64_t listings = 0;
    uint64_t answered = 0;
    uint64_t asked = 0;
  };
  const Tally& Counts() const { return tally_; }

 private:
  struct Folder {
    enum class State { Counting, Listed, Missing, Unlistable };
    State state = State::Counting;
    size_t tests = 0;
    uint64_t lastUse = 0;
    std::vector<platform::DirEntry> entries;  // in listing order
    std::vector<std::string> folded;          // each entry's name, then 8.3 name, folded
    // An entry's folded name: its index, or kSeveral for names that differ in case alone.
    std::unordered_map<std::string, size_t> byName;
  };
  static constexpr size_t kSeveral = static_cast<size_t>(-1);

  // What the listing of a path's folder says of its name.
  struct Found {
    enum class Kind { Ask, Absent, Entry };
    Kind kind = Kind::Ask;  // Ask: the listing cannot tell, the system must
    const platform::DirEntry* entry = nullptr;
    bool slash = false;  // the path ends in a backslash
  };
  Found Look(const std::string& path);
  // The folder a test of `folder` may be answered from; nothing when the system must answer.
  Folder* Answering(const std::string& folder, bool listNow = false);
  void MakeRoom(size_t names);
  bool Ask(const std::string& path);

  platform::Files& files_;
  const FolderListingLimits limits_;
  std::unordered_map<std::string, Folder> folders_;  // by the folder's folded path
  size_t names_ = 0;
  uint64_t clock_ = 0;
  Tally tally_;
};

}  // namespace morvanta::scan
