#pragma once

#include <string>

#include "alarms/SoundPlayer.h"
#include "base/DeviceFolders.h"

// Sound files played through the sound server (PulseAudio, or PipeWire's PulseAudio
// service): decoded with libsndfile, played to the end before Play returns. Without a
// sound server, or with a file that is missing, not a regular file or not a sound, Play
// returns at once. It never starts a sound server of its own. Any thread; calls are
// independent.
class PulseSoundPlayer final : public SoundPlayer {
 public:
  explicit PulseSoundPlayer(DeviceFolders folders);

  void Play(std::u16string_view path) override;
  // Plays a path of this machine; false when nothing could be played.
  static bool PlayFile(const std::string& path);

 private:
  DeviceFolders folders;
};
