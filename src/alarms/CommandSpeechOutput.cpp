/*
 * Treats the life of one child process as the state of speech: Start ends the child before it,
 * spawns the program with the new text and keeps the handle that IsSpeaking and Cancel then act
 * on. After construction the program name is read and written under its lock, since it may be
 * replaced from another thread; the child has no lock and stays with the speaking thread.
 */
#include "alarms/CommandSpeechOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Text.h"

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  // A folder can pass the X_OK test too, so the S_ISREG test is what rules it out.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The lookup posix_spawnp makes: a name with a "/" as it is, else each folder of PATH
// (an empty entry is the current folder).
bool CanBeStarted(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return IsExecutableFile(program);
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/bin:/usr/bin";
  while (true) {
    const size_t colon = folders.find(':');
    // At the last entry colon is npos and substr takes the whole rest, so that folder is still
    // tried before the loop gives up.
    const std::string_view folder = folders.substr(0, colon);
    if (IsExecutableFile((folder.empty() ? std::string(".") : std::string(folder)) + "/" +
                         program)) {
      return true;
    }
    if (colon == std::string_view::npos) return false;
    folders.remove_prefix(colon + 1);
  }
}

}  // namespace

CommandSpeechOutput::CommandSpeechOutput(std::string program) : program_(std::move(program)) {}

// Needed because destroying a ChildProcess leaves its program running: without this, speech would
// outlive the object.
CommandSpeechOutput::~CommandSpeechOutput() { Cancel(); }

void CommandSpeechOutput::SetProgram(std::string program) {
  std::lock_guard<std::mutex> guard(programLock);
  program_ = std::move(program);
}

std::string CommandSpeechOutput::program() const {
  std::lock_guard<std::mutex> guard(programLock);
  return program_;
}

bool CommandSpeechOutput::IsAvailable() { return CanBeStarted(program()); }

bool CommandSpeechOutput::Start(std::u16string_view text) {
  Cancel();
  std::vector<std::string> argv{program(), Utf8FromUtf16(text)};
  child = ChildProcess::Spawn(argv);
  return child.has_value();
}

bool CommandSpeechOutput::IsSpeaking() { return child && child->IsRunning(); }

void CommandSpeechOutput::Cancel() {
  if (child) child->Terminate();
  child.reset();
}
