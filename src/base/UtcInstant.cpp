#include "base/UtcInstant.h"

#include <ctime>

namespace {

// Counts outside the 32-bit range wrap, as calendar times past 2038 do: a time near either
// end converts and comes back as the same 32 bits.
CalendarTime Wrapped(int64_t seconds) { return static_cast<CalendarTime>(seconds); }

}  // namespace

int64_t UtcSecondsOfFields(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<int64_t>(timegm(&t));
}

CalendarTime InstantOfUtcFields(int year, int month, int day, int hour, int minute, int second) {
  return SaturatedCalendarTime(UtcSecondsOfFields(year, month, day, hour, minute, second));
}

CalendarTime DeviceTimeOfInstant(CalendarTime instant) {
  if (instant == 0) return 0;  // a point without a time stays without one
  const std::time_t value = static_cast<std::time_t>(instant);
  // mktime costs some twenty times a localtime, and a journal rewrites every point: where the
  // local offset is the same two hours either side, the fields name one local moment only,
  // the one mktime gives.
  std::tm t{};
  if (!localtime_r(&value, &t)) return instant;
  const long offset = t.tm_gmtoff;
  const std::time_t guess = value - offset;
  bool plain = true;
  for (const std::time_t at : {guess, guess - 7200, guess + 7200}) {
    plain = plain && localtime_r(&at, &t) && t.tm_gmtoff == offset;
  }
  if (plain) return Wrapped(static_cast<int64_t>(guess));
  if (!gmtime_r(&value, &t)) return instant;
  t.tm_isdst = -1;
  return Wrapped(static_cast<int64_t>(std::mktime(&t)));
}

CalendarTime InstantOfDeviceTime(CalendarTime deviceTime) {
  if (deviceTime == 0) return 0;
  const std::time_t value = static_cast<std::time_t>(deviceTime);
  std::tm t{};
  if (!localtime_r(&value, &t)) return deviceTime;
  return Wrapped(static_cast<int64_t>(timegm(&t)));
}
