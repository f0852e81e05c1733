#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/Clock.h"
#include "base/TimerQueue.h"
#include "gps/ReplayEpochs.h"

class CMyKurevoView;

// The device clock of a simulation: it starts at a given calendar time and follows the
// simulated milliseconds of a timer queue.
class SimulatedClock final : public Clock {
 public:
  SimulatedClock(const TimerQueue& timers, CalendarTime start, int32_t localMinusUtc)
      : timers_(timers), start_(start), offset_(localMinusUtc) {}
  CalendarTime Now() const override { return ShiftedCalendarTime(start_, timers_.now() / 1000); }
  int32_t LocalMinusUtcSeconds() const override { return offset_; }

 private:
  const TimerQueue& timers_;
  CalendarTime start_;
  int32_t offset_;
};

// Runs the view's timers on simulated time over a recorded log, with no real waiting: the
// log's epochs reach the running receiver's state at their fix times (the first epoch at
// time 0), each one before the timers due at the same moment, and the view's Ui is expected
// to set and kill its timers in `timers`. The receiver's worker must have no channel of its
// own (the simulation is its only source).
class CycleSimulation {
 public:
  CycleSimulation(CMyKurevoView& view, TimerQueue& timers, std::vector<ReplayEpoch> epochs);

  // Runs every timer due up to untilMs; afterEach runs after every timer event (to carry
  // out the commands the view posted).
  void RunUntil(int64_t untilMs, const std::function<void()>& afterEach = {});
  // Until one second after the last epoch, so that it is sampled too.
  void RunToEnd(const std::function<void()>& afterEach = {});
  // Epochs reached the receiver so far (an epoch due while the receiver is stopped is lost).
  size_t epochsDelivered() const { return next_; }
  int64_t endMs() const;

 private:
  int64_t DueMs(size_t epoch) const;
  void Deliver(int64_t upToMs);

  CMyKurevoView& view_;
  TimerQueue& timers_;
  std::vector<ReplayEpoch> epochs_;
  size_t next_ = 0;
};
