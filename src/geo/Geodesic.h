#pragma once

#include <string>

// Distances and bearings on the WGS 84 ellipsoid, through PROJ's geodesic routines (Karney's
// algorithm, good to nanometres anywhere on the earth). Positions in seconds of arc, latitude
// first.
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

// The geodesic between two positions, in metres (geod_inverse, as GeodesicInverse).
double GeodesicDistanceM(double latitude1Arcsec, double longitude1Arcsec, double latitude2Arcsec,
                         double longitude2Arcsec);

// The same for one step of a track, fast: a track's steps are metres to a few hundred metres
// long, where the ellipsoid's local radii of curvature at the mean latitude give the geodesic
// to far better than a millimetre per kilometre, many times faster than the full solution
// (the statistics of a long track are one such step per point). Steps longer than a minute
// of arc, near a pole or across the antimeridian take the full solution.
double StepDistanceM(double latitude1Arcsec, double longitude1Arcsec, double latitude2Arcsec,
                     double longitude2Arcsec);
