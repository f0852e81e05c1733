#include "alarms/CommandSpeechOutput.h"

#include <utility>
#include <vector>

#include "base/Text.h"

CommandSpeechOutput::CommandSpeechOutput(std::string program) : program_(std::move(program)) {}

CommandSpeechOutput::~CommandSpeechOutput() { Cancel(); }

void CommandSpeechOutput::SetProgram(std::string program) {
  std::lock_guard<std::mutex> guard(programLock);
  program_ = std::move(program);
}

std::string CommandSpeechOutput::program() const {
  std::lock_guard<std::mutex> guard(programLock);
  return program_;
}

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
