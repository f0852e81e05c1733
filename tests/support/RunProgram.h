#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs a program (no shell) and collects what it printed, for tests of the real binaries.
struct ProgramResult {
  int exitCode = -1;  // -1 when it could not be started or did not exit normally
  std::string out;
  std::string err;
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args);

// Whether an executable of that name is in one of the folders of $PATH.
bool IsOnPath(const std::string& program);

// A full disk for one process: RLIMIT_FSIZE caps every regular file it writes at limitBytes,
// with SIGXFSZ ignored, so a write that would pass the cap comes back short and then fails
// with EFBIG, as on a disk that fills up. Pipes are not capped.
//
// Runs program so limited; its output is read through pipes.
ProgramResult RunProgramWithFileSizeLimit(const std::string& program,
                                          const std::vector<std::string>& args,
                                          uint64_t limitBytes);
// Runs body in a child process so limited and returns its result (-1 when the child did not
// end normally). body must not rely on other threads of the test.
int InChildWithFileSizeLimit(uint64_t limitBytes, const std::function<int()>& body);
