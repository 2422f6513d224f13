/*
 * Turns system clocks and file times into milliseconds since 1900, splits those into calendar
 * fields and writes the fields as text. FormatTime leads the way: it handles the missing time,
 * applies the local offset, then passes the result of TimeToCalendar to FormatCalendar. That one
 * clamps the fields and joins the date and clock parts. Zero is reserved for "no time", so
 * conversions of moments before 1900 end there instead of wrapping.
 */
#include "base/time_text.h"

#include <time.h>

#include <algorithm>

#include "base/clock.h"
#include "base/format_text.h"

namespace tandrel {
namespace {

constexpr uint64_t MsPerDay = 86400000;

constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
constexpr int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

// Counts the days before January 1st of the year; for 1990 that is 90 * 365 plus 22 leap days,
// 32872.
constexpr uint64_t DaysFrom1900(int year) {
  uint64_t days = 0;
  for (int y = 1900; y < year; ++y) days += static_cast<uint64_t>(DaysInYear(y));
  return days;
}

struct Anchor {
  int year;
  uint64_t days;  // since 1900-01-01
  // Counted modulo 7, with 0 for Sunday.
  int weekday;    // of its January 1st
};

// Starting from the nearest of these keeps the year loop short.
constexpr Anchor Anchors[] = {
    {2100, DaysFrom1900(2100), 5},
    {2000, DaysFrom1900(2000), 6},
    {1990, DaysFrom1900(1990), 1},
    {1900, 0, 1},
};

// The cap bounds the year loop in TimeToCalendar and keeps the year within int16_t.
constexpr Time LatestTime = DaysFrom1900(3000) * MsPerDay;

// Days of the year before each month, with the leap-year row second. Index 0 is January, so a
// 1-based month used as the index gives the start of the following month.
constexpr int MonthStarts[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

const char* const LongWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const ShortWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const LongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
const char* const ShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The weekday and month index the name tables unchecked, so the caller must have clamped them.
size_t FormatDate(const CalendarTime& c, char* out, size_t capacity, uint32_t flags) {
  const bool weekday = (flags & CalendarWeekday) != 0;
  const int wd = c.weekday - 1;
  const int mo = c.month - 1;
  if (flags & CalendarNumericDate) {
    const int year = c.year % 100;
    if (weekday) return FormatText(out, capacity, "%s %2.2i/%2.2i/%2.2i", ShortWeekdays[wd], year, c.month, c.day);
    return FormatText(out, capacity, "%2.2i/%2.2i/%2.2i", year, c.month, c.day);
  }
  if (flags & CalendarShortDate) {
    if (weekday) {
      return FormatText(out, capacity, "%s, %2.2i %s %i", ShortWeekdays[wd], c.day, ShortMonths[mo], c.year);
    }
    return FormatText(out, capacity, "%2.2i %s %i", c.day, ShortMonths[mo], c.year);
  }
  if (weekday) return FormatText(out, capacity, "%s, %i %s %i", LongWeekdays[wd], c.day, LongMonths[mo], c.year);
  return FormatText(out, capacity, "%i %s %i", c.day, LongMonths[mo], c.year);
}

size_t FormatClock(const CalendarTime& c, char* out, size_t capacity, uint32_t flags) {
  const bool seconds = (flags & CalendarSeconds) != 0;
  if (flags & Calendar24Hour) {
    if (seconds) return FormatText(out, capacity, "%2.2i:%2.2i:%2.2i", c.hour, c.minute, c.second);
    return FormatText(out, capacity, "%2.2i:%2.2i", c.hour, c.minute);
  }
  const char* half = c.hour < 12 ? "AM" : "PM";
  int hour = c.hour % 12;
  // Midnight and noon both leave 0 here and read as 12 AM and 12 PM; hour 13 reads as 1 PM.
  if (hour == 0) hour = 12;
  if (seconds) return FormatText(out, capacity, "%2.2i:%2.2i:%2.2i %s", hour, c.minute, c.second, half);
  return FormatText(out, capacity, "%2.2i:%2.2i %s", hour, c.minute, half);
}

}  // namespace

Time TimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return TimeFromUnixTime(now.tv_sec, static_cast<uint32_t>(now.tv_nsec));
}

Time TimeFromUnixTime(int64_t seconds, uint32_t nanoseconds) {
  constexpr int64_t EarliestSeconds = -static_cast<int64_t>(UnixEpochOffsetMs / 1000);
  // Far enough that the milliseconds cannot overflow, and far beyond any real file.
  constexpr int64_t LatestSeconds = 4000000000000000;
  // Testing the range before multiplying also keeps very negative seconds from overflowing.
  if (seconds < EarliestSeconds) return 0;
  if (seconds > LatestSeconds) seconds = LatestSeconds;
  const int64_t millis = seconds * 1000 + nanoseconds / 1000000 + static_cast<int64_t>(UnixEpochOffsetMs);
  return millis <= 0 ? 0 : static_cast<Time>(millis);
}

Time TimeFromFileTime(uint64_t fileTime) {
  // A millisecond holds 10000 units of 100 ns; the remainder is dropped.
  const uint64_t ms = fileTime / 10000;
  // A stored time before 1900 cannot be shown in the time base: it is no time, not a
  // wrapped-around date in the far future.
  return ms > FileTimeEpochOffsetMs ? ms - FileTimeEpochOffsetMs : 0;
}

int32_t LocalTimeOffset() {
  const time_t now = time(nullptr);
  tm local{};
  if (!localtime_r(&now, &local)) return 0;
  return static_cast<int32_t>(local.tm_gmtoff);
}

// Unsigned subtraction stays right across one wrap: from 0xFFFFFFF0 to 0x10 is 32.
uint32_t TicksSince(uint32_t start) { return TickCount() - start; }

CalendarTime TimeToCalendar(Time time) {
  time = std::min(time, LatestTime);
  const uint64_t totalDays = time / MsPerDay;
  const uint64_t secondsOfDay = (time % MsPerDay) / 1000;

  // The anchors run from newest to oldest, so the first that is not later is the nearest. The one
  // for 1900 has 0 days and always stops the search.
  const Anchor* anchor = &Anchors[0];
  while (anchor->days > totalDays) ++anchor;
  uint64_t days = totalDays - anchor->days;
  // The year loop uses up days, but the weekday needs the full distance from the anchor.
  const uint64_t daysSinceAnchor = days;
  int year = anchor->year;
  while (days >= static_cast<uint64_t>(DaysInYear(year))) {
    days -= static_cast<uint64_t>(DaysInYear(year));
    ++year;
  }

  const int* starts = MonthStarts[IsLeapYear(year) ? 1 : 0];
  // What is left in days is the 0-based day of the year. For 6 February 2003 it is 36: not below
  // 31 but below 59, so the month is 2 and the day 36 - 31 + 1 = 6.
  int month = 1;
  while (month < 12 && days >= static_cast<uint64_t>(starts[month])) ++month;

  CalendarTime calendar;
  calendar.year = static_cast<int16_t>(year);
  calendar.month = static_cast<int16_t>(month);
  calendar.day = static_cast<int16_t>(days - static_cast<uint64_t>(starts[month - 1]) + 1);
  calendar.hour = static_cast<int16_t>(secondsOfDay / 3600);
  calendar.minute = static_cast<int16_t>(secondsOfDay / 60 % 60);
  calendar.second = static_cast<int16_t>(secondsOfDay % 60);
  // 6 February 2003 lies 1132 days after the anchor 2000, whose weekday is 6: (6 + 1132) % 7 = 4,
  // Thursday. A result of 0 is Sunday, stored as 7.
  const int weekday = static_cast<int>((static_cast<uint64_t>(anchor->weekday) + daysSinceAnchor) % 7);
  calendar.weekday = static_cast<int16_t>(weekday == 0 ? 7 : weekday);
  return calendar;
}

size_t FormatCalendar(const CalendarTime& calendar, char* out, size_t capacity, uint32_t flags) {
  if (flags == 0) flags = CalendarShortDate;
  CalendarTime c = calendar;
  // Work on a copy with the fields clamped, so that a zeroed CalendarTime picks Monday and January
  // instead of index -1.
  c.weekday = std::clamp<int16_t>(c.weekday, 1, 7);
  c.month = std::clamp<int16_t>(c.month, 1, 12);
  c.day = std::clamp<int16_t>(c.day, 1, 31);

  size_t count = 0;
  const bool date = (flags & (CalendarLongDate | CalendarShortDate | CalendarNumericDate)) != 0;
  if (date) count = FormatDate(c, out, capacity, flags);
  // The separator has to fit into this room too. "06 Feb 2003" takes 11 characters, so a capacity
  // of 16 leaves 5 and the date stands alone.
  if ((flags & (CalendarMinutes | CalendarSeconds)) && capacity - count >= 6) {
    if (date) {
      count += FormatText(out + count, capacity - count, (flags & CalendarNumericDate) ? " " : ", ");
    }
    count += FormatClock(c, out + count, capacity - count, flags);
  }
  return count;
}

size_t FormatTime(Time time, char* out, size_t capacity, uint32_t flags) {
  // Tested before the offset is added, or a missing time would turn into a date in 1900.
  if (time == 0) return FormatText(out, capacity, "-");
  if (flags & CalendarLocalTime) {
    const int64_t offsetMs = int64_t{LocalTimeOffset()} * 1000;
    // A negative offset larger than the time would wrap far into the future; the start of 1900 is
    // shown instead.
    if (offsetMs < 0 && static_cast<uint64_t>(-offsetMs) > time) {
      time = 0;
    } else {
      // A negative offset becomes a huge unsigned number, and adding it modulo 2^64 subtracts as
      // intended.
      time += static_cast<uint64_t>(offsetMs);
    }
  }
  // With the local flag removed, a caller who passed nothing else reaches FormatCalendar with 0
  // and gets the short date.
  return FormatCalendar(TimeToCalendar(time), out, capacity, flags & ~CalendarLocalTime);
}

}  // namespace tandrel
