// Voice memos and the desktop's mute state on a private PulseAudio with a null sink: its
// monitor is the default input, so a recording runs in real time and holds silence.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "alarms/ChildProcess.h"
#include "base/FileIo.h"
#include "platform/PulseSystemSound.h"
#include "platform/PulseVoiceCapture.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

class PulseVoice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsOnPath("pulseaudio") || !IsOnPath("pactl")) GTEST_SKIP() << "no pulseaudio";
    const std::string home = dir.File("home");
    mkdir(home.c_str(), 0700);
    // It ends with the test even when the test ends abruptly (a sanitizer's report): a
    // server left running holds the test's output open, and ctest waits for it.
    server = ChildProcess::Spawn(
        {"env", "HOME=" + home, "XDG_RUNTIME_DIR=" + home, "setpriv", "--pdeathsig", "TERM",
         "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--log-level=error", "--load=module-null-sink sink_name=null",
         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
    ASSERT_TRUE(server);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (access(socket.c_str(), F_OK) != 0) {
      ASSERT_TRUE(server->IsRunning()) << "pulseaudio did not start";
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "pulseaudio did not open its socket";
      std::this_thread::sleep_for(10ms);
    }
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    setenv("PULSE_COOKIE", dir.File("cookie").c_str(), 1);
  }
  void TearDown() override {
    if (server) server->Terminate();
    unsetenv("PULSE_SERVER");
    unsetenv("PULSE_COOKIE");
  }

  TempDir dir;
  const std::string socket = dir.File("native");
  std::optional<ChildProcess> server;
};

TEST_F(PulseVoice, RecordsElevenKilohertzMonoIntoAWaveFile) {
  PulseVoiceCapture capture;
  ASSERT_TRUE(capture.Start());
  EXPECT_TRUE(capture.recording());
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Ends on the recorded length, not on elapsed time; if the deadline passes first, the size check
  // below fails instead of the test hanging.
  while (capture.RecordedMs() < 300 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  const std::vector<int16_t> samples = capture.Stop();
  EXPECT_FALSE(capture.recording());
  // 300 * 11025 / 1000 is 3307 in whole numbers, the least count of samples for 300 ms.
  EXPECT_GE(samples.size(), 300u * 11025 / 1000);
  const std::string path = dir.File("memo.wav");
  ASSERT_TRUE(PulseVoiceCapture::WriteWave(path, samples));
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
  ASSERT_TRUE(bytes);
  // A 44-byte header, then two bytes per sample. Being an assertion, it also keeps the header
  // indexes below within bounds. Header numbers are little-endian: 11025 is 0x2B11, so byte 24
  // holds 0x11 and byte 25 holds 0x2B.
  ASSERT_EQ(bytes->size(), 44 + samples.size() * 2);
  EXPECT_EQ((*bytes)[22], 1);                            // mono
  EXPECT_EQ((*bytes)[24] | ((*bytes)[25] << 8), 11025);  // sample rate
  EXPECT_EQ((*bytes)[34], 16);                           // bits per sample
}

TEST_F(PulseVoice, TheDefaultOutputsMuteState) {
  PulseSystemSound sound;
  EXPECT_EQ(sound.OutputMuted(), std::optional<bool>(false));
  // `null` is the sink name given to the server in SetUp. The same `sound` object is asked again
  // afterwards, so an answer kept from the first call would fail.
  ASSERT_EQ(RunProgram("/usr/bin/env", {"pactl", "set-sink-mute", "null", "1"}).exitCode, 0);
  EXPECT_EQ(sound.OutputMuted(), std::optional<bool>(true));
}

TEST(PulseVoiceWithoutServer, NothingIsKnownAndNothingRecords) {
  TempDir dir;
  setenv("PULSE_SERVER", ("unix:" + dir.File("none")).c_str(), 1);
  PulseSystemSound sound;
  EXPECT_EQ(sound.OutputMuted(), std::nullopt);
  PulseVoiceCapture capture;
  EXPECT_FALSE(capture.Start());
  // Stop must also work after a failed Start, and then gives no samples.
  EXPECT_TRUE(capture.Stop().empty());
  unsetenv("PULSE_SERVER");
}

}  // namespace
