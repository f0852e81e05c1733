#pragma once

#include <mutex>
#include <string>

#include "alarms/SoundPlayer.h"
#include "alarms/SpeechOutput.h"
#include "base/WorkerThread.h"

// Speaks or plays landmark announcements on a thread of its own, so that the user interface
// never waits for speech. Every announcement starts with the lead sound; one that has no
// speech program to speak it is dropped before it, so that nothing at all is heard. A text
// beginning with "|" names a sound file to play instead of speaking ("|" alone: the lead sound
// only).
//
// Only the newest text is announced: a Speak while the worker is busy replaces the pending
// text, and texts replaced before the worker took them are never announced.
class SpeechWorker final : public WorkerThread {
 public:
  // sound and speech are used from the worker thread only and must outlive the worker.
  SpeechWorker(SoundPlayer& sound, SpeechOutput& speech);
  ~SpeechWorker() override;

  // The lead sound's path (device form, "\Windows\Alarm1.wav"); empty: no lead sound.
  void SetPreSound(std::u16string path);
  // Replaces the pending text and wakes the worker. Returns at once, except while the worker
  // plays the sound files of a "|" text: those are played under the lock and Speak waits
  // for them.
  void Speak(std::u16string text);

 protected:
  void Run() override;

 private:
  void PlaySoundAnnouncement(std::unique_lock<std::mutex>& guard);
  void SpeakPending();

  SoundPlayer& sound;
  SpeechOutput& speech;

  std::mutex lock;  // guards the three fields below
  std::u16string preSound;
  std::u16string pendingText;
  bool pending = false;  // a text was given and not taken yet
};
