// A 1920 x 1080 frame of the map layer from a 6000 x 4000 map at the four scaled zooms,
// production resampler against the literal 64-samples-per-pixel one, and against the floor:
// one read of the source rectangle. The production resampler splits a frame over the CPUs
// the process may use; run under `taskset -c 0` for the one-core figures. Frame4K is a
// 3840 x 2160 frame at 25 % from a map big enough to fill it. Paths runs one band on each
// instruction-set path (0 plain, 1 SSE2, 2 SSSE3, 3 AVX2) the CPU has.
#include "render/Resampler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "support/ReferenceResampler.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;

DibSurface RandomMap(int32_t w, int32_t h) {
  DibSurface s;
  s.Create(w, h);
  std::mt19937 random(1);
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t i = 0; i < s.width() * 3; ++i) s.Row(y)[i] = static_cast<uint8_t>(random() >> 7);
  return s;
}

const DibSurface& Map() {
  static const DibSurface map = RandomMap(6000, 4000);
  return map;
}

Rect ZoomSource(int zoom) {
  switch (zoom) {
    case 25:
      return {0, 0, kWidth * 960 / 240, kHeight * 1040 / 260};
    case 50:
      return {0, 0, kWidth * 480 / 240, kHeight * 520 / 260};
    case 200:
      return {0, 0, kWidth * 120 / 240, kHeight * 130 / 260};
    default:
      return {0, 0, kWidth * 80 / 240, kHeight * 87 / 260};
  }
}

template <bool kReference>
void Frame(benchmark::State& state) {
  const DibSurface& map = Map();
  DibSurface dest;
  dest.Create(kWidth, kHeight);
  const Rect from = ZoomSource(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (kReference) {
      ReferenceResampleFrom(dest, map, {0, 0, kWidth, kHeight}, from);
    } else {
      ResampleFrom(dest, map, {0, 0, kWidth, kHeight}, from);
    }
    benchmark::DoNotOptimize(dest.bits());
    benchmark::ClobberMemory();
  }
  state.counters["dest_Mpx_per_s"] = benchmark::Counter(
      static_cast<double>(kWidth) * kHeight * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

// The floor: every row of the source rectangle read once (into a row that stays in cache).
void SourceRead(benchmark::State& state) {
  const DibSurface& map = Map();
  // The part of the source rectangle inside the map: the rest is black, never read.
  Rect from = ZoomSource(static_cast<int>(state.range(0)));
  from.right = std::min(from.right, map.width());
  from.bottom = std::min(from.bottom, map.height());
  const size_t bytes = static_cast<size_t>(from.right - from.left) * 3;
  std::vector<uint8_t> row(bytes);
  for (auto _ : state) {
    for (int32_t y = from.top; y < from.bottom; ++y) {
      std::memcpy(row.data(), map.Row(y) + from.left * 3, bytes);
      benchmark::DoNotOptimize(row.data());
      benchmark::ClobberMemory();
    }
  }
}

void Frame4K(benchmark::State& state) {
  constexpr int32_t w = 3840, h = 2160;
  static const DibSurface map = RandomMap(w * 4, h * 4);
  DibSurface dest;
  dest.Create(w, h);
  for (auto _ : state) {
    ResampleFrom(dest, map, {0, 0, w, h}, {0, 0, w * 4, h * 4});
    benchmark::DoNotOptimize(dest.bits());
    benchmark::ClobberMemory();
  }
}

void Paths(benchmark::State& state) {
  const auto path = static_cast<ResamplerPath>(state.range(1));
  if (!ResamplerPathSupported(path)) {
    state.SkipWithError("not on this CPU");
    return;
  }
  const DibSurface& map = Map();
  DibSurface dest;
  dest.Create(kWidth, kHeight);
  const Rect from = ZoomSource(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ResampleFrom(dest, map, {0, 0, kWidth, kHeight}, from, 1, path);
    benchmark::DoNotOptimize(dest.bits());
    benchmark::ClobberMemory();
  }
}

void Production(benchmark::State& state) { Frame<false>(state); }
void Reference(benchmark::State& state) { Frame<true>(state); }

BENCHMARK(Production)
    ->ArgName("zoom")
    ->Arg(25)
    ->Arg(50)
    ->Arg(200)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SourceRead)->ArgName("zoom")->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame4K)->Unit(benchmark::kMillisecond);
BENCHMARK(Paths)
    ->ArgNames({"zoom", "path"})
    ->ArgsProduct({{25, 50}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Reference)->ArgName("zoom")->Arg(25)->Arg(50)->Arg(200)->Arg(300)->Unit(
    benchmark::kMillisecond);

}  // namespace
