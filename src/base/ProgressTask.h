#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

// One piece of long work as the window's status line shows it. The work (on any thread)
// says when it begins and ends and how far it is; the user-interface thread reads that,
// shows the line once the work has run a moment, and may ask it to stop. Only atomics: the
// work never waits for the window.
class ProgressTask {
 public:
  // text names the work ("地図フォルダを調べています"); cancellable: it can stop early.
  ProgressTask(std::u16string text, bool cancellable)
      : text_(std::move(text)), cancellable_(cancellable) {}

  // The work's side. Begin clears a stop asked for before; total 0: the amount is unknown.
  void Begin(int64_t total = 0) {
    total_.store(total, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    cancel_.store(false, std::memory_order_relaxed);
    began_.store(Now(), std::memory_order_relaxed);
    running_.store(true, std::memory_order_release);
  }
  void SetTotal(int64_t total) { total_.store(total, std::memory_order_relaxed); }
  void Advance(int64_t done) { done_.store(done, std::memory_order_relaxed); }
  void End() { running_.store(false, std::memory_order_release); }
  bool CancelRequested() const { return cancel_.load(std::memory_order_acquire); }

  // The window's side.
  void RequestCancel() {
    if (cancellable_) cancel_.store(true, std::memory_order_release);
  }
  bool Running() const { return running_.load(std::memory_order_acquire); }
  int64_t done() const { return done_.load(std::memory_order_relaxed); }
  int64_t total() const { return total_.load(std::memory_order_relaxed); }
  // How long the work has run (0 when it does not run).
  int64_t RunningMs() const {
    return Running() ? (Now() - began_.load(std::memory_order_relaxed)) : 0;
  }
  const std::u16string& text() const { return text_; }
  bool cancellable() const { return cancellable_; }

 private:
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  const std::u16string text_;
  const bool cancellable_;
  std::atomic<bool> running_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<int64_t> done_{0};
  std::atomic<int64_t> total_{0};
  std::atomic<int64_t> began_{0};
};
