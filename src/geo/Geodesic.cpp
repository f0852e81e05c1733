#include "geo/Geodesic.h"

#include <geodesic.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kA = 6378137.0;            // WGS 84 semi-major axis, metres
constexpr double kF = 1.0 / 298.257223563;  // WGS 84 flattening
constexpr double kE2 = kF * (2.0 - kF);     // first eccentricity squared
constexpr double kRadiansPerArcsec = std::numbers::pi / (180.0 * 3600.0);
// Beyond these the short-step formula's error would grow past what a track needs.
constexpr double kShortStepArcsec = 60.0;  // about 1.8 km of latitude
constexpr double kPolarArcsec = 85.0 * 3600.0;

const geod_geodesic& Wgs84() {
  static const geod_geodesic g = [] {
    geod_geodesic made;
    geod_init(&made, kA, kF);
    return made;
  }();
  return g;
}

}  // namespace

double GeodesicDistanceM(double latitude1Arcsec, double longitude1Arcsec, double latitude2Arcsec,
                         double longitude2Arcsec) {
  double distance = 0.0;
  geod_inverse(&Wgs84(), latitude1Arcsec / 3600.0, longitude1Arcsec / 3600.0,
               latitude2Arcsec / 3600.0, longitude2Arcsec / 3600.0, &distance, nullptr, nullptr);
  return distance;
}

double StepDistanceM(double latitude1Arcsec, double longitude1Arcsec, double latitude2Arcsec,
                     double longitude2Arcsec) {
  const double dLatitude = latitude2Arcsec - latitude1Arcsec;
  const double dLongitude = longitude2Arcsec - longitude1Arcsec;
  if (!(std::fabs(dLatitude) < kShortStepArcsec && std::fabs(dLongitude) < kShortStepArcsec &&
        std::fabs(latitude1Arcsec) < kPolarArcsec)) {
    return GeodesicDistanceM(latitude1Arcsec, longitude1Arcsec, latitude2Arcsec, longitude2Arcsec);
  }
  // Meridian radius M and prime vertical radius N at the mean latitude.
  const double phi = 0.5 * (latitude1Arcsec + latitude2Arcsec) * kRadiansPerArcsec;
  const double s = std::sin(phi);
  const double c = std::cos(phi);
  const double w2 = 1.0 - kE2 * s * s;
  const double w = std::sqrt(w2);
  const double n = kA / w;
  const double m = kA * (1.0 - kE2) / (w2 * w);
  const double north = m * dLatitude * kRadiansPerArcsec;
  const double east = n * c * dLongitude * kRadiansPerArcsec;
  return std::sqrt(north * north + east * east);
}
