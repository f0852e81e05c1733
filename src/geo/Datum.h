#pragma once

// The datum transformation between WGS84 (the receiver's datum, the one every stored
// position uses) and the Tokyo datum that the position dialogs show and take.

// The standard Molodensky transformation from ellipsoid (a1, f1) to (a2, f2) with the
// shift dx, dy, dz in metres. Latitude and longitude in degrees, heights in metres.
void MolodenskyShift(double latitudeDeg, double longitudeDeg, double height, double a1, double f1,
                     double a2, double f2, double dx, double dy, double dz, double& outLatitudeDeg,
                     double& outLongitudeDeg, double& outHeight);

// Longitude first, then latitude (seconds of arc), then height (m); the outputs in the same
// order. The heights that come out are large (about ±1500 m near Tokyo): keep them only to
// pass them into the conversion back.
void WgsToTokyo(double longitude, double latitude, double height, double& outLongitude,
                double& outLatitude, double& outHeight);
void TokyoToWgs(double longitude, double latitude, double height, double& outLongitude,
                double& outLatitude, double& outHeight);
