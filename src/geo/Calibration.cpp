#include "geo/Calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/LittleEndian.h"
#include "geo/Angles.h"

namespace {

// Differences of the stored int32 fields, exact for any file content.
double Diff(int32_t a, int32_t b) { return static_cast<double>(int64_t{a} - int64_t{b}); }

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void WritePoint(LittleEndianWriter& w, const ReferencePoint& p) {
  w.F64(p.latitude);
  w.F64(p.longitude);
  w.I32(p.y);
  w.I32(p.x);
}

ReferencePoint ReadPoint(LittleEndianReader& r) {
  ReferencePoint p;
  p.latitude = r.F64();
  p.longitude = r.F64();
  p.y = r.I32();
  p.x = r.I32();
  return p;
}

}  // namespace

Calibration Calibration::Unset() {
  Calibration c;
  c.ref1.x = c.ref1.y = c.ref2.x = c.ref2.y = -1;
  return c;
}

bool Calibration::Recompute() {
  if (ref1.x < 0 || ref2.x < 0) return false;
  x1 = ref1.x;
  y1 = ref1.y;
  x2 = ref2.x;
  y2 = ref2.y;
  // Kept to 0.001″: a latitude of 128400.0009 is used as 128400.000.
  lon1Milli = TruncToInt32(ref1.longitude * 1000.0);
  lat1Milli = TruncToInt32(ref1.latitude * 1000.0);
  lon2Milli = TruncToInt32(ref2.longitude * 1000.0);
  lat2Milli = TruncToInt32(ref2.latitude * 1000.0);
  return true;
}

bool Calibration::IsValid() const {
  // Only the horizontal distance is tested: 4 pixels apart are not enough, 5 are.
  return ref1.x >= 0 && ref2.x >= 0 && std::llabs(int64_t{x2} - int64_t{x1}) > 4;
}

bool Calibration::PixelToPosition(int32_t x, int32_t y, double& latitude, double& longitude) {
  latitude = 0.0;
  longitude = 0.0;
  if (!IsValid()) {
    x1 = 0;
    x2 = 0;
    return false;
  }
  if (y2 == y1) return false;  // both points on one row: no latitude scale
  latitude = (lat1Milli + Diff(lat2Milli, lat1Milli) * (Diff(y, y1) / Diff(y2, y1))) * 0.001;
  longitude = (lon1Milli + Diff(lon2Milli, lon1Milli) * (Diff(x, x1) / Diff(x2, x1))) * 0.001;
  return true;
}

bool Calibration::PositionToPixel(double latitude, double longitude, int32_t& x, int32_t& y) {
  x = 0;
  y = 0;
  if (!IsValid()) {
    x1 = 0;
    x2 = 0;
    return false;
  }
  // Equal latitudes or longitudes give no scale on that axis.
  if (lat2Milli == lat1Milli || lon2Milli == lon1Milli) return false;
  const double rowOffset =
      std::trunc(((latitude * 1000.0 - lat1Milli) / Diff(lat2Milli, lat1Milli)) * Diff(y2, y1));
  const double columnOffset =
      std::trunc(((longitude * 1000.0 - lon1Milli) / Diff(lon2Milli, lon1Milli)) * Diff(x2, x1));
  if (!std::isfinite(rowOffset) || !std::isfinite(columnOffset)) return false;
  // Far-off positions saturate at the int32 range instead of wrapping round onto the map.
  y = Saturate(int64_t{TruncToInt32(rowOffset)} + y1);
  x = Saturate(int64_t{TruncToInt32(columnOffset)} + x1);
  return true;
}

std::array<uint8_t, Calibration::kFileSize> Calibration::ToBytes() const {
  LittleEndianWriter w;
  WritePoint(w, ref1);
  WritePoint(w, ref2);
  for (int32_t v : {x1, y1, x2, y2, lon1Milli, lat1Milli, lon2Milli, lat2Milli}) w.I32(v);
  std::array<uint8_t, kFileSize> out{};
  std::copy(w.bytes().begin(), w.bytes().end(), out.begin());
  return out;
}

Calibration Calibration::FromBytes(std::span<const uint8_t> bytes) {
  // A short file fills only its length, byte for byte; the rest of the record stays zero.
  std::array<uint8_t, kFileSize> image{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), kFileSize), image.begin());
  LittleEndianReader r(image);
  Calibration c;
  c.ref1 = ReadPoint(r);
  c.ref2 = ReadPoint(r);
  for (int32_t* field :
       {&c.x1, &c.y1, &c.x2, &c.y2, &c.lon1Milli, &c.lat1Milli, &c.lon2Milli, &c.lat2Milli}) {
    *field = r.I32();
  }
  return c;
}
