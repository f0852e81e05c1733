#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/WorkerThread.h"
#include "support/PtyReceiver.h"  // WaitFor

namespace {

class CountingWorker final : public WorkerThread {
 public:
  ~CountingWorker() override {
    held = false;
    Stop();
  }
  std::atomic<int> runs{0};
  std::atomic<int> finished{0};
  std::atomic<int> sleepMs{0};
  std::atomic<bool> wakeSelf{false};
  std::atomic<bool> held{false};  // a Run waits while set, however long the test needs

 protected:
  void Run() override {
    ++runs;
    while (held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (sleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs.load()));
    if (wakeSelf) Wake();
    ++finished;
  }
};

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
  worker.held = true;
  ASSERT_TRUE(worker.Start());
  worker.Wake();
  EXPECT_TRUE(WaitFor([&] { return worker.runs == 1; }));  // the first Run is under way
  worker.Wake();
  worker.Wake();
  worker.held = false;
  EXPECT_TRUE(WaitFor([&] { return worker.finished == 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a third would come at once
  WaitUntilIdle(worker);
  EXPECT_EQ(worker.runs, 2);
}

TEST(WorkerThread, StopWaitsForARunningRunAndIsIdempotent) {
  CountingWorker worker;
  worker.sleepMs = 50;
  worker.wakeSelf = true;
  ASSERT_TRUE(worker.Start());
  worker.Wake();
  EXPECT_TRUE(WaitFor([&] { return worker.runs >= 1; }));
  worker.Stop();
  EXPECT_TRUE(worker.HasExited());
  const int runs = worker.runs;
  EXPECT_EQ(worker.finished, runs);  // the Run in progress ended before Stop returned
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(worker.runs, runs);  // and none came after, though it had woken itself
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
