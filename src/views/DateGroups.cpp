#include "views/DateGroups.h"

namespace tessely {

LocalDay LocalDayAt(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    LocalDay day;
    day.weekday = local.tm_wday;
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    day.start = static_cast<std::int64_t>(std::mktime(&local));
    return day;
}

DateGroupMembership DateGroupsFor(std::uint32_t noteDate, const LocalDay& day) {
    // C++ division truncates toward zero: a note from yesterday afternoon is less than a
    // whole day before midnight and counts as today, as it always has.
    const std::int64_t days = (day.start - static_cast<std::int64_t>(noteDate)) / 86400;
    DateGroupMembership m;
    m.today = days == 0;
    m.yesterday = days == 1;
    m.thisWeek = (days < 0 ? -days : days) < day.weekday + 1;
    return m;
}

}  // namespace tessely
