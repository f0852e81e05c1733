/*
 * Plans and draws a coordinate grid over the map window. PlanGrid measures the window in the
 * grid's own plane, picks a spacing and traces each line back to window pixels; DrawGrid then
 * strokes the lines and labels them where they cross the top or left edge. Plane is the bridge
 * between the two coordinate worlds: its Forward serves the measuring and its Inverse the tracing,
 * so the two must stay exact opposites. DrawGridLayer runs both steps anew at each call and keeps
 * nothing between frames.
 */
#include "render/GridLayer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/Text.h"
#include "geo/Coordinates.h"
#include "render/MapRenderer.h"

namespace {

constexpr Colour kGridColour = Rgb(0, 64, 255);
constexpr Colour kWhite = Rgb(255, 255, 255);
// Points along each line: the grid's lines bend a little on a map tied by two points.
constexpr int32_t kSegments = 32;
// More lines than this means the spacing table ran out: nothing is drawn.
constexpr int32_t kMaxLines = 120;

// The grid's own plane: easting and northing in metres, or longitude and latitude in degrees
// for the graticule.
struct Plane {
  GridKind kind = GridKind::None;
  // UTM zone or plane rectangular system; the graticule leaves it 0.
  int32_t zone = 0;
  bool north = true;

  // Leaves e and n untouched when it returns false.
  bool Forward(double latitudeDeg, double longitudeDeg, double& e, double& n) const {
    switch (kind) {
      case GridKind::Utm:
      case GridKind::Mgrs: {
        const auto utm = ToUtm(latitudeDeg, longitudeDeg, zone);
        if (!utm) return false;
        e = utm->easting;
        // One hemisphere's northings across the equator, so the lines stay continuous.
        n = utm->northing;
        // A southern northing counts from 10,000,000 m at the equator, so in a northern plane
        // 9,999,000 becomes -1,000 and follows on from 0.
        if (north && latitudeDeg < 0) n -= 10000000.0;
        if (!north && latitudeDeg >= 0) n += 10000000.0;
        return true;
      }
      case GridKind::Jpr: {
        const auto jpr = ToJpr(latitudeDeg, longitudeDeg, zone, false);
        if (!jpr) return false;
        // In the plane rectangular system x points north and y east, hence the swap; Inverse swaps
        // them back.
        e = jpr->y;
        n = jpr->x;
        return true;
      }
      case GridKind::LatLon:
        e = longitudeDeg;
        n = latitudeDeg;
        return true;
      case GridKind::None:
        break;
    }
    return false;
  }

  bool Inverse(double e, double n, double& latitudeDeg, double& longitudeDeg) const {
    switch (kind) {
      case GridKind::Utm:
      case GridKind::Mgrs:
        return FromUtm(zone, north, e, n, latitudeDeg, longitudeDeg);
      case GridKind::Jpr:
        return FromJpr(JprPosition{zone, n, e}, false, latitudeDeg, longitudeDeg);
      case GridKind::LatLon:
        latitudeDeg = n;
        longitudeDeg = e;
        // A line's margin can run past a pole; such a point is refused and PlanGrid leaves it out.
        return std::fabs(n) <= 90.0;
      case GridKind::None:
        break;
    }
    return false;
  }
};

std::u16string Kilometres(double metres, double spacing) {
  return FormatFixed(metres / 1000.0, 0, spacing < 1000.0 ? 1 : 0);
}

std::u16string Label(const Plane& plane, double value, double spacing) {
  switch (plane.kind) {
    case GridKind::Utm:
    case GridKind::Jpr:
      return Kilometres(value, spacing);
    case GridKind::Mgrs: {
      // The kilometres within the 100 km square, as MGRS maps print them.
      if (spacing >= 100000.0) return Kilometres(value, spacing);
      // fmod keeps the sign, so -1,000 gives -1,000 and is lifted to 99,000, labelled 99. An
      // easting of 503,000 at 1 km spacing leaves 3,000 and is padded to 03.
      double inSquare = std::fmod(value, 100000.0);
      if (inSquare < 0) inSquare += 100000.0;
      std::u16string text = Kilometres(inSquare, spacing);
      if (spacing >= 1000.0 && text.size() < 2) text = u"0" + text;
      return text;
    }
    case GridKind::LatLon: {
      // Rounded to whole seconds first, because a multiple of 1/60 may fall just short and lose a
      // minute: 35.5 gives 127,800, hence 35°30′. The sign is set apart so that -0.5 still shows
      // its minus.
      const double arcsec = std::round(std::fabs(value) * 3600.0);
      const auto whole = static_cast<int64_t>(arcsec);
      std::u16string text = (value < 0 ? u"-" : u"") + FormatInt(whole / 3600) + u"°";
      if (spacing < 1.0) text += FormatInt(whole / 60 % 60, 2, true) + u"′";
      // The tolerance keeps a spacing of exactly one minute from showing seconds.
      if (spacing < 1.0 / 60.0 - 1e-12) text += FormatInt(whole % 60, 2, true) + u"″";
      return text;
    }
    case GridKind::None:
      break;
  }
  return {};
}

std::optional<Point> EdgeCrossing(const GridLine& line) {
  const auto& p = line.points;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const int64_t a = line.northSouth ? p[i].y : p[i].x;
    const int64_t b = line.northSouth ? p[i + 1].y : p[i + 1].x;
    // Lines run south to north (y falls) or west to east (x grows).
    const bool crosses = line.northSouth ? (a >= 0 && b < 0) : (a < 0 && b >= 0);
    if (!crosses || a == b) continue;
    // Fraction of the segment at which the edge is met: y going from 30 to -10 gives 0.75, so x
    // going from 100 to 104 is labelled at 103.
    const double t = static_cast<double>(0 - a) / static_cast<double>(b - a);
    if (line.northSouth) {
      return Point{static_cast<int32_t>(std::lround(p[i].x + t * (p[i + 1].x - p[i].x))), 0};
    }
    return Point{0, static_cast<int32_t>(std::lround(p[i].y + t * (p[i + 1].y - p[i].y)))};
  }
  return std::nullopt;
}

}  // namespace

