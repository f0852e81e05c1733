// A catalogue scan of a folder of 1000 maps of mixed kinds: GeoTIFFs in three projections,
// bitmaps with their calibration files, PNG pictures with world files. The catalogue keeps the
// first 120 by name, as the device's did; the scan lists all of them. Cold: the first scan of
// the folder; warm: the scans after it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "BenchFolder.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "geo/Calibration.h"
#include "maps/MapCatalog.h"
#include "support/BmpWriter.h"
#include "support/GeoMapWriter.h"
#include "support/PictureWriter.h"

namespace {

void WriteFileText(const std::string& path, const std::string& text) {
  WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The remainder of i by 5 picks the kind, so the folder holds 400 GeoTIFFs, 400 bitmaps and 200
// PNGs.
struct Folder {
  BenchFolder folder;
  Folder() {
    const char* projections[] = {"EPSG:6677", "EPSG:32654", "EPSG:4326"};
    const bmpwriter::Image image{64, 64, std::vector<uint32_t>(64 * 64, 0x808080)};
    const auto bmp = bmpwriter::Write(image, {});
    const auto png = picturewriter::Png(image);
    const std::string prj = geomapwriter::Wkt("EPSG:6677");
    Calibration c = Calibration::Unset();
    // The two points lie 64 units and 64 pixels apart on both axes, one unit per pixel, with the
    // first coordinate falling as the pixel row or column grows.
    c.ref1 = ReferencePoint{128400.0, 503100.0, 0, 0};
    c.ref2 = ReferencePoint{128336.0, 503164.0, 64, 64};
    c.Recompute();
    const auto fix = c.ToBytes();
    for (int i = 0; i < 1000; ++i) {
      // Adding 1000 gives every name four digits, m1000 to m1999, so order by name is also order
      // by i and the first 120 names mix all the kinds.
      const std::string name = folder.path + "/m" + std::to_string(1000 + i);
      switch (i % 5) {
        case 0:
        case 1: {
          // 3 and 5 share no factor, so the projections vary within each remainder: i = 0, 1 and 5
          // take the first, second and third.
          const char* p = projections[i % 3];
          const bool degrees = std::string(p) == "EPSG:4326";
          geomapwriter::WriteGeoTiff(name + ".tif", 64, 64,
                                     degrees ? geomapwriter::Affine{139.7, 1e-4, 0, 35.7, 0, -1e-4}
                                             : geomapwriter::Affine{-12000, 2, 0, -35000, 0, -2},
                                     p);
          break;
        }
        case 2:
        case 3:
          WriteFileAtomically(name + ".bmp", bmp);
          WriteFileAtomically(name + ".bmp.fix", fix);
          break;
        default:
          WriteFileAtomically(name + ".png", png);
          // World file order: pixel width, two rotation terms, negative pixel height (north up),
          // then x and y of the top-left pixel's centre.
          WriteFileText(name + ".pgw", "2\n0\n0\n-2\n-12000\n-35000\n");
          WriteFileText(name + ".prj", prj);
      }
    }
  }
};

const Folder& TheFolder() {
  // Built on the first call, which Scan makes before its timed loop, then shared by both
  // benchmarks until exit.
  static Folder f;
  return f;
}

// Polls, so a measured time can run over the scan's real end by a sleep of 200 microseconds or
// slightly more.
bool WaitForScans(const MapCatalog& catalog, uint64_t scans) {
  while (catalog.completedScans() < scans)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  return true;
}

void Scan(benchmark::State& state, bool warm) {
  const std::u16string folder = Utf16FromUtf8(TheFolder().folder.path + "/");
  for (auto _ : state) {
    state.PauseTiming();
    // A new catalogue per iteration keeps results of earlier iterations out of the cold case; the
    // system's page cache is not emptied.
    auto catalog = std::make_unique<MapCatalog>();
    catalog->Start();
    uint64_t scans = 0;
    if (warm) {
      catalog->SetFolder(folder);
      WaitForScans(*catalog, ++scans);
    }
    state.ResumeTiming();
    catalog->SetFolder(folder);
    // Waits for a count of 1 when cold and 2 when warm, where the untimed scan was the first.
    WaitForScans(*catalog, ++scans);
    state.PauseTiming();
    if (catalog->count() != MapCatalog::kMaxEntries) state.SkipWithError("not 120 entries");
    catalog.reset();
    state.ResumeTiming();
  }
}
void ScanFirst(benchmark::State& state) { Scan(state, false); }
void ScanAgain(benchmark::State& state) { Scan(state, true); }

}  // namespace

// Real time is needed because this thread mostly sleeps while it waits, which CPU time would not
// count.
BENCHMARK(ScanFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ScanAgain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
