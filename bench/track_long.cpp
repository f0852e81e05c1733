// A track of a million points: what the store holds in memory, and how long opening a GPX
// file of that many points takes beside gpsbabel reading the same file
// (gpsbabel -i gpx -f X -o unicsv -F /dev/null), timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "alarms/ChildProcess.h"
#include "data/GpxFile.h"
#include "data/TrackStore.h"

namespace {

constexpr int32_t kPoints = 1000000;

// A walk at a point every 5 seconds, a new segment every 10,000 points.
TrackPoint WalkPoint(int32_t i) {
  TrackPoint p;
  p.time = 1715475600u + 5u * static_cast<uint32_t>(i);
  p.latitude = 128400.0 + 30.0 * std::sin(i / 500.0) + i * 0.001;
  p.longitude = 503100.0 + 30.0 * std::cos(i / 700.0);
  p.altitude = 20.0 + 15.0 * std::sin(i / 3000.0);
  return p;
}

void FillWalk(TrackStore& store) {
  for (int32_t i = 0; i < kPoints; ++i) {
    if (i % 10000 == 0) store.BreakSegment();
    store.AppendPoint(WalkPoint(i));
  }
}

struct WalkFile {
  BenchFolder folder;
  std::string path = folder.path + "/walk.gpx";
  WalkFile() {
    auto store = std::make_unique<TrackStore>();
    FillWalk(*store);
    WriteGpxTrack(path, *store);
  }
};

const WalkFile& File() {
  static const WalkFile file;
  return file;
}

// Recording a million points one by one; the bytes the store holds for them.
void TrackStoreMillionPoints(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    auto store = std::make_unique<TrackStore>();
    FillWalk(*store);
    bytes = store->points.capacity() * sizeof(TrackPoint) +
            store->segments.capacity() * sizeof(TrackSegment);
    benchmark::DoNotOptimize(store->points.data());
  }
  state.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["bytes_per_point"] = static_cast<double>(bytes) / kPoints;
}

// "開く" of a GPX track: the file read, parsed and taken into the document's store.
void OpenMillionPointGpx(benchmark::State& state) {
  const std::string& path = File().path;
  for (auto _ : state) {
    std::string error;
    const auto track = ReadGpxTrack(path, &error);
    if (!track) {
      state.SkipWithError(error.c_str());
      break;
    }
    auto store = std::make_unique<TrackStore>();
    TakeGpxTrack(*track, *store);
    if (store->trackCount != kPoints) state.SkipWithError("points lost");
    benchmark::DoNotOptimize(store->points.data());
  }
}

// "別名保存" of the million points as GPX.
void SaveMillionPointGpx(benchmark::State& state) {
  BenchFolder folder;
  auto store = std::make_unique<TrackStore>();
  FillWalk(*store);
  for (auto _ : state) {
    std::string error;
    if (!WriteGpxTrack(folder.path + "/saved.gpx", *store, &error)) {
      state.SkipWithError(error.c_str());
    }
  }
}

void GpsbabelMillionPointGpx(benchmark::State& state) {
  const std::string& path = File().path;
  for (auto _ : state) {
    std::string error;
    auto child = ChildProcess::Spawn(
        {"gpsbabel", "-i", "gpx", "-f", path, "-o", "unicsv", "-F", "/dev/null"}, &error);
    if (!child) {
      state.SkipWithError(("gpsbabel: " + error).c_str());
      break;
    }
    const auto status = child->Wait(std::chrono::minutes(5));
    if (!status || *status != 0) state.SkipWithError("gpsbabel failed");
  }
}

}  // namespace

BENCHMARK(TrackStoreMillionPoints)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenMillionPointGpx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveMillionPointGpx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GpsbabelMillionPointGpx)->Unit(benchmark::kMillisecond)->UseRealTime();
