#include "render/WindowGeoref.h"

#include <cmath>

#include "geo/ProjectedGeoreference.h"
#include "render/MapRenderer.h"
#include "render/ViewMath.h"

namespace {

// The calibration's own linear mapping (its derived block, as PositionToPixel reads it),
// kept in fractions of a pixel: a grid line then lies within half a pixel of its place at
// any zoom, where the whole map pixels of the track would put it up to a zoom step off.
bool Scales(const Calibration& c) {
  return c.IsValid() && c.lat2Milli != c.lat1Milli && c.lon2Milli != c.lon1Milli && c.y2 != c.y1;
}

// A map's own georeference in fractions of a pixel where it has them; others (whole pixels
// only) give the pixel's top-left corner.
bool OwnPixelOfPosition(Georeference& georeference, double latitude, double longitude,
                        double& column, double& row) {
  if (auto* projected = dynamic_cast<ProjectedGeoreference*>(&georeference)) {
    return projected->PositionToPoint(latitude, longitude, column, row);
  }
  int32_t x = 0, y = 0;
  if (!georeference.PositionToPixel(latitude, longitude, x, y)) return false;
  column = x;
  row = y;
  return true;
}

bool OwnPositionOfPixel(Georeference& georeference, double column, double row, double& latitude,
                        double& longitude) {
  if (auto* projected = dynamic_cast<ProjectedGeoreference*>(&georeference)) {
    return projected->PointToPosition(column, row, latitude, longitude);
  }
  return georeference.PixelToPosition(static_cast<int32_t>(std::floor(column)),
                                      static_cast<int32_t>(std::floor(row)), latitude, longitude);
}

}  // namespace

WindowGeoref WindowGeoref::Of(MapFrame& frame) {
  const Point drawn = DrawnScrollPosition(frame);
  return WindowGeoref{
      &frame.calibration, frame.georeference, frame.zoomPercent,
      Point{ToUnzoomed(drawn.x, frame.zoomPercent), ToUnzoomed(drawn.y, frame.zoomPercent)}};
}

bool WindowPixelOfPosition(const WindowGeoref& georef, double latitude, double longitude,
                           Point& pixel) {
  double row = 0.0, column = 0.0;
  if (georef.georeference != nullptr) {
    if (!OwnPixelOfPosition(*georef.georeference, latitude, longitude, column, row)) return false;
  } else {
    if (georef.calibration == nullptr || !Scales(*georef.calibration)) return false;
    const Calibration& c = *georef.calibration;
    row = (latitude * 1000.0 - c.lat1Milli) / (static_cast<double>(c.lat2Milli) - c.lat1Milli) *
              (static_cast<double>(c.y2) - c.y1) +
          c.y1;
    column = (longitude * 1000.0 - c.lon1Milli) / (static_cast<double>(c.lon2Milli) - c.lon1Milli) *
                 (static_cast<double>(c.x2) - c.x1) +
             c.x1;
  }
  const double zoom = georef.zoomPercent / 100.0;
  const double x = std::round((column - georef.unzoomed.x) * zoom);
  const double y = std::round((row - georef.unzoomed.y) * zoom);
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  pixel = Point{TruncateToPixel(x), TruncateToPixel(y)};
  return true;
}

bool PositionOfWindowPixel(const WindowGeoref& georef, Point pixel, double& latitude,
                           double& longitude) {
  const double zoom = georef.zoomPercent > 0 ? georef.zoomPercent / 100.0 : 1.0;
  const double column = pixel.x / zoom + georef.unzoomed.x;
  const double row = pixel.y / zoom + georef.unzoomed.y;
  if (georef.georeference != nullptr) {
    return OwnPositionOfPixel(*georef.georeference, column, row, latitude, longitude) &&
           std::isfinite(latitude) && std::isfinite(longitude);
  }
  if (georef.calibration == nullptr || !Scales(*georef.calibration)) return false;
  const Calibration& c = *georef.calibration;
  latitude = (c.lat1Milli + (static_cast<double>(c.lat2Milli) - c.lat1Milli) * (row - c.y1) /
                                (static_cast<double>(c.y2) - c.y1)) *
             0.001;
  longitude = (c.lon1Milli + (static_cast<double>(c.lon2Milli) - c.lon1Milli) * (column - c.x1) /
                                 (static_cast<double>(c.x2) - c.x1)) *
              0.001;
  return std::isfinite(latitude) && std::isfinite(longitude);
}
