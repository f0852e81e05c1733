#pragma once

#include <string_view>

// The text-to-speech program: one utterance at a time, started and then watched. Used from
// one thread only (the speech worker's).
class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;

  // Whether there is a speech program to start at all, asked before the lead sound so that
  // an announcement that cannot be spoken makes no sound either (a chime with no words tells
  // the user nothing). Outputs that cannot tell say true and let Start decide.
  virtual bool IsAvailable() { return true; }

  // Starts speaking text and returns at once; false when the speech program cannot be
  // started (the announcement is then dropped). An utterance still going is ended first.
  virtual bool Start(std::u16string_view text) = 0;
  // True while the utterance started last is still being spoken.
  virtual bool IsSpeaking() = 0;
  // Ends the current utterance at once; harmless when nothing is being spoken.
  virtual void Cancel() = 0;
};
