/*
 * Keeps the high-water mark of the update lists taken so far and judges new lists against it.
 * Reading reuses the manifest reader and accepts only a manifest without files, and the text is
 * written in that same form. Saving first loads what is kept, raises each field separately, and
 * writes the result to a ".new" file that then replaces the kept one. The staleness helpers
 * measure a list's age by this machine's clock.
 */
#include "update/accepted_list.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include "update/manifest.h"

namespace morvanta::update {

AcceptedList ReadAcceptedList(const uint8_t* data, size_t size) {
  // A null pointer gives an empty view instead of reading `size` bytes from null.
  const std::string_view text(reinterpret_cast<const char*>(data), data ? size : 0);
  // Its lines are those of a manifest without files.
  const auto read = ReadManifest(text);
  // An unreadable text or one naming any file gives zeros: nothing taken.
  if (!read || !read->files.empty()) return {};
  return {read->sequence, read->published};
}

std::string AcceptedListText(const AcceptedList& accepted) {
  return ManifestText(Manifest{accepted.sequence, accepted.published, {}});
}

AcceptedList LoadAcceptedList(platform::Files& files, const std::string& path) {
  const auto bytes = files.ReadAll(path);
  return bytes ? ReadAcceptedList(bytes->data(), bytes->size()) : AcceptedList{};
}

bool SaveAcceptedList(platform::Files& files, const std::string& path, const AcceptedList& taken) {
  const AcceptedList kept = LoadAcceptedList(files, path);
  // Each field rises on its own: kept {5, 100} and taken {3, 200} give {5, 200}.
  const AcceptedList raised{std::max(kept.sequence, taken.sequence),
                            std::max(kept.published, taken.published)};
  // The write is skipped when nothing rises, but only if a sequence is kept, so a missing file is
  // written even with zeros.
  if (raised.sequence == kept.sequence && raised.published == kept.published && kept.sequence)
    return true;
  const std::string fresh = path + ".new";
  const std::string text = AcceptedListText(raised);
  if (!files.WriteAll(fresh, text)) {
    // The ".new" file is removed on either failure, so the kept file is never left half written.
    files.DeleteFile(fresh);
    return false;
  }
  if (!files.ReplaceFile(fresh, path)) {
    files.DeleteFile(fresh);
    return false;
  }
  return true;
}

ListAge CompareWithAccepted(const AcceptedList& accepted, uint64_t sequence, uint64_t published) {
  // Sequence is judged first: accepted {5, 100} and a list {6, 90} give EarlierPublished.
  if (sequence < accepted.sequence) return ListAge::LowerSequence;
  if (published < accepted.published) return ListAge::EarlierPublished;
  return ListAge::Current;
}

std::string ListAgeText(ListAge age, const AcceptedList& accepted, uint64_t sequence,
                        uint64_t published) {
  switch (age) {
    case ListAge::Current:
      return "current";
    case ListAge::LowerSequence:
      return "the update list's sequence " + std::to_string(sequence) + " is below " +
             std::to_string(accepted.sequence) + ", taken already: an older list";
    case ListAge::EarlierPublished:
      return "the update list was published at " + std::to_string(published) +
             ", before the one taken already (" + std::to_string(accepted.published) +
             "): an older list";
  }
  return "";
}

bool IsStale(uint64_t published, uint64_t now) {
  // The `now > published` test keeps a clock behind the publication time from wrapping; exactly
  // kStaleAfterSeconds is not stale.
  return now > published && now - published > kStaleAfterSeconds;
}

std::string StaleText(uint64_t published, uint64_t now) {
  // Whole days, truncated: 1,728,000 seconds gives 20.
  const uint64_t days = now > published ? (now - published) / (24 * 60 * 60) : 0;
  return "The newest update list is " + std::to_string(days) +
         " days old: the database may be stale.";
}

uint64_t SecondsNow() {
  const std::time_t now = std::time(nullptr);
  // A failed or pre-1970 clock reading gives 0.
  return now > 0 ? static_cast<uint64_t>(now) : 0;
}

}  // namespace morvanta::update
