// A 3840 x 2160 frame from a tiled 50000 x 50000 GeoTIFF with overviews, at 100 % and at 25 %,
// with the tile cache warm (the frame before showed the same place) and cold (the map just
// opened, nothing decoded yet; the file itself in the system's page cache). Against the floor
// of GDAL reading the same window: in this process (RasterIO of the level into a buffer) and
// as gdal_translate -srcwin, the program. Also the largest resident size after frames all
// over the map, with the cache at its default 256 MB.
//
// The map is sparse: only the tiles the frames show are written (at full size and at the
// quarter overview); the rest of the 7.5 GB of pixels reads as black without being stored.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "BenchFolder.h"
#include "alarms/ChildProcess.h"
#include "maps/GeoMapReader.h"
#include "support/GeoMapWriter.h"

namespace {

constexpr int32_t kSide = 50000;
constexpr int32_t kFrameW = 3840, kFrameH = 2160;
constexpr int32_t kAt = 8192;  // the frames' top-left corner in map pixels

struct Map {
  BenchFolder folder;
  std::string path;
  Map() {
    path = folder.path + "/large.tif";
    geomapwriter::TiffOptions options;
    options.tiled = true;
    options.written = {kAt, kAt, kFrameW, kFrameH};
    geomapwriter::WriteGeoTiff(path, kSide, kSide, {-100000.0, 1.0, 0, 100000.0, 0, -1.0},
                               "EPSG:6677", options);
    // The overview levels made empty, then the quarter one written where the 25 % frame
    // looks: computing them all from 2.5 billion pixels would take the benchmark's time.
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_Update);
    int levels[] = {2, 4, 8, 16, 32, 64, 128};
    if (GDALBuildOverviews(ds, "NONE", 7, levels, 0, nullptr, nullptr, nullptr) != CE_None) {
      throw std::runtime_error("no overviews");
    }
    std::vector<uint8_t> row(size_t{kFrameW} * 3);
    for (int32_t y = 0; y < kFrameH; ++y) {
      for (int32_t x = 0; x < kFrameW; ++x) {
        const auto bgr = geomapwriter::Pattern(x, y);
        row[3 * x] = bgr[2], row[3 * x + 1] = bgr[1], row[3 * x + 2] = bgr[0];
      }
      for (int b = 1; b <= 3; ++b) {
        GDALRasterBandH quarter = GDALGetOverview(GDALGetRasterBand(ds, b), 1);
        if (GDALRasterIO(quarter, GF_Write, kAt / 4, kAt / 4 + y, kFrameW, 1, row.data() + b - 1,
                         kFrameW, 1, GDT_Byte, 3, 0) != CE_None) {
          throw std::runtime_error("cannot write the overview");
        }
      }
    }
    GDALClose(ds);
  }
};

const Map& TheMap() {
  static Map map;
  return map;
}

// The source rectangle of a frame at the zoom: a quarter of the frame's pixels at 25 %.
Rect Source(int zoom) {
  const int32_t k = zoom == 25 ? 4 : 1;
  return Rect{kAt, kAt, kAt + kFrameW * k, kAt + kFrameH * k};
}

std::shared_ptr<MapWindowSource> Open(std::shared_ptr<TileCache> tiles) {
  GeoMap map;
  std::string error;
  if (!GeoMapReader::Load(TheMap().path, map, error, GeoMapReader::kMaxSurfaceBytes, tiles)) {
    return nullptr;
  }
  return map.window;
}

void Frame(benchmark::State& state, bool warm) {
  const int zoom = static_cast<int>(state.range(0));
  DibSurface frame;
  frame.Create(kFrameW, kFrameH);
  auto tiles = std::make_shared<TileCache>(size_t{256} << 20);
  std::shared_ptr<MapWindowSource> window = Open(tiles);
  if (!window) {
    state.SkipWithError("the map does not open");
    return;
  }
  window->Draw(frame.View(), Rect{0, 0, kFrameW, kFrameH}, Source(zoom));
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      window.reset();
      tiles = std::make_shared<TileCache>(size_t{256} << 20);
      state.ResumeTiming();
      window = Open(tiles);  // opening the map counts: a cold frame is the first one shown
    }
    window->Draw(frame.View(), Rect{0, 0, kFrameW, kFrameH}, Source(zoom));
    benchmark::DoNotOptimize(frame.bits());
  }
}
void FrameWarm(benchmark::State& state) { Frame(state, true); }
void FrameCold(benchmark::State& state) { Frame(state, false); }

