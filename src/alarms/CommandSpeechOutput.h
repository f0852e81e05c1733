#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "alarms/ChildProcess.h"
#include "alarms/SpeechOutput.h"

// Speaks by running a speech program once per utterance, with the text (UTF-8) as its one
// and only argument: "program TEXT". Still speaking = the program still runs; cancelling
// ends it and everything it started.
//
// Start, IsSpeaking and Cancel belong to the speech worker's thread; SetProgram may come
// from any thread (the view sets it whenever it loads its settings).
class CommandSpeechOutput final : public SpeechOutput {
 public:
  // program: a path, or a name looked up in PATH.
  explicit CommandSpeechOutput(std::string program);
  ~CommandSpeechOutput() override;

  void SetProgram(std::string program);
  std::string program() const;

  // The program is an executable file, or a name found as one in PATH.
  bool IsAvailable() override;
  bool Start(std::u16string_view text) override;
  bool IsSpeaking() override;
  void Cancel() override;

 private:
  mutable std::mutex programLock;
  std::string program_;
  std::optional<ChildProcess> child;
};
