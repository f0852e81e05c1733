#pragma once

#include <cstdint>

#include "render/DrawingContext.h"

// Copies a width x height block of source starting at (sourceX, sourceY) to the top-left
// corner of target. Parts of the block beyond the source picture come out black, as the
// resampled zoom levels show them; parts beyond the target are left out.
void BlockCopy(const PixelView& target, const ImageView& source, int32_t sourceX, int32_t sourceY,
               int32_t width, int32_t height);
