#include "view/Resampler.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The positions, in eighths of a pixel from the start, of count samples spread by error
// diffusion of `span` source sub-steps over count destination sub-steps: sample k sits at
// the sum of the steps before it. Each step is how often the error, raised by
// 2 (span - 1), can give back 2 (count - 1) while it stays non-negative.
std::vector<int64_t> SamplePositions(int64_t count, int64_t span) {
  std::vector<int64_t> at(static_cast<size_t>(count));
  const int64_t up = 2 * (span - 1);
  const int64_t down = 2 * (count - 1);
  int64_t error = -(count - 1);
  int64_t position = 0;
  for (int64_t k = 0; k < count; ++k) {
    at[k] = position;
    error += up;
    if (error >= 0) {
      const int64_t steps = error / down + 1;
      error -= steps * down;
      position += steps;
    }
  }
  return at;
}

// A source row or column and how many of a destination pixel's samples fall on it.
struct Tap {
  int32_t at;
  int32_t weight;
};

// Adds weight * row to sums, or stores it when first.
void AccumulateRow(uint16_t* sums, const uint8_t* row, size_t bytes, int weight, bool first) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i w = _mm_set1_epi16(static_cast<int16_t>(weight));
  for (; i + 16 <= bytes; i += 16) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(in, zero), w);
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(in, zero), w);
    if (!first) {
      lo = _mm_add_epi16(lo, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i)));
      hi = _mm_add_epi16(hi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 8)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i + 8), hi);
  }
#endif
  for (; i < bytes; ++i) {
    const int value = row[i] * weight;
    sums[i] = static_cast<uint16_t>(first ? value : sums[i] + value);
  }
}

}  // namespace

void ResampleFrom(DibSurface& dest, const DibSurface& source, const Rect& clip, const Rect& from) {
  const Rect r{std::max(0, clip.left), std::max(0, clip.top), std::min(dest.width(), clip.right),
               std::min(dest.height(), clip.bottom)};
  if (r.left >= r.right || r.top >= r.bottom || !dest.IsValid()) return;
  const int32_t columns = r.right - r.left;
  const int32_t rows = r.bottom - r.top;
  const int64_t n = 8 * int64_t{columns};
  const int64_t m = 8 * int64_t{rows};
  const std::vector<int64_t> xs = SamplePositions(n, 8 * (int64_t{from.right} - from.left));
  const std::vector<int64_t> ys = SamplePositions(m, 8 * (int64_t{from.bottom} - from.top));
  const int64_t sourceWidth = source.IsValid() ? source.width() : 0;
  const int64_t sourceHeight = source.IsValid() ? source.height() : 0;

  // Columns: the source columns each destination pixel samples, as byte offsets into the
  // row of column sums, which starts at the first source column sampled at all.
  int64_t firstColumn = -1, lastColumn = -1;
  for (int64_t k = 0; k < n; ++k) {
    const int64_t x = from.left + xs[k] / 8;
    if (x < 0 || x >= sourceWidth) continue;
    if (firstColumn < 0) firstColumn = x;
    lastColumn = x;
  }
  std::vector<Tap> taps(static_cast<size_t>(n));
  std::vector<uint8_t> tapCount(static_cast<size_t>(columns), 0);
  for (int32_t c = 0; c < columns; ++c) {
    Tap* t = &taps[static_cast<size_t>(c) * 8];
    int count = 0;
    for (int i = 0; i < 8; ++i) {
      const int64_t x = from.left + xs[static_cast<size_t>(c) * 8 + i] / 8;
      if (x < 0 || x >= sourceWidth) continue;
      const auto at = static_cast<int32_t>((x - firstColumn) * 3);
      if (count > 0 && t[count - 1].at == at) {
        ++t[count - 1].weight;
      } else {
        t[count++] = Tap{at, 1};
      }
    }
    tapCount[c] = static_cast<uint8_t>(count);
  }
  const size_t sumBytes =
      firstColumn < 0 ? 0 : static_cast<size_t>(lastColumn - firstColumn + 1) * 3;
  std::vector<uint16_t> sums(sumBytes + 16);

  const size_t outBytes = static_cast<size_t>(columns) * 3;
  Tap rowTaps[8], previousTaps[8];
  int previousCount = -1;
  for (int32_t row = 0; row < rows; ++row) {
    // The source rows of this destination row's eight sub-rows, with their counts.
    int count = 0;
    for (int s = 0; s < 8; ++s) {
      const int64_t y = from.top + ys[static_cast<size_t>(row) * 8 + s] / 8;
      if (y < 0 || y >= sourceHeight) continue;
      if (count > 0 && rowTaps[count - 1].at == y) {
        ++rowTaps[count - 1].weight;
      } else {
        rowTaps[count++] = Tap{static_cast<int32_t>(y), 1};
      }
    }
    uint8_t* out = dest.Locate(r.left, r.top + row);
    if (count == previousCount &&
        std::equal(rowTaps, rowTaps + count, previousTaps, [](const Tap& a, const Tap& b) {
          return a.at == b.at && a.weight == b.weight;
        })) {
      std::memcpy(out, dest.Row(r.top + row - 1) + r.left * 3, outBytes);
      continue;
    }
    previousCount = count;
    std::copy(rowTaps, rowTaps + count, previousTaps);
    if (count == 0 || sumBytes == 0) {
      std::memset(out, 0, outBytes);
      continue;
    }
    for (int j = 0; j < count; ++j) {
      AccumulateRow(sums.data(), source.Row(rowTaps[j].at) + firstColumn * 3, sumBytes,
                    rowTaps[j].weight, j == 0);
    }
    const uint16_t* in = sums.data();
    for (int32_t c = 0; c < columns; ++c, out += 3) {
      const Tap* t = &taps[static_cast<size_t>(c) * 8];
      uint32_t b = 0, g = 0, red = 0;
      for (int j = 0; j < tapCount[c]; ++j) {
        const uint16_t* p = in + t[j].at;
        const auto w = static_cast<uint32_t>(t[j].weight);
        b += w * p[0];
        g += w * p[1];
        red += w * p[2];
      }
      out[0] = static_cast<uint8_t>(b / 64);
      out[1] = static_cast<uint8_t>(g / 64);
      out[2] = static_cast<uint8_t>(red / 64);
    }
  }
}
