#pragma once

#include "base/CalendarTime.h"
#include "base/Clock.h"

// A clock the test sets and moves. Times are local calendar times as the device makes them.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(CalendarTime now = 0, int32_t localMinusUtc = 32400)
      : now_(now), offset_(localMinusUtc) {}

  CalendarTime Now() const override { return now_; }
  int32_t LocalMinusUtcSeconds() const override { return offset_; }

  void Set(CalendarTime now) { now_ = now; }
  void Advance(int64_t seconds) { now_ = ShiftedCalendarTime(now_, seconds); }
  void SetOffset(int32_t localMinusUtc) { offset_ = localMinusUtc; }

 private:
  CalendarTime now_;
  int32_t offset_;
};

// The calendar time of a local date and time, through mktime as the device converts.
inline CalendarTime LocalTime(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0) {
  return CalendarTimeFromLocal(year, month, day, hour, minute, second).value();
}
