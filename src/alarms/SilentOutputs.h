#pragma once

#include <string_view>

#include "alarms/SoundPlayer.h"
#include "alarms/SpeechOutput.h"

// Announcements that go nowhere: for the headless tool, benchmarks and tests that only draw.
class SilentSoundPlayer final : public SoundPlayer {
 public:
  void Play(std::u16string_view) override {}
};

class SilentSpeechOutput final : public SpeechOutput {
 public:
  bool IsAvailable() override { return false; }
  bool Start(std::u16string_view) override { return false; }
  bool IsSpeaking() override { return false; }
  void Cancel() override {}
};
