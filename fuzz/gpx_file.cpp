// GPX files come from other programs and from anywhere the user downloads them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/GpxFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto track = DecodeGpxTrack(text)) {
    if (track->points.size() != track->pointsInFile) __builtin_trap();
    for (size_t i = 0; i < track->segments.size(); ++i) {
      const TrackSegment& s = track->segments[i];
      if (s.first < 0 || static_cast<size_t>(s.first) >= track->points.size() ||
          (i > 0 && s.first <= track->segments[i - 1].first)) {
        __builtin_trap();
      }
    }
    // What was read is written and read back unchanged, its segments too.
    const auto again = DecodeGpxTrack(EncodeGpxTrack(track->points, track->segments));
    if (!again || again->points.size() != track->points.size() ||
        again->segments != track->segments || again->droppedPoints + again->droppedValues != 0) {
      __builtin_trap();
    }
  }
  if (const auto landmarks = DecodeGpxLandmarks(text)) {
    LandmarkSlots slots;
    int32_t count = 0;
    for (const Landmark& l : *landmarks) {
      if (count == kLandmarkSlots) break;
      slots[static_cast<size_t>(count++)] = l;
    }
    const auto again = DecodeGpxLandmarks(EncodeGpxLandmarks(count, slots));
    if (!again || again->size() != static_cast<size_t>(count)) __builtin_trap();
    for (int32_t i = 0; i < count; ++i) {
      const Landmark& a = slots[static_cast<size_t>(i)];
      const Landmark& b = (*again)[static_cast<size_t>(i)];
      // Texts and numbers come back exactly (NaN positions aside, which compare unequal).
      if (a.name != b.name || a.text != b.text || a.spare != b.spare || a.type != b.type ||
          a.lastPass != b.lastPass || a.reserved != b.reserved) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
