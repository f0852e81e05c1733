#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "geo/AffineFit.h"

// A picture's reference points as an OziExplorer calibration (".map", version 2.2, WGS 84,
// latitude/longitude): the sidecar the reference point commands keep for three and more
// points. GDAL reads it back (GeoMapReader) and so do other map programs.
class OziMapWriter {
 public:
  // OziExplorer takes at most this many points.
  static constexpr size_t kMaxPoints = 30;

  // The file's text for the picture of that name (beside the file) and size.
  static std::string Text(const std::string& pictureName, int32_t width, int32_t height,
                          std::span<const FitPoint> points);
};
