#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// One program started by this one: the one home of process starting. A program is always
// started with an argument vector, never through a shell, so no byte of an argument is read
// as a command. It runs in a process group of its own, so that ending it also ends whatever
// it started itself (a helper script and its speech synthesiser).
//
// Not copyable; movable. Used from one thread at a time.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Leaves a running program running (reaped when it has ended already).
  ~ChildProcess();

  // Starts argv[0] (looked up in PATH when it holds no "/") with argv as its arguments,
  // standard input from /dev/null, signals at their defaults. Nothing when it cannot start;
  // error (when given) says why.
  static std::optional<ChildProcess> Spawn(const std::vector<std::string>& argv,
                                           std::string* error = nullptr);

  // True until the program has ended; an ended program is reaped here.
  bool IsRunning();
  // Waits up to timeout for the end; the exit status (128 + signal number when a signal
  // ended it), or nothing while it still runs.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  // Ends the program and everything in its group: SIGTERM, then SIGKILL when it has not
  // ended within a short grace. Returns once it is reaped.
  void Terminate();

  pid_t pid() const { return pid_; }
  std::optional<int> exitStatus() const { return exitStatus_; }

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  bool Reap(bool block);

  pid_t pid_ = -1;  // -1: no program, or reaped
  std::optional<int> exitStatus_;
};
