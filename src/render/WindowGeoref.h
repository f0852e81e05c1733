#pragma once

#include <cstdint>

#include "base/PixelTypes.h"
#include "geo/Calibration.h"

class Georeference;
struct MapFrame;

// Where a WGS84 position lies in the window and back: the one door through which the grid
// and the ruler reach the map's georeference: the device's two-point calibration, or a map's
// own (a projected, rotated or fitted sheet), in fractions of a pixel either way.
struct WindowGeoref {
  const Calibration* calibration = nullptr;
  Georeference* georeference = nullptr;  // the map's own; null: the calibration's
  int32_t zoomPercent = 100;
  Point unzoomed;  // the map pixel at the client's top left

  static WindowGeoref Of(MapFrame& frame);
  bool Valid() const {
    return georeference != nullptr || (calibration != nullptr && calibration->IsValid());
  }
};

// Positions in seconds of arc; pixels in client pixels (limited as the frames limit them).
bool WindowPixelOfPosition(const WindowGeoref& georef, double latitude, double longitude,
                           Point& pixel);
bool PositionOfWindowPixel(const WindowGeoref& georef, Point pixel, double& latitude,
                           double& longitude);
