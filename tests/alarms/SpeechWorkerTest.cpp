#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alarms/SpeechWorker.h"
#include "base/Text.h"

namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// What the worker did, in order, from both fakes.
class EventLog {
 public:
  void Add(std::string event) {
    std::lock_guard<std::mutex> guard(mutex);
    events.push_back(std::move(event));
  }
  std::vector<std::string> Events() const {
    std::lock_guard<std::mutex> guard(mutex);
    return events;
  }
  size_t Count() const { return Events().size(); }

 private:
  mutable std::mutex mutex;
  std::vector<std::string> events;
};

// A gate the test opens: a fake blocks on it to stand for a sound or an utterance that lasts.
class Gate {
 public:
  void Close() {
    std::lock_guard<std::mutex> guard(mutex);
    open = false;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> guard(mutex);
      open = true;
    }
    changed.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> guard(mutex);
    ++waiting;
    changed.wait(guard, [this] { return open; });
    --waiting;
  }
  bool IsOpen() {
    std::lock_guard<std::mutex> guard(mutex);
    return open;
  }
  int Waiting() {
    std::lock_guard<std::mutex> guard(mutex);
    return waiting;
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  bool open = true;
  int waiting = 0;
};

class FakeSound final : public SoundPlayer {
 public:
  explicit FakeSound(EventLog& log) : log(log) {}
  void Play(std::u16string_view path) override {
    log.Add("sound " + Utf8FromUtf16(path));
    gate.Pass();
  }
  EventLog& log;
  Gate gate;
};

// An utterance lasts until the test ends it (Finish), or for ever when never finished.
class FakeSpeech final : public SpeechOutput {
 public:
  explicit FakeSpeech(EventLog& log) : log(log) {}
  bool IsAvailable() override { return available; }
  bool Start(std::u16string_view text) override {
    // Speaking before it is seen to start: a test that sees the start and finishes the
    // utterance must not be overtaken by this assignment.
    const bool works = startWorks;
    speaking = works;
    log.Add("speak " + Utf8FromUtf16(text));
    ++starts;
    return works;
  }
  bool IsSpeaking() override { return speaking; }
  void Cancel() override {
    if (speaking) log.Add("cancel");
    speaking = false;
  }
  void Finish() { speaking = false; }

  EventLog& log;
  std::atomic<bool> speaking{false};
  std::atomic<bool> startWorks{true};
  std::atomic<bool> available{true};
  std::atomic<int> starts{0};
};

class SpeechWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    worker.SetPreSound(u"\\Windows\\Alarm1.wav");
    ASSERT_TRUE(worker.Start());
  }
  void TearDown() override {
    sound.gate.Open();
    worker.Stop();
  }
  // Idle with nothing more to do: n events recorded, the utterance over, the thread waiting.
  void WaitIdleAfter(size_t n) {
    ASSERT_TRUE(WaitUntil([&] { return log.Count() >= n && !speech.speaking; }))
        << "events so far: " << log.Count();
    ASSERT_TRUE(WaitUntil([&] { return worker.IsWaiting(); }));
  }

  EventLog log;
  FakeSound sound{log};
  FakeSpeech speech{log};
  SpeechWorker worker{sound, speech};
};

using Events = std::vector<std::string>;

TEST_F(SpeechWorkerTest, SpeakingPlaysTheLeadSoundFirst) {
  worker.Speak(u"自宅。3回目です");
  WaitUntil([&] { return speech.starts == 1; });
  speech.Finish();
  WaitIdleAfter(2);
  EXPECT_EQ(log.Events(), (Events{"sound \\Windows\\Alarm1.wav", "speak 自宅。3回目です"}));
}

