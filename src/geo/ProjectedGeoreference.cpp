/*
 * Converts between map pixels and WGS 84 positions in two stages: an affine transform links pixels
 * to projection coordinates, and one PROJ transformation links those to longitude and latitude.
 * Make checks the affine, inverts it and builds the transformation, so an object that exists has
 * both stages ready. PixelToPosition and PositionToPixel wrap the fractional PointToPosition and
 * PositionToPoint, which run the stages in opposite order. FootprintOf samples the picture through
 * the same path and uses MetresPerArcSecond to turn angles into ground lengths.
 */
#include "geo/ProjectedGeoreference.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "geo/ProjLibrary.h"

namespace {

constexpr double kArcsecPerDegree = 3600.0;
constexpr double kPi = 3.14159265358979323846;
// WGS 84.
constexpr double kSemiMajor = 6378137.0;
constexpr double kEccentricity2 = 0.00669437999014;

// Starts at 1 because 0 is the serial of the device's record.
std::atomic<uint64_t> nextSerial{1};

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Floor to an int32 pixel, saturating as the device's conversion does far off the map.
int32_t PixelOf(double v) {
  // Floor rather than truncation, so -0.5 falls in pixel -1 and not in pixel 0. The limits are
  // tested before the cast because converting an out-of-range double to an integer is undefined.
  const double f = std::floor(v);
  if (f <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (f >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(f);
}

}  // namespace

// Uses the meridian radius for north and the prime vertical radius times the cosine of the
// latitude for east. At 60 degrees (216000 seconds) this gives about 30.9 m north and 15.5 m east.
void MetresPerArcSecond(double latitudeArcsec, double& north, double& east) {
  const double phi = latitudeArcsec / kArcsecPerDegree * kPi / 180.0;
  const double s = std::sin(phi);
  const double w = 1.0 - kEccentricity2 * s * s;
  const double radian = kPi / 180.0 / kArcsecPerDegree;
  north = kSemiMajor * (1.0 - kEccentricity2) / (w * std::sqrt(w)) * radian;
  east = kSemiMajor / std::sqrt(w) * std::cos(phi) * radian;
}

// Owns the PROJ context and the transformation created in it, and frees the transformation before
// its context. Null members are skipped, so Make can return early from any step.
struct ProjectedGeoreference::Proj {
  explicit Proj(const ProjLibrary& calls) : lib(calls) {}
  ~Proj() {
    if (toWgs84) lib.proj_destroy(toWgs84);
    if (context) lib.proj_context_destroy(context);
  }
  const ProjLibrary& lib;
  PJ_CONTEXT* context = nullptr;
  PJ* toWgs84 = nullptr;
};

// Defined here because unique_ptr needs the complete Proj type to delete it.
ProjectedGeoreference::~ProjectedGeoreference() = default;

std::unique_ptr<ProjectedGeoreference> ProjectedGeoreference::Make(const Affine& a,
                                                                   const std::string& projection,
                                                                   std::string& error) {
  for (double v : a) {
    if (!std::isfinite(v)) {
      error = "the georeference holds a number that is not finite";
      return nullptr;
    }
  }
  // The determinant is the signed area of a pixel in projection units. Its reciprocal is tested
  // too, since a tiny non-zero determinant can still overflow the division.
  const double det = a[1] * a[5] - a[2] * a[4];
  if (det == 0.0 || !std::isfinite(1.0 / det)) {
    error = "the georeference has a pixel size of zero";
    return nullptr;
  }
  std::unique_ptr<ProjectedGeoreference> g(new ProjectedGeoreference);
  // The inverse solves the two affine equations for column and row. For {500, 10, 0, 900, 0, -10}
  // the determinant is -100 and column = -50 + 0.1 x, so x = 520 gives column 2, and 500 + 2 × 10
  // leads back to 520.
  g->affine_ = a;
  // column = i0 + i1 x + i2 y, row = i3 + i4 x + i5 y.
  g->inverse_ = {(a[2] * a[3] - a[0] * a[5]) / det,  a[5] / det,  -a[2] / det,
                 (-a[1] * a[3] + a[0] * a[4]) / det, -a[4] / det, a[1] / det};
  const ProjLibrary* bound = ProjLibrary::Get();
  if (!bound) {
    error = "PROJ cannot be started";
    return nullptr;
  }
  const ProjLibrary& lib = *bound;
  g->proj_ = std::make_unique<Proj>(lib);
  Proj& p = *g->proj_;
  p.context = lib.proj_context_create();
  if (!p.context) {
    error = "PROJ cannot be started";
    return nullptr;
  }
  lib.proj_log_level(p.context, PJ_LOG_NONE);
  if (projection.empty()) {
    error = "the map names no projection";
    return nullptr;
  }
  PJ* source = lib.proj_create(p.context, projection.c_str());
  if (!source) {
    error = "unknown projection or datum: " + projection.substr(0, 200);
    return nullptr;
  }
  // Copied into the object before source is destroyed; the error messages below use it as well.
  if (const char* name = lib.proj_get_name(source)) g->projectionName_ = name;
  PJ* target = lib.proj_create(p.context, "EPSG:4326");
  PJ* operation =
      target ? lib.proj_create_crs_to_crs_from_pj(p.context, source, target, nullptr, nullptr)
             : nullptr;
  lib.proj_destroy(source);
  if (target) lib.proj_destroy(target);
  if (!operation) {
    error = "no conversion from the map's projection to WGS 84: " + g->projectionName_;
    return nullptr;
  }
  // Longitude first, in degrees, whatever axis order the projection declares.
  p.toWgs84 = lib.proj_normalize_for_visualization(p.context, operation);
  // Normalising returns a separate object, so this one is released whether or not that worked.
  lib.proj_destroy(operation);
  if (!p.toWgs84) {
    error = "no conversion from the map's projection to WGS 84: " + g->projectionName_;
    return nullptr;
  }
  // Taken last, so a failed Make uses up no serial. Relaxed order is enough because the number
  // only has to be unique.
  g->serial_ = nextSerial.fetch_add(1, std::memory_order_relaxed);
  return g;
}

bool ProjectedGeoreference::PointToPosition(double column, double row, double& latitude,
                                            double& longitude) {
  latitude = longitude = 0.0;
  const Affine& a = affine_;
  PJ_COORD c = proj_->lib.proj_coord(a[0] + column * a[1] + row * a[2],
                                     a[3] + column * a[4] + row * a[5], 0, 0);
  if (!Finite(c.xy.x, c.xy.y)) return false;
  // Clears an error left by an earlier point before the transformation is used again.
  proj_->lib.proj_errno_reset(proj_->toWgs84);
  c = proj_->lib.proj_trans(proj_->toWgs84, PJ_FWD, c);
  if (!Finite(c.lp.lam, c.lp.phi) || c.lp.lam == HUGE_VAL) return false;
  latitude = c.lp.phi * kArcsecPerDegree;
  longitude = c.lp.lam * kArcsecPerDegree;
  return true;
}

bool ProjectedGeoreference::PositionToPoint(double latitude, double longitude, double& column,
                                            double& row) {
  column = row = 0.0;
  if (!Finite(latitude, longitude)) return false;
  proj_->lib.proj_errno_reset(proj_->toWgs84);
  PJ_COORD c =
      proj_->lib.proj_coord(longitude / kArcsecPerDegree, latitude / kArcsecPerDegree, 0, 0);
  // The same transformation run backwards, from longitude and latitude in degrees to projection
  // coordinates.
  c = proj_->lib.proj_trans(proj_->toWgs84, PJ_INV, c);
  if (!Finite(c.xy.x, c.xy.y) || c.xy.x == HUGE_VAL) return false;
  const Affine& i = inverse_;
  const double x = i[0] + c.xy.x * i[1] + c.xy.y * i[2];
  const double y = i[3] + c.xy.x * i[4] + c.xy.y * i[5];
  // The outputs are set only after this last check, so a failure leaves them at zero.
  if (!Finite(x, y)) return false;
  column = x;
  row = y;
  return true;
}

bool ProjectedGeoreference::PixelToPosition(int32_t x, int32_t y, double& latitude,
                                            double& longitude) {
  return PointToPosition(x, y, latitude, longitude);
}

bool ProjectedGeoreference::PositionToPixel(double latitude, double longitude, int32_t& x,
                                            int32_t& y) {
  double column = 0.0, row = 0.0;
  x = y = 0;
  if (!PositionToPoint(latitude, longitude, column, row)) return false;
  x = PixelOf(column);
  y = PixelOf(row);
  return true;
}

bool ProjectedGeoreference::FootprintOf(int32_t width, int32_t height, Footprint& f) {
  f = Footprint{};
  if (width <= 0 || height <= 0) return false;
  constexpr int kSteps = 8;
  bool first = true;
  // Sides 0 to 3 are top, right, bottom and left, each sampled at nine points with both corners.
  // At i = 4, side 1 gives (width, height / 2). Using the full width and height takes in the outer
  // edge of the last pixels.
  for (int side = 0; side < 4; ++side) {
    for (int i = 0; i <= kSteps; ++i) {
      const double t = static_cast<double>(i) / kSteps;
      const double column = side == 0 ? t * width : side == 1 ? width : side == 2 ? t * width : 0;
      const double row = side == 0 ? 0 : side == 1 ? t * height : side == 2 ? height : t * height;
      double lat = 0.0, lon = 0.0;
      if (!PointToPosition(column, row, lat, lon)) return false;
      // The first point sets all four bounds; otherwise the initial zeros would stay in the box.
      if (first || lat < f.latMin) f.latMin = lat;
      if (first || lat > f.latMax) f.latMax = lat;
      if (first || lon < f.lonMin) f.lonMin = lon;
      if (first || lon > f.lonMax) f.lonMax = lon;
      first = false;
    }
  }
  // The pixel at the centre: its two sides on the ground, crossed.
  const double cx = width / 2.0, cy = height / 2.0;
  double lat0 = 0, lon0 = 0, latX = 0, lonX = 0, latY = 0, lonY = 0;
  if (!PointToPosition(cx, cy, lat0, lon0) || !PointToPosition(cx + 1, cy, latX, lonX) ||
      !PointToPosition(cx, cy + 1, latY, lonY)) {
    return false;
  }
  double north = 0.0, east = 0.0;
  MetresPerArcSecond(lat0, north, east);
  const double ax = (lonX - lon0) * east, ay = (latX - lat0) * north;
  const double bx = (lonY - lon0) * east, by = (latY - lat0) * north;
  // The cross product is the area spanned by one step right and one step down, and its sign
  // depends only on orientation. A 3 m pixel turned by 45 degrees has steps of about (2.12, 2.12)
  // and (-2.12, 2.12), giving 9 and so 3 m.
  f.metresPerPixel = std::sqrt(std::fabs(ax * by - ay * bx));
  return std::isfinite(f.metresPerPixel) && f.metresPerPixel > 0.0;
}

double RowsPerArcSecond(double metresPerPixel, double latitudeArcsec) {
  double north = 0.0, east = 0.0;
  MetresPerArcSecond(latitudeArcsec, north, east);
  return metresPerPixel > 0.0 ? north / metresPerPixel : 0.0;
}
