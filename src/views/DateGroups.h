#pragma once
// Which of the three date groups of the tree a note belongs to, by its date and the
// current local day. Plain C++ so that it can be checked at any fixed "now".

#include <cstdint>
#include <ctime>

namespace tessely {

// The current local day: its start (midnight, seconds since 1970) and its weekday
// (Sunday 0 to Saturday 6).
struct LocalDay {
    std::int64_t start = 0;
    int weekday = 0;
};

LocalDay LocalDayAt(std::time_t now);

struct DateGroupMembership {
    bool today = false;      // whole days before the day's start, truncated, is 0
    bool yesterday = false;  // ... is 1
    bool thisWeek = false;   // ... is at most the weekday, either way
};

// noteDate: seconds since 1970, as the note keeps it.
DateGroupMembership DateGroupsFor(std::uint32_t noteDate, const LocalDay& day);

}  // namespace tessely
