// The program's time base (milliseconds since 1900-01-01 00:00:00 UTC, 0 meaning no
// time), the tick counter's elapsed time, calendar conversion, and date and time
// texts such as "06 Feb 2003, 01:52:46 AM".
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

using Time = uint64_t;

// Milliseconds from 1601-01-01 to 1900-01-01.
constexpr uint64_t FileTimeEpochOffsetMs = 9435484800000ull;
// Milliseconds from 1900-01-01 to 1970-01-01.
constexpr uint64_t UnixEpochOffsetMs = 2208988800000ull;

Time TimeNow();
// From seconds and nanoseconds since 1970-01-01 UTC; moments before 1900 give 0.
Time TimeFromUnixTime(int64_t seconds, uint32_t nanoseconds);
// From a file time (100-ns units since 1601-01-01). 0, and any moment before 1900,
// give 0 (no time).
Time TimeFromFileTime(uint64_t fileTime);
// Seconds to add to UTC for the local time now, daylight saving included.
int32_t LocalTimeOffset();
// Milliseconds on the tick counter since start; wraps with the 32-bit counter.
uint32_t TicksSince(uint32_t start);

struct CalendarTime {
  int16_t year = 0;
  int16_t month = 0;    // 1-12
  int16_t day = 0;      // 1-31
  int16_t hour = 0;     // 0-23
  int16_t minute = 0;
  int16_t second = 0;
  int16_t weekday = 0;  // 1 = Monday ... 7 = Sunday
  int16_t reserved = 0;
};

// Milliseconds are dropped; times after 3000-01-01 00:00:00 count as that moment.
CalendarTime TimeToCalendar(Time time);

// FormatCalendar and FormatTime flags; 0 means CalendarShortDate. The date parts
// take precedence numeric, short, long.
constexpr uint32_t CalendarLongDate = 0x10;     // "6 February 2003"
constexpr uint32_t CalendarShortDate = 0x20;    // "06 Feb 2003"
constexpr uint32_t CalendarNumericDate = 0x40;  // "03/02/06" (year, month, day)
constexpr uint32_t CalendarWeekday = 0x80;      // "Thursday, ...", "Thu, ...", "Thu 03/02/06"
constexpr uint32_t CalendarMinutes = 0x100;     // "01:52 AM"
constexpr uint32_t CalendarSeconds = 0x200;     // "01:52:46 AM"
constexpr uint32_t CalendarLocalTime = 0x400;   // FormatTime only: local time, not UTC
constexpr uint32_t Calendar24Hour = 0x1000;     // "13:52" instead of "01:52 PM"

// No terminator is written; the count is returned. The time part follows the date
// only when at least 6 characters of room remain after it.
size_t FormatCalendar(const CalendarTime& calendar, char* out, size_t capacity, uint32_t flags);
// Time 0 gives "-".
size_t FormatTime(Time time, char* out, size_t capacity, uint32_t flags);

}  // namespace tandrel
