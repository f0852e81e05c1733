#pragma once

#include <string_view>

// Plays sound files, as the device's synchronous PlaySound does.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;

  // Plays the file to its end before returning. path is a device path ("\Windows\Alarm1.wav",
  // "\My Documents\Kurevo\自宅.wav"), translated at this moment, or a path of this machine.
  // A file that cannot be played (missing, not a sound, no name at all as "鳴らさない", no
  // sound server) is skipped silently and at once.
  virtual void Play(std::u16string_view path) = 0;
};
