#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "maps/GeoMapReader.h"

// What the GDAL module (pkurevo-gdal.so) gives the program: GeoMapReader's reading, loaded
// on the first georeferenced map so that a start without one loads none of GDAL's many
// libraries. The module is built from this source tree with the program and binds to the
// program's own copy of the rest of the core; the version tells a module of another build.
inline constexpr int32_t kGeoMapModuleVersion = 1;

struct GeoMapModule {
  int32_t version;
  bool (*describe)(const std::string& path, GeoMapInfo& info, std::string& error);
  bool (*load)(const std::string& path, GeoMap& map, std::string& error, int64_t maxSurfaceBytes,
               std::shared_ptr<TileCache> tiles);
};

// The module's one exported entry.
extern "C" const GeoMapModule* pkurevo_gdal_module();
inline constexpr const char kGeoMapModuleEntry[] = "pkurevo_gdal_module";
inline constexpr const char kGeoMapModuleName[] = "pkurevo-gdal.so";
