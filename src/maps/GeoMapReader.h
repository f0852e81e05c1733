#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geo/AffineFit.h"
#include "geo/ProjectedGeoreference.h"
#include "maps/DibSurface.h"
#include "maps/MapWindowSource.h"
#include "maps/TileCache.h"

// What is known of a map that brings its own georeference, without its pixels.
struct GeoMapInfo {
  std::string kind;  // "GeoTIFF", "OziExplorer", "KML", "MBTiles", "ワールドファイル"...
  std::string projection;  // the projection's name
  int32_t width = 0;       // the picture at its finest
  int32_t height = 0;
  // In the finest picture's pixels.
  std::shared_ptr<ProjectedGeoreference> georeference;
  // Its ground control points where they are positions in degrees (an OziExplorer ".map").
  std::vector<FitPoint> points;
};

// A map loaded: its picture whole, or a window onto it for a map too large to hold (then the
// surface is a one-pixel stand-in that says a map is loaded), and its georeference in the
// pixels shown.
struct GeoMap {
  GeoMapInfo info;  // georeference: the surface's, or the window's
  DibSurface surface;
  std::shared_ptr<MapWindowSource> window;
  int32_t step = 1;  // surface pixels are step x step pixels of the finest picture
};

// Maps read through GDAL with their own georeference: GeoTIFF (tiled, with overviews, or with
// ground control points), OziExplorer ".map" beside its picture, KML and KMZ ground overlays,
// MBTiles, and a picture with a world file (".jgw", ".pgw", ".tfw", ".wld"... and ".prj" or
// ".aux.xml" naming the projection) but no calibration file.
//
// The functions take a path and touch nothing else: they may run on any thread, each call
// with its own GDAL dataset. Error texts are for the user.
class GeoMapReader {
 public:
  // Largest surface a load makes; a larger map is read at a coarser overview level.
  static constexpr int64_t kMaxSurfaceBytes = int64_t{256} << 20;

  // The names read only through GDAL, by their extension.
  static bool IsGeoMapName(std::string_view name);
  // Whether the file is a map of this kind: its name, or a picture of the device's formats
  // with a world file and without a calibration file (a ".fix" keeps it the device's).
  static bool IsGeoMap(const std::string& path);
  // The file chooser's patterns of the names above: "*.tif *.tiff ...".
  static std::string NamePatterns();

  // Kind, size and georeference, from the headers.
  static bool Describe(const std::string& path, GeoMapInfo& info, std::string& error);
  // The whole map into a new surface of at most maxSurfaceBytes. A larger one is read window
  // by window through the tile cache when one is given, else whole at the finest overview
  // level that fits.
  static bool Load(const std::string& path, GeoMap& map, std::string& error,
                   int64_t maxSurfaceBytes = kMaxSurfaceBytes,
                   std::shared_ptr<TileCache> tiles = nullptr);
};
