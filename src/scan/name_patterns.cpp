/*
 * Turns a database path whose file name holds a pattern into a list of matching paths joined by
 * ";". MatchNamePattern chooses the matcher by the first of four markers found in the name: "<>",
 * "&", "?" and "randomA". Most matchers compare against the paths of the running objects, which
 * RunningObjects::ResolvedPath resolves once per line and caches. The charset matcher with a stem,
 * and the sibling test of the random-suffix matcher, use the file system through FolderListings
 * when one is given and directly otherwise.
 */
#include "scan/name_patterns.h"

#include "scan/walker.h"

#include <exception>

#include "platform/text.h"
#include "platform/types.h"
#include "scan/path_tokens.h"
#include "scan/text_fields.h"
#include "scan/walker.h"

namespace morvanta::scan {

// index must be below List().size(). An empty result means the line could not be resolved, and
// every caller skips such lines.
std::string RunningObjects::ResolvedPath(platform::Platform& platform, size_t index) {
  const auto& lines = List();
  // Resizing keeps the slots of lines that stayed in place; new slots are filled on first use.
  if (resolved_.size() != lines.size()) resolved_.resize(lines.size());
  auto& entry = resolved_[index];
  // Lines move when the list changes: a slot answers only for the line it was worked out for.
  if (entry.first != lines[index]) entry = {lines[index], ResolveCommandPath(platform, lines[index])};
  return entry.second;
}

namespace {

using platform::AsciiLower;

// Example: RemoveFirst("abcab", "ab") gives "cab"; an empty or absent part leaves the text
// unchanged.
std::string RemoveFirst(const std::string& text, const std::string& part) {
  size_t at = text.find(part);
  if (part.empty() || at == std::string::npos) return text;
  return text.substr(0, at) + text.substr(at + part.size());
}

// Both sides come from FolderPart, so they have the same form and differ only in letter case.
bool SameFolder(const std::string& path, const std::string& folder) {
  return platform::EqualsNoCase(platform::FolderPart(path), folder);
}

// Only the text before "<>" is compared: for "upd<>.exe" the stem is "upd". The cheap,
// case-sensitive test on the raw line runs first, so a line is resolved only when it already holds
// the stem.
MatchList MatchDiamond(platform::Platform& platform, RunningObjects& objects,
                       const std::string& name, const std::string& folder) {
  MatchList result;
  const std::string stem = name.substr(0, name.find("<>"));
  if (stem.empty()) return result;
  const auto& lines = objects.List();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!platform::Contains(lines[i], stem)) continue;
    const std::string resolved = objects.ResolvedPath(platform, i);
    if (resolved.empty()) continue;
    if (platform::ContainsNoCase(resolved, stem) && SameFolder(resolved, folder))
      result += resolved + ";";
  }
  return result;
}

// The name is stem + "&" + spec. Trace of "ab&01!.exe": the mask is "ab*.exe", and the listed
// "ab10.exe" loses "ab" to become the candidate "10.exe". That candidate matches spec "01!.exe",
// giving folder + "ab10.exe". Without a stem, each running object's file name is tested and joined
// to the pattern's folder.
MatchList MatchCharset(platform::Platform& platform, RunningObjects& objects,
                       const std::string& name, const std::string& folder,
                       FolderListings* listings) {
  MatchList result;
  size_t amp = name.find('&');
  const std::string stem = name.substr(0, amp);
  const std::string spec = name.substr(amp + 1);
  if (!stem.empty()) {
    const std::string plain = ReplaceAll(name, "!", "");
    size_t dot = plain.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : plain.substr(dot);
    const std::string lowerStem = AsciiLower(stem);
    const std::string pattern = folder + stem + "<>" + extension;
    const MatchList listed = listings ? WildcardListing(*listings, pattern)
                                      : WildcardListing(platform.files, pattern);
    for (const auto& path : SplitMatchList(listed)) {
      std::string candidate = RemoveFirst(AsciiLower(platform::FileNamePart(path)), lowerStem);
      if (CharsetCandidateMatches(spec, candidate)) result += folder + stem + candidate + ";";
    }
    return result;
  }
  for (size_t i = 0; i < objects.List().size(); ++i) {
    const std::string resolved = objects.ResolvedPath(platform, i);
    if (resolved.empty()) continue;
    std::string candidate = AsciiLower(platform::FileNamePart(resolved));
    if (CharsetCandidateMatches(spec, candidate)) result += folder + candidate + ";";
  }
  return result;
}

MatchList MatchOrderedParts(platform::Platform& platform, RunningObjects& objects,
                            const std::string& name, const std::string& folder) {
  MatchList result;
  std::vector<std::string> parts;
  for (int i = 0, n = FieldCount(name, '?'); i < n; ++i) {
    parts.push_back(platform::FoldCase(Field(name, i, '?')));
    if (parts.back().empty()) return result;
  }
  if (parts.empty()) return result;
  for (size_t i = 0; i < objects.List().size(); ++i) {
    const std::string resolved = objects.ResolvedPath(platform, i);
    if (resolved.empty()) continue;
    const std::string fileName = platform::FoldCase(platform::FileNamePart(resolved));
    size_t previous = 0;
    bool matches = true;
    for (const auto& part : parts) {
      size_t at = fileName.find(part);
      if (at == std::string::npos || at < previous) {
        matches = false;
        break;
      }
      previous = at;
    }
    if (matches && SameFolder(resolved, folder)) result += resolved + ";";
  }
  return result;
}

