// pkurevo-tool: headless subcommands over the same core as the application.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/GpxFile.h"
#include "data/TrackStore.h"
#include "tool/ToolCommand.h"

namespace {

std::vector<ToolCommand>& Registry() {
  static std::vector<ToolCommand> commands;
  return commands;
}

std::string Words(const ToolCommand& command) {
  std::string text;
  for (const auto& word : command.words) text += (text.empty() ? "" : " ") + word;
  return text;
}

TrackZone& ChosenMmmZone() {
  static TrackZone zone;
  return zone;
}

void PrintHelp(FILE* out) {
  std::fprintf(out,
               "usage: pkurevo-tool [--mmm-zone NAME] COMMAND [ARGS...]\n\n"
               "options:\n"
               "  --mmm-zone NAME\n"
               "      the time zone of .mmm track files read and written (their times are the\n"
               "      device's local times), as tzdata names it (Asia/Tokyo); default: this\n"
               "      machine's zone\n\n"
               "commands:\n");
  for (const auto& command : ToolCommands()) {
    std::fprintf(out, "  %s %s\n      %s\n", Words(command).c_str(), command.usage.c_str(),
                 command.summary.c_str());
  }
}

// With TZ unset the C library checks the zone file again on every local-time conversion,
// one per decoded sentence in the log tools. Naming the same file it would use (or UTC
// when that is missing, as before) lets it read the zone once.
void PinLocalZone() {
  if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
}

}  // namespace

const std::vector<ToolCommand>& ToolCommands() { return Registry(); }

const TrackZone& MmmZone() { return ChosenMmmZone(); }

ToolCommandRegistration::ToolCommandRegistration(ToolCommand command) {
  Registry().push_back(std::move(command));
}

int UsageError(const ToolCommand& command) {
  std::fprintf(stderr, "usage: pkurevo-tool %s %s\n", Words(command).c_str(),
               command.usage.c_str());
  return 2;
}

void WarnIfCut(const std::string& path, const TrackStore& store) {
  if (IsGpxName(path) || store.Count() <= TrackStore::kCapacity) return;
  std::fprintf(stderr,
               "pkurevo-tool: warning: the track has %d points; %s keeps the last %d (a .gpx "
               "keeps them all)\n",
               store.Count(), path.c_str(), TrackStore::kCapacity);
}

int main(int argc, char** argv) {
  PinLocalZone();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--mmm-zone") {
    if (args.size() < 3) {
      PrintHelp(stderr);
      return 2;
    }
    std::string unknown;
    ChosenMmmZone() = TrackZone::Named(args[1], &unknown);
    // A wrong name would shift every time: refused here, where nobody is asked.
    if (!unknown.empty() || args[1].empty()) {
      std::fprintf(stderr, "pkurevo-tool: %s\n",
                   unknown.empty() ? "--mmm-zone needs a zone name" : unknown.c_str());
      return 2;
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  // The longest run of command words wins ("track dump" before "track").
  const ToolCommand* best = nullptr;
  for (const auto& command : ToolCommands()) {
    if (command.words.size() > args.size()) continue;
    bool match = true;
    for (size_t i = 0; i < command.words.size() && match; ++i) match = args[i] == command.words[i];
    if (match && (!best || command.words.size() > best->words.size())) best = &command;
  }
  if (!best) {
    std::fprintf(stderr, "pkurevo-tool: unknown command '%s'\n", args[0].c_str());
    PrintHelp(stderr);
    return 2;
  }
  std::vector<std::string> rest(args.begin() + static_cast<long>(best->words.size()), args.end());
  if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
    std::fprintf(stdout, "usage: pkurevo-tool %s %s\n      %s\n", Words(*best).c_str(),
                 best->usage.c_str(), best->summary.c_str());
    return 0;
  }
  return best->run(rest);
}
