#include <gtest/gtest.h>

#include <vector>

#include "base/Text.h"
#include "geo/Geodesic.h"
#include "support/ProjTools.h"

namespace {

// Legs around 10 km in every direction, and a long one, against PROJ's geod.
TEST(Geodesic, AgreesWithGeodToAMillimetre) {
  if (!IsOnPath("geod")) GTEST_SKIP() << "geod (proj-bin) not installed";
  const std::vector<std::vector<double>> legs = {
      {35.6666667, 139.75, 35.7566667, 139.75},  // 10 km north
      {35.6666667, 139.75, 35.6666667, 139.86},  // 10 km east
      {35.6666667, 139.75, 35.60, 139.68},       // south-west
      {-33.8568, 151.2153, -33.92, 151.13},      // the southern hemisphere
      {43.0621, 141.3544, 26.2124, 127.6809},    // Sapporo to Naha
      {35.0, 179.95, 35.05, -179.95},            // across the date line
  };
  const auto reference =
      RunProjTool("geod", {"-I", "+ellps=WGS84", "-f", "%.9f", "-F", "%.6f"}, legs, 3);
  ASSERT_EQ(reference.size(), legs.size());
  for (size_t i = 0; i < legs.size(); ++i) {
    const auto& l = legs[i];
    const GeodesicLeg leg = GeodesicInverse(l[0] * 3600, l[1] * 3600, l[2] * 3600, l[3] * 3600);
    EXPECT_NEAR(leg.metres, reference[i][2], 0.001) << i;
    const double azimuth = reference[i][0] < 0 ? reference[i][0] + 360 : reference[i][0];
    EXPECT_NEAR(leg.bearingDeg, azimuth, 1e-7) << i;
    double lat = 0, lon = 0;
    GeodesicDirect(l[0] * 3600, l[1] * 3600, leg.bearingDeg, leg.metres, lat, lon);
    EXPECT_NEAR(lat, l[2] * 3600, 1e-5) << i;
  }
  EXPECT_EQ(GeodesicInverse(128400, 503100, 128400, 503100).metres, 0.0);
}

TEST(Geodesic, DistanceTexts) {
  EXPECT_EQ(ToUtf8(DistanceText(850.4)), "850m");
  EXPECT_EQ(ToUtf8(DistanceText(1234.5)), "1.234km");  // 1.2345 as a double is just below
  EXPECT_EQ(ToUtf8(DistanceText(12345.0)), "12.35km");
}

}  // namespace
