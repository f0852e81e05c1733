/*
 * Checks the least-squares fit of an affine map from pixels to longitude and latitude. The points
 * are made from a known affine sheet, so the right coefficients and residuals are known
 * beforehand, and one point can be shifted north to act as a typing error. The last test covers
 * input that must give an error text instead of a fit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geo/AffineFit.h"

namespace {

// A turned sheet near Tokyo: lon/lat in degrees of pixel (x, y).
void Sheet(double x, double y, double& lat, double& lon) {
  lon = 139.70 + 1e-5 * x + 2e-6 * y;
  lat = 35.71 + 1.5e-6 * x - 0.8e-5 * y;
}

// Positions go in as arcseconds, hence the 3600; one arcsecond of latitude is about 30.82 m.
FitPoint At(double x, double y, double northMetres = 0.0) {
  double lat = 0, lon = 0;
  Sheet(x, y, lat, lon);
  return FitPoint{lat * 3600 + northMetres / 30.82, lon * 3600, x, y};
}

TEST(AffineFit, ThreeOrMorePointsOfAnAffineSheetFitExactly) {
  for (const std::vector<FitPoint>& points :
       {std::vector<FitPoint>{At(0, 0), At(1000, 0), At(0, 800)},
        std::vector<FitPoint>{At(10, 20), At(900, 40), At(30, 700), At(880, 760), At(450, 400)}}) {
    std::string error;
    const auto fit = FitAffine(points, error);
    ASSERT_TRUE(fit) << error;
    ASSERT_EQ(fit->residualMetres.size(), points.size());
    for (double r : fit->residualMetres) EXPECT_LT(r, 1e-3);
    double lat = 0, lon = 0;
    Sheet(321, 654, lat, lon);
    const auto& a = fit->affine;
    // The first three coefficients give longitude, the last three latitude, both in degrees. Pixel
    // (321, 654) is not among the fitted points.
    EXPECT_NEAR(a[0] + a[1] * 321 + a[2] * 654, lon, 1e-10);
    EXPECT_NEAR(a[3] + a[4] * 321 + a[5] * 654, lat, 1e-10);
  }
}

TEST(AffineFit, AMistypedPointHasTheLargestResidual) {
  // A grid of nine points, the middle one typed 50 m too far north.
  std::vector<FitPoint> points;
  for (int i = 0; i < 9; ++i) points.push_back(At(500 * (i % 3), 400 * (i / 3), i == 4 ? 50.0 : 0));
  std::string error;
  const auto fit = FitAffine(points, error);
  ASSERT_TRUE(fit) << error;
  size_t worst = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (fit->residualMetres[i] > fit->residualMetres[worst]) worst = i;
  }
  EXPECT_EQ(worst, 4u);
  // The middle point sits at the mean of the grid, so its error only shifts the whole fit by 50 /
  // 9, about 5.6 m. It keeps 44.4 m itself, and the others stay below 10 m.
  EXPECT_NEAR(fit->residualMetres[4], 50.0 * 8 / 9, 0.5);  // the fit leans a ninth toward it
  EXPECT_LT(fit->residualMetres[0], 10.0);
}

TEST(AffineFit, RefusesTooFewPointsAndPointsOnALine) {
  const struct {
    const char* name;
    std::vector<FitPoint> points;
    const char* says;
  } cases[] = {
      {"two points", {At(0, 0), At(100, 100)}, "3 点に足りません"},
      {"on one line", {At(0, 0), At(100, 100), At(300, 300), At(-50, -50)}, "一直線"},
      {"not a number", {At(0, 0), At(100, 0), FitPoint{NAN, 0, 5, 5}}, "数ではありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(FitAffine(c.points, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
