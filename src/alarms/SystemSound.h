#pragma once

#include <optional>

// The desktop's own sound setting, as the device's control panel keeps it.
class SystemSound {
 public:
  virtual ~SystemSound() = default;

  // Whether the default sound output is muted; nothing when the sound system cannot say
  // (no sound server, no output).
  virtual std::optional<bool> OutputMuted() = 0;
};

// Without a sound system: the state is unknown.
class UnknownSystemSound final : public SystemSound {
 public:
  std::optional<bool> OutputMuted() override { return std::nullopt; }
};
