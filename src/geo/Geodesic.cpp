/*
 * Solves distance, bearing and destination problems on the WGS 84 ellipsoid. Positions come in as
 * seconds of arc, are divided by 3600 for PROJ's degrees and multiplied back on the way out. The
 * functions that need PROJ share one geodesic object, set up on first use, and fall back to zero
 * or the start position without it. StepDistanceM works short steps out from local radii of
 * curvature and hands the rest to GeodesicDistanceM.
 */
#include "geo/Geodesic.h"

#include <cmath>
#include <numbers>

#include "base/Text.h"
#include "geo/ProjLibrary.h"

namespace {

constexpr double kA = 6378137.0;            // WGS 84 semi-major axis, metres
constexpr double kF = 1.0 / 298.257223563;  // WGS 84 flattening
constexpr double kE2 = kF * (2.0 - kF);     // first eccentricity squared
constexpr double kRadiansPerArcsec = std::numbers::pi / (180.0 * 3600.0);
// Beyond these the short-step formula's error would grow past what a track needs.
constexpr double kShortStepArcsec = 60.0;  // about 1.8 km of latitude
constexpr double kPolarArcsec = 85.0 * 3600.0;

// PROJ's geodesic routines with the WGS 84 ellipsoid; nullptr without PROJ, where every
// distance is 0 and a position stays where it is (the reason is on stderr).
struct Geodesics {
  const ProjLibrary* lib;
  geod_geodesic wgs84;
};
const Geodesics* Wgs84() {
  // Built once, on first use, under C++'s thread-safe static initialisation. A failed binding is
  // kept too, so later calls do not try again.
  static const Geodesics g = [] {
    Geodesics made{ProjLibrary::Get(), {}};
    if (made.lib) made.lib->geod_init(&made.wgs84, kA, kF);
    return made;
  }();
  return g.lib ? &g : nullptr;
}

}  // namespace

GeodesicLeg GeodesicInverse(double latitude1, double longitude1, double latitude2,
                            double longitude2) {
  double s12 = 0.0, azi1 = 0.0, azi2 = 0.0;
  if (const Geodesics* g = Wgs84()) {
    g->lib->geod_inverse(&g->wgs84, latitude1 / 3600.0, longitude1 / 3600.0, latitude2 / 3600.0,
                         longitude2 / 3600.0, &s12, &azi1, &azi2);
  }
  GeodesicLeg leg;
  leg.metres = std::isfinite(s12) ? s12 : 0.0;
  // geod_inverse gives azimuths from -180 to 180, so a westward one is shifted: -90 becomes 270.
  leg.bearingDeg = std::isfinite(azi1) ? (azi1 < 0 ? azi1 + 360.0 : azi1) : 0.0;
  return leg;
}

void GeodesicDirect(double latitude, double longitude, double bearingDeg, double metres,
                    double& outLatitude, double& outLongitude) {
  // Preset to the start, which therefore comes back when PROJ is missing.
  double lat2 = latitude / 3600.0, lon2 = longitude / 3600.0, azi2 = 0.0;
  if (const Geodesics* g = Wgs84()) {
    g->lib->geod_direct(&g->wgs84, latitude / 3600.0, longitude / 3600.0, bearingDeg, metres, &lat2,
                        &lon2, &azi2);
  }
  outLatitude = lat2 * 3600.0;
  outLongitude = lon2 * 3600.0;
}

std::u16string DistanceText(double metres) {
  if (metres < 1000.0) return FormatFixed(metres, 0, 0) + u"m";
  return FormatFixed(metres / 1000.0, 0, metres < 10000.0 ? 3 : 2) + u"km";
}

double GeodesicDistanceM(double latitude1Arcsec, double longitude1Arcsec, double latitude2Arcsec,
                         double longitude2Arcsec) {
  double distance = 0.0;
  if (const Geodesics* g = Wgs84()) {
    g->lib->geod_inverse(&g->wgs84, latitude1Arcsec / 3600.0, longitude1Arcsec / 3600.0,
                         latitude2Arcsec / 3600.0, longitude2Arcsec / 3600.0, &distance, nullptr,
                         nullptr);
  }
  return distance;
}

double StepDistanceM(double latitude1Arcsec, double longitude1Arcsec, double latitude2Arcsec,
                     double longitude2Arcsec) {
  const double dLatitude = latitude2Arcsec - latitude1Arcsec;
  const double dLongitude = longitude2Arcsec - longitude1Arcsec;
  // Written as a negated "all small" test so that a NaN, which fails every comparison, also takes
  // the full solution. A step from 179.99 to -179.99 degrees has a raw difference of nearly 360
  // degrees and goes there as well.
  if (!(std::fabs(dLatitude) < kShortStepArcsec && std::fabs(dLongitude) < kShortStepArcsec &&
        std::fabs(latitude1Arcsec) < kPolarArcsec)) {
    return GeodesicDistanceM(latitude1Arcsec, longitude1Arcsec, latitude2Arcsec, longitude2Arcsec);
  }
  // Meridian radius M and prime vertical radius N at the mean latitude.
  const double phi = 0.5 * (latitude1Arcsec + latitude2Arcsec) * kRadiansPerArcsec;
  const double s = std::sin(phi);
  const double c = std::cos(phi);
  // With w2 = 1 - e2 sin2(phi), N is a / w and M is a (1 - e2) / w cubed. At the equator one
  // second of arc comes to about 30.7 m north and 30.9 m east.
  const double w2 = 1.0 - kE2 * s * s;
  const double w = std::sqrt(w2);
  const double n = kA / w;
  const double m = kA * (1.0 - kE2) / (w2 * w);
  const double north = m * dLatitude * kRadiansPerArcsec;
  // Parallels shrink with the cosine of the latitude; meridians do not, so north has no such
  // factor.
  const double east = n * c * dLongitude * kRadiansPerArcsec;
  return std::sqrt(north * north + east * east);
}
