#pragma once

#include <cstdint>

#include "base/CalendarTime.h"

// The device clock. Times are the system's 32-bit calendar times: seconds since
// 1970-01-01 00:00:00 through the local-time conversion (mktime) of a broken-down time.
class Clock {
 public:
  virtual ~Clock() = default;
  // The current local time as a calendar time ("now" of pass detection, pen times...).
  virtual CalendarTime Now() const = 0;
  // Local time minus UTC, in seconds, as both convert through mktime (+32400 in Japan).
  virtual int32_t LocalMinusUtcSeconds() const = 0;
};

// The real clock of this machine.
class SystemClock final : public Clock {
 public:
  CalendarTime Now() const override;
  int32_t LocalMinusUtcSeconds() const override;
};
