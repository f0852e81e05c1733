#pragma once

#include <cmath>
#include <cstdint>

// Pixel arithmetic of the view. Products are formed first and divisions truncate toward
// zero, as the frames' layout depends on; products are taken in 64 bits and results kept
// inside int32, so a position far off the map gives a far-off pixel, never an overflow.

inline int32_t ClampToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A map pixel at the zoom: v × zoom / 100.
inline int32_t ToZoomed(int32_t v, int32_t zoomPercent) {
  return ClampToInt32(static_cast<int64_t>(v) * zoomPercent / 100);
}

// A zoomed pixel back to the map: v × 100 / zoom. A zoom of 0 or less leaves v unchanged.
inline int32_t ToUnzoomed(int32_t v, int32_t zoomPercent) {
  if (zoomPercent <= 0) return v;
  return ClampToInt32(static_cast<int64_t>(v) * 100 / zoomPercent);
}

// Largest pixel offset a truncated real gives: far beyond any surface, yet small enough that
// a centre plus an offset stays inside int32.
inline constexpr double kPixelLimit = 1 << 29;

// A pixel computed in 64 bits, limited in the same way.
inline int32_t ClampToPixel(int64_t v) {
  constexpr int64_t limit = int64_t{1} << 29;
  return static_cast<int32_t>(v > limit ? limit : (v < -limit ? -limit : v));
}

// A real truncated toward zero to a pixel; not-a-number gives 0, huge values are limited.
inline int32_t TruncateToPixel(double v) {
  if (std::isnan(v)) return 0;
  if (v > kPixelLimit) return static_cast<int32_t>(kPixelLimit);
  if (v < -kPixelLimit) return -static_cast<int32_t>(kPixelLimit);
  return static_cast<int32_t>(v);
}

inline constexpr double kRadiansPerDegree = 0.017453292519943295;
