/*
 * Runs a program as a child process and collects its exit code and both output streams for a test.
 * The child's stdout and stderr go to files in a temporary folder, which are read back once the
 * child has ended and vanish with the folder on return. A separate helper searches $PATH, which
 * the spawn call itself does not do.
 */
#include "support/RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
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
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // execve-style argument lists end with a null pointer; the others borrow from program and args,
  // which outlive the call.
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // There is no child to wait for, so the result keeps its exitCode of -1 and empty texts.
  if (spawned != 0) return result;
  int status = 0;
  // A signal can interrupt the wait; giving up then would read the files before the child had
  // finished writing.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadFileText(outPath);
  result.err = ReadFileText(errPath);
  return result;
}

bool IsOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    // An empty entry, as in "/bin::/usr/bin", has end equal to start and is skipped; its candidate
    // would be "/" plus the program.
    if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}
