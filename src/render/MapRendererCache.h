#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/CalendarTime.h"
#include "data/TrackStore.h"
#include "geo/Calibration.h"
#include "geo/Georeference.h"
#include "render/DrawingContext.h"

// What the track layer works out for each point that the next frame would work out the
// same: a loaded track is drawn again at every scroll, and its map pixels and time labels
// cost more than drawing it. Each entry is kept with what it was made from and made again
// when that differs, so a kept value is always the one the conversion would give now.
class MapRendererCache {
 public:
  // The map pixel of a track point: georeference.PositionToPixel(latitude, longitude), the
  // georeference being the calibration's or one of the map's own.
  bool MapPixel(Georeference& georeference, const Calibration& calibration, int32_t index,
                const TrackPoint& point, Point& pixel);
  // "%02d:%02d " of the hour and minute of a local time (already offset), valid until the
  // next call.
  const std::u16string& TimeLabel(int32_t index, CalendarTime localTime);

 private:
  struct Pixel {
    double latitude = 0.0;
    double longitude = 0.0;
    Point pixel;
    bool converted = false;
    bool known = false;
  };
  struct Label {
    CalendarTime time = 0;
    std::u16string text;  // empty until made
  };
  Calibration calibration_;  // the one the pixels were converted with
  uint64_t serial_ = 0;      // and the georeference's
  std::vector<Pixel> pixels_;
  std::vector<Label> labels_;
};
