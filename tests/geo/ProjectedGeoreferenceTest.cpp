/*
 * Checks map georeferences, each made from six affine coefficients and a projection name, against
 * GDAL's gdaltransform and then by themselves. For the comparison a sheet is written as a small
 * VRT file with the same six numbers and projection, so both sides start from equal input.
 * gdaltransform answers in degrees with the longitude first, while the georeference works in
 * seconds of arc with the latitude first, so the comparison multiplies by 3600 and swaps the pair.
 * That test is skipped without gdaltransform; the others cover round trips, serials, footprints
 * and refused input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "geo/ProjectedGeoreference.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

struct Place {
  double column, row;
};

// The affine numbers are in GDAL's geotransform order: x origin, x per column, x per row, y
// origin, y per column, y per row. In the first case pixel corner (37, 11) gives x = -12000.5 +
// 2·37 + 0.3·11 = -11923.2 and y = -35000 + 0.25·37 - 2·11 = -35012.75.
struct Case {
  const char* name;
  const char* projection;
  ProjectedGeoreference::Affine affine;
};

// A rotated and skewed sheet, a north-up one, and the kinds of projection maps come in.
const Case kCases[] = {
    {"plane rectangular IX, rotated", "EPSG:6677", {-12000.5, 2.0, 0.3, -35000.0, 0.25, -2.0}},
    {"UTM 54 north", "EPSG:32654", {380000.0, 1.5, 0.0, 3950000.0, 0.0, -1.5}},
    {"Web Mercator", "EPSG:3857", {15550000.0, 4.77, 0.0, 4260000.0, 0.0, -4.77}},
    {"Lambert conformal conic",
     "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=39 +lon_0=139 +datum=WGS84 +units=m +type=crs",
     {60000.0, 10.0, -1.0, -360000.0, -1.0, -10.0}},
    {"Tokyo datum, degrees", "EPSG:4301", {139.5, 0.0001, 0.0, 35.8, 0.0, -0.0001}},
};

// Whole numbers, so the casts to int32_t below lose nothing. (-50, 120) and (999, 3) lie off the
// 100 by 80 raster: positions there must be worked out too, not clipped.
const Place kPlaces[] = {{0, 0}, {37, 11}, {100, 80}, {-50, 120}, {999, 3}};

// Positions (longitude, latitude in degrees) GDAL's own transformer gives the map's pixels.
std::vector<std::pair<double, double>> GdalTransform(const Case& c, const std::vector<Place>& at) {
  TempDir dir;
  std::ostringstream vrt;
  // Seventeen significant digits bring a double back unchanged from text; the stream's default of
  // six would round longer coefficients.
  vrt.precision(17);
  vrt << "<VRTDataset rasterXSize=\"100\" rasterYSize=\"80\"><SRS>" << c.projection
      << "</SRS><GeoTransform>";
  for (size_t i = 0; i < 6; ++i) vrt << (i ? ", " : "") << c.affine[i];
  vrt << "</GeoTransform><VRTRasterBand dataType=\"Byte\" band=\"1\"/></VRTDataset>";
  WriteFileText(dir.File("map.vrt"), vrt.str());
  std::ostringstream input;
  input.precision(17);
  for (const Place& p : at) input << p.column << ' ' << p.row << '\n';
  WriteFileText(dir.File("in.txt"), input.str());
  // The shell is there for the input redirection. -output_xy leaves out the height, so the loop
  // below can read two numbers per point.
  const ProgramResult r =
      RunProgram("/bin/sh", {"-c", "gdaltransform -t_srs EPSG:4326 -output_xy '" +
                                       dir.File("map.vrt") + "' < '" + dir.File("in.txt") + "'"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::pair<double, double>> out;
  std::istringstream lines(r.out);
  double lon = 0, lat = 0;
  while (lines >> lon >> lat) out.emplace_back(lon, lat);
  // Reading stops at the first word that is no number, so a point GDAL cannot convert makes the
  // list too short. The caller asserts the size again before it indexes.
  EXPECT_EQ(out.size(), at.size()) << r.out << r.err;
  return out;
}

TEST(ProjectedGeoreference, AgreesWithGdalsTransformer) {
  if (!IsOnPath("gdaltransform")) GTEST_SKIP() << "gdaltransform is not installed";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto g = ProjectedGeoreference::Make(c.affine, c.projection, error);
    ASSERT_TRUE(g) << error;
    EXPECT_FALSE(g->projectionName().empty());
    // Pixel corners for the positions, pixel centres for the pixel each lies in.
    std::vector<Place> at(std::begin(kPlaces), std::end(kPlaces));
    // Centres follow the corners, so gdal[i] is the corner of place i and gdal[n + i] its centre.
    // A position exactly on a corner could round into the neighbouring pixel; a centre is half a
    // pixel from the edges.
    for (const Place& p : kPlaces) at.push_back({p.column + 0.5, p.row + 0.5});
    const auto gdal = GdalTransform(c, at);
    ASSERT_EQ(gdal.size(), at.size());
    const size_t n = std::size(kPlaces);
    for (size_t i = 0; i < n; ++i) {
      double lat = 0, lon = 0;
      ASSERT_TRUE(g->PixelToPosition(static_cast<int32_t>(at[i].column),
                                     static_cast<int32_t>(at[i].row), lat, lon));
      // A thousandth of a second of arc: 3 cm.
      EXPECT_NEAR(lon, gdal[i].first * 3600.0, 1e-3);
      EXPECT_NEAR(lat, gdal[i].second * 3600.0, 1e-3);
      // -1 is no expected column or row, so outputs left unwritten fail. For column -50 the centre
      // is -49.5, which must go down to -50; cutting off the fraction would give -49.
      int32_t x = -1, y = -1;
      ASSERT_TRUE(
          g->PositionToPixel(gdal[n + i].second * 3600.0, gdal[n + i].first * 3600.0, x, y));
      EXPECT_EQ(x, static_cast<int32_t>(at[i].column));
      EXPECT_EQ(y, static_cast<int32_t>(at[i].row));
    }
  }
}

TEST(ProjectedGeoreference, PositionAndPixelGoRoundTrip) {
  std::string error;
  auto g = ProjectedGeoreference::Make(kCases[0].affine, kCases[0].projection, error);
  ASSERT_TRUE(g) << error;
  double lat = 0, lon = 0, column = 0, row = 0;
  ASSERT_TRUE(g->PointToPosition(12.25, 40.75, lat, lon));
  ASSERT_TRUE(g->PositionToPoint(lat, lon, column, row));
  EXPECT_NEAR(column, 12.25, 1e-6);
  EXPECT_NEAR(row, 40.75, 1e-6);
  int32_t x = 0, y = 0;
  EXPECT_FALSE(g->PositionToPixel(std::nan(""), lon, x, y));
  EXPECT_EQ(x, 0);
  // The serial tells objects apart, not contents: a second georeference from equal input must get
  // another one.
  EXPECT_NE(g->Serial(), 0u);
  auto other = ProjectedGeoreference::Make(kCases[0].affine, kCases[0].projection, error);
  ASSERT_TRUE(other);
  EXPECT_NE(other->Serial(), g->Serial());
}

TEST(ProjectedGeoreference, FootprintHoldsTheSheetAndMeasuresItsPixels) {
  std::string error;
  // 2 m pixels, turned: the footprint is the box around the turned sheet.
  const double c = std::cos(0.3), s = std::sin(0.3);
  // A column step is (2 cos, 2 sin) and a row step (2 sin, -2 cos): both are 2 m long and at right
  // angles.
  auto g = ProjectedGeoreference::Make({-12000.0, 2 * c, 2 * s, -35000.0, 2 * s, -2 * c},
                                       "EPSG:6677", error);
  ASSERT_TRUE(g) << error;
  ProjectedGeoreference::Footprint f;
  ASSERT_TRUE(g->FootprintOf(1000, 800, f));
  EXPECT_NEAR(f.metresPerPixel, 2.0, 0.01);  // the plane's scale factor is 0.9999 here
  for (const Place& p : std::initializer_list<Place>{{0, 0}, {1000, 0}, {0, 800}, {1000, 800}}) {
    double lat = 0, lon = 0;
    ASSERT_TRUE(g->PointToPosition(p.column, p.row, lat, lon));
    EXPECT_GE(lat, f.latMin);
    EXPECT_LE(lat, f.latMax);
    EXPECT_GE(lon, f.lonMin);
    EXPECT_LE(lon, f.lonMax);
  }
  // About 30.8 m per second of latitude at 35.7°: 15.4 rows of 2 m.
  EXPECT_NEAR(RowsPerArcSecond(2.0, 35.7 * 3600), 15.41, 0.02);
}

TEST(ProjectedGeoreference, RefusesWhatTiesNothingToTheEarth) {
  // A sheet is refused when its column and row steps span no area. In the second case the steps
  // are (1, 0.5) and (2, 1), and 1·1 - 2·0.5 = 0, although no single step is zero.
  const struct {
    const char* name;
    ProjectedGeoreference::Affine affine;
    const char* projection;
    const char* says;
  } cases[] = {
      {"zero pixel size", {0, 0.0, 0, 0, 0, -1.0}, "EPSG:6677", "pixel size of zero"},
      {"columns along rows", {0, 1.0, 2.0, 0, 0.5, 1.0}, "EPSG:6677", "pixel size of zero"},
      {"not a number", {0, NAN, 0, 0, 0, -1.0}, "EPSG:6677", "not finite"},
      {"unknown datum", {0, 1, 0, 0, 0, -1}, "EPSG:999999", "unknown projection or datum"},
      {"no projection", {0, 1, 0, 0, 0, -1}, "", "names no projection"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ProjectedGeoreference::Make(c.affine, c.projection, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
