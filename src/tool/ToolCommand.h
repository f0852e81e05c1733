#pragma once

#include <string>
#include <vector>

#include "base/TrackZone.h"

// pkurevo-tool subcommands. Each source file of src/tool registers its own commands with a
// static ToolCommandRegistration, so the dispatcher never needs editing.
//
// A command gets its arguments after the command words and returns the exit status
// (0 success, 1 failure with a message on stderr, 2 wrong usage).
struct ToolCommand {
  std::vector<std::string> words;  // {"track", "dump"}
  std::string usage;               // "FILE.mmm"
  std::string summary;
  int (*run)(const std::vector<std::string>& args);
};

const std::vector<ToolCommand>& ToolCommands();

struct ToolCommandRegistration {
  explicit ToolCommandRegistration(ToolCommand command);
};

// Prints the usage line of a command to stderr and returns 2.
int UsageError(const ToolCommand& command);

class TrackStore;
// A track longer than 3000 points saved as a ".mmm" at path kept only its last 3000: said on
// stderr, so that no tool drops points without a word.
void WarnIfCut(const std::string& path, const TrackStore& store);

// The zone of the device's track files (".mmm") the commands read and write: --mmm-zone
// before the command, else the machine's.
const TrackZone& MmmZone();
