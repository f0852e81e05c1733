#pragma once

// Distances on the WGS 84 ellipsoid, positions in seconds of arc as the track holds them.

// The geodesic between two positions, in metres, through PROJ's geod_inverse (Karney's
// algorithm, accurate to nanometres anywhere on the earth).
double GeodesicDistanceM(double latitude1Arcsec, double longitude1Arcsec, double latitude2Arcsec,
                         double longitude2Arcsec);

// The same for one step of a track, fast: a track's steps are metres to a few hundred metres
// long, where the ellipsoid's local radii of curvature at the mean latitude give the geodesic
// to far better than a millimetre per kilometre, many times faster than the full solution
// (the statistics of a long track are one such step per point). Steps longer than a minute
// of arc, near a pole or across the antimeridian take the full solution.
double StepDistanceM(double latitude1Arcsec, double longitude1Arcsec, double latitude2Arcsec,
                     double longitude2Arcsec);
