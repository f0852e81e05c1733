// How many bytes per second the serial channel's reader moves from a tty into its ring,
// with a consumer that keeps up. The receiver at 4800 baud needs 480.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gps/SerialChannel.h"

using namespace std::chrono_literals;

static void BM_SerialChannelIntoRing(benchmark::State& state) {
  int master = -1, slave = -1;
  char name[128] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    state.SkipWithError("no pty");
    return;
  }
  termios t{};
  tcgetattr(slave, &t);
  cfmakeraw(&t);
  tcsetattr(slave, TCSANOW, &t);
  SerialChannel channel;
  channel.SetDevicePath(name);
  channel.Configure(115200, 0, 8, 1.0);
  channel.Open();
  if (!channel.IsOpen()) {
    state.SkipWithError("channel did not open");
    return;
  }
  const size_t block = static_cast<size_t>(state.range(0));
  const std::string bytes(block, 'N');
  std::vector<uint8_t> dest(SerialChannel::kRingSize);
  int64_t received = 0, lost = 0;
  for (auto _ : state) {
    std::atomic<bool> written{false};
    std::thread writer([&] {
      size_t done = 0;
      while (done < block) {
        const ssize_t n = write(master, bytes.data() + done, block - done);
        if (n > 0) done += static_cast<size_t>(n);
      }
      written = true;
    });
    // Bytes overwritten in the ring (the consumer was 16 KB behind) never show up; stop when
    // the writer is done and nothing more comes.
    size_t got = 0;
    auto lastByte = std::chrono::steady_clock::now();
    while (got < block) {
      const int32_t n = channel.Available();
      if (n > 0) {
        channel.Read(dest.data(), n);
        got += static_cast<size_t>(n);
        lastByte = std::chrono::steady_clock::now();
      } else if (written && std::chrono::steady_clock::now() - lastByte > 20ms) {
        break;
      }
    }
    writer.join();
    received += static_cast<int64_t>(got);
    lost += static_cast<int64_t>(block - got);
  }
  state.SetBytesProcessed(received);
  state.counters["lost_bytes"] = static_cast<double>(lost);
  channel.Close();
  close(master);
  close(slave);
}
BENCHMARK(BM_SerialChannelIntoRing)->Arg(1 << 20)->UseRealTime();
