// What a long track tells: the statistics of a million points (a three-day walk at one point
// every 5 seconds is some 52,000; a year of imported tracks reaches a million), on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "MillionPointWalk.h"
#include "data/TrackStatistics.h"
#include "geo/Geodesic.h"

namespace {

// The walk broken into segments every 50,000 points.

std::vector<size_t> Starts() {
  std::vector<size_t> starts;
  for (size_t s = 50'000; s < kWalkPoints; s += 50'000) starts.push_back(s);
  return starts;
}

void BM_MeasureTrack1M(benchmark::State& state) {
  const auto& points = MillionPointWalk();
  const auto starts = Starts();
  for (auto _ : state) {
    benchmark::DoNotOptimize(MeasureTrack(points, starts, 0, points.size()).distanceM);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWalkPoints));
}
BENCHMARK(BM_MeasureTrack1M)->Unit(benchmark::kMillisecond);

void BM_MeasureSegments1M(benchmark::State& state) {
  const auto& points = MillionPointWalk();
  const auto starts = Starts();
  for (auto _ : state) benchmark::DoNotOptimize(MeasureSegments(points, starts).size());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWalkPoints));
}
BENCHMARK(BM_MeasureSegments1M)->Unit(benchmark::kMillisecond);

// The reference: PROJ's full geodesic for every step, what the short-step formula replaces.
void BM_GeodInverseEveryStep1M(benchmark::State& state) {
  const auto& points = MillionPointWalk();
  for (auto _ : state) {
    double total = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
      total += GeodesicDistanceM(points[i - 1].latitude, points[i - 1].longitude,
                                 points[i].latitude, points[i].longitude);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWalkPoints));
}
BENCHMARK(BM_GeodInverseEveryStep1M)->Unit(benchmark::kMillisecond);

void BM_CumulativeDistance1M(benchmark::State& state) {
  const auto& points = MillionPointWalk();
  const auto starts = Starts();
  for (auto _ : state) benchmark::DoNotOptimize(CumulativeDistanceM(points, starts).back());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWalkPoints));
}
BENCHMARK(BM_CumulativeDistance1M)->Unit(benchmark::kMillisecond);

}  // namespace
