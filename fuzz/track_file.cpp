// Track files (".mmm") are opened from anywhere the user chooses.
// Seeds (fuzz/corpus/track_file/): three points cut short (cut3.mmm), a full store of 3000
// points in the device's 96004 bytes (full3000.mmm).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "data/TrackFile.h"
#include "geo/Angles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // What opening checks first: whether it is a GPX file, then whether it can be a track.
  volatile bool gpx = LooksLikeGpx(std::span(data, size));
  (void)gpx;
  const bool doubted = !TrackFileDoubt(std::span(data, size), size).empty();
  if (!doubted && size > kTrackFileSize) std::abort();
  auto image = ParseTrackFile(std::span(data, size));
  if (!image) return 0;
  if (image->count < 0 || static_cast<size_t>(image->count) > image->records.size()) std::abort();
  double sum = 0;
  for (int32_t i = 0; i < image->count; ++i) {
    int32_t d = 0, m = 0;
    double s = 0;
    sum += SplitDms(image->records[i].latitude, d, m, s) + d + m;
  }
  const auto bytes = TrackFileBytes(image->count, image->records);
  if (bytes.size() != kTrackFileSize) std::abort();
  volatile double sink = sum;  // keep the splits from being optimised away
  (void)sink;
  return 0;
}
