// The grid's lines against PROJ's cs2cs: where a line of one easting or northing crosses the
// window, and the spacing and labels it gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/Text.h"
#include "geo/Coordinates.h"
#include "geo/ProjectedGeoreference.h"
#include "render/GridLayer.h"
#include "support/FrameScene.h"
#include "support/ProjTools.h"

namespace {

// Distance from (x, y) to the polyline.
double DistanceToLine(const std::vector<Point>& line, double x, double y) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double ax = line[i].x, ay = line[i].y;
    const double dx = line[i + 1].x - ax, dy = line[i + 1].y - ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
  }
  return best;
}

struct GridCase {
  const char* name;
  GridKind kind;
  int32_t zoom;
  const char* crs;  // the grid's CRS for cs2cs; axes easting, northing unless swapped
  bool northFirst;  // the CRS lists northing (X) first
};

// The fixture's map: one pixel per second of arc from 35°40′N 139°45′E, north up.
TEST(GridLayer, LinesCrossTheWindowWithinAPixelOfCs2cs) {
  if (!IsOnPath("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) not installed";
  const GridCase cases[] = {
      {"UTM at 200 %, 1 km", GridKind::Utm, 200, "EPSG:32654", false},
      {"UTM at 25 %, 10 km", GridKind::Utm, 25, "EPSG:32654", false},
      {"plane rectangular IX at 200 %", GridKind::Jpr, 200, "EPSG:6677", true},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameScene scene;
    const Extent client{240, 260};
    WindowGeoref georef{&scene.calibration, nullptr, c.zoom, Point{0, 0}};
    const GridPlan plan = PlanGrid(georef, client, c.kind, 0);
    ASSERT_FALSE(plan.lines.empty());
    int checked = 0;
    for (const GridLine& line : plan.lines) {
      // Five points of the line inside the window, from cs2cs's inverse.
      std::vector<std::vector<double>> grid;
      const double span = (c.zoom == 25 ? 4.0 : 0.5) * 7000.0;
      const double middle = line.northSouth ? (c.kind == GridKind::Jpr ? -37000.0 : 3945000.0)
                                            : (c.kind == GridKind::Jpr ? -4000.0 : 389000.0);
      for (int k = -2; k <= 2; ++k) {
        const double along = middle + span * k / 5.0;
        const double e = line.northSouth ? line.value : along;
        const double n = line.northSouth ? along : line.value;
        grid.push_back(c.northFirst ? std::vector<double>{n, e} : std::vector<double>{e, n});
      }
      const auto geographic = Cs2cs(c.crs, "EPSG:4326", grid);
      ASSERT_EQ(geographic.size(), grid.size());
      for (const auto& ll : geographic) {
        // The fixture's mapping, unrounded, at the zoom.
        const double x = (ll[1] * 3600.0 - 503100.0) * c.zoom / 100.0;
        const double y = (128400.0 - ll[0] * 3600.0) * c.zoom / 100.0;
        if (x < 0 || y < 0 || x >= client.width || y >= client.height) continue;
        EXPECT_LE(DistanceToLine(line.points, x, y), 1.0)
            << ToUtf8(line.label) << " at " << x << "," << y;
        ++checked;
      }
    }
    EXPECT_GT(checked, 10);
  }
}

// On a sheet of its own projection, turned 20° and read at 200 %, each UTM line lies where
// the sheet's own affine transform puts that easting or northing, within a pixel.
TEST(GridLayer, LinesLieRightOnARotatedProjectedSheet) {
  const double turn = 20.0 * 3.14159265358979323846 / 180.0;
  const double c = std::cos(turn), s = std::sin(turn);
  // 2 m pixels; the top-left corner at 386000 E, 3948000 N of zone 54.
  const ProjectedGeoreference::Affine affine{386000.0, 2 * c, 2 * s, 3948000.0, 2 * s, -2 * c};
  std::string error;
  auto sheet = ProjectedGeoreference::Make(affine, "EPSG:32654", error);
  ASSERT_TRUE(sheet) << error;
  Calibration unused = Calibration::Unset();
  const int32_t zoom = 200;
  const Point origin{300, 200};  // the map pixel at the window's top left
  WindowGeoref georef{&unused, sheet.get(), zoom, origin};
  const Extent client{400, 300};
  const GridPlan plan = PlanGrid(georef, client, GridKind::Utm, 0);
  ASSERT_FALSE(plan.lines.empty());
  int checked = 0;
  for (const GridLine& line : plan.lines) {
    for (int k = 0; k <= 40; ++k) {
      // Points of the line's easting (or northing) across the sheet's neighbourhood.
      const double along = (line.northSouth ? 3946000.0 : 386000.0) + 100.0 * k;
      const double e = line.northSouth ? line.value : along;
      const double n = line.northSouth ? along : line.value;
      // The inverse of the sheet's affine transform, then the window's zoom and origin.
      const double de = e - affine[0], dn = n - affine[3];
      const double det = affine[1] * affine[5] - affine[2] * affine[4];
      const double column = (affine[5] * de - affine[2] * dn) / det;
      const double row = (-affine[4] * de + affine[1] * dn) / det;
      const double x = (column - origin.x) * zoom / 100.0;
      const double y = (row - origin.y) * zoom / 100.0;
      if (x < 0 || y < 0 || x >= client.width || y >= client.height) continue;
      EXPECT_LE(DistanceToLine(line.points, x, y), 1.0)
          << ToUtf8(line.label) << " at " << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

TEST(GridLayer, SpacingAndLabelsFollowTheScale) {
  struct Case {
    const char* name;
    GridKind kind;
    int32_t zoom;
    double spacing;
    const char* firstEastLabel;
  };
  // At 100 % a pixel is about 31 m north-south; lines stay 40 pixels apart or more.
  const Case cases[] = {
      {"UTM, 1 km", GridKind::Utm, 200, 1000.0, "387"},
      {"UTM, 10 km", GridKind::Utm, 25, 10000.0, "390"},
      {"MGRS, kilometres in the square", GridKind::Mgrs, 200, 1000.0, "87"},
      {"graticule, 10 seconds", GridKind::LatLon, 400, 10.0 / 3600, "139°45′00″"},
      {"graticule, a minute", GridKind::LatLon, 200, 1.0 / 60, "139°45′"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameScene scene;
    WindowGeoref georef{&scene.calibration, nullptr, c.zoom, Point{0, 0}};
    const GridPlan plan = PlanGrid(georef, Extent{240, 260}, c.kind, 0);
    EXPECT_DOUBLE_EQ(plan.spacing, c.spacing);
    const auto east = std::find_if(plan.lines.begin(), plan.lines.end(),
                                   [](const GridLine& l) { return l.northSouth; });
    ASSERT_NE(east, plan.lines.end());
    EXPECT_EQ(ToUtf8(east->label), c.firstEastLabel);
    EXPECT_EQ(plan.zone, c.kind == GridKind::LatLon ? 0 : 54);
  }
  // No calibration, no grid.
  Calibration unset = Calibration::Unset();
  WindowGeoref none{&unset, nullptr, 100, Point{0, 0}};
  EXPECT_TRUE(PlanGrid(none, Extent{240, 260}, GridKind::Utm, 0).lines.empty());
  EXPECT_EQ(GridKindFor(static_cast<int32_t>(CoordinateFormat::Mgrs10)), GridKind::Mgrs);
  EXPECT_EQ(GridKindFor(static_cast<int32_t>(CoordinateFormat::Dd)), GridKind::LatLon);
}

}  // namespace
