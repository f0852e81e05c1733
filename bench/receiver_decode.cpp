// Decoding speed of the receiver state on the bundled demo log, in sentences per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/FileIo.h"
#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"
#include "gps/ReceiverState.h"

namespace {

const std::string& DemoLog() {
  static const std::string log = [] {
    auto bytes = ReadWholeFile(PK_SOURCE_DIR "/resources/demo/walk.nmea");
    if (!bytes) std::fprintf(stderr, "demo log missing\n");
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }();
  return log;
}

bool IsSentence(ReceiverState::Decoded d) { return d != ReceiverState::Decoded::kNothing; }

// The whole log as the worker meets it: 48 bytes arrive per cycle, one sentence decoded.
void BM_ReplayDemoLog(benchmark::State& bench) {
  int64_t sentences = 0;
  auto state = std::make_unique<ReceiverState>();
  for (auto _ : bench) {
    MemoryByteSource source(DemoLog(), MemoryByteSource::kSerialBytesPerCycle);
    ReplayReceiver(*state, source,
                   [&](ReceiverState& s) { sentences += IsSentence(s.lastDecoded); });
  }
  bench.SetItemsProcessed(sentences);
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * DemoLog().size());
}
BENCHMARK(BM_ReplayDemoLog)->Unit(benchmark::kMillisecond);

// DecodeNextSentence alone: a buffer of whole sentences (up to 6900 bytes) decoded one by one.
void BM_DecodeHeldText(benchmark::State& bench) {
  const std::string& log = DemoLog();
  const size_t cut = log.rfind('\n', 6900) + 1;
  const std::string held = log.substr(0, cut);
  int64_t sentences = 0;
  auto state = std::make_unique<ReceiverState>();
  for (auto _ : bench) {
    bench.PauseTiming();
    MemoryByteSource source(held);
    state->FillText(source);
    bench.ResumeTiming();
    for (;;) {
      state->DecodeNextSentence();
      if (!IsSentence(state->lastDecoded)) break;
      ++sentences;
    }
  }
  bench.SetItemsProcessed(sentences);
}
BENCHMARK(BM_DecodeHeldText);

// A log of a million sentences (the demo log 91 times over, 65 MB) replayed at the serial
// line's pace, as `nmea-snapshots` replays one: the decoding rate compared with other NMEA
// parsers on the same log. Run it with TZ set, as pkurevo-tool sets it: without, the C
// library reads /etc/localtime again at every fix time's conversion.
void BM_ReplayMillionSentences(benchmark::State& bench) {
  std::string log;
  log.reserve(DemoLog().size() * 91);
  for (int i = 0; i < 91; ++i) log += DemoLog();
  int64_t sentences = 0;
  auto state = std::make_unique<ReceiverState>();
  for (auto _ : bench) {
    bench.PauseTiming();
    MemoryByteSource source(log, MemoryByteSource::kSerialBytesPerCycle);
    bench.ResumeTiming();
    ReplayReceiver(*state, source,
                   [&](ReceiverState& s) { sentences += IsSentence(s.lastDecoded); });
  }
  bench.SetItemsProcessed(sentences);
}
BENCHMARK(BM_ReplayMillionSentences)->Unit(benchmark::kMillisecond);

}  // namespace