// GDAL itself: the same window of the level into one buffer, pixel-interleaved.
void GdalRasterIO(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  std::vector<uint8_t> buffer(size_t{kFrameW} * kFrameH * 3);
  GDALDatasetH ds = GDALOpen(TheMap().path.c_str(), GA_ReadOnly);
  const Rect s = Source(zoom);
  for (auto _ : state) {
    if (GDALDatasetRasterIO(ds, GF_Read, s.left, s.top, s.right - s.left, s.bottom - s.top,
                            buffer.data(), kFrameW, kFrameH, GDT_Byte, 3, nullptr, 3, kFrameW * 3,
                            1) != CE_None) {
      state.SkipWithError("RasterIO failed");
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  GDALClose(ds);
}

void GdalTranslate(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  const Rect s = Source(zoom);
  const std::string out = TheMap().folder.path + "/window.tif";
  for (auto _ : state) {
    std::string error;
    auto child = ChildProcess::Spawn(
        {"gdal_translate", "-q", "-srcwin", std::to_string(s.left), std::to_string(s.top),
         std::to_string(s.right - s.left), std::to_string(s.bottom - s.top), "-outsize",
         std::to_string(kFrameW), std::to_string(kFrameH), TheMap().path, out},
        &error);
    if (!child) {
      state.SkipWithError(("gdal_translate: " + error).c_str());
      break;
    }
    const auto status = child->Wait(std::chrono::minutes(1));
    if (!status || *status != 0) state.SkipWithError("gdal_translate failed");
  }
}

// An MBTiles tile pack (PNG tiles in Web Mercator, two overview zoom levels), 4096 pixels
// square, opened as a window: the 3840 x 2160 frame at 100 %, warm and cold (PNG decoding).
struct Pack {
  BenchFolder folder;
  std::string path;
  Pack() {
    const std::string tiff = folder.path + "/mercator.tif";
    geomapwriter::WriteGeoTiff(tiff, 4096, 4096, {15550000.0, 2.0, 0, 4270000.0, 0, -2.0},
                               "EPSG:3857");
    path = folder.path + "/pack.mbtiles";
    geomapwriter::WriteMbtiles(tiff, path);
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_Update);
    int levels[] = {2, 4};
    if (!ds ||
        GDALBuildOverviews(ds, "NEAREST", 2, levels, 0, nullptr, nullptr, nullptr) != CE_None) {
      throw std::runtime_error("no MBTiles overviews");
    }
    GDALClose(ds);
  }
};

const Pack& ThePack() {
  static Pack pack;
  return pack;
}

void MbtilesFrame(benchmark::State& state, bool warm) {
  DibSurface frame;
  frame.Create(kFrameW, kFrameH);
  auto open = [](std::shared_ptr<TileCache> tiles) {
    GeoMap map;
    std::string error;
    GeoMapReader::Load(ThePack().path, map, error, 1, std::move(tiles));  // always a window
    return map.window;
  };
  auto tiles = std::make_shared<TileCache>(size_t{256} << 20);
  std::shared_ptr<MapWindowSource> window = open(tiles);
  if (!window) {
    state.SkipWithError("the pack does not open");
    return;
  }
  const Rect source{100, 100, 100 + kFrameW, 100 + kFrameH};
  window->Draw(frame.View(), Rect{0, 0, kFrameW, kFrameH}, source);
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      window.reset();
      tiles = std::make_shared<TileCache>(size_t{256} << 20);
      state.ResumeTiming();
      window = open(tiles);
    }
    window->Draw(frame.View(), Rect{0, 0, kFrameW, kFrameH}, source);
    benchmark::DoNotOptimize(frame.bits());
  }
}
void MbtilesFrameWarm(benchmark::State& state) { MbtilesFrame(state, true); }
void MbtilesFrameCold(benchmark::State& state) { MbtilesFrame(state, false); }

// Frames all over the map at both zooms, many times the cache's worth of tiles: the resident
// size stays bounded.
void ResidentAfterFramesEverywhere(benchmark::State& state) {
  DibSurface frame;
  frame.Create(kFrameW, kFrameH);
  auto tiles = std::make_shared<TileCache>(size_t{256} << 20);
  std::shared_ptr<MapWindowSource> window = Open(tiles);
  for (auto _ : state) {
    for (int i = 0; i < 12; ++i) {
      const int32_t x = (i * 4099) % (kSide - kFrameW), y = (i * 7919) % (kSide - kFrameH);
      window->Draw(frame.View(), Rect{0, 0, kFrameW, kFrameH},
                   Rect{x, y, x + kFrameW, y + kFrameH});
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["maxRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["cacheMB"] = static_cast<double>(tiles->bytes()) / (1 << 20);
}

}  // namespace

BENCHMARK(FrameWarm)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameCold)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GdalRasterIO)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GdalTranslate)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MbtilesFrameWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MbtilesFrameCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ResidentAfterFramesEverywhere)->Iterations(1)->Unit(benchmark::kMillisecond);
