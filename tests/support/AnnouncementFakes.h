#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "alarms/ShellOpener.h"
#include "alarms/SoundPlayer.h"
#include "alarms/SpeechOutput.h"
#include "alarms/SystemSound.h"
#include "alarms/VoiceRecorder.h"
#include "base/FileIo.h"

// Fakes for what announcements and voice memos reach: each records what it was asked. The
// sound player and the speech output may be called from the speech worker's thread.

class RecordingShell final : public ShellOpener {
 public:
  void Open(std::u16string_view reference) override { opened.emplace_back(reference); }
  std::vector<std::u16string> opened;
};

class RecordingSounds final : public SoundPlayer {
 public:
  void Play(std::u16string_view path) override {
    std::lock_guard<std::mutex> guard(lock_);
    played_.emplace_back(path);
  }
  std::vector<std::u16string> Played() const {
    std::lock_guard<std::mutex> guard(lock_);
    return played_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::u16string> played_;
};

// Speaks at once and is done at once.
class RecordingSpeech final : public SpeechOutput {
 public:
  bool Start(std::u16string_view text) override {
    std::lock_guard<std::mutex> guard(lock_);
    spoken_.emplace_back(text);
    return true;
  }
  bool IsSpeaking() override { return false; }
  void Cancel() override {}
  std::vector<std::u16string> Spoken() const {
    std::lock_guard<std::mutex> guard(lock_);
    return spoken_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::u16string> spoken_;
};

// "Records" by writing a few bytes into the file.
class FakeRecorder final : public VoiceRecorder {
 public:
  bool Record(const std::string& wavPath) override {
    paths.push_back(wavPath);
    const uint8_t bytes[] = {'R', 'I', 'F', 'F'};
    return WriteFileAtomically(wavPath, bytes);
  }
  std::vector<std::string> paths;
};

class FakeSystemSound final : public SystemSound {
 public:
  std::optional<bool> OutputMuted() override { return muted; }
  std::optional<bool> muted;
};

// Polls done until it holds or the generous limit has passed.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
