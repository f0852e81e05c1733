#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "render/Resampler.h"
#include "support/ReferenceResampler.h"

// The source rectangle the map layer asks for at each zoom, for a client of w x h pixels
// and the unzoomed scroll position (ux, uy).
inline Rect ZoomSource(int zoom, int32_t w, int32_t h, int32_t ux, int32_t uy) {
  switch (zoom) {
    case 25:
      return {ux, uy, ux + w * 960 / 240, uy + h * 1040 / 260};
    case 50:
      return {ux, uy, ux + w * 480 / 240, uy + h * 520 / 260};
    case 200:
      return {ux, uy, ux + w * 120 / 240, uy + h * 130 / 260};
    default:
      return {ux, uy, ux + w * 80 / 240, uy + h * 87 / 260};
  }
}

inline void Randomise(DibSurface& s, std::mt19937& random) {
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t i = 0; i < s.stride(); ++i) s.Row(y)[i] = static_cast<uint8_t>(random());
}

// Both resamplers on copies of one destination; every byte must agree, the pixels outside
// the clipped area (left as they were) included. parts 0 lets the resampler choose its split;
// a path forces one instruction-set path (with parts of at least 1).
inline void ExpectSameAsReference(const DibSurface& source, int32_t destW, int32_t destH,
                                  const Rect& clip, const Rect& from, std::mt19937& random,
                                  const std::string& name, int parts = 0,
                                  std::optional<ResamplerPath> path = std::nullopt) {
  DibSurface expected, actual;
  ASSERT_TRUE(expected.Create(destW, destH));
  ASSERT_TRUE(actual.Create(destW, destH));
  Randomise(expected, random);
  std::memcpy(actual.bits(), expected.bits(), static_cast<size_t>(expected.stride()) * destH);
  ReferenceResampleFrom(expected, source, clip, from);
  if (path) {
    ResampleFrom(actual, source, clip, from, parts, *path);
  } else if (parts == 0) {
    ResampleFrom(actual, source, clip, from);
  } else {
    ResampleFrom(actual, source, clip, from, parts);
  }
  for (int32_t y = 0; y < destH; ++y) {
    for (int32_t x = 0; x < destW; ++x) {
      ASSERT_EQ(actual.PixelAt(x, y), expected.PixelAt(x, y))
          << name << ": pixel " << x << "," << y << " of " << destW << "x" << destH << " from ("
          << from.left << "," << from.top << ")-(" << from.right << "," << from.bottom << ") clip ("
          << clip.left << "," << clip.top << ")-(" << clip.right << "," << clip.bottom
          << ") source " << source.width() << "x" << source.height();
    }
  }
}
