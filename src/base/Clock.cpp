#include "base/Clock.h"

#include <ctime>

CalendarTime SystemClock::Now() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_isdst = -1;
  return SaturatedCalendarTime(static_cast<int64_t>(std::mktime(&local)));
}

int32_t SystemClock::LocalMinusUtcSeconds() const {
  // Both broken-down clocks go through the same local-time conversion, as the device does.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  std::tm utc{};
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);
  local.tm_isdst = -1;
  utc.tm_isdst = -1;
  return static_cast<int32_t>(std::mktime(&local) - std::mktime(&utc));
}