TEST_F(SpeechWorkerTest, SoundAnnouncementsPlayFilesAndNeverSpeak) {
  struct Case {
    const char* name;
    std::u16string text;
    std::u16string preSound;
    Events expected;
  };
  const Case cases[] = {
      {"bar alone: the lead sound only",
       u"|",
       u"\\Windows\\Alarm1.wav",
       {"sound \\Windows\\Alarm1.wav"}},
      {"lead sound then the landmark's sound",
       u"|\\My Documents\\Kurevo\\自宅.wav",
       u"\\Windows\\Alarm1.wav",
       {"sound \\Windows\\Alarm1.wav", "sound \\My Documents\\Kurevo\\自宅.wav"}},
      {"no lead sound", u"|\\My Documents\\x.wav", u"", {"sound \\My Documents\\x.wav"}},
      {"bar alone without lead sound: nothing", u"|", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventLog caseLog;
    FakeSound caseSound(caseLog);
    FakeSpeech caseSpeech(caseLog);
    SpeechWorker caseWorker(caseSound, caseSpeech);
    caseWorker.SetPreSound(c.preSound);
    ASSERT_TRUE(caseWorker.Start());
    caseWorker.Speak(c.text);
    ASSERT_TRUE(WaitUntil([&] { return caseLog.Count() >= c.expected.size(); }));
    ASSERT_TRUE(WaitUntil([&] { return caseWorker.IsWaiting(); }));
    caseWorker.Stop();
    EXPECT_EQ(caseLog.Events(), c.expected);
    EXPECT_EQ(caseSpeech.starts, 0);
  }
}

TEST_F(SpeechWorkerTest, WithoutLeadSoundOnlyTheTextIsSpoken) {
  worker.SetPreSound(u"");
  worker.Speak(u"駅。");
  WaitUntil([&] { return speech.starts == 1; });
  speech.Finish();
  WaitIdleAfter(1);
  EXPECT_EQ(log.Events(), (Events{"speak 駅。"}));
}

TEST_F(SpeechWorkerTest, OnlyTheNewestOfTextsGivenWhileSpeakingIsSpokenNext) {
  worker.Speak(u"一");
  ASSERT_TRUE(WaitUntil([&] { return speech.starts == 1; }));
  // Each returns at once although the first text is still being spoken.
  worker.Speak(u"二");
  worker.Speak(u"三");
  worker.Speak(u"四");
  EXPECT_TRUE(speech.speaking);
  speech.Finish();
  ASSERT_TRUE(WaitUntil([&] { return speech.starts == 2; }));
  speech.Finish();
  WaitIdleAfter(4);
  EXPECT_EQ(log.Events(), (Events{"sound \\Windows\\Alarm1.wav", "speak 一",
                                  "sound \\Windows\\Alarm1.wav", "speak 四"}));
}

TEST_F(SpeechWorkerTest, LeadSoundOfSpeechIsPlayedWithoutTheLockAndTheNewestTextIsSpoken) {
  sound.gate.Close();
  worker.Speak(u"古い");
  ASSERT_TRUE(WaitUntil([&] { return sound.gate.Waiting() == 1; }));
  // The lead sound is still playing: Speak must not wait for it.
  auto replaced = std::async(std::launch::async, [&] { worker.Speak(u"新しい"); });
  ASSERT_EQ(replaced.wait_for(5s), std::future_status::ready);
  sound.gate.Open();
  ASSERT_TRUE(WaitUntil([&] { return speech.starts == 1; }));
  speech.Finish();
  WaitIdleAfter(2);
  // The second wake-up finds the text taken already and does nothing.
  EXPECT_EQ(log.Events(), (Events{"sound \\Windows\\Alarm1.wav", "speak 新しい"}));
}

TEST_F(SpeechWorkerTest, SoundAnnouncementArrivingDuringTheLeadSoundIsPlayedNotRead) {
  sound.gate.Close();
  worker.Speak(u"自宅。");
  ASSERT_TRUE(WaitUntil([&] { return sound.gate.Waiting() == 1; }));
  worker.Speak(u"|\\My Documents\\x.wav");
  sound.gate.Open();
  WaitIdleAfter(3);
  EXPECT_EQ(log.Events(), (Events{"sound \\Windows\\Alarm1.wav", "sound \\Windows\\Alarm1.wav",
                                  "sound \\My Documents\\x.wav"}));
  EXPECT_EQ(speech.starts, 0);
}

TEST_F(SpeechWorkerTest, SpeakAndSetPreSoundWaitWhileTheSoundsOfABarTextPlay) {
  sound.gate.Close();
  worker.Speak(u"|\\My Documents\\x.wav");
  ASSERT_TRUE(WaitUntil([&] { return sound.gate.Waiting() == 1; }));
  // Both sounds are played under the lock: these wait for them.
  auto lead = std::async(std::launch::async, [&] { worker.SetPreSound(u"\\Windows\\Chime.wav"); });
  auto next = std::async(std::launch::async, [&] { worker.Speak(u"駅。"); });
  EXPECT_EQ(lead.wait_for(100ms), std::future_status::timeout);
  EXPECT_EQ(next.wait_for(1ms), std::future_status::timeout);
  sound.gate.Open();
  ASSERT_EQ(lead.wait_for(5s), std::future_status::ready);
  ASSERT_EQ(next.wait_for(5s), std::future_status::ready);
  ASSERT_TRUE(WaitUntil([&] { return speech.starts == 1; }));
  speech.Finish();
  WaitIdleAfter(4);
  const Events events = log.Events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], "sound \\Windows\\Alarm1.wav");
  EXPECT_EQ(events[1], "sound \\My Documents\\x.wav");
  // Whichever of the two waiting calls got the lock first, the text comes last.
  EXPECT_EQ(events[3], "speak 駅。");
}