GridKind GridKindFor(int32_t coordinateFormat) {
  switch (CoordinateFormatFromInt(coordinateFormat)) {
    case CoordinateFormat::Utm:
      return GridKind::Utm;
    case CoordinateFormat::Mgrs1:
    case CoordinateFormat::Mgrs10:
    case CoordinateFormat::Mgrs100:
      return GridKind::Mgrs;
    case CoordinateFormat::Jpr:
      return GridKind::Jpr;
    default:
      return GridKind::LatLon;
  }
}

// Each early return gives a plan without lines, though zone and spacing may already be set; lines
// is what tells whether there is a grid.
GridPlan PlanGrid(const WindowGeoref& georef, Extent client, GridKind kind, int32_t jprSystem,
                  int32_t minSpacingPx) {
  GridPlan plan;
  if (kind == GridKind::None || !georef.Valid() || client.width < 2 || client.height < 2) {
    return plan;
  }
  double centreLat = 0, centreLon = 0;
  if (!PositionOfWindowPixel(georef, Point{client.width / 2, client.height / 2}, centreLat,
                             centreLon)) {
    return plan;
  }
  // The georeference works in arc seconds, Plane in degrees; the way back multiplies by 3600
  // again.
  centreLat /= 3600.0;
  centreLon /= 3600.0;
  Plane plane;
  plane.kind = kind;
  if (kind == GridKind::Utm || kind == GridKind::Mgrs) {
    // The centre's zone and hemisphere serve the whole window, so lines run on unbroken across a
    // zone border or the equator.
    plane.zone = UtmZoneOf(centreLat, centreLon);
    plane.north = centreLat >= 0;
    if (plane.zone == 0) return plan;
  } else if (kind == GridKind::Jpr) {
    // A system from 1 to 19 is taken as given; any other number means the one at the centre.
    plane.zone = jprSystem >= 1 && jprSystem <= 19 ? jprSystem : JprSystemOf(centreLat, centreLon);
  }
  plan.zone = plane.zone;

  // The window's extent in the plane, from points around its border.
  double eMin = 1e300, eMax = -1e300, nMin = 1e300, nMax = -1e300;
  constexpr int32_t kSamples = 8;
  for (int32_t i = 0; i <= kSamples; ++i) {
    const int32_t x = client.width * i / kSamples;
    const int32_t y = client.height * i / kSamples;
    for (const Point p :
         {Point{x, 0}, Point{x, client.height}, Point{0, y}, Point{client.width, y}}) {
      double lat = 0, lon = 0, e = 0, n = 0;
      if (!PositionOfWindowPixel(georef, p, lat, lon)) continue;
      if (!plane.Forward(lat / 3600.0, lon / 3600.0, e, n)) continue;
      eMin = std::min(eMin, e), eMax = std::max(eMax, e);
      nMin = std::min(nMin, n), nMax = std::max(nMax, n);
    }
  }
  // Also catches the case where no border point converted and the starting extremes are still
  // reversed.
  if (!(eMax > eMin) || !(nMax > nMin)) return plan;

  static constexpr double kMetreSpacings[] = {100.0, 1000.0, 10000.0, 100000.0};
  static constexpr double kDegreeSpacings[] = {1.0 / 3600, 10.0 / 3600, 1.0 / 60, 10.0 / 60, 1.0};
  const std::span<const double> spacings = kind == GridKind::LatLon
                                               ? std::span<const double>(kDegreeSpacings)
                                               : std::span<const double>(kMetreSpacings);
  // The coarser axis decides, so both keep the minimum distance. At 20 m per pixel, 100 m would be
  // 5 pixels and 1 km is 50, so with a minimum of 40 the spacing is 1 km.
  const double perPixel = std::max((eMax - eMin) / client.width, (nMax - nMin) / client.height);
  double spacing = spacings.back();
  for (double s : spacings) {
    if (s / perPixel >= minSpacingPx - 1e-6) {
      spacing = s;
      break;
    }
  }
  plan.spacing = spacing;
  // Index of the first line at or above low: 1,234 at 1 km gives 2. The small tolerance keeps a
  // line lying on the border itself.
  const auto first = [spacing](double low) { return std::ceil(low / spacing - 1e-9); };
  const double eFirst = first(eMin), nFirst = first(nMin);
  if ((eMax - eMin) / spacing > kMaxLines || (nMax - nMin) / spacing > kMaxLines) return plan;

  const auto addLine = [&](double value, bool northSouth) {
    GridLine line;
    line.northSouth = northSouth;
    line.value = value;
    line.label = Label(plane, value, spacing);
    const double from = northSouth ? nMin : eMin;
    const double to = northSouth ? nMax : eMax;
    // A little beyond the window, so that the line reaches its edges.
    const double margin = (to - from) * 0.05;
    for (int32_t k = 0; k <= kSegments; ++k) {
      const double along = from - margin + (to - from + 2 * margin) * k / kSegments;
      double lat = 0, lon = 0;
      const bool ok = northSouth ? plane.Inverse(value, along, lat, lon)
                                 : plane.Inverse(along, value, lat, lon);
      Point pixel;
      // A point that does not convert is dropped, and its neighbours are joined directly.
      if (ok && WindowPixelOfPosition(georef, lat * 3600.0, lon * 3600.0, pixel)) {
        line.points.push_back(pixel);
      }
    }
    // DrawGrid takes the first point unchecked, so no line with fewer than two may enter the plan.
    if (line.points.size() >= 2) plan.lines.push_back(std::move(line));
  };
  // Each value is multiplied out from its index, so rounding errors do not add up from line to
  // line.
  for (double k = eFirst; k * spacing <= eMax; k += 1.0) addLine(k * spacing, true);
  for (double k = nFirst; k * spacing <= nMax; k += 1.0) addLine(k * spacing, false);
  return plan;
}

