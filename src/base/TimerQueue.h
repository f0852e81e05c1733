#pragma once

#include <cstdint>
#include <map>
#include <optional>

// Window timers on a simulated time line, in milliseconds: what a Ui's SetTimer and
// KillTimer do when nobody waits in real time (the headless simulation, scenario tests).
// A timer repeats every period until it is killed, as window timers do; setting a running
// timer replaces its period and starts it again from now.
class TimerQueue {
 public:
  void Set(int id, int periodMs) {
    entries_[id] = Entry{now_ + (periodMs > 0 ? periodMs : 0), periodMs, ++sequence_};
  }
  void Kill(int id) { entries_.erase(id); }
  bool Running(int id) const { return entries_.count(id) != 0; }
  std::optional<int> Period(int id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? std::nullopt : std::optional<int>(it->second.periodMs);
  }
  int64_t now() const { return now_; }

  // The timer due first, when it is due at or before limitMs: time moves on to its moment
  // and it is due again one period later. Of timers due at one moment the one set (or due)
  // first goes first. Nothing when no timer is due by limitMs; time then stays.
  std::optional<int> Next(int64_t limitMs) {
    auto first = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (first == entries_.end() || it->second.due < first->second.due ||
          (it->second.due == first->second.due && it->second.sequence < first->second.sequence)) {
        first = it;
      }
    }
    if (first == entries_.end() || first->second.due > limitMs) return std::nullopt;
    Entry& entry = first->second;
    now_ = entry.due;
    // A period of 0 would fire forever at one moment: it counts as 1 ms.
    entry.due += entry.periodMs > 0 ? entry.periodMs : 1;
    entry.sequence = ++sequence_;
    return first->first;
  }
  // Moves time on to t (never back) without firing anything.
  void AdvanceTo(int64_t t) {
    if (t > now_) now_ = t;
  }

 private:
  struct Entry {
    int64_t due;
    int periodMs;
    uint64_t sequence;
  };
  std::map<int, Entry> entries_;
  int64_t now_ = 0;
  uint64_t sequence_ = 0;
};
