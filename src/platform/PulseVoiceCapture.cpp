/*
 * Records on a worker thread in short chunks: Start checks for a server, opens the stream and
 * hands it to Run, which appends to samples_ until stop_ is set or a read fails, then frees the
 * stream. Stop sets the flag, joins the worker and moves the samples out. A joinable worker is
 * what recording() reports, so it stays true after a failed read until Stop is called.
 */
#include "platform/PulseVoiceCapture.h"

#include "alarms/WaveFile.h"
#include "base/FileIo.h"
#include "platform/PulseSystemSound.h"
#include "platform/SoundLibraries.h"

namespace {

// A twentieth of a second per read, so that Stop is answered quickly.
constexpr size_t kChunkSamples = PulseVoiceCapture::kSampleRate / 20;

}  // namespace

PulseVoiceCapture::~PulseVoiceCapture() { Stop(); }

bool PulseVoiceCapture::Start() {
  if (recording()) return true;
  // The simple API would start a sound server when none runs; the program never does.
  if (!PulseServerReachable()) return false;
  const SoundLibraries& lib = *SoundLibraries::Get();  // bound: the server answered
  pa_sample_spec format{};
  format.format = PA_SAMPLE_S16LE;
  format.rate = kSampleRate;
  format.channels = 1;
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(kChunkSamples * sizeof(int16_t));
  int error = 0;
  pa_simple* stream = lib.pa_simple_new(nullptr, "pKurevo", PA_STREAM_RECORD, nullptr, "voice memo",
                                        &format, nullptr, &attr, &error);
  if (!stream) return false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    samples_.clear();
  }
  // Reset before the thread starts, or Run would see the flag of an earlier Stop and end at once.
  stop_ = false;
  worker_ = std::thread([this, stream] { Run(stream); });
  return true;
}

void PulseVoiceCapture::Run(pa_simple* stream) {
  const SoundLibraries& lib = *SoundLibraries::Get();
  std::vector<int16_t> chunk(kChunkSamples);
  while (!stop_) {
    int error = 0;
    if (lib.pa_simple_read(stream, chunk.data(), chunk.size() * sizeof(int16_t), &error) < 0) break;
    // Locked only after the blocking read, so RecordedMs never waits for sound to arrive.
    std::lock_guard<std::mutex> guard(lock_);
    samples_.insert(samples_.end(), chunk.begin(), chunk.end());
  }
  lib.pa_simple_free(stream);
}

int64_t PulseVoiceCapture::RecordedMs() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Widened to 64 bits before multiplying; 22050 samples give 2000 ms.
  return static_cast<int64_t>(samples_.size()) * 1000 / kSampleRate;
}

std::vector<int16_t> PulseVoiceCapture::Stop() {
  if (worker_.joinable()) {
    stop_ = true;
    worker_.join();
  }
  std::lock_guard<std::mutex> guard(lock_);
  return std::move(samples_);
}

bool PulseVoiceCapture::SoundLibrariesBound() { return SoundLibraries::Get() != nullptr; }

bool PulseVoiceCapture::WriteWave(const std::string& path, const std::vector<int16_t>& samples) {
  return WriteFileAtomically(path, MakePcmWave(samples, kSampleRate));
}
