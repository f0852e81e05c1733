#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ProgressTask.h"
#include "base/Ui.h"
#include "geo/AffineFit.h"
#include "geo/Calibration.h"
#include "geo/ProjectedGeoreference.h"
#include "maps/DibSurface.h"
#include "maps/MapWindowSource.h"
#include "maps/SurfaceAllocator.h"
#include "maps/TileCache.h"

// What a map load reads: the picture into a surface of its own, cut when memory is short,
// and the calibration beside it.
struct MapLoadRequest {
  std::string picturePath;      // paths of this machine
  std::string calibrationPath;  // missing or short: the record is zero where the file is not
  SurfaceAllocator* surfaces = nullptr;
  // Memory the new picture may take over (the previous map's, on the window thread); empty
  // for a load beside the map shown.
  DibSurface surface;
  // A map with its own georeference (GeoTIFF, KMZ...), read through GDAL: no calibration
  // file, and a map too large to hold shows through this cache (the map shown's too, from
  // the window thread meanwhile).
  bool ownGeoreference = false;
  std::shared_ptr<TileCache> tiles;
};

struct LoadedMap {
  enum class Outcome {
    Loaded,
    Unreadable,    // the picture does not read: nothing else was done
    NoSurface,     // no surface even 2000 pixels smaller each way
    DecodeFailed,  // the picture changed after its check: the surface is black
  };
  Outcome outcome = Outcome::Unreadable;
  int32_t width = 0;  // the picture's size; the surface is smaller when it had to be cut
  int32_t height = 0;
  // The picture (cut or black as the outcome says); on Unreadable the request's surface
  // handed back untouched, on NoSurface empty.
  DibSurface surface;
  Calibration calibration;  // read only for Loaded and DecodeFailed
  // A picture's reference points from the OziExplorer file beside it, when GDAL reads one:
  // the two of the calibration among them.
  std::vector<FitPoint> sidecarPoints;
  // A map with its own georeference: Loaded or Unreadable (with why, for the user), its
  // georeference in the surface's pixels, or in the window's for one too large to hold.
  bool ownGeoreference = false;
  std::string error;
  std::shared_ptr<ProjectedGeoreference> georeference;
  std::shared_ptr<MapWindowSource> window;
};

// A function from a request to a loaded map; run on whatever thread loads. Other map kinds
// put their own in (CMyKurevoView::mapOpener).
using MapOpener = std::function<LoadedMap(MapLoadRequest& request)>;

// The pictures the program reads (maps/PictureReader) with their ".fix" files.
LoadedMap OpenMapPicture(MapLoadRequest& request);
// A map with its own georeference (maps/GeoMapReader).
LoadedMap OpenGeoMap(MapLoadRequest& request);
// Either, as the request says.
LoadedMap OpenMap(MapLoadRequest& request);

// Where map loads run. The view asks for one load at a time; a newer load overtakes the
// older: the older's result, should it come, is dropped by the view.
class MapLoads {
 public:
  using Done = std::function<void(LoadedMap)>;
  virtual ~MapLoads() = default;
  // Runs opener(request), then done(result) on the window thread. A load not begun when a
  // newer one is asked for is dropped: its done is never called.
  virtual void Load(MapOpener opener, MapLoadRequest request, Done done) = 0;
  // Whether done comes later, from the window thread's event loop; false: before Load
  // returns.
  virtual bool InBackground() const = 0;
  // Runs task on the window thread after the present event.
  virtual void Post(std::function<void()> task) = 0;
  // Frees a map given up (the previous one, once the new one is in place), off the window
  // thread where the loads run beside it: a large picture's memory takes a while to return.
  virtual void Release(DibSurface surface) { surface.Release(); }
};

// Every load at once, on the caller's thread: headless runs, the simulated time of the tool
// (a load ends before the next tick), the tests.
class InlineMapLoads final : public MapLoads {
 public:
  void Load(MapOpener opener, MapLoadRequest request, Done done) override { done(opener(request)); }
  bool InBackground() const override { return false; }
  void Post(std::function<void()> task) override { task(); }
};

// A load the caller waits for while the window goes on painting: the picture decodes on a
// thread of the Ui's (Ui::RunWhileResponsive: the status line names it and the window's input
// waits), and done runs before Load returns, as an inline load's does. The last map of the
// run loads so at start: its question comes before the other start-up questions, and the
// receiver starts on it, yet the window shows first. A Ui without a window runs it here.
class WaitedMapLoads final : public MapLoads {
 public:
  explicit WaitedMapLoads(Ui& ui) : ui_(ui) {}
  void Load(MapOpener opener, MapLoadRequest request, Done done) override {
    LoadedMap loaded;
    ui_.RunWhileResponsive(task_, [&] { loaded = opener(request); });
    done(std::move(loaded));
  }
  bool InBackground() const override { return false; }
  void Post(std::function<void()> task) override { task(); }

 private:
  Ui& ui_;
  ProgressTask task_{u"地図を開いています", false};
};
