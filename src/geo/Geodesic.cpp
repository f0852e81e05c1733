#include "geo/Geodesic.h"

#include <geodesic.h>

#include <cmath>

#include "base/Text.h"

namespace {

const geod_geodesic& Wgs84() {
  static const geod_geodesic g = [] {
    geod_geodesic init{};
    geod_init(&init, 6378137.0, 1.0 / 298.257223563);
    return init;
  }();
  return g;
}

}  // namespace

GeodesicLeg GeodesicInverse(double latitude1, double longitude1, double latitude2,
                            double longitude2) {
  double s12 = 0.0, azi1 = 0.0, azi2 = 0.0;
  geod_inverse(&Wgs84(), latitude1 / 3600.0, longitude1 / 3600.0, latitude2 / 3600.0,
               longitude2 / 3600.0, &s12, &azi1, &azi2);
  GeodesicLeg leg;
  leg.metres = std::isfinite(s12) ? s12 : 0.0;
  leg.bearingDeg = std::isfinite(azi1) ? (azi1 < 0 ? azi1 + 360.0 : azi1) : 0.0;
  return leg;
}

void GeodesicDirect(double latitude, double longitude, double bearingDeg, double metres,
                    double& outLatitude, double& outLongitude) {
  double lat2 = 0.0, lon2 = 0.0, azi2 = 0.0;
  geod_direct(&Wgs84(), latitude / 3600.0, longitude / 3600.0, bearingDeg, metres, &lat2, &lon2,
              &azi2);
  outLatitude = lat2 * 3600.0;
  outLongitude = lon2 * 3600.0;
}

std::u16string DistanceText(double metres) {
  if (metres < 1000.0) return FormatFixed(metres, 0, 0) + u"m";
  return FormatFixed(metres / 1000.0, 0, metres < 10000.0 ? 3 : 2) + u"km";
}
