/*
 * Starts a program in its own process group, with no shell between, and collects its exit status
 * by polling. A positive pid_ marks a child still to be collected. Reap alone calls waitpid; once
 * the child has ended it stores the status and sets pid_ to -1, and the other methods learn of the
 * end through it.
 */
#include "alarms/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(5);
constexpr auto kTerminateGrace = std::chrono::milliseconds(300);

// Follows the shell's convention: exit code 3 gives 3, death by SIGKILL (9) gives 137.
int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// posix_spawn's attribute and file-action objects, destroyed on every path.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  // Set only after the matching init succeeds, because destroying an uninitialised object is
  // undefined.
  bool attrReady = false;
  bool actionsReady = false;
  ~SpawnSetup() {
    if (attrReady) posix_spawnattr_destroy(&attr);
    if (actionsReady) posix_spawn_file_actions_destroy(&actions);
  }
};

}  // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), exitStatus_(other.exitStatus_) {
  // Without this both objects would wait for the same child.
  other.pid_ = -1;
  other.exitStatus_.reset();
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (pid_ > 0) Reap(false);
    pid_ = other.pid_;
    exitStatus_ = other.exitStatus_;
    other.pid_ = -1;
    other.exitStatus_.reset();
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  // Collects a child that has already ended; one still running is neither waited for nor killed.
  if (pid_ > 0) Reap(false);
}

std::optional<ChildProcess> ChildProcess::Spawn(const std::vector<std::string>& argv,
                                                std::string* error) {
  if (argv.empty() || argv[0].empty()) {
    if (error) *error = "no program named";
    return std::nullopt;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow argv's strings, which outlive the spawn call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  SpawnSetup setup;
  if (posix_spawnattr_init(&setup.attr) != 0) return std::nullopt;
  setup.attrReady = true;
  if (posix_spawn_file_actions_init(&setup.actions) != 0) return std::nullopt;
  setup.actionsReady = true;

  // The calling thread may block signals, and the program may ignore some (SIGPIPE): the
  // child starts with none blocked and the usual ones at their defaults.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD, SIGALRM}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  // Group 0 makes the child leader of a new group numbered like its pid, which Terminate relies on
  // to signal its descendants too.
  posix_spawnattr_setpgroup(&setup.attr, 0);
  posix_spawnattr_setflags(&setup.attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  pid_t pid = -1;
  // A bare name is looked up in PATH. The error comes back as the result, not in errno.
  const int rc =
      argv[0].find('/') == std::string::npos
          ? posix_spawnp(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ)
          : posix_spawn(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ);
  if (rc != 0) {
    if (error) *error = argv[0] + ": " + std::strerror(rc);
    return std::nullopt;
  }
  return ChildProcess(pid);
}

bool ChildProcess::Reap(bool block) {
  if (pid_ <= 0) return true;
  int raw = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &raw, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) return false;
  // done < 0 (ECHILD): someone else reaped it; it has ended all the same.
  exitStatus_ = done == pid_ ? StatusOf(raw) : -1;
  pid_ = -1;
  return true;
}

bool ChildProcess::IsRunning() { return pid_ > 0 && !Reap(false); }

// Polls before checking the deadline, so a zero timeout still notices a child that has ended.
// After a timeout the child stays owned and can be waited for again.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (IsRunning()) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollStep);
  }
  return exitStatus_;
}

void ChildProcess::Terminate() {
  if (pid_ <= 0) return;
  // Kept aside because a successful Wait resets pid_.
  const pid_t group = pid_;
  kill(-group, SIGTERM);
  if (Wait(kTerminateGrace)) {
    // The leader is gone; a member of its group that outlived it is ended too.
    kill(-group, SIGKILL);
    return;
  }
  kill(-group, SIGKILL);
  // Blocking is acceptable here, as SIGKILL can't be caught or ignored.
  Reap(true);
}
