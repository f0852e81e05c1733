/*
 * Measures a chain of points leg by leg and paints it over the map frame. DrawRulerLayer passes
 * the frame's points on to DrawRuler, which measures them afresh through SummarizeRuler on each
 * call, so no result is kept between frames. RulerSummaryLines puts the same numbers into Japanese
 * text, and DrawRuler sends that through UiText before it measures and draws it. The context's
 * pen, brush, background and text colour are put back at the end.
 */
#include "render/RulerLayer.h"

#include <cmath>

#include "base/Text.h"
#include "base/UiText.h"
#include "geo/Geodesic.h"
#include "render/MapRenderer.h"

namespace {

constexpr Colour kRulerColour = Rgb(255, 0, 160);
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kBlack = Rgb(0, 0, 0);

std::u16string BearingText(double degrees) { return FormatFixed(degrees, 0, 1) + u"°"; }

}  // namespace

// N points give N - 1 legs, and legMetres[i - 1] runs from point i - 1 to point i; DrawRuler's
// labels rely on that index. With fewer than two points the legs stay empty and the numbers zero.
RulerSummary SummarizeRuler(std::span<const RulerPoint> points) {
  RulerSummary summary;
  for (size_t i = 1; i < points.size(); ++i) {
    const GeodesicLeg leg = GeodesicInverse(points[i - 1].latitude, points[i - 1].longitude,
                                            points[i].latitude, points[i].longitude);
    summary.legMetres.push_back(leg.metres);
    summary.totalMetres += leg.metres;
    summary.lastBearingDeg = leg.bearingDeg;
  }
  if (points.size() >= 2) {
    summary.backToStartMetres = GeodesicInverse(points.back().latitude, points.back().longitude,
                                                points.front().latitude, points.front().longitude)
                                    .metres;
  }
  return summary;
}

std::vector<std::u16string> RulerSummaryLines(const RulerSummary& summary, size_t pointCount) {
  // The second test guards legMetres.back() below, which must not be called on an empty vector.
  if (pointCount < 2 || summary.legMetres.empty())
    return {u"次の点をタップしてください（Escで終了）"};
  return {u"合計 " + DistanceText(summary.totalMetres) + u"（" +
              FormatInt(static_cast<int64_t>(summary.legMetres.size())) + u"区間）",
          u"区間 " + DistanceText(summary.legMetres.back()) + u"  方位 " +
              BearingText(summary.lastBearingDeg),
          u"始点まで " + DistanceText(summary.backToStartMetres)};
}

void DrawRuler(DrawingContext& dc, const WindowGeoref& georef, Extent client,
               std::span<const RulerPoint> points) {
  if (points.empty()) return;
  const RulerSummary summary = SummarizeRuler(points);
  std::vector<Point> pixels;
  std::vector<bool> shown;
  for (const RulerPoint& p : points) {
    Point pixel;
    // A point without a pixel is pushed as well, so that pixels, shown and the points keep the
    // same index.
    shown.push_back(WindowPixelOfPosition(georef, p.latitude, p.longitude, pixel));
    pixels.push_back(pixel);
  }
  const Pen pen = dc.SelectPen(Pen{2, kRulerColour});
  const Brush brush = dc.SelectBrush(Brush::Solid(kWhite));
  const Background background = dc.SetBackground(Background::Transparent);
  const Colour text = dc.SetTextColour(kRulerColour);
  for (size_t i = 1; i < pixels.size(); ++i) {
    // One hidden point drops the legs on both sides of it from the drawing, though they still
    // count in the total.
    if (!shown[i - 1] || !shown[i]) continue;
    dc.MoveTo(pixels[i - 1].x, pixels[i - 1].y);
    dc.LineTo(pixels[i].x, pixels[i].y);
  }
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (!shown[i]) continue;
    dc.Ellipse(Rect{pixels[i].x - 3, pixels[i].y - 3, pixels[i].x + 4, pixels[i].y + 4});
  }
  for (size_t i = 1; i < pixels.size(); ++i) {
    if (!shown[i - 1] || !shown[i]) continue;
    const int32_t x = (pixels[i - 1].x + pixels[i].x) / 2;
    const int32_t y = (pixels[i - 1].y + pixels[i].y) / 2;
    dc.OutlinedTextOut(x + 4, y, DistanceText(summary.legMetres[i - 1]), kWhite);
  }
  // The summary in black on white at the bottom left.
  std::vector<std::u16string> lines = RulerSummaryLines(summary, points.size());
  // Done before the widths are measured, since the box has to fit the text that is really drawn.
  for (std::u16string& line : lines) line = UiText(line);
  const int32_t h = dc.TextExtent(u"W").height;
  int32_t width = 0;
  for (const auto& line : lines) width = std::max(width, dc.TextExtent(line).width);
  // Three lines of height 16 in a client 600 high: top is 600 - 48 - 4 = 548, and the text runs
  // from 550 to 598, 2 pixels clear of the box at either end.
  const int32_t top = client.height - h * static_cast<int32_t>(lines.size()) - 4;
  dc.FillRect(Rect{0, top, width + 6, client.height}, kWhite);
  dc.SetTextColour(kBlack);
  for (size_t i = 0; i < lines.size(); ++i) {
    dc.TextOut(3, top + 2 + h * static_cast<int32_t>(i), lines[i]);
  }
  dc.SetTextColour(text);
  dc.SetBackground(background);
  dc.SelectBrush(brush);
  dc.SelectPen(pen);
}

void DrawRulerLayer(MapFrame& frame) {
  if (frame.ruler.empty() || !frame.mapSurface.IsValid()) return;
  DrawRuler(frame.dc, WindowGeoref::Of(frame), Extent{frame.clientWidth, frame.clientHeight},
            frame.ruler);
}
