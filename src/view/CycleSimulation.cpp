/*
 * Alternates recorded epochs and view timers on one simulated clock: RunUntil takes each due timer
 * from the queue, feeds the epochs due by then and fires it. next_ only moves forward, so another
 * run continues the log.
 */
#include "view/CycleSimulation.h"

#include <mutex>

#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"
#include "view/CMyKurevoView.h"

CycleSimulation::CycleSimulation(CMyKurevoView& view, TimerQueue& timers,
                                 std::vector<ReplayEpoch> epochs)
    : view_(view), timers_(timers), epochs_(std::move(epochs)) {}

int64_t CycleSimulation::DueMs(size_t epoch) const {
  const int64_t seconds = SecondsBetween(epochs_.front().fixTime, epochs_[epoch].fixTime);
  // An epoch stamped before the first is due at 0.
  return seconds > 0 ? seconds * 1000 : 0;
}

int64_t CycleSimulation::endMs() const {
  int64_t last = 0;
  // Epochs may be out of order: offsets of 0, 5 and 3 seconds end at 6000.
  for (size_t i = 0; i < epochs_.size(); ++i) last = std::max(last, DueMs(i));
  return epochs_.empty() ? 0 : last + 1000;
}

void CycleSimulation::Deliver(int64_t upToMs) {
  // In the order of the log: an epoch whose time lies before an earlier one's comes with it.
  while (next_ < epochs_.size() && DueMs(next_) <= upToMs) {
    if (ReceiverState* state = view_.ReceiverStateOrNull()) {
      MemoryByteSource source(epochs_[next_].text);
      ReplayReceiver(*state, source);
    }
    ++next_;
  }
}

void CycleSimulation::RunUntil(int64_t untilMs, const std::function<void()>& afterEach) {
  Deliver(timers_.now());
  while (std::optional<int> id = timers_.Next(untilMs)) {
    Deliver(timers_.now());
    view_.OnTimer(*id);
    if (afterEach) afterEach();
  }
  timers_.AdvanceTo(untilMs);
  // Epochs due after the last timer still arrive.
  Deliver(untilMs);
}

void CycleSimulation::RunToEnd(const std::function<void()>& afterEach) {
  RunUntil(endMs(), afterEach);
}
