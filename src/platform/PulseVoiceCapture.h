#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Records from the sound server's default input into memory on a thread of its own:
// 16-bit mono samples at 11025 Hz, the form of the device's voice memos. Start and Stop
// come from one thread (the user interface's).
class PulseVoiceCapture {
 public:
  static constexpr uint32_t kSampleRate = 11025;

  PulseVoiceCapture() = default;
  ~PulseVoiceCapture();
  PulseVoiceCapture(const PulseVoiceCapture&) = delete;
  PulseVoiceCapture& operator=(const PulseVoiceCapture&) = delete;

  // Starts recording; false when there is no sound server or no input to record from.
  bool Start();
  bool recording() const { return worker_.joinable(); }
  // The length recorded so far, in milliseconds.
  int64_t RecordedMs() const;
  // Ends the recording and hands over its samples.
  std::vector<int16_t> Stop();

  // Whether the sound libraries could be bound (false: Start can never record here).
  static bool SoundLibrariesBound();

  // The samples as a WAV file at path (replaced atomically).
  static bool WriteWave(const std::string& path, const std::vector<int16_t>& samples);

 private:
  void Run(struct pa_simple* stream);

  std::thread worker_;
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;  // guards samples_
  std::vector<int16_t> samples_;
};
