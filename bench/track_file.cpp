// Track file save and open: the whole 96004-byte image each time, as the document does.
#include <benchmark/benchmark.h>

#include <memory>

#include "data/TrackFile.h"
#include "data/TrackStore.h"
#include "geo/Calibration.h"

namespace {

std::unique_ptr<TrackStore> FullStore() {
  auto store = std::make_unique<TrackStore>();
  for (int32_t i = 0; i < TrackStore::kCapacity; ++i) {
    store->points[i].time = 1700000000 + 10 * i;
    store->points[i].latitude = 128400.0 + i * 0.01;
    store->points[i].longitude = 503100.0 - i * 0.01;
    store->points[i].altitude = i * 0.1;
  }
  store->trackCount = TrackStore::kCapacity;
  return store;
}

void BM_TrackFileBytes(benchmark::State& state) {
  auto store = FullStore();
  for (auto _ : state) benchmark::DoNotOptimize(TrackFileBytes(*store));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTrackFileSize));
}
BENCHMARK(BM_TrackFileBytes);

void BM_ParseAndLoadTrackFile(benchmark::State& state) {
  auto store = FullStore();
  const auto bytes = TrackFileBytes(*store);
  for (auto _ : state) {
    auto image = ParseTrackFile(bytes);
    LoadTrackImage(*image, *store);
    benchmark::DoNotOptimize(store->trackCount);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTrackFileSize));
}
BENCHMARK(BM_ParseAndLoadTrackFile);

// The track drawing converts up to every point of the track with the view's calibration.
void BM_PositionToPixelWholeTrack(benchmark::State& state) {
  auto store = FullStore();
  Calibration c;
  c.ref1 = {128400.0, 503100.0, 200, 100};
  c.ref2 = {127800.0, 504300.0, 1200, 1100};
  c.Recompute();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& p : store->points) {
      int32_t x = 0, y = 0;
      c.PositionToPixel(p.latitude, p.longitude, x, y);
      sum += x + y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * TrackStore::kCapacity);
}
BENCHMARK(BM_PositionToPixelWholeTrack);

}  // namespace
