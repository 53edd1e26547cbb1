// What the program remembers of the update lists it has taken, so that an older list (one
// replayed by someone between it and the update site) is never taken after a newer one:
// the highest sequence number and the latest publication time. Kept in "update.state"
// beside the program, written through a new file that then replaces it in one step.
//
//   sequence N
//   published T
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

namespace morvanta::update {

inline constexpr char kAcceptedListFileName[] = "update.state";

struct AcceptedList {
  uint64_t sequence = 0;
  uint64_t published = 0;
};

// Zeros for a missing or unreadable file: nothing taken yet.
AcceptedList ReadAcceptedList(const uint8_t* data, size_t size);
std::string AcceptedListText(const AcceptedList& accepted);

AcceptedList LoadAcceptedList(platform::Files& files, const std::string& path);
// Raises what is kept to `taken` (never lowers it); false when it cannot be written.
bool SaveAcceptedList(platform::Files& files, const std::string& path, const AcceptedList& taken);

enum class ListAge {
  Current,        // not older than what was taken before
  LowerSequence,  // a list written before one already taken
  EarlierPublished,
};
ListAge CompareWithAccepted(const AcceptedList& accepted, uint64_t sequence, uint64_t published);
// For messages: "sequence 3 is below 5 already taken" and the like.
std::string ListAgeText(ListAge age, const AcceptedList& accepted, uint64_t sequence,
                        uint64_t published);

// A list published more than this before now may come from a site someone holds back (or
// one its maker no longer updates): its database may be stale. Said, never refused.
inline constexpr uint64_t kStaleAfterSeconds = 14 * 24 * 60 * 60;
bool IsStale(uint64_t published, uint64_t now);
// "The newest update list is 20 days old: the database may be stale."
std::string StaleText(uint64_t published, uint64_t now);
// Seconds since 1970-01-01 UTC by this machine's clock.
uint64_t SecondsNow();

}  // namespace morvanta::update
