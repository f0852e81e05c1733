/*
 * Draws a shaft from tail to tip, then two barbs back from the tip.
 */
#include "render/Arrow.h"

#include <cmath>

#include "render/ViewMath.h"

void DrawArrow(DrawingContext& dc, double angle, int32_t cx, int32_t cy, int32_t length) {
  const double spread = length >= 100 ? 5.0 : 30.0;
  const int32_t barb = length >= 100 ? 7 : 4;
  const double theta = angle * kRadiansPerDegree;
  const int32_t dx = TruncateToPixel(length * std::sin(theta));
  const int32_t dy = TruncateToPixel(length * std::cos(theta));
  // Screen y grows downwards, so the cosine is subtracted: angle 0 and length 50 put the tip 50
  // above the centre and the tail 25 below.
  const Point tip{cx + dx, cy - dy};
  dc.MoveTo(cx - dx / 2, cy + dy / 2);
  dc.LineTo(tip.x, tip.y);
  for (double side : {angle + spread, angle - spread}) {
    const double a = side * kRadiansPerDegree;
    const double reach = barb * static_cast<double>(length);
    dc.MoveTo(tip.x, tip.y);
    dc.LineTo(cx + TruncateToPixel(reach * std::sin(a) * 0.1),
              cy - TruncateToPixel(reach * std::cos(a) * 0.1));
  }
}
