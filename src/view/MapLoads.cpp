#include "view/MapLoads.h"

#include <utility>

#include "base/FileIo.h"
#include "maps/GeoMapReader.h"
#include "maps/PictureReader.h"

// Map pictures are read in three steps, so that a picture too large for memory can still be
// shown in part: its size from the headers, a check that the whole file decodes (without a
// surface of its size), and the decoding of its top-left part into a surface of any size.
// The reader goes by the name's extension (bitmaps, PNG, JPEG).
LoadedMap OpenMapPicture(MapLoadRequest& request) {
  LoadedMap loaded;
  PictureReader::Size size;
  if (!PictureReader::ReadSize(request.picturePath, size) ||
      !PictureReader::Check(request.picturePath)) {
    // The previous map's memory goes back as it came.
    loaded.outcome = LoadedMap::Outcome::Unreadable;
    loaded.surface = std::move(request.surface);
    return loaded;
  }
  loaded.width = size.width;
  loaded.height = size.height;
  // Only now, with the new picture known to read, is the memory given: the allocator keeps
  // the previous map's for the new one where the sizes allow, and frees it when a surface
  // cannot be had, so a smaller one may be tried.
  //
  // Smaller and smaller surfaces until one can be had: the picture is then cut, not scaled,
  // so a calibration made on the whole picture still applies to what is shown.
  DibSurface& surface = loaded.surface;
  surface = std::move(request.surface);
  SurfaceAllocator fallback;
  SurfaceAllocator& surfaces = request.surfaces ? *request.surfaces : fallback;
  bool made = surfaces.Create(surface, size.width, size.height);
  for (int32_t step = 1; !made && step <= 200; ++step) {
    made = surfaces.Create(surface, size.width - 10 * step, size.height - 10 * step);
  }
  if (!made) {
    surface.Release();
    loaded.outcome = LoadedMap::Outcome::NoSurface;
    return loaded;
  }
  // Over whatever the surface held: every byte becomes the new picture's, black where it
  // leaves pixels out, all black when the decoding fails (changed since it was checked: a
  // black map, never a mix with the previous one).
  loaded.outcome = PictureReader::LoadOver(request.picturePath, surface)
                       ? LoadedMap::Outcome::Loaded
                       : LoadedMap::Outcome::DecodeFailed;
  // A missing file leaves the record all zero (not calibrated), a short one fills its part.
  const auto bytes = ReadFilePrefix(request.calibrationPath, Calibration::kFileSize);
  loaded.calibration = bytes ? Calibration::FromBytes(*bytes) : Calibration{};
  // Further reference points, written beside the picture when it was fitted with more than
  // two; one GDAL cannot read leaves the two alone.
  const std::string sidecar = request.picturePath + ".map";
  GeoMapInfo info;
  std::string unread;
  if (FileExists(sidecar) && GeoMapReader::Describe(sidecar, info, unread)) {
    loaded.sidecarPoints = std::move(info.points);
  }
  return loaded;
}

LoadedMap OpenGeoMap(MapLoadRequest& request) {
  LoadedMap loaded;
  loaded.ownGeoreference = true;
  GeoMap map;
  if (!GeoMapReader::Load(request.picturePath, map, loaded.error, GeoMapReader::kMaxSurfaceBytes,
                          request.tiles)) {
    loaded.outcome = LoadedMap::Outcome::Unreadable;
    return loaded;
  }
  loaded.outcome = LoadedMap::Outcome::Loaded;
  loaded.surface = std::move(map.surface);
  // Nothing was cut: the surface is what the georeference is in.
  loaded.width = loaded.surface.width();
  loaded.height = loaded.surface.height();
  loaded.georeference = std::move(map.info.georeference);
  loaded.window = std::move(map.window);
  return loaded;
}

LoadedMap OpenMap(MapLoadRequest& request) {
  return request.ownGeoreference ? OpenGeoMap(request) : OpenMapPicture(request);
}
