// Makes the lead sounds the program ships ("\Windows\Alarm1.wav" and a few more):
//   make-sounds OUTPUT_FOLDER
// Plain synthesised tones, the same bytes on every run: 16 kHz, mono, 16-bit PCM.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "alarms/WaveFile.h"
#include "base/FileIo.h"

namespace {

constexpr uint32_t kRate = 16000;

struct Note {
  double startSeconds;
  double lengthSeconds;
  double hertz;
  double decayPerSecond;  // exponential fade of the note
};

struct Sound {
  const char* name;
  double lengthSeconds;
  std::vector<Note> notes;
};

// Each note: a sine with a softer octave above it, a 5 ms rise and an exponential fade, so
// that it sounds like a small bell rather than a buzzer.
std::vector<int16_t> Render(const Sound& sound) {
  const size_t count = static_cast<size_t>(sound.lengthSeconds * kRate);
  std::vector<double> mix(count, 0.0);
  for (const Note& note : sound.notes) {
    const size_t first = static_cast<size_t>(note.startSeconds * kRate);
    const size_t length = static_cast<size_t>(note.lengthSeconds * kRate);
    for (size_t i = 0; i < length && first + i < count; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double rise = std::min(1.0, t / 0.005);
      const double fall = std::exp(-note.decayPerSecond * t);
      const double tail = std::min(1.0, static_cast<double>(length - i) / (0.01 * kRate));
      const double phase = 2.0 * std::numbers::pi * note.hertz * t;
      mix[first + i] += rise * fall * tail * (std::sin(phase) + 0.3 * std::sin(2.0 * phase));
    }
  }
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    const double value = std::clamp(mix[i] * 0.45, -1.0, 1.0);
    samples[i] = static_cast<int16_t>(std::lround(value * 32767.0));
  }
  return samples;
}

const std::vector<Sound>& Sounds() {
  static const std::vector<Sound> sounds = {
      // Two-tone "ding-dong": the default lead sound.
      {"Alarm1.wav", 0.70, {{0.00, 0.30, 880.0, 6.0}, {0.28, 0.42, 660.0, 5.0}}},
      // Three short beeps.
      {"Alarm2.wav",
       0.50,
       {{0.00, 0.10, 1000.0, 2.0}, {0.17, 0.10, 1000.0, 2.0}, {0.34, 0.10, 1000.0, 2.0}}},
      // Rising C-E-G.
      {"Alarm3.wav",
       0.65,
       {{0.00, 0.16, 523.25, 4.0}, {0.15, 0.16, 659.25, 4.0}, {0.30, 0.35, 783.99, 5.0}}},
      // One bell stroke.
      {"Chime.wav", 0.80, {{0.00, 0.80, 1318.5, 5.0}}},
  };
  return sounds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-sounds OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (!MakeDirectories(folder)) {
    std::fprintf(stderr, "make-sounds: cannot create %s\n", folder.c_str());
    return 1;
  }
  for (const Sound& sound : Sounds()) {
    const std::vector<int16_t> samples = Render(sound);
    const std::vector<uint8_t> bytes = MakePcmWave(samples, kRate);
    std::string error;
    const std::string path = folder + "/" + sound.name;
    if (!WriteFileAtomically(path, bytes, &error)) {
      std::fprintf(stderr, "make-sounds: %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}
