#pragma once

#include <chrono>
#include <string>

#include "support/NmeaText.h"

// A pseudo-terminal standing in for a GPS receiver: the program opens the slave side (by
// its /dev/pts path or through a symlink), the test writes sentences to the master and
// reads what the program sends. Closing the master is unplugging the receiver.
class PtyReceiver {
 public:
  PtyReceiver();  // fails the test (ADD_FAILURE) when no pty can be had
  ~PtyReceiver();
  PtyReceiver(const PtyReceiver&) = delete;
  PtyReceiver& operator=(const PtyReceiver&) = delete;

  bool ok() const { return master >= 0; }
  const std::string& SlavePath() const { return slavePath; }
  int SlaveFd() const { return slave; }
  int MasterFd() const { return master; }  // for tests that drive the line themselves

  // Writes everything to the program (blocking until the pty took it).
  bool Send(const std::string& bytes);
  // What the program sent until `count` bytes came or the deadline passed.
  std::string Receive(size_t count, std::chrono::milliseconds deadline);
  // Everything the program sent that arrives within `quiet` of the previous byte.
  std::string Drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(50));
  void Unplug();  // closes the master: the program sees the line go

 private:
  int master = -1;
  int slave = -1;  // held open so the master never reads EIO before the program opens
  std::string slavePath;
};

// Polls until done() or the deadline; returns done().
template <typename F>
bool WaitFor(F done, std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    struct timespec pause {
      0, 2'000'000
    };
    nanosleep(&pause, nullptr);
  }
  return true;
}
