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

}  // namespace
