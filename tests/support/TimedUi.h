#pragma once

#include "base/TimerQueue.h"
#include "support/ScriptedUi.h"

// The scripted Ui whose view timers also run on a simulated time line, so a walk's timers
// fire in the order and at the times the real ones would.
class TimedUi final : public ScriptedUi {
 public:
  explicit TimedUi(TimerQueue& timers) : timers_(timers) {}
  void SetTimer(int id, int periodMs) override {
    ScriptedUi::SetTimer(id, periodMs);
    timers_.Set(id, periodMs);
  }
  void KillTimer(int id) override {
    ScriptedUi::KillTimer(id);
    timers_.Kill(id);
  }

 private:
  TimerQueue& timers_;
};
