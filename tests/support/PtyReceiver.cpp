/*
 * Opens a pseudo-terminal pair as a raw 4800 baud line and moves bytes over its master end. Send
 * repeats partial writes until all is taken, while Receive and Drain wait with poll, so a silent
 * program holds a test up only for a limited time. They share the master descriptor, which is -1
 * after a failed open or Unplug.
 */
#include "support/PtyReceiver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

PtyReceiver::PtyReceiver() {
  char name[128] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty failed: " << errno;
    master = slave = -1;
    return;
  }
  slavePath = name;
  termios t{};
  tcgetattr(slave, &t);
  // Raw mode stops the terminal from echoing sentences back, translating line ends or holding
  // input until a line is complete.
  cfmakeraw(&t);
  cfsetispeed(&t, B4800);
  cfsetospeed(&t, B4800);
  tcsetattr(slave, TCSANOW, &t);
  // A program started by the test must not inherit the master, or its copy would keep the line up
  // after Unplug.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
}

PtyReceiver::~PtyReceiver() {
  Unplug();
  if (slave >= 0) close(slave);
}

void PtyReceiver::Unplug() {
  if (master >= 0) close(master);
  master = -1;
}

bool PtyReceiver::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return false;
    }
  }
  return true;
}

std::string PtyReceiver::Receive(size_t count, std::chrono::milliseconds deadline) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (got.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd in{master, POLLIN, 0};
    if (poll(&in, 1, static_cast<int>(left.count())) <= 0) break;
    char bytes[4096];
    // Reads no more than is still wanted, so later bytes stay queued for the next call.
    const ssize_t n = read(master, bytes, std::min(sizeof bytes, count - got.size()));
    if (n <= 0) break;
    got.append(bytes, static_cast<size_t>(n));
  }
  return got;
}

std::string PtyReceiver::Drain(std::chrono::milliseconds quiet) {
  std::string got;
  for (;;) {
    pollfd in{master, POLLIN, 0};
    // The wait starts afresh after each read, so the quiet time counts from the last bytes
    // received.
    if (poll(&in, 1, static_cast<int>(quiet.count())) <= 0) break;
    char bytes[4096];
    const ssize_t n = read(master, bytes, sizeof bytes);
    if (n <= 0) break;
    got.append(bytes, static_cast<size_t>(n));
  }
  return got;
}
