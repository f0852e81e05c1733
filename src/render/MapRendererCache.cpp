#include "render/MapRendererCache.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "base/Text.h"

namespace {

// Positions are compared as their bits: a NaN is then the same as itself, and -0.0 is not
// taken for 0.0 (the conversion could tell them apart).
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Room for index, the device's 3000 at first, then half as much again each time.
size_t Grown(size_t size, int32_t index) {
  return std::max({static_cast<size_t>(index) + 1, size + size / 2,
                   static_cast<size_t>(TrackStore::kCapacity)});
}

}  // namespace

bool MapRendererCache::MapPixel(Georeference& georeference, const Calibration& calibration,
                                int32_t index, const TrackPoint& point, Point& pixel) {
  const uint64_t serial = georeference.Serial();
  // An invalid calibration is marked so by the conversion itself: left to do that.
  if (index < 0 || (serial == 0 && !calibration.IsValid())) {
    return georeference.PositionToPixel(point.latitude, point.longitude, pixel.x, pixel.y);
  }
  if (!(calibration == calibration_) || serial != serial_) {
    calibration_ = calibration;
    serial_ = serial;
    pixels_.assign(pixels_.size(), Pixel{});
  }
  if (pixels_.size() <= static_cast<size_t>(index)) pixels_.resize(Grown(pixels_.size(), index));
  Pixel& kept = pixels_[static_cast<size_t>(index)];
  if (!kept.known || !SameBits(kept.latitude, point.latitude) ||
      !SameBits(kept.longitude, point.longitude)) {
    kept.latitude = point.latitude;
    kept.longitude = point.longitude;
    kept.converted =
        georeference.PositionToPixel(point.latitude, point.longitude, kept.pixel.x, kept.pixel.y);
    kept.known = true;
  }
  pixel = kept.pixel;
  return kept.converted;
}

const std::u16string& MapRendererCache::TimeLabel(int32_t index, CalendarTime localTime) {
  if (index < 0) index = 0;  // not kept: made again
  if (labels_.size() <= static_cast<size_t>(index)) labels_.resize(Grown(labels_.size(), index));
  Label& kept = labels_[static_cast<size_t>(index)];
  if (kept.text.empty() || kept.time != localTime) {
    const std::tm local = LocalBrokenDown(localTime);
    kept.time = localTime;
    kept.text = FormatInt(local.tm_hour, 2, true) + u":" + FormatInt(local.tm_min, 2, true) + u" ";
  }
  return kept.text;
}
