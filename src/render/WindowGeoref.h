#pragma once

#include <cstdint>

#include "base/PixelTypes.h"
#include "geo/Calibration.h"

struct MapFrame;

// Where a WGS84 position lies in the window and back: the one door through which the grid
// and the ruler reach the map's georeference (today the two-point calibration), so another
// kind of map needs this pair changed and nothing else.
struct WindowGeoref {
  const Calibration* calibration = nullptr;
  int32_t zoomPercent = 100;
  Point unzoomed;  // the map pixel at the client's top left

  static WindowGeoref Of(MapFrame& frame);
  bool Valid() const { return calibration != nullptr && calibration->IsValid(); }
};

// Positions in seconds of arc; pixels in client pixels (limited as the frames limit them).
bool WindowPixelOfPosition(const WindowGeoref& georef, double latitude, double longitude,
                           Point& pixel);
bool PositionOfWindowPixel(const WindowGeoref& georef, Point pixel, double& latitude,
                           double& longitude);
