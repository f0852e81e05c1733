#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/PixelTypes.h"
#include "render/DrawingContext.h"
#include "render/WindowGeoref.h"

struct MapFrame;

// "グリッド表示": the lines of the user's grid over the map, labelled where they leave the
// window at its top and left edges.
enum class GridKind : int32_t { None = 0, Utm, Mgrs, Jpr, LatLon };

// The grid that goes with a "座標の表示" format: UTM's for UTM, MGRS's for MGRS, the plane
// rectangular system's for it, the graticule for the degree forms.
GridKind GridKindFor(int32_t coordinateFormat);

// One line as drawn: client pixels along it (from south to north or west to east) and its
// label. northSouth: a line of one easting (or longitude), labelled at the top edge.
struct GridLine {
  std::vector<Point> points;
  std::u16string label;
  bool northSouth = true;
  double value = 0.0;  // its easting/northing in metres, or longitude/latitude in degrees
};

struct GridPlan {
  std::vector<GridLine> lines;
  double spacing = 0.0;  // metres, or degrees for the graticule
  int32_t zone = 0;      // UTM zone or plane rectangular system the lines belong to
};

// The lines crossing the window: the system of the window's centre, a spacing that keeps
// the lines at least minSpacingPx apart (UTM and MGRS 100 m to 100 km, the graticule a
// second to a degree). Empty without a calibration or beyond the grid's latitudes.
GridPlan PlanGrid(const WindowGeoref& georef, Extent client, GridKind kind, int32_t jprSystem,
                  int32_t minSpacingPx = 40);
void DrawGrid(DrawingContext& dc, const GridPlan& plan, Extent client);

// The grid of frame.grid over the map layer, under the landmarks and the track.
void DrawGridLayer(MapFrame& frame);