void DrawGrid(DrawingContext& dc, const GridPlan& plan, Extent client) {
  if (plan.lines.empty()) return;
  const Pen pen = dc.SelectPen(Pen{1, kGridColour});
  const Background background = dc.SetBackground(Background::Transparent);
  const Colour text = dc.SetTextColour(kGridColour);
  for (const GridLine& line : plan.lines) {
    dc.MoveTo(line.points.front().x, line.points.front().y);
    for (size_t i = 1; i < line.points.size(); ++i) dc.LineTo(line.points[i].x, line.points[i].y);
  }
  // A second pass, so that no line is drawn across a label.
  for (const GridLine& line : plan.lines) {
    const auto at = EdgeCrossing(line);
    if (!at) continue;
    const Extent e = dc.TextExtent(line.label);
    if (line.northSouth) {
      // A label that would not fit is left out whole, not cut off at the window's edge.
      if (at->x + 2 + e.width > client.width || at->x < 0) continue;
      dc.OutlinedTextOut(at->x + 2, 1, line.label, kWhite);
    } else {
      if (at->y - e.height < 0 || at->y > client.height) continue;
      dc.OutlinedTextOut(2, at->y - e.height, line.label, kWhite);
    }
  }
  // The context is shared with the drawing that follows, so its settings are put back.
  dc.SetTextColour(text);
  dc.SetBackground(background);
  dc.SelectPen(pen);
}

void DrawGridLayer(MapFrame& frame) {
  if (frame.grid == GridKind::None || !frame.mapSurface.IsValid()) return;
  const Extent client{frame.clientWidth, frame.clientHeight};
  DrawGrid(frame.dc, PlanGrid(WindowGeoref::Of(frame), client, frame.grid, frame.jprSystem),
           client);
}
