#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// A map picture tied to the earth by two reference points. The mapping is axis-aligned and
// linear on each axis: latitude follows the pixel row only, longitude the column only.

struct ReferencePoint {
  double latitude = 0.0;   // seconds of arc, north positive
  double longitude = 0.0;  // seconds of arc, east positive
  int32_t y = 0;           // pixel row at zoom 100 %, 0 at the top
  int32_t x = 0;           // pixel column, 0 at the left; -1 means unset

  bool operator==(const ReferencePoint&) const = default;
};

// The record is also the calibration file (the picture's path + ".fix"), 80 bytes:
//   0 ref1.latitude f64, 8 ref1.longitude f64, 16 ref1.y i32, 20 ref1.x i32,
//  24 ref2 (same layout), 48 x1, 52 y1, 56 x2, 60 y2, 64 lon1Milli, 68 lat1Milli,
//  72 lon2Milli, 76 lat2Milli (all i32), little-endian.
// The conversions use only the derived block (x1..lat2Milli), which Recompute fills from the
// reference points; a file stores both, so a loaded record converts without recomputing.
struct Calibration {
  static constexpr size_t kFileSize = 80;

  ReferencePoint ref1;
  ReferencePoint ref2;
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  int32_t lon1Milli = 0;  // ref1.longitude × 1000, truncated (milliseconds of arc)
  int32_t lat1Milli = 0;
  int32_t lon2Milli = 0;
  int32_t lat2Milli = 0;

  // The view's record before any map: both reference points unset, all else zero.
  static Calibration Unset();

  // Copies the reference points into the derived block. False, changing nothing, while
  // either point is unset (x < 0).
  bool Recompute();
  // Both points set and the derived columns more than 4 pixels apart.
  bool IsValid() const;

  // Pixel (x before y) to position. False with zero outputs on an invalid record, which is
  // then marked invalid (x1 = x2 = 0) until the next Recompute. Also false with zero outputs,
  // the record untouched, when the two rows are equal and no mapping exists.
  bool PixelToPosition(int32_t x, int32_t y, double& latitude, double& longitude);
  // Position (latitude before longitude) to pixel; positions off the picture give pixels off
  // it. False with zero outputs as above, and when the two latitudes or the two longitudes
  // are equal, or the position is not a number.
  bool PositionToPixel(double latitude, double longitude, int32_t& x, int32_t& y);

  // The 80-byte file form.
  std::array<uint8_t, kFileSize> ToBytes() const;
  // Reads the first 80 bytes; a shorter input leaves the missing bytes zero.
  static Calibration FromBytes(std::span<const uint8_t> bytes);

  bool operator==(const Calibration&) const = default;
};

static_assert(sizeof(ReferencePoint) == 24);
static_assert(offsetof(ReferencePoint, latitude) == 0);
static_assert(offsetof(ReferencePoint, longitude) == 8);
static_assert(offsetof(ReferencePoint, y) == 16);
static_assert(offsetof(ReferencePoint, x) == 20);
static_assert(sizeof(Calibration) == Calibration::kFileSize);
static_assert(offsetof(Calibration, ref2) == 24);
static_assert(offsetof(Calibration, x1) == 48);
static_assert(offsetof(Calibration, y2) == 60);
static_assert(offsetof(Calibration, lon1Milli) == 64);
static_assert(offsetof(Calibration, lat2Milli) == 76);
