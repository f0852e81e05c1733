#pragma once

#include <cstddef>
#include <filesystem>
#include <thread>

// What this test process holds right now, for tests that check nothing is left behind.
inline size_t ProcessEntries(const char* folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}
inline size_t OpenFiles() { return ProcessEntries("/proc/self/fd"); }
inline size_t Threads() { return ProcessEntries("/proc/self/task"); }

// The thread count to compare against: a sanitizer starts a helper thread of its own with the
// first thread the program makes, so one thread is made and ended before counting.
inline size_t BaselineThreads() {
  std::thread([] {}).join();
  return Threads();
}
