#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Base of the three workers (receiver, map catalogue, speech): one thread that sleeps on a
// stop and a work event and calls Run() once each time it is woken.
//
// The work event is a flag, not a counter: two Wake() calls before the thread gets to run
// give one Run(). Stop() never interrupts a Run() in progress; it waits for it to return.
class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  // Owners call Stop() first whenever the thread may be inside Run(): by the time this base
  // destructor runs, the derived part that Run() uses is gone.
  virtual ~WorkerThread();

  // Starts the thread once; returns only after it waits for its events. False when a thread
  // exists already or cannot be created.
  bool Start();
  // Signals the work event. Callable from any thread, Run() included.
  void Wake();
  // Makes the thread leave and waits until it has. Harmless when never started or stopped.
  void Stop();

  bool IsWaiting() const { return waiting.load(std::memory_order_acquire); }
  bool HasExited() const { return exited.load(std::memory_order_acquire); }
  bool IsStarted() const { return thread.joinable() || exited.load(std::memory_order_acquire); }

 protected:
  // Called on the worker thread for every wake-up.
  virtual void Run() = 0;
  // For waits inside Run(): sleeps up to timeout or until the stop event is signalled, and
  // says whether it is.
  bool WaitForStop(std::chrono::milliseconds timeout);

 private:
  void ThreadProcedure();

  std::atomic<bool> exited{false};
  std::atomic<bool> waiting{false};
  std::thread thread;

  std::mutex eventLock;
  std::condition_variable eventSignal;
  std::condition_variable waitingSignal;  // the thread waits for its events (Start waits for it)
  bool stopEvent = false;
  bool workEvent = false;
};
