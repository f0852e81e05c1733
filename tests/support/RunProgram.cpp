/*
 * Runs child processes for tests and brings back their exit code and output. RunProgram spawns the
 * program with its output going to temporary files, read once it has ended. The two size-limited
 * functions fork instead, because the limit has to be set inside the child before the program or
 * callback starts. They share one helper that sets the limit and one that waits for the child and
 * decodes its status.
 */
#include "support/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/TempDir.h"

extern char** environ;

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
  ProgramResult result;
  // Output goes to files, so a talkative program can never block on a full pipe.
  TempDir dir;
  const std::string outPath = dir.File("stdout");
  const std::string errPath = dir.File("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<char*> argv;
  // The pointers borrow from program and args, which outlive the call; argv[0] is the program
  // itself and a null ends the list.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number. No child is left to wait for, and result still holds -1
  // and empty texts.
  if (spawned != 0) return result;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  // Read only after the wait, when the output is complete, and before dir goes out of scope and
  // removes the files.
  result.out = ReadFileText(outPath);
  result.err = ReadFileText(errPath);
  return result;
}

bool IsOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  // Walks the entries between colons. "/bin::/usr" gives 0-4, the empty 5-5 and 6-10; start then
  // becomes 11, past the size of 10, and the loop ends. An unset PATH gives one empty entry.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    // An empty entry is skipped, as its candidate would be "/" plus the name, a file in the root
    // folder.
    if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

namespace {

// For a forked child only: the limit and the ignored signal apply to the whole process, and both
// survive exec, so the program inherits them.
void LimitFileSize(uint64_t limitBytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Waits again when a signal interrupts waitpid; any other failure, or a child ended by a signal,
// gives -1.
int ExitCode(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProgramResult RunProgramWithFileSizeLimit(const std::string& program,
                                          const std::vector<std::string>& args,
                                          uint64_t limitBytes) {
  ProgramResult result;
  int out[2], err[2];
  // The pipe ends close themselves at exec, while the copies dup2 makes on 1 and 2 lack the flag
  // and stay open.
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return result;
  }
  // Built before the fork, so the child allocates nothing between fork and exec.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, STDIN_FILENO);
    // execv returns only on failure; the child then ends with 127, without running the exit
    // handlers copied from the parent.
    LimitFileSize(limitBytes);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    return result;
  }
  // Both pipes at once: a program that fills one while the other is read would never end.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  int open = 2;
  char buffer[4096];
  // Each pipe ends only when its last write end is closed, which is why the parent closed its own
  // after the fork.
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // revents also reports a hang-up, so the read below runs then too and returns 0 at the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(fds[i].fd);
        // poll skips entries with a negative descriptor.
        fds[i].fd = -1;
        --open;
        continue;
      }
      texts[i]->append(buffer, static_cast<size_t>(n));
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  // Waiting before the pipes are drained could hang, with the child blocked on a full one.
  result.exitCode = ExitCode(pid);
  return result;
}

// The result travels as an exit status, which keeps only the low 8 bits: 256 would come back as 0.
int InChildWithFileSizeLimit(uint64_t limitBytes, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    LimitFileSize(limitBytes);
    ::_exit(body());
  }
  if (pid < 0) return -1;
  return ExitCode(pid);
}
