// Sounds really played: a private PulseAudio with a null sink plays in real time, so a
// synchronous play takes at least the sound's length (the null sink adds up to about two
// seconds of its own block time).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "alarms/ChildProcess.h"
#include "alarms/WaveFile.h"
#include "base/FileIo.h"
#include "platform/PulseSoundPlayer.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A tone of the given length, 16 kHz mono.
void WriteTone(const std::string& path, int milliseconds) {
  std::vector<int16_t> samples(static_cast<size_t>(16 * milliseconds));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 8) % 2 ? 4000 : -4000;
  ASSERT_TRUE(WriteFileAtomically(path, MakePcmWave(samples, 16000)));
}

std::chrono::milliseconds TimeOf(const std::function<void()>& action) {
  const auto before = SteadyClock::now();
  action();
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - before);
}

class PulseSoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(sounds.c_str(), 0755);
    mkdir(documents.c_str(), 0755);
    if (!IsOnPath("pulseaudio")) GTEST_SKIP() << "pulseaudio is not installed";
    const std::string home = dir.File("home");
    mkdir(home.c_str(), 0700);
    // Its own HOME and runtime folder, so the user's sound server and files stay untouched.
    // It ends with the test even when the test ends abruptly (a sanitizer's report): a
    // server left running holds the test's output open, and ctest waits for it.
    server = ChildProcess::Spawn(
        {"env", "HOME=" + home, "XDG_RUNTIME_DIR=" + home, "setpriv", "--pdeathsig", "TERM",
         "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--log-level=error", "--load=module-null-sink sink_name=null",
         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
    ASSERT_TRUE(server);
    const auto deadline = SteadyClock::now() + 20s;
    while (access(socket.c_str(), F_OK) != 0) {
      ASSERT_TRUE(server->IsRunning()) << "pulseaudio did not start";
      ASSERT_LT(SteadyClock::now(), deadline) << "pulseaudio did not open its socket";
      std::this_thread::sleep_for(10ms);
    }
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    setenv("PULSE_COOKIE", dir.File("cookie").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("PULSE_SERVER");
    unsetenv("PULSE_COOKIE");
    if (server) server->Terminate();
  }

  TempDir dir;
  const std::string socket = dir.File("native");
  const std::string sounds = dir.File("sounds");
  const std::string documents = dir.File("documents");
  std::optional<ChildProcess> server;
  PulseSoundPlayer player{DeviceFolders{documents, sounds}};
};

TEST_F(PulseSoundPlayerTest, PlaysADevicePathToItsEnd) {
  WriteTone(sounds + "/Tone.wav", 600);
  const auto took = TimeOf([&] { player.Play(u"\\Windows\\Tone.wav"); });
  EXPECT_GE(took, 450ms);
  EXPECT_LT(took, 10s);
}

TEST_F(PulseSoundPlayerTest, TheShippedLeadSoundPlays) {
  const std::string alarm = PK_BINARY_DIR "/share/pkurevo/sounds/Alarm1.wav";
  ASSERT_TRUE(FileExists(alarm)) << "make-sounds has not run";
  const auto took = TimeOf([&] { EXPECT_TRUE(PulseSoundPlayer::PlayFile(alarm)); });
  EXPECT_GE(took, 500ms);  // 0.7 s long
}

TEST_F(PulseSoundPlayerTest, FilesThatCannotBePlayedReturnAtOnce) {
  WriteFileText(sounds + "/text.wav", "RIFF but not really a sound");
  struct Case {
    const char* name;
    std::u16string path;
  };
  const Case cases[] = {
      {"missing file", u"\\Windows\\Missing.wav"},
      {"not a sound", u"\\Windows\\text.wav"},
      {"the list entry that names no file", u"\\Windows\\鳴らさない"},
      {"no name at all", u""},
      {"a folder", u"\\Windows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(TimeOf([&] { player.Play(c.path); }), 2s);
  }
}

TEST(PulseSoundPlayer, WithoutASoundServerReturnsAtOnce) {
  TempDir dir;
  WriteTone(dir.File("Tone.wav"), 600);
  setenv("PULSE_SERVER", ("unix:" + dir.File("no-server")).c_str(), 1);
  bool played = true;
  const auto took = TimeOf([&] { played = PulseSoundPlayer::PlayFile(dir.File("Tone.wav")); });
  unsetenv("PULSE_SERVER");
  EXPECT_FALSE(played);
  EXPECT_LT(took, 2s);
}

// A named pipe as a sound file: opening it for reading would wait for a writer, and the
// speech worker, which plays under its lock, with it. It is turned away at once.
TEST(PulseSoundPlayer, APipeIsTurnedAwayWithoutWaitingForAWriter) {
  TempDir dir;
  const std::string pipe = dir.File("stream.wav");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  setenv("PULSE_SERVER", ("unix:" + dir.File("no-server")).c_str(), 1);
  auto played = std::async(std::launch::async, [&] { return PulseSoundPlayer::PlayFile(pipe); });
  const auto status = played.wait_for(5s);
  if (status != std::future_status::ready) {
    // Let a waiting open go on, so that the test ends.
    const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  }
  EXPECT_EQ(status, std::future_status::ready);
  EXPECT_FALSE(played.get());
  unsetenv("PULSE_SERVER");
}

}  // namespace
