#pragma once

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
