#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "alarms/SoundPlayer.h"
#include "alarms/SpeechOutput.h"
#include "settings/MemorySettingsStore.h"
#include "support/FakeClock.h"
#include "support/FakeViewWindow.h"
#include "support/RecordingDrawingContext.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "view/CMyKurevoView.h"

// Everything a view needs, as fakes that record: scripted message boxes and timers, a fake
// clock, recorded drawing, a window that notes invalidations, and speech that notes its
// texts. The documents folder is a temporary folder of its own.
class ViewHarness {
 public:
  class SpokenTexts final : public SpeechOutput {
   public:
    bool Start(std::u16string_view text) override {
      std::lock_guard<std::mutex> guard(lock);
      texts.emplace_back(text);
      return true;
    }
    bool IsSpeaking() override { return false; }
    void Cancel() override {}
    std::vector<std::u16string> Texts() {
      std::lock_guard<std::mutex> guard(lock);
      return texts;
    }

   private:
    std::mutex lock;
    std::vector<std::u16string> texts;
  };

  class NoSound final : public SoundPlayer {
   public:
    void Play(std::u16string_view) override {}
  };

  ViewHarness() : document(Folders(), settings, ui) {}

  DeviceFolders Folders() const { return DeviceFolders{temp.path(), temp.path()}; }
  ViewServices Services() {
    return ViewServices{settings, ui, dialogs, drawing, window, clock, sound, speech, Folders()};
  }
  std::unique_ptr<CMyKurevoView> MakeView() {
    return std::make_unique<CMyKurevoView>(document, Services());
  }

  TempDir temp;
  MemorySettingsStore settings;
  ScriptedUi ui;
  ScriptedDialogs dialogs;
  CMyKurevoDoc document;
  RecordingDrawingFactory drawing;
  FakeWindow window;
  FakeClock clock{0, 32400};
  NoSound sound;
  SpokenTexts speech;
};
