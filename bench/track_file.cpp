// Track file save and open: the whole 96004-byte image each time, as the document does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchFolder.h"
#include "base/FileIo.h"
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

// The same two in a zone named for the device's files (CCTZ instead of the C library).
void BM_TrackFileBytesNamedZone(benchmark::State& state) {
  auto store = FullStore();
  const TrackZone zone = TrackZone::Named("America/New_York");
  for (auto _ : state) benchmark::DoNotOptimize(TrackFileBytes(*store, zone));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTrackFileSize));
}
BENCHMARK(BM_TrackFileBytesNamedZone);

void BM_ParseAndLoadTrackFileNamedZone(benchmark::State& state) {
  auto store = FullStore();
  const TrackZone zone = TrackZone::Named("America/New_York");
  const auto bytes = TrackFileBytes(*store, zone);
  for (auto _ : state) {
    auto image = ParseTrackFile(bytes, nullptr, zone);
    LoadTrackImage(*image, *store);
    benchmark::DoNotOptimize(store->trackCount);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTrackFileSize));
}
BENCHMARK(BM_ParseAndLoadTrackFileNamedZone);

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

// The document's save: the whole image through a temporary, its fsync, the rename and the
// fsync of the folder (on the disk $TMPDIR is on).
void BM_SaveTrackFile(benchmark::State& state) {
  auto store = FullStore();
  BenchFolder folder;
  const std::string path = folder.path + "/track.mmm";
  for (auto _ : state) {
    if (!SaveTrackFile(path, *store)) state.SkipWithError("cannot save");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTrackFileSize));
}
BENCHMARK(BM_SaveTrackFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the folder's fsync after a rename adds to each save: a rename into the folder, then
// its sync, as the save does them.
void BM_FolderSyncAfterRename(benchmark::State& state) {
  BenchFolder folder;
  const std::string a = folder.path + "/a", b = folder.path + "/b";
  WriteFileAtomically(a, std::vector<uint8_t>(kTrackFileSize, 0));
  const int fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();
    ::rename(flip ? b.c_str() : a.c_str(), flip ? a.c_str() : b.c_str());
    flip = !flip;
    state.ResumeTiming();
    if (::fsync(fd) != 0) state.SkipWithError("cannot sync the folder");
  }
  ::close(fd);
}
BENCHMARK(BM_FolderSyncAfterRename)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
