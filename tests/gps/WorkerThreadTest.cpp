/*
 * Drives a WorkerThread through its life: Start, Wake, Run, Stop and destruction. CountingWorker
 * counts its runs in atomics that the test thread reads while the worker thread writes them. Its
 * delay and self-wake switches let a test place a Wake or a Stop in the middle of a run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "gps/WorkerThread.h"

namespace {

class CountingWorker final : public WorkerThread {
 public:
  // Stop belongs in this destructor: once it has finished, the counters and the Run override are
  // gone, and a thread still running would use them.
  ~CountingWorker() override { Stop(); }
  std::atomic<int> runs{0};
  std::atomic<int> sleepMs{0};
  std::atomic<bool> wakeSelf{false};

 protected:
  void Run() override {
    ++runs;
    if (sleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs.load()));
    if (wakeSelf) Wake();
  }
};

// Polls for about two seconds at least and then returns without failing, so the caller's own check
// has to catch a worker that never becomes idle.
void WaitUntilIdle(const WorkerThread& worker) {
  for (int i = 0; i < 2000 && !worker.IsWaiting(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TEST(WorkerThread, StartReturnsOnceWaitingAndOnlyOnce) {
  CountingWorker worker;
  EXPECT_TRUE(worker.Start());
  EXPECT_TRUE(worker.IsWaiting());
  EXPECT_FALSE(worker.Start());
  EXPECT_EQ(worker.runs, 0);
}

TEST(WorkerThread, TwoWakesBeforeARunGiveOneRun) {
  CountingWorker worker;
  worker.sleepMs = 100;
  ASSERT_TRUE(worker.Start());
  worker.Wake();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // first Run is sleeping
  worker.Wake();
  worker.Wake();
  // Some 170 ms after the first Wake, the second 100 ms run should still be going; WaitUntilIdle
  // covers the rest.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  WaitUntilIdle(worker);
  EXPECT_EQ(worker.runs, 2);
}

TEST(WorkerThread, StopWaitsForARunningRunAndIsIdempotent) {
  CountingWorker worker;
  worker.sleepMs = 50;
  // Each run leaves a new wake pending, so Stop has to end the thread although more work is
  // already asked for.
  worker.wakeSelf = true;
  ASSERT_TRUE(worker.Start());
  worker.Wake();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  worker.Stop();
  EXPECT_TRUE(worker.HasExited());
  int runs = worker.runs;
  // Longer than one 50 ms run, so a run started after Stop would show in the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(worker.runs, runs);
  worker.Stop();
  EXPECT_FALSE(worker.Start());
}

TEST(WorkerThread, StopWithoutStartAndDestroyWhileIdle) {
  {
    CountingWorker never;
    never.Stop();
    EXPECT_FALSE(never.HasExited());
  }
  {
    CountingWorker idle;
    ASSERT_TRUE(idle.Start());
  }  // destructor ends the idle thread
}
