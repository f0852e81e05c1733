#pragma once

#include <string>

// Distances and bearings on the WGS84 ellipsoid, through PROJ's geodesic routines (Karney's
// algorithm, good to nanometres). Positions in seconds of arc, latitude first.
struct GeodesicLeg {
  double metres = 0.0;
  double bearingDeg = 0.0;  // initial azimuth at the start, 0..360 clockwise from north
};

GeodesicLeg GeodesicInverse(double latitude1, double longitude1, double latitude2,
                            double longitude2);
// The position metres along bearingDeg from a start.
void GeodesicDirect(double latitude, double longitude, double bearingDeg, double metres,
                    double& outLatitude, double& outLongitude);

// "850m", "1.234km", "12.35km": metres below a kilometre, else kilometres.
std::u16string DistanceText(double metres);
