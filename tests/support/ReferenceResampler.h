#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "maps/DibSurface.h"
#include "render/DrawingContext.h"

// The map scaling done the slow, literal way: 64 point samples per destination pixel with
// the step table and the carried vertical error, one sample buffer per destination row.
// The tests and the benchmark hold the production resampler to this, byte for byte.
// (64-bit arithmetic, so that no test input overflows.)
inline void ReferenceResampleFrom(DibSurface& dest, const DibSurface& source, const Rect& clip,
                                  const Rect& from) {
  const Rect r{std::max(0, clip.left), std::max(0, clip.top), std::min(dest.width(), clip.right),
               std::min(dest.height(), clip.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  const int64_t n = 8 * int64_t{r.right - r.left};
  const int64_t m = 8 * int64_t{r.bottom - r.top};
  const int64_t bigN = 8 * (int64_t{from.right} - from.left);
  const int64_t bigM = 8 * (int64_t{from.bottom} - from.top);

  std::vector<int64_t> step(static_cast<size_t>(n));
  int64_t e = -(n - 1);
  for (int64_t k = 0; k < n; ++k) {
    step[k] = 0;
    e += 2 * (bigN - 1);
    while (e >= 0) {
      step[k] += 1;
      e -= 2 * (n - 1);
    }
  }

  const int64_t columns = r.right - r.left;
  std::vector<uint8_t> samples(static_cast<size_t>(columns) * 192);
  int64_t v = -(m - 1), q = 0, y = from.top;
  for (int32_t row = r.top; row < r.bottom; ++row) {
    for (int s = 0; s < 8; ++s) {
      int64_t x = from.left, f = 0;
      for (int64_t k = 0; k < n; ++k) {
        uint8_t* sample = &samples[static_cast<size_t>((k / 8) * 192 + (s * 8 + k % 8) * 3)];
        if (x >= 0 && y >= 0 && x < source.width() && y < source.height()) {
          const uint8_t* p = source.Row(static_cast<int32_t>(y)) + x * 3;
          sample[0] = p[0];
          sample[1] = p[1];
          sample[2] = p[2];
        } else {
          sample[0] = sample[1] = sample[2] = 0;
        }
        f += step[k];
        if (f >= 8) {
          x += f / 8;
          f = f % 8;
        }
      }
      v += 2 * (bigM - 1);
      while (v >= 0) {
        q += 1;
        if (q == 8) {
          q = 0;
          y += 1;
        }
        v -= 2 * (m - 1);
      }
    }
    uint8_t* out = dest.Locate(r.left, row);
    for (int64_t c = 0; c < columns; ++c, out += 3) {
      int sums[3] = {0, 0, 0};
      for (int i = 0; i < 64; ++i)
        for (int ch = 0; ch < 3; ++ch)
          sums[ch] += samples[static_cast<size_t>(c * 192 + i * 3 + ch)];
      for (int ch = 0; ch < 3; ++ch) out[ch] = static_cast<uint8_t>(sums[ch] / 64);
    }
  }
}
