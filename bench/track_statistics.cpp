// What a long track tells: the statistics of a million points (a three-day walk at one point
// every 5 seconds is some 52,000; a year of imported tracks reaches a million), on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "data/TrackStatistics.h"
#include "geo/Geodesic.h"

namespace {

constexpr size_t kPoints = 1'000'000;

// A walk wandering round Tokyo, a point every 5 seconds, a few metres apart, hills and noise,
// broken into segments every 50,000 points.
const std::vector<TrackPoint>& Walk() {
  static const std::vector<TrackPoint> points = [] {
    std::vector<TrackPoint> made(kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
      const double t = static_cast<double>(i);
      made[i].time = static_cast<CalendarTime>(1700000000 + 5 * i);
      made[i].latitude = 128400.0 + 300.0 * std::sin(t * 1e-4) + 0.2 * std::sin(t * 0.37);
      made[i].longitude = 503100.0 + 0.15 * t * 1e-2 + 0.2 * std::cos(t * 0.41);
      made[i].altitude = 300.0 + 250.0 * std::sin(t * 3e-5) + 3.0 * std::sin(t * 2.3);
    }
    return made;
  }();
  return points;
}

std::vector<size_t> Starts() {
  std::vector<size_t> starts;
  for (size_t s = 50'000; s < kPoints; s += 50'000) starts.push_back(s);
  return starts;
}

void BM_MeasureTrack1M(benchmark::State& state) {
  const auto& points = Walk();
  const auto starts = Starts();
  for (auto _ : state) {
    benchmark::DoNotOptimize(MeasureTrack(points, starts, 0, points.size()).distanceM);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BM_MeasureTrack1M)->Unit(benchmark::kMillisecond);

void BM_MeasureSegments1M(benchmark::State& state) {
  const auto& points = Walk();
  const auto starts = Starts();
  for (auto _ : state) benchmark::DoNotOptimize(MeasureSegments(points, starts).size());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BM_MeasureSegments1M)->Unit(benchmark::kMillisecond);

// The reference: PROJ's full geodesic for every step, what the short-step formula replaces.
void BM_GeodInverseEveryStep1M(benchmark::State& state) {
  const auto& points = Walk();
  for (auto _ : state) {
    double total = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
      total += GeodesicDistanceM(points[i - 1].latitude, points[i - 1].longitude,
                                 points[i].latitude, points[i].longitude);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BM_GeodInverseEveryStep1M)->Unit(benchmark::kMillisecond);

void BM_CumulativeDistance1M(benchmark::State& state) {
  const auto& points = Walk();
  const auto starts = Starts();
  for (auto _ : state) benchmark::DoNotOptimize(CumulativeDistanceM(points, starts).back());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BM_CumulativeDistance1M)->Unit(benchmark::kMillisecond);

}  // namespace
