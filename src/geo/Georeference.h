#pragma once

#include <cstdint>

// How a map's pixels lie on the earth: map pixels (columns and rows of the picture at zoom
// 100 %, 0 at the top-left corner) to positions (WGS 84, seconds of arc) and back. Every
// conversion the view, the frames and the catalogue make goes through this, whatever tied the
// map to the earth: the device's two reference points (CalibrationGeoreference) or a map's
// own georeference read with it (ProjectedGeoreference).
//
// A pixel (x, y) stands for its top-left corner; a position maps to the pixel that holds it.
// Conversions are not const: the device's record marks itself invalid on a failed one.
class Georeference {
 public:
  virtual ~Georeference() = default;

  // False with zero outputs where no position can be given.
  virtual bool PixelToPosition(int32_t x, int32_t y, double& latitude, double& longitude) = 0;
  // Positions off the picture give pixels off it; false with zero outputs where none can be
  // given (a position the projection does not reach, not a number).
  virtual bool PositionToPixel(double latitude, double longitude, int32_t& x, int32_t& y) = 0;

  // What tells two georeferences apart for what is kept between frames: 0 for the device's
  // record (compared by its value instead), a number of its own for every other one.
  virtual uint64_t Serial() const = 0;
};