TEST_F(SpeechWorkerTest, AnnouncementIsDroppedWhenTheSpeechProgramCannotStart) {
  speech.startWorks = false;
  worker.Speak(u"自宅。");
  WaitIdleAfter(2);
  speech.startWorks = true;
  worker.Speak(u"駅。");
  ASSERT_TRUE(WaitUntil([&] { return speech.starts == 2; }));
  speech.Finish();
  WaitIdleAfter(4);
  EXPECT_EQ(log.Events()[3], "speak 駅。");
}

TEST_F(SpeechWorkerTest, WithoutASpeechProgramNeitherLeadSoundNorTextIsHeard) {
  speech.available = false;
  worker.Speak(u"自宅。");
  ASSERT_TRUE(WaitUntil([&] { return worker.IsWaiting(); }));
  // Give a wrongly played lead sound the time to show.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(log.Count(), 0u);
  // The dropped text is gone for good: once the program is back only new texts are spoken.
  speech.available = true;
  worker.Speak(u"駅。");
  ASSERT_TRUE(WaitUntil([&] { return speech.starts == 1; }));
  speech.Finish();
  WaitIdleAfter(2);
  EXPECT_EQ(log.Events(), (Events{"sound \\Windows\\Alarm1.wav", "speak 駅。"}));
}

TEST_F(SpeechWorkerTest, StopDuringALongUtteranceEndsItPromptly) {
  worker.Speak(u"とても長い文章");
  ASSERT_TRUE(WaitUntil([&] { return speech.starts == 1 && speech.speaking; }));
  const auto before = std::chrono::steady_clock::now();
  worker.Stop();
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_TRUE(worker.HasExited());
  EXPECT_FALSE(speech.speaking);
  EXPECT_EQ(log.Events().back(), "cancel");
  EXPECT_LT(took, 2s);  // the wait is checked every 10 ms; generous for loaded machines
}

TEST_F(SpeechWorkerTest, DestroyingAWorkerThatSpeaksStopsIt) {
  EventLog ownLog;
  FakeSound ownSound(ownLog);
  FakeSpeech ownSpeech(ownLog);
  {
    SpeechWorker own(ownSound, ownSpeech);
    ASSERT_TRUE(own.Start());
    own.Speak(u"案内");
    ASSERT_TRUE(WaitUntil([&] { return ownSpeech.speaking.load(); }));
  }
  EXPECT_FALSE(ownSpeech.speaking);
}

}  // namespace
