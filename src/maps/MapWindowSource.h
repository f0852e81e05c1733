#pragma once

#include <cstdint>

#include "base/PixelTypes.h"

// A map too large to hold whole, read window by window for each frame.
class MapWindowSource {
 public:
  virtual ~MapWindowSource() = default;
  // The map's size in its pixels (zoom 100 %).
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  // Fills the rectangle `to` of the target with the map's pixels `from` (map pixels, any
  // scale: a coarser level of the map where `from` is larger than `to`), nearest pixel, black
  // beyond the map. False (and black) when the map's data cannot be read.
  virtual bool Draw(PixelView target, Rect to, Rect from) = 0;
};