// For "abcda.exe" the marker is "a.exe", found at 4, and the sibling is the same lower-cased path
// with "a.exe" replaced by ".exe". A name like "xa.exe" is passed over because fewer than three
// characters precede the marker.
MatchList MatchRandomSuffix(platform::Platform& platform, RunningObjects& objects,
                            const std::string& folder, FolderListings* listings) {
  MatchList result;
  for (size_t i = 0; i < objects.List().size(); ++i) {
    const std::string resolved = objects.ResolvedPath(platform, i);
    if (resolved.empty()) continue;
    const std::string fileName = AsciiLower(platform::FileNamePart(resolved));
    size_t dot = fileName.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    const std::string marked = "a" + extension;
    size_t at = fileName.find(marked);
    // At least three characters stand before the extra "a".
    if (at == std::string::npos || at < 3) continue;
    const std::string sibling = ReplaceAll(AsciiLower(resolved), marked, extension);
    if (!(listings ? listings->IsFilePresent(sibling) : IsFilePresent(platform.files, sibling)))
      continue;
    if (SameFolder(resolved, folder)) result += resolved + ";";
    result += resolved + ";" + sibling + ";";
  }
  return result;
}

}  // namespace

// One path per ";"-separated field, in list order.
std::vector<std::string> SplitMatchList(const MatchList& list) {
  std::vector<std::string> paths;
  for (int i = 0, n = FieldCount(list, ';'); i < n; ++i) paths.push_back(Field(list, i, ';'));
  return paths;
}

namespace {

// Each name is joined to the mask's folder. Directories and entries whose last-write time
// ToLocalDosDateTime rejects are left out. *failure is written only for an incomplete listing of a
// folder that exists.
MatchList ListedFiles(platform::Files& files, const std::string& mask,
                      const platform::Listing& listing, std::string* failure) {
  const std::string folder = platform::FolderPart(mask);
  MatchList result;
  // A folder that is not there holds nothing; one that could not be listed may.
  if (failure && !listing.Complete() && listing.end != platform::Listing::End::NotFound)
    *failure = ListingFailure(listing);
  for (const auto& entry : listing.entries) {
    if (entry.IsDirectory()) continue;
    if (!files.ToLocalDosDateTime(entry.lastWrite)) continue;
    result += folder + entry.name + ";";
  }
  return result;
}

// Only the first "<>" becomes "*".
std::string MaskOf(const std::string& pathWithDiamond) {
  std::string mask = pathWithDiamond;
  size_t diamond = mask.find("<>");
  if (diamond != std::string::npos) mask.replace(diamond, 2, "*");
  return mask;
}

}  // namespace

MatchList WildcardListing(platform::Files& files, const std::string& pathWithDiamond,
                          std::string* failure) {
  const std::string mask = MaskOf(pathWithDiamond);
  return ListedFiles(files, mask, files.ListFolder(mask), failure);
}

// Gives the same list as the overload above, but lists through the scan's kept folder listings.
MatchList WildcardListing(FolderListings& listings, const std::string& pathWithDiamond,
                          std::string* failure) {
  const std::string mask = MaskOf(pathWithDiamond);
  return ListedFiles(listings.Files(), mask, listings.ListFolder(mask), failure);
}

// Field 0 of spec is the allowed character set, and fields 1 onward are literals. Each literal's
// first occurrence in the candidate must start after the previous literal's, and an empty literal
// fails. Once the literals are removed, every remaining character must be in the set, so a
// candidate made only of literals matches.
bool CharsetCandidateMatches(const std::string& spec, const std::string& candidate) {
  std::string rest = candidate;
  std::string set = spec;
  size_t previous = 0;  // 1-based position of the previous literal; 0 before the first
  for (int i = 1, n = FieldCount(spec, '!'); i < n; ++i) {
    const std::string literal = Field(spec, i, '!');
    size_t at = literal.empty() ? std::string::npos : candidate.find(literal);
    if (at == std::string::npos || at + 1 <= previous) return false;
    previous = at + 1;
    rest = RemoveFirst(rest, literal);
    set = RemoveFirst(set, literal);
  }
  set = ReplaceAll(set, "!", "");
  for (char c : rest)
    if (set.find(c) == std::string::npos) return false;
  return true;
}

// The markers are tried in a fixed order, so a name holding both "<>" and "&" is matched as a
// diamond. A name with no marker, or an exception from any matcher, gives an empty list.
MatchList MatchNamePattern(platform::Platform& platform, RunningObjects& objects,
                           const std::string& path, FolderListings* listings) {
  try {
    const std::string name = platform::FileNamePart(path);
    const std::string folder = platform::FolderPart(path);
    if (platform::Contains(name, "<>")) return MatchDiamond(platform, objects, name, folder);
    if (platform::Contains(name, "&")) return MatchCharset(platform, objects, name, folder, listings);
    if (platform::Contains(name, "?")) return MatchOrderedParts(platform, objects, name, folder);
    if (platform::Contains(name, "randomA")) return MatchRandomSuffix(platform, objects, folder, listings);
    return "";
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace morvanta::scan
