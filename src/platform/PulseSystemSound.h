#pragma once

#include <optional>

#include "alarms/SystemSound.h"

// The desktop's sound setting from the sound server (PulseAudio, or PipeWire's PulseAudio
// service): whether its default output is muted. Without a reachable server, or without a
// default output, the state is unknown. It never starts a sound server of its own; each
// call asks afresh and waits at most about a second. Any thread.
class PulseSystemSound final : public SystemSound {
 public:
  std::optional<bool> OutputMuted() override;
};

// Whether a sound server answers now (without starting one).
bool PulseServerReachable();
