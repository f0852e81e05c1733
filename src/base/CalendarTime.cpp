#include "base/CalendarTime.h"

std::optional<CalendarTime> CalendarTimeIn(int64_t seconds) {
  if (seconds < 0 || seconds > int64_t{kLatestCalendarTime}) return std::nullopt;
  return static_cast<CalendarTime>(seconds);
}

std::optional<CalendarTime> CalendarTimeFromLocal(int64_t year, int64_t month, int64_t day,
                                                  int64_t hour, int64_t minute, int64_t second) {
  // Each field must fit the int of the broken-down time (a typed or stored year may be
  // anything); mktime carries any other out-of-range field over into the next.
  auto fits = [](int64_t v, int64_t base) {  // v - base fits, computed without overflow
    return v > int64_t{std::numeric_limits<int>::min()} + base &&
           v < int64_t{std::numeric_limits<int>::max()} + base;
  };
  if (!fits(year, 1900) || !fits(month, 1) || !fits(day, 0) || !fits(hour, 0) || !fits(minute, 0) ||
      !fits(second, 0)) {
    return std::nullopt;
  }
  std::tm t{};
  t.tm_year = static_cast<int>(year - 1900);
  t.tm_mon = static_cast<int>(month - 1);
  t.tm_mday = static_cast<int>(day);
  t.tm_hour = static_cast<int>(hour);
  t.tm_min = static_cast<int>(minute);
  t.tm_sec = static_cast<int>(second);
  t.tm_isdst = -1;  // the platform decides daylight saving time
  t.tm_wday = -1;   // mktime sets it on success only: -1 is also a time it can give
  const std::time_t value = std::mktime(&t);
  if (t.tm_wday < 0) return std::nullopt;
  return CalendarTimeIn(static_cast<int64_t>(value));
}

std::tm LocalBrokenDown(CalendarTime time) {
  const std::time_t value = static_cast<std::time_t>(time);
  std::tm t{};
  localtime_r(&value, &t);
  return t;
}
