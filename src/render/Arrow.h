#pragma once

#include <cstdint>

#include "render/DrawingContext.h"

// One arrow with the current pen: angle in degrees clockwise from up, centred on (cx, cy),
// length pixels long. The tail lies half the length behind the centre; the barbs end on a
// circle of 0.7 × length (length 100 and more, narrow barbs) or 0.4 × length (wide barbs)
// around the centre. The current position is left at the end of the second barb.
void DrawArrow(DrawingContext& dc, double angle, int32_t cx, int32_t cy, int32_t length);
