#include "alarms/SpeechWorker.h"

#include <chrono>
#include <utility>

namespace {

// How often a running utterance is checked for its end and for the stop event.
constexpr auto kSpeakingPoll = std::chrono::milliseconds(10);

bool IsSoundAnnouncement(const std::u16string& text) {
  return !text.empty() && text.front() == u'|';
}

}  // namespace

SpeechWorker::SpeechWorker(SoundPlayer& sound, SpeechOutput& speech)
    : sound(sound), speech(speech) {}

SpeechWorker::~SpeechWorker() { Stop(); }

void SpeechWorker::SetPreSound(std::u16string path) {
  std::lock_guard<std::mutex> guard(lock);
  preSound = std::move(path);
}

void SpeechWorker::Speak(std::u16string text) {
  {
    std::lock_guard<std::mutex> guard(lock);
    pendingText = std::move(text);
    pending = true;
  }
  Wake();
}

void SpeechWorker::Run() {
  std::unique_lock<std::mutex> guard(lock);
  if (!pending) return;  // taken by the run before (a Speak came while it played)
  if (IsSoundAnnouncement(pendingText)) {
    PlaySoundAnnouncement(guard);
    return;
  }
  guard.unlock();
  SpeakPending();
}

// Lead sound, then the named file, both under the lock: a Speak in the meantime waits.
void SpeechWorker::PlaySoundAnnouncement(std::unique_lock<std::mutex>& guard) {
  const std::u16string file = pendingText.substr(1);
  pendingText.clear();
  pending = false;
  if (!preSound.empty()) sound.Play(preSound);
  if (!file.empty()) sound.Play(file);
  guard.unlock();
}

void SpeechWorker::SpeakPending() {
  // No speech program: the text is dropped before the lead sound, so nothing at all is heard.
  if (!speech.IsAvailable()) {
    std::lock_guard<std::mutex> guard(lock);
    if (pending && !IsSoundAnnouncement(pendingText)) {
      pendingText.clear();
      pending = false;
    }
    return;
  }
  std::u16string lead;
  {
    std::lock_guard<std::mutex> guard(lock);
    lead = preSound;
  }
  // Outside the lock: the user interface may hand over a newer text meanwhile.
  if (!lead.empty()) sound.Play(lead);

  std::u16string text;
  {
    std::lock_guard<std::mutex> guard(lock);
    // A sound announcement that arrived during the lead sound is not read out: its Speak
    // woke the worker again, and the next run plays it.
    if (!pending || IsSoundAnnouncement(pendingText)) return;
    text = std::move(pendingText);
    pendingText.clear();
    pending = false;
  }
  if (text.empty() || WaitForStop(std::chrono::milliseconds(0))) return;
  if (!speech.Start(text)) return;  // no speech program: the announcement is dropped
  while (!WaitForStop(kSpeakingPoll)) {
    if (!speech.IsSpeaking()) return;
  }
  speech.Cancel();
}
