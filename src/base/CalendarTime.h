#pragma once

#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>

// The system's calendar times: 32-bit counts of seconds since 1970-01-01 00:00:00 through the
// local-time conversion (mktime), as fix, track-point, pass and set times are held in every
// file and record. They are read and computed as unsigned counts, so they run to 2106; for
// every time before 2038-01-19 03:14:08 the bytes are the same as a signed count's.
using CalendarTime = uint32_t;

inline constexpr CalendarTime kLatestCalendarTime = std::numeric_limits<CalendarTime>::max();

static_assert(sizeof(std::time_t) >= 8, "calendar times past 2038 need a 64-bit time_t");

// to - from in seconds: negative when to lies before from.
constexpr int64_t SecondsBetween(CalendarTime from, CalendarTime to) {
  return int64_t{to} - int64_t{from};
}

// to - from as the pass arithmetic takes it: an unsigned 32-bit difference, so a clock set
// back before from gives a very large count rather than a negative one.
constexpr uint32_t ElapsedSeconds(CalendarTime from, CalendarTime to) {
  return static_cast<uint32_t>(to - from);
}

// A count of seconds since 1970 held to the calendar times' range: earlier than 1970 gives 0,
// later than 2106-02-07 06:28:15 UTC the latest time.
constexpr CalendarTime SaturatedCalendarTime(int64_t seconds) {
  if (seconds < 0) return 0;
  if (seconds > int64_t{kLatestCalendarTime}) return kLatestCalendarTime;
  return static_cast<CalendarTime>(seconds);
}

// time moved by seconds (either way), held to the range instead of wrapping past 2106 or
// before 1970.
constexpr CalendarTime ShiftedCalendarTime(CalendarTime time, int64_t seconds) {
  constexpr int64_t kSpan = int64_t{kLatestCalendarTime};
  if (seconds > kSpan) seconds = kSpan;
  if (seconds < -kSpan) seconds = -kSpan;
  return SaturatedCalendarTime(int64_t{time} + seconds);
}

// The count of a time_t when it lies in the calendar times' range, else nothing.
std::optional<CalendarTime> CalendarTimeIn(int64_t seconds);

// The calendar time of a local date and time through mktime, as the device converts (the
// platform decides daylight saving time; out-of-range fields carry over as mktime does).
// Nothing when the conversion fails or the moment lies outside the calendar times' range.
std::optional<CalendarTime> CalendarTimeFromLocal(int64_t year, int64_t month, int64_t day,
                                                  int64_t hour, int64_t minute, int64_t second);

// The local date and time of a calendar time (localtime), its inverse.
std::tm LocalBrokenDown(CalendarTime time);
