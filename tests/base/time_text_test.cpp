/*
 * Checks conversion between clock values and calendar fields, and their formatting as text. A Time
 * counts milliseconds from the start of 1900, and zero doubles as "no time", so earlier moments
 * become zero instead of wrapping. Expected values come from the C library or from dates written
 * out by hand, which keeps them independent of the code under test. Tests that depend on the local
 * zone set TZ through a guard object that restores it on leaving the scope.
 */
#include "base/time_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/clock.h"
#include "tests/support/scoped_environment.h"

namespace tandrel {
namespace {

constexpr uint64_t MsPerDay = 86400000;

// The time of a UTC date, computed independently through the C library's days count.
Time TimeOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  // The zeroed fields matter: timegm reads the structure as UTC, whatever TZ is set to.
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  const int64_t unixSeconds = timegm(&t);
  // The sum is done in signed arithmetic because Unix seconds are negative before 1970. Adding the
  // offset brings dates from 1900 on back to zero or above before the cast to the unsigned Time.
  return static_cast<Time>((unixSeconds * 1000) + static_cast<int64_t>(UnixEpochOffsetMs));
}

// Weekdays run from 1 for Monday to 7 for Sunday, unlike tm_wday, which starts at 0 for Sunday.
void ExpectCalendar(const CalendarTime& c, int year, int month, int day, int hour, int minute, int second,
                    int weekday) {
  EXPECT_EQ(c.year, year);
  EXPECT_EQ(c.month, month);
  EXPECT_EQ(c.day, day);
  EXPECT_EQ(c.hour, hour);
  EXPECT_EQ(c.minute, minute);
  EXPECT_EQ(c.second, second);
  EXPECT_EQ(c.weekday, weekday);
  EXPECT_EQ(c.reserved, 0);
}

TEST(TimeText, UnixTimesInTheProgramsTimeBase) {
  EXPECT_EQ(TimeFromUnixTime(0, 0), UnixEpochOffsetMs);
  // Nanoseconds are cut down to whole milliseconds, not rounded: 999999999 ns adds 999 ms to the
  // 1000 ms of the full second.
  EXPECT_EQ(TimeFromUnixTime(1, 999999999), UnixEpochOffsetMs + 1999);
  // 1900-01-01 00:00:00 is the start of the time base, which reads as no time.
  EXPECT_EQ(TimeFromUnixTime(-2208988800, 0), 0u);
  EXPECT_EQ(TimeFromUnixTime(-2208988799, 0), 1000u);
  EXPECT_EQ(TimeFromUnixTime(-4000000000, 0), 0u);
  // Multiplying either extreme by 1000 would overflow 64 bits. The lowest value has to end at zero
  // and the highest has to stay later than the start of 2100, which a wrapped product would not
  // guarantee.
  EXPECT_EQ(TimeFromUnixTime(INT64_MIN, 0), 0u);
  EXPECT_GT(TimeFromUnixTime(INT64_MAX, 0), TimeFromUnixTime(4102444800, 0));
}

TEST(TimeText, CalendarOfKnownMoments) {
  ExpectCalendar(TimeToCalendar(0), 1900, 1, 1, 0, 0, 0, 1);
  ExpectCalendar(TimeToCalendar(TimeOf(2000, 2, 29, 12)), 2000, 2, 29, 12, 0, 0, 2);
  // The extra 999 ms must not carry into the next second, since the calendar drops the fraction.
  ExpectCalendar(TimeToCalendar(TimeOf(2003, 2, 6, 1, 52, 46) + 999), 2003, 2, 6, 1, 52, 46, 4);
  ExpectCalendar(TimeToCalendar(TimeOf(1900, 12, 31, 23, 59, 59)), 1900, 12, 31, 23, 59, 59, 1);
  ExpectCalendar(TimeToCalendar(TimeOf(1989, 12, 31)), 1989, 12, 31, 0, 0, 0, 7);
  ExpectCalendar(TimeToCalendar(TimeOf(1990, 1, 1)), 1990, 1, 1, 0, 0, 0, 1);
  ExpectCalendar(TimeToCalendar(TimeOf(2000, 1, 1)), 2000, 1, 1, 0, 0, 0, 6);
  ExpectCalendar(TimeToCalendar(TimeOf(2100, 3, 1)), 2100, 3, 1, 0, 0, 0, 1);  // 2100 is not a leap year
  ExpectCalendar(TimeToCalendar(TimeOf(2999, 12, 31, 23, 59, 59)), 2999, 12, 31, 23, 59, 59, 2);
}

TEST(TimeText, TimesAfter3000CountAs3000) {
  ExpectCalendar(TimeToCalendar(TimeOf(3000, 1, 1)), 3000, 1, 1, 0, 0, 0, 3);
  // One second past the limit still reads as midnight, so the whole value is capped and not just
  // the year.
  ExpectCalendar(TimeToCalendar(TimeOf(3000, 1, 1) + 1000), 3000, 1, 1, 0, 0, 0, 3);
  ExpectCalendar(TimeToCalendar(UINT64_MAX), 3000, 1, 1, 0, 0, 0, 3);
}

TEST(TimeText, CalendarAgreesWithTheCLibraryEveryFewDays) {
  // Every 7th day from 1900 to 2150 (crossing each anchor and century rule), at 13:07:05.
  for (Time day = 0; day < 91300; day += 7) {
    const Time time = day * MsPerDay + (13 * 3600 + 7 * 60 + 5) * 1000;
    // Both operands are converted to the signed time_t before subtracting, so days before 1970
    // come out negative. Day 0 gives 47225 - 2208988800 = -2208941575.
    const time_t unixSeconds = static_cast<time_t>(time / 1000) - static_cast<time_t>(UnixEpochOffsetMs / 1000);
    tm expected{};
    ASSERT_TRUE(gmtime_r(&unixSeconds, &expected));
    const CalendarTime c = TimeToCalendar(time);
    // ASSERT instead of EXPECT ends the test at the first wrong day, so one mistake does not print
    // thousands of failures.
    ASSERT_EQ(c.year, expected.tm_year + 1900) << day;
    ASSERT_EQ(c.month, expected.tm_mon + 1) << day;
    ASSERT_EQ(c.day, expected.tm_mday) << day;
    ASSERT_EQ(c.weekday, expected.tm_wday == 0 ? 7 : expected.tm_wday) << day;
    ASSERT_EQ(c.hour, 13);
  }
}

// The string is built from the returned length, so the tests see exactly the characters reported
// as written. The capacity passed in must not exceed the 64 bytes of the buffer.
std::string Calendar(const CalendarTime& c, uint32_t flags, size_t capacity = 64) {
  char buffer[64];
  return std::string(buffer, FormatCalendar(c, buffer, capacity, flags));
}

TEST(TimeText, FormatCalendarParts) {
  const CalendarTime c = TimeToCalendar(TimeOf(2003, 2, 6, 1, 52, 46));
  const CalendarTime afternoon = TimeToCalendar(TimeOf(2003, 2, 6, 13, 5, 9));
  const CalendarTime midnight = TimeToCalendar(TimeOf(2003, 2, 6, 0, 30, 0));
  const CalendarTime noon = TimeToCalendar(TimeOf(2003, 2, 6, 12, 0, 0));
  struct Case {
    const CalendarTime* calendar;
    uint32_t flags;
    const char* expected;
  };
  // When several date flags are set, numeric wins over short and short over long. The short date
  // is also the default when neither a date nor a time is asked for, while a time flag alone gives
  // no date. The time follows a numeric date after a space and a short date after a comma and a
  // space. On the 12-hour clock hour 0 prints as 12 AM, 12 as 12 PM and 13 as 01 PM.
  const Case cases[] = {
      {&c, 0, "06 Feb 2003"},
      {&c, CalendarShortDate, "06 Feb 2003"},
      {&c, CalendarLongDate, "6 February 2003"},
      {&c, CalendarNumericDate, "03/02/06"},
      {&c, CalendarLongDate | CalendarWeekday, "Thursday, 6 February 2003"},
      {&c, CalendarShortDate | CalendarWeekday, "Thu, 06 Feb 2003"},
      {&c, CalendarNumericDate | CalendarWeekday, "Thu 03/02/06"},
      {&c, CalendarNumericDate | CalendarShortDate | CalendarLongDate, "03/02/06"},
      {&c, CalendarShortDate | CalendarLongDate, "06 Feb 2003"},
      {&c, 0x620 & ~CalendarLocalTime, "06 Feb 2003, 01:52:46 AM"},
      {&c, CalendarNumericDate | CalendarMinutes, "03/02/06 01:52 AM"},
      {&c, CalendarMinutes, "01:52 AM"},
      {&c, CalendarMinutes | Calendar24Hour, "01:52"},
      {&c, CalendarSeconds | Calendar24Hour, "01:52:46"},
      {&afternoon, CalendarMinutes, "01:05 PM"},
      {&afternoon, CalendarSeconds | Calendar24Hour, "13:05:09"},
      {&midnight, CalendarMinutes, "12:30 AM"},
      {&noon, CalendarMinutes, "12:00 PM"},
  };
  for (const Case& k : cases) EXPECT_EQ(Calendar(*k.calendar, k.flags), k.expected) << std::hex << k.flags;
}

TEST(TimeText, FormatCalendarClampsFields) {
  CalendarTime c;
  c.year = 2003;
  c.month = 14;
  c.day = 0;
  c.weekday = 9;
  // Month 14 becomes 12, day 0 becomes 1 and weekday 9 becomes 7. The weekday is taken from its
  // field and not worked out from the date: 1 December 2003 was in fact a Monday.
  EXPECT_EQ(Calendar(c, CalendarShortDate | CalendarWeekday), "Sun, 01 Dec 2003");
  c.month = -3;
  c.day = 40;
  c.weekday = 0;
  // The lower bound works the same way: month -3 becomes 1 and weekday 0 becomes Monday, while day
  // 40 is cut to 31.
  EXPECT_EQ(Calendar(c, CalendarLongDate | CalendarWeekday), "Monday, 31 January 2003");
}

TEST(TimeText, TimePartNeedsSixCharactersOfRoom) {
  const CalendarTime c = TimeToCalendar(TimeOf(2003, 2, 6, 1, 52, 46));
  // "06 Feb 2003" is 11 characters.
  EXPECT_EQ(Calendar(c, 0x220, 16), "06 Feb 2003");
  // With 17 characters, 6 remain after the date, so the time part is started and cut off after ",
  // 01:5". With 16 only 5 remain, and the separator is left out along with the time.
  EXPECT_EQ(Calendar(c, 0x220, 17), "06 Feb 2003, 01:5");
  EXPECT_EQ(Calendar(c, 0x220, 5), "06 Fe");
  EXPECT_EQ(Calendar(c, CalendarMinutes, 5), "");
  EXPECT_EQ(Calendar(c, CalendarMinutes, 6), "01:52 ");
}

std::string FormatAt(Time time, uint32_t flags, size_t capacity = 64) {
  char buffer[64];
  return std::string(buffer, FormatTime(time, buffer, capacity, flags));
}

// Sets TZ for one test and puts the old value back; the C library rereads it each
// time.
class TimeZone {
 public:
  // The member initializer changes TZ before the body runs, so tzset reads the new zone.
  explicit TimeZone(const char* zone) : environment_("TZ", zone) { tzset(); }

