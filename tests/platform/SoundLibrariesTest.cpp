// The sound libraries are bound on the first sound, not at the start, and one that cannot
// be bound leaves every sound path quiet and says why.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/PulseSoundPlayer.h"
#include "platform/PulseSystemSound.h"
#include "platform/PulseVoiceCapture.h"
#include "platform/SoundLibraries.h"
#include "support/RunProgram.h"

namespace {

constexpr const char* kLibraries[] = {"libpulse.so.0", "libpulse-simple.so.0", "libsndfile.so.1"};

bool Mapped(const std::string& soname) {
  std::ifstream file("/proc/self/maps");
  const std::string maps{std::istreambuf_iterator<char>(file), {}};
  // The file's own name follows the soname: libpulse.so.0.24.2.
  for (size_t at = maps.find("/" + soname); at != std::string::npos;
       at = maps.find("/" + soname, at + 1)) {
    const char next = maps[at + 1 + soname.size()];
    if (next == '.' || next == '\n') return true;
  }
  return false;
}

// A process of its own: the binding happens once per process.
int InChild(const std::function<int()>& body) { return InChildWithFileSizeLimit(1ull << 40, body); }

}  // namespace

// A library that cannot be bound — here a stand-in by libpulse-simple's name that lacks its
// calls, loaded first so that the binding finds it — is named, and every path answers
// "nothing" at once instead of crashing.
TEST(SoundLibraries, OneThatCannotBeBoundLeavesEverySoundQuietAndSaysWhy) {
  for (const char* soname : kLibraries) {
    if (Mapped(soname)) GTEST_SKIP() << "an earlier test of this process played a sound";
  }
  const int code = InChild([] {
    if (!::dlopen(PK_SOUND_DECOY, RTLD_NOW | RTLD_LOCAL)) return 10;
    if (PulseSoundPlayer::PlayFile(PK_SOURCE_DIR "/resources/sounds/Alarm1.wav")) return 11;
    if (SoundLibraries::Get() != nullptr) return 12;
    const std::string why = SoundLibraries::Failure();
    if (why.find("libpulse-simple.so.0") == std::string::npos ||
        why.find("pa_simple_new") == std::string::npos) {
      return 13;
    }
    if (PulseVoiceCapture::SoundLibrariesBound()) return 14;
    if (PulseVoiceCapture().Start()) return 15;
    if (PulseSystemSound().OutputMuted().has_value()) return 16;
    if (PulseServerReachable()) return 17;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST(SoundLibraries, AreBoundOnTheFirstSoundAndNotBefore) {
  for (const char* soname : kLibraries) {
    if (Mapped(soname)) GTEST_SKIP() << "an earlier test of this process played a sound";
  }
  // Not a sound file: nothing plays, but the libraries are there to try.
  EXPECT_FALSE(PulseSoundPlayer::PlayFile("/nonexistent/sound.wav"));
  for (const char* soname : kLibraries) EXPECT_TRUE(Mapped(soname)) << soname;
  EXPECT_NE(SoundLibraries::Get(), nullptr);
  EXPECT_TRUE(PulseVoiceCapture::SoundLibrariesBound());
  EXPECT_EQ(SoundLibraries::Failure(), "");
}
