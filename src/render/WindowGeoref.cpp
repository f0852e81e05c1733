#include "render/WindowGeoref.h"

#include <cmath>

#include "render/MapRenderer.h"
#include "render/ViewMath.h"

namespace {

// The calibration's own linear mapping (its derived block, as PositionToPixel reads it),
// kept in fractions of a pixel: a grid line then lies within half a pixel of its place at
// any zoom, where the whole map pixels of the track would put it up to a zoom step off.
bool Scales(const Calibration& c) {
  return c.IsValid() && c.lat2Milli != c.lat1Milli && c.lon2Milli != c.lon1Milli && c.y2 != c.y1;
}

}  // namespace

WindowGeoref WindowGeoref::Of(MapFrame& frame) {
  const Point drawn = DrawnScrollPosition(frame);
  return WindowGeoref{
      &frame.calibration, frame.zoomPercent,
      Point{ToUnzoomed(drawn.x, frame.zoomPercent), ToUnzoomed(drawn.y, frame.zoomPercent)}};
}

bool WindowPixelOfPosition(const WindowGeoref& georef, double latitude, double longitude,
                           Point& pixel) {
  if (georef.calibration == nullptr || !Scales(*georef.calibration)) return false;
  const Calibration& c = *georef.calibration;
  const double row = (latitude * 1000.0 - c.lat1Milli) /
                         (static_cast<double>(c.lat2Milli) - c.lat1Milli) *
                         (static_cast<double>(c.y2) - c.y1) +
                     c.y1;
  const double column = (longitude * 1000.0 - c.lon1Milli) /
                            (static_cast<double>(c.lon2Milli) - c.lon1Milli) *
                            (static_cast<double>(c.x2) - c.x1) +
                        c.x1;
  const double zoom = georef.zoomPercent / 100.0;
  const double x = std::round((column - georef.unzoomed.x) * zoom);
  const double y = std::round((row - georef.unzoomed.y) * zoom);
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  pixel = Point{TruncateToPixel(x), TruncateToPixel(y)};
  return true;
}

bool PositionOfWindowPixel(const WindowGeoref& georef, Point pixel, double& latitude,
                           double& longitude) {
  if (georef.calibration == nullptr || !Scales(*georef.calibration)) return false;
  const Calibration& c = *georef.calibration;
  const double zoom = georef.zoomPercent > 0 ? georef.zoomPercent / 100.0 : 1.0;
  const double column = pixel.x / zoom + georef.unzoomed.x;
  const double row = pixel.y / zoom + georef.unzoomed.y;
  latitude = (c.lat1Milli + (static_cast<double>(c.lat2Milli) - c.lat1Milli) * (row - c.y1) /
                                (static_cast<double>(c.y2) - c.y1)) *
             0.001;
  longitude = (c.lon1Milli + (static_cast<double>(c.lon2Milli) - c.lon1Milli) * (column - c.x1) /
                                 (static_cast<double>(c.x2) - c.x1)) *
              0.001;
  return std::isfinite(latitude) && std::isfinite(longitude);
}
