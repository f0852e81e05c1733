#pragma once

#include <ctime>

#include "base/Clock.h"

// A clock the test sets and moves. Times are local calendar times as the device makes them.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(int32_t now = 0, int32_t localMinusUtc = 32400)
      : now_(now), offset_(localMinusUtc) {}

  int32_t Now() const override { return now_; }
  int32_t LocalMinusUtcSeconds() const override { return offset_; }

  void Set(int32_t now) { now_ = now; }
  void Advance(int32_t seconds) { now_ += seconds; }
  void SetOffset(int32_t localMinusUtc) { offset_ = localMinusUtc; }

 private:
  int32_t now_;
  int32_t offset_;
};

// The calendar time of a local date and time, through mktime as the device converts.
inline int32_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<int32_t>(std::mktime(&t));
}
