#pragma once

#include <string>

// Records a voice memo into a sound file, as the device's voice recorder control does: the
// user starts and stops the recording in a small modal window.
class VoiceRecorder {
 public:
  virtual ~VoiceRecorder() = default;

  // Runs the modal recorder for wavPath (a path of this machine, its folder already made)
  // and returns when the user closes it. True when a recording was stored in the file.
  virtual bool Record(const std::string& wavPath) = 0;
};

// Without a recorder (headless runs): nothing is recorded.
class NoVoiceRecorder final : public VoiceRecorder {
 public:
  bool Record(const std::string&) override { return false; }
};
