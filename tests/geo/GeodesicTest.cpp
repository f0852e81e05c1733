#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geo/Geodesic.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

struct Pair {
  const char* name;
  double lat1, lon1, lat2, lon2;  // degrees
};

// Steps of a track and whole journeys: the equator, the poles, the antimeridian, antipodes.
const Pair kPairs[] = {
    {"Tokyo station to Shinjuku", 35.681236, 139.767125, 35.689487, 139.691706},
    {"a five-second walking step", 35.0, 139.0, 35.00004, 139.00003},
    {"along the equator", 0.0, 10.0, 0.0, 10.01},
    {"Sydney to London", -33.86, 151.21, 51.5, -0.12},
    {"across the antimeridian", 65.0, 179.999, 65.0001, -179.999},
    {"near the north pole", 89.9, 0.0, 89.9, 90.0},
    {"nearly antipodal", 0.0, 0.0, 0.5, 179.7},
    {"one point", 43.0, 141.3, 43.0, 141.3},
};

// The reference: PROJ's geod program, given the pairs in a file, one distance a line.
std::vector<double> GeodDistances() {
  TempDir dir;
  std::ostringstream lines;
  lines.precision(12);
  for (const Pair& p : kPairs)
    lines << p.lat1 << ' ' << p.lon1 << ' ' << p.lat2 << ' ' << p.lon2 << '\n';
  WriteFileText(dir.File("pairs.txt"), lines.str());
  const ProgramResult result = RunProgram(
      "/usr/bin/env", {"geod", "+ellps=WGS84", "-I", "-f", "%.9f", dir.File("pairs.txt")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::vector<double> distances;
  std::istringstream out(result.out);
  double az1 = 0, az2 = 0, distance = 0;
  while (out >> az1 >> az2 >> distance) distances.push_back(distance);
  return distances;
}

TEST(Geodesic, AgreesWithPROJsGeodProgramToAMillimetre) {
  if (!IsOnPath("geod")) GTEST_SKIP() << "geod (proj-bin) is not installed";
  const std::vector<double> reference = GeodDistances();
  ASSERT_EQ(reference.size(), std::size(kPairs));
  for (size_t i = 0; i < std::size(kPairs); ++i) {
    const Pair& p = kPairs[i];
    SCOPED_TRACE(p.name);
    const double full =
        GeodesicDistanceM(p.lat1 * 3600.0, p.lon1 * 3600.0, p.lat2 * 3600.0, p.lon2 * 3600.0);
    const double step =
        StepDistanceM(p.lat1 * 3600.0, p.lon1 * 3600.0, p.lat2 * 3600.0, p.lon2 * 3600.0);
    // geod prints millimetres.
    EXPECT_NEAR(full, reference[i], 0.0015);
    EXPECT_NEAR(step, reference[i], 0.0015);
  }
}

// The short-step formula against the full solution over steps of up to a minute of arc in
// every direction, from the equator to 85°: the worst disagreement per kilometre.
TEST(Geodesic, ShortStepsAgreeWithTheFullSolutionFarInsideAMillimetrePerKilometre) {
  std::mt19937 random(28);
  std::uniform_real_distribution<double> latitude(-85.0 * 3600.0, 85.0 * 3600.0);
  std::uniform_real_distribution<double> longitude(-180.0 * 3600.0, 180.0 * 3600.0);
  std::uniform_real_distribution<double> offset(-59.9, 59.9);
  double worstPerKm = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const double lat = latitude(random), lon = longitude(random);
    const double lat2 = lat + offset(random), lon2 = lon + offset(random);
    const double full = GeodesicDistanceM(lat, lon, lat2, lon2);
    const double step = StepDistanceM(lat, lon, lat2, lon2);
    if (full > 1.0) worstPerKm = std::max(worstPerKm, std::fabs(step - full) / (full / 1000.0));
  }
  // 1 mm per km is what the statistics are held to; the formula keeps a wide margin.
  EXPECT_LT(worstPerKm, 0.05e-3) << "worst: " << worstPerKm * 1000.0 << " mm/km";
}

}  // namespace
