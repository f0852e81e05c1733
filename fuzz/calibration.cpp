// Calibration files (".fix") come from any folder the user points the map catalogue at.
#include "geo/Calibration.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Calibration c = Calibration::FromBytes(std::span(data, size));
  const bool valid = c.IsValid();
  double lat = 0, lon = 0;
  int32_t x = 0, y = 0;
  c.PixelToPosition(0, 0, lat, lon);
  c.PixelToPosition(1000, -1000, lat, lon);
  // Reparses so that the conversions below start from the file's values and not from the state the
  // calls above left behind.
  if (valid) c = Calibration::FromBytes(std::span(data, size));
  c.PositionToPixel(c.ref1.latitude, c.ref2.longitude, x, y);
  c.PositionToPixel(lat, lon, x, y);
  c.Recompute();
  c.PositionToPixel(128400.0, 503100.0, x, y);
  // Compares bytes, not doubles, so a NaN can equal itself.
  if (Calibration::FromBytes(c.ToBytes()).ToBytes() != c.ToBytes()) __builtin_trap();
  return 0;
}
