/*
 * Runs one thread that sleeps until a stop or work flag is set and calls Run() for work. Both
 * flags are guarded by eventLock and announced through eventSignal, while waitingSignal tells
 * Start() that the thread has reached its loop.
 */
#include "base/WorkerThread.h"

#include <chrono>
#include <system_error>

WorkerThread::~WorkerThread() {
  if (thread.joinable()) {
    {
      std::lock_guard<std::mutex> guard(eventLock);
      stopEvent = true;
    }
    eventSignal.notify_all();
    thread.join();
  }
}

bool WorkerThread::Start() {
  // exited is never reset, so a worker that was stopped cannot be started again.
  if (thread.joinable() || exited.load(std::memory_order_acquire)) return false;
  waiting.store(false, std::memory_order_release);
  try {
    thread = std::thread(&WorkerThread::ThreadProcedure, this);
  } catch (const std::system_error&) {
    return false;
  }
  // Told, not polled: a start-up that starts several workers waits for none of them.
  std::unique_lock<std::mutex> guard(eventLock);
  waitingSignal.wait(guard, [this] { return waiting.load(std::memory_order_acquire); });
  return true;
}

void WorkerThread::Wake() {
  {
    std::lock_guard<std::mutex> guard(eventLock);
    workEvent = true;
  }
  eventSignal.notify_all();
}

void WorkerThread::Stop() {
  if (exited.load(std::memory_order_acquire) || !thread.joinable()) {
    // A thread that has left its loop stays joinable until someone joins it.
    if (thread.joinable()) thread.join();
    return;
  }
  {
    std::lock_guard<std::mutex> guard(eventLock);
    workEvent = false;
    stopEvent = true;
  }
  eventSignal.notify_all();
  thread.join();
}

bool WorkerThread::WaitForStop(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> guard(eventLock);
  // Wake() notifies this signal too; the predicate looks at stopEvent alone, so new work does not
  // cut the wait short.
  return eventSignal.wait_for(guard, timeout, [this] { return stopEvent; });
}

void WorkerThread::ThreadProcedure() {
  std::unique_lock<std::mutex> guard(eventLock);
  for (;;) {
    waiting.store(true, std::memory_order_release);
    waitingSignal.notify_all();
    eventSignal.wait(guard, [this] { return stopEvent || workEvent; });
    waiting.store(false, std::memory_order_release);
    if (stopEvent) break;  // the stop event wins when both are signalled
    workEvent = false;
    // Run() goes without the lock because Wake() and WaitForStop() take it; a Wake() meanwhile
    // sets workEvent again and brings another round.
    guard.unlock();
    Run();
    guard.lock();
  }
  exited.store(true, std::memory_order_release);
}