 private:
  // Declared first, so destroyed last: after the old TZ is back.
  struct Reread {
    ~Reread() { tzset(); }
  } reread_;
  // Members are destroyed in reverse order, so this has to stay below reread_. Swapped, tzset
  // would run while the test's zone was still set and the C library would keep it.
  testing::ScopedEnvironment environment_;
};

TEST(TimeText, FormatTime) {
  EXPECT_EQ(FormatAt(0, 0x620), "-");
  // Even the dash for "no time" respects the capacity: with no room nothing is written.
  EXPECT_EQ(FormatAt(0, 0x620, 0), "");
  const Time time = TimeOf(2003, 2, 6, 1, 52, 46);
  EXPECT_EQ(FormatAt(time, 0x220), "06 Feb 2003, 01:52:46 AM");
  EXPECT_EQ(FormatAt(time, 0), "06 Feb 2003");
  // Created after the checks above, which do not ask for local time. In TZ strings a minus sign
  // means east, so 01:52:46 UTC becomes 04:52:46 here.
  TimeZone zone("XYZ-3");  // three hours east of UTC, no daylight saving
  EXPECT_EQ(FormatAt(time, 0x620), "06 Feb 2003, 04:52:46 AM");
  EXPECT_EQ(FormatAt(time, CalendarLocalTime), "06 Feb 2003");
}

// The inner blocks end the life of one zone before the next begins, so they do not nest. The
// offset is in seconds and positive to the east.
TEST(TimeText, LocalTimeOffsetFollowsTheZone) {
  {
    TimeZone zone("UTC0");
    EXPECT_EQ(LocalTimeOffset(), 0);
  }
  {
    TimeZone zone("XYZ-3");
    EXPECT_EQ(LocalTimeOffset(), 3 * 3600);
  }
  {
    TimeZone zone("ABC+5:30");
    EXPECT_EQ(LocalTimeOffset(), -(5 * 3600 + 30 * 60));
    // West of UTC a time just after 1900 cannot go before it.
    EXPECT_EQ(FormatAt(1000, 0x1620), "01 Jan 1900, 00:00:00");
  }
}

TEST(TimeText, TimeNowMatchesTheSystemClock) {
  const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
  const int64_t expected =
      std::chrono::duration_cast<std::chrono::milliseconds>(since1970).count() + static_cast<int64_t>(UnixEpochOffsetMs);
  const int64_t now = static_cast<int64_t>(TimeNow());
  // Both values are signed, so the difference may have either sign. Five seconds leaves room for a
  // slow machine between the two clock readings.
  EXPECT_LT(std::llabs(now - expected), 5000);
}

TEST(TimeText, TimeFromFileTime) {
  EXPECT_EQ(TimeFromFileTime(0), 0u);
  // 1970-01-01 as a file time.
  EXPECT_EQ(TimeFromFileTime(116444736000000000ull), UnixEpochOffsetMs);
  // File times count units of 100 ns, so 10000 make a millisecond. 12345678 units are 1234.5678
  // ms, and the fraction is dropped.
  EXPECT_EQ(TimeFromFileTime(116444736000000000ull + 12345678), UnixEpochOffsetMs + 1234);
  // Before 1900 there is no time rather than a wrapped-around one.
  EXPECT_EQ(TimeFromFileTime(FileTimeEpochOffsetMs * 10000 - 10000), 0u);
  EXPECT_EQ(TimeFromFileTime(1), 0u);
}

TEST(TimeText, TicksSinceWrapsWithTheCounter) {
  const uint32_t start = TickCount();
  EXPECT_LT(TicksSince(start), 60000u);
  // A start ahead of the counter means it wrapped since: nearly 2^32 ms passed.
  EXPECT_GT(TicksSince(start + 1000000u), 0xFFFFFFFFu - 1000000u);
}

}  // namespace
}  // namespace tandrel
