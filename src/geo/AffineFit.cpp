/*
 * Fits an affine transform from pixels to degrees through reference points by least squares. One
 * pass checks the values and finds the centre, a second sums the normal equations about it, and
 * one 3 x 3 system is solved twice, for longitude and for latitude. The solution is then shifted
 * back to plain pixel coordinates, and each point's miss is measured in metres.
 */
#include "geo/AffineFit.h"

#include <cmath>

namespace {

// Solves the 3 x 3 system m v = r by Cramer's rule; false when it is singular.
bool Solve(const double m[3][3], const double r[3], double v[3]) {
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  // Relative to the size of the terms: points on one line leave a rounding error only.
  double scale = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) scale = std::fmax(scale, std::fabs(m[i][j]));
  // The determinant sums products of three entries, hence the cube of the scale. Points (0,0),
  // (1,1), (2,2) centred give the rows 3 0 0, 0 2 2 and 0 2 2, whose determinant is 0.
  if (!std::isfinite(d) || std::fabs(d) <= 1e-9 * scale * scale * scale) return false;
  for (int k = 0; k < 3; ++k) {
    double a[3][3];
    // Column k is replaced by the right-hand side, as Cramer's rule asks.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = j == k ? r[i] : m[i][j];
    v[k] = det(a) / d;
  }
  return true;
}

}  // namespace

std::optional<AffineFit> FitAffine(std::span<const FitPoint> points, std::string& error) {
  if (points.size() < 3) {
    error = "基点が 3 点に足りません";
    return std::nullopt;
  }
  // About the points' centre, so that the sums stay well conditioned for pixels of any size.
  double cx = 0, cy = 0, clon = 0, clat = 0;
  for (const FitPoint& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.latitude) ||
        !std::isfinite(p.longitude)) {
      error = "基点の値が数ではありません";
      return std::nullopt;
    }
    cx += p.x, cy += p.y, clon += p.longitude / 3600, clat += p.latitude / 3600;
  }
  const double n = static_cast<double>(points.size());
  cx /= n, cy /= n, clon /= n, clat /= n;
  double m[3][3] = {}, rLon[3] = {}, rLat[3] = {};
  for (const FitPoint& p : points) {
    const double row[3] = {1.0, p.x - cx, p.y - cy};
    const double lon = p.longitude / 3600 - clon, lat = p.latitude / 3600 - clat;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] += row[i] * row[j];
      rLon[i] += row[i] * lon;
      rLat[i] += row[i] * lat;
    }
  }
  double a[3], b[3];
  if (!Solve(m, rLon, a) || !Solve(m, rLat, b)) {
    error = "基点が一直線に並んでいます";
    return std::nullopt;
  }
  AffineFit fit;
  // Expands clon + a[0] + a[1] * (x - cx) + a[2] * (y - cy), so that callers need not know the
  // centre.
  fit.affine = {clon + a[0] - a[1] * cx - a[2] * cy, a[1], a[2],
                clat + b[0] - b[1] * cx - b[2] * cy, b[1], b[2]};
  for (const FitPoint& p : points) {
    const double lon = fit.affine[0] + fit.affine[1] * p.x + fit.affine[2] * p.y;
    const double lat = fit.affine[3] + fit.affine[4] * p.x + fit.affine[5] * p.y;
    double north = 0, east = 0;
    // Taken at the point's own latitude, because an arc second of longitude shortens towards the
    // poles. With exactly three points the fit passes through them all, so the residuals are only
    // rounding errors; a fourth point is needed to expose a mistake.
    MetresPerArcSecond(p.latitude, north, east);
    const double dn = (lat * 3600 - p.latitude) * north, de = (lon * 3600 - p.longitude) * east;
    fit.residualMetres.push_back(std::hypot(dn, de));
  }
  return fit;
}
