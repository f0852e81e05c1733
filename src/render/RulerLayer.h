#pragma once

#include <span>
#include <string>
#include <vector>

#include "render/DrawingContext.h"
#include "render/WindowGeoref.h"

struct MapFrame;

// "距離を測る": a line of taps over the map, measured on the ellipsoid.
struct RulerPoint {
  double latitude = 0.0;  // seconds of arc, WGS84
  double longitude = 0.0;
};

struct RulerSummary {
  std::vector<double> legMetres;
  double totalMetres = 0.0;
  double lastBearingDeg = 0.0;  // of the last leg, from north clockwise
  double backToStartMetres = 0.0;
};

RulerSummary SummarizeRuler(std::span<const RulerPoint> points);
// The summary's lines as the core writes them (in Japanese): the hint while there is one
// point, else the total with its legs, the last leg with its bearing, the way back.
std::vector<std::u16string> RulerSummaryLines(const RulerSummary& summary, size_t pointCount);

// The lines and points, each leg's length beside it, and at the window's bottom the total,
// the last leg's bearing and the straight distance back to the start. A single point shows
// only its mark and the hint to tap the next.
void DrawRuler(DrawingContext& dc, const WindowGeoref& georef, Extent client,
               std::span<const RulerPoint> points);
// Over everything else of the frame, while the ruler is on.
void DrawRulerLayer(MapFrame& frame);
