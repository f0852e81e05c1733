#include "view/Resampler.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "base/Cpus.h"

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

// The source columns each destination column samples, for the columns that sample any
// (the others are black). Every column gets `taps` entries; the ones it does not need have
// weight 0, so the loop over a row runs the same count for every column and can be unrolled.
struct ColumnTaps {
  int32_t first = 0, end = 0;  // destination columns [first, end) sample the picture
  int taps = 0;
  // Offset into the row of column sums of tap j of column first + c: at[c * taps + j].
  std::vector<int32_t> at;
  // Its weight, four times over, laid out for two columns at once: tap j of the pair that
  // starts at column first + 2 p is weight[((p * taps) + j) * 8 ...], the pair's first
  // column in lanes 0 to 3, its second in lanes 4 to 7.
  std::vector<uint16_t> weight;
};

// What every band of destination rows shares.
struct Frame {
  const DibSurface& source;
  DibSurface& dest;
  Rect area;  // the clipped destination area
  Rect from;
  const std::vector<int64_t>& ys;
  int64_t sourceHeight;
  int64_t firstColumn;  // of the source, the first one sampled; the sums start there
  size_t sumBytes;
  ColumnTaps columns;
};

ColumnTaps PlanColumns(const std::vector<int64_t>& xs, int32_t columns, int64_t left,
                       int64_t sourceWidth, int64_t firstColumn) {
  ColumnTaps plan;
  std::vector<Tap> taps(static_cast<size_t>(columns) * 8);
  std::vector<uint8_t> tapCount(static_cast<size_t>(columns), 0);
  plan.first = columns;
  for (int32_t c = 0; c < columns; ++c) {
    Tap* t = &taps[static_cast<size_t>(c) * 8];
    int count = 0;
    for (int i = 0; i < 8; ++i) {
      const int64_t x = left + xs[static_cast<size_t>(c) * 8 + i] / 8;
      if (x < 0 || x >= sourceWidth) continue;
      const auto at = static_cast<int32_t>((x - firstColumn) * 3);
      if (count > 0 && t[count - 1].at == at) {
        ++t[count - 1].weight;
      } else {
        t[count++] = Tap{at, 1};
      }
    }
    tapCount[c] = static_cast<uint8_t>(count);
    plan.taps = std::max(plan.taps, count);
    if (count > 0) {
      plan.first = std::min(plan.first, c);
      plan.end = c + 1;
    }
  }
  if (plan.taps == 0) {
    plan.first = plan.end = 0;
    return plan;
  }
  // Sample positions only grow, so the columns that sample the picture are one run.
  const auto used = static_cast<size_t>(plan.end - plan.first);
  const auto width = static_cast<size_t>(plan.taps);
  plan.at.assign(used * width, 0);
  plan.weight.assign((used + 1) / 2 * width * 8, 0);
  for (size_t c = 0; c < used; ++c) {
    const size_t column = c + static_cast<size_t>(plan.first);
    const Tap* t = &taps[column * 8];
    for (size_t j = 0; j < width; ++j) {
      const bool real = j < tapCount[column];
      // A padding tap reads a real one's sums (always in the buffer) with weight 0.
      plan.at[c * width + j] = real ? t[j].at : (tapCount[column] > 0 ? t[0].at : 0);
      uint16_t* w = &plan.weight[((c / 2) * width + j) * 8 + (c % 2) * 4];
      std::fill(w, w + 4, static_cast<uint16_t>(real ? t[j].weight : 0));
    }
  }
  return plan;
}

// One destination row from its row of column sums: each pixel is the sum of its taps over
// 64, stored as three bytes. Done two pixels at a time, one per half of a register.
template <int kTaps>
void SumColumns(const ColumnTaps& plan, const uint16_t* in, uint8_t* out) {
  const int32_t used = plan.end - plan.first;
  const int32_t* at = plan.at.data();
  const uint16_t* weight = plan.weight.data();
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int32_t c = 0; c < used; c += 2, at += 2 * kTaps, weight += 8 * kTaps, out += 6) {
    const bool pair = c + 1 < used;
    __m128i acc = zero;
    for (int j = 0; j < kTaps; ++j) {
      const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + at[j]));
      const __m128i hi =
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + (pair ? at[kTaps + j] : at[j])));
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + 8 * j));
      acc = _mm_add_epi16(acc, _mm_mullo_epi16(_mm_unpacklo_epi64(lo, hi), w));
    }
    const __m128i bytes = _mm_packus_epi16(_mm_srli_epi16(acc, 6), zero);
    const auto both = static_cast<uint64_t>(_mm_cvtsi128_si64(bytes));
    // Lanes 3 and 7 hold a neighbour's blue: drop them and close up the six bytes.
    const uint64_t six = (both & 0xFFFFFFu) | ((both >> 8) & 0xFFFFFF000000u);
    std::memcpy(out, &six, pair ? 6 : 3);
  }
#else
  for (int32_t c = 0; c < used; ++c, at += kTaps, out += 3) {
    const uint16_t* w = weight + ((c / 2) * kTaps) * 8 + (c % 2) * 4;
    uint32_t b = 0, g = 0, red = 0;
    for (int j = 0; j < kTaps; ++j) {
      const uint16_t* p = in + at[j];
      const uint32_t tapWeight = w[8 * j];
      b += tapWeight * p[0];
      g += tapWeight * p[1];
      red += tapWeight * p[2];
    }
    out[0] = static_cast<uint8_t>(b / 64);
    out[1] = static_cast<uint8_t>(g / 64);
    out[2] = static_cast<uint8_t>(red / 64);
  }
#endif
}

using SumColumnsFn = void (*)(const ColumnTaps&, const uint16_t*, uint8_t*);
constexpr SumColumnsFn kSumColumns[] = {SumColumns<1>, SumColumns<2>, SumColumns<3>, SumColumns<4>,
                                        SumColumns<5>, SumColumns<6>, SumColumns<7>, SumColumns<8>};

// Destination rows [begin, end) of the clipped area.
void ResampleRows(const Frame& f, int32_t begin, int32_t end) {
  const int32_t columns = f.area.right - f.area.left;
  const size_t outBytes = static_cast<size_t>(columns) * 3;
  const ColumnTaps& plan = f.columns;
  const size_t leftBytes = static_cast<size_t>(plan.first) * 3;
  const size_t usedBytes = static_cast<size_t>(plan.end - plan.first) * 3;
  const SumColumnsFn sumColumns = plan.taps > 0 ? kSumColumns[plan.taps - 1] : nullptr;
  std::vector<uint16_t> sums(f.sumBytes + 16);
  Tap rowTaps[8], previousTaps[8];
  int previousCount = -1;
  for (int32_t row = begin; row < end; ++row) {
    // The source rows of this destination row's eight sub-rows, with their counts.
    int count = 0;
    for (int s = 0; s < 8; ++s) {
      const int64_t y = f.from.top + f.ys[static_cast<size_t>(row) * 8 + s] / 8;
      if (y < 0 || y >= f.sourceHeight) continue;
      if (count > 0 && rowTaps[count - 1].at == y) {
        ++rowTaps[count - 1].weight;
      } else {
        rowTaps[count++] = Tap{static_cast<int32_t>(y), 1};
      }
    }
    // Row, not Locate: bands run on several threads, and Locate moves the surface's cursor.
    uint8_t* out = f.dest.Row(f.area.top + row) + static_cast<ptrdiff_t>(f.area.left) * 3;
    if (count == previousCount &&
        std::equal(rowTaps, rowTaps + count, previousTaps, [](const Tap& a, const Tap& b) {
          return a.at == b.at && a.weight == b.weight;
        })) {
      std::memcpy(out, f.dest.Row(f.area.top + row - 1) + f.area.left * 3, outBytes);
      continue;
    }
    previousCount = count;
    std::copy(rowTaps, rowTaps + count, previousTaps);
    if (count == 0 || f.sumBytes == 0) {
      std::memset(out, 0, outBytes);
      continue;
    }
    for (int j = 0; j < count; ++j) {
      AccumulateRow(sums.data(), f.source.Row(rowTaps[j].at) + f.firstColumn * 3, f.sumBytes,
                    rowTaps[j].weight, j == 0);
    }
    std::memset(out, 0, leftBytes);
    sumColumns(plan, sums.data(), out + leftBytes);
    std::memset(out + leftBytes + usedBytes, 0, outBytes - leftBytes - usedBytes);
  }
}

// Below this many destination pixels a thread costs more than it saves.
constexpr int64_t kPixelsPerThread = 128 * 1024;

}  // namespace

void ResampleFrom(DibSurface& dest, const DibSurface& source, const Rect& clip, const Rect& from) {
  const int64_t pixels =
      int64_t{std::max(0, std::min(dest.width(), clip.right) - std::max(0, clip.left))} *
      std::max(0, std::min(dest.height(), clip.bottom) - std::max(0, clip.top));
  const int64_t byWork = std::max<int64_t>(1, pixels / kPixelsPerThread);
  ResampleFrom(dest, source, clip, from,
               static_cast<int>(std::min<int64_t>(UsableCpuCount(), byWork)));
}

void ResampleFrom(DibSurface& dest, const DibSurface& source, const Rect& clip, const Rect& from,
                  int parts) {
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

  // The row of column sums starts at the first source column sampled at all.
  int64_t firstColumn = -1, lastColumn = -1;
  for (int64_t k = 0; k < n; ++k) {
    const int64_t x = from.left + xs[k] / 8;
    if (x < 0 || x >= sourceWidth) continue;
    if (firstColumn < 0) firstColumn = x;
    lastColumn = x;
  }
  const size_t sumBytes =
      firstColumn < 0 ? 0 : static_cast<size_t>(lastColumn - firstColumn + 1) * 3;
  const Frame frame{
      source,      dest,     r,
      from,        ys,       sourceHeight,
      firstColumn, sumBytes, PlanColumns(xs, columns, from.left, sourceWidth, firstColumn)};

  // Bands of whole rows; each starts afresh, so the result does not depend on the split.
  const int32_t bands = std::clamp(parts, 1, rows);
  std::vector<std::thread> helpers;
  auto band = [&](int32_t b) {
    ResampleRows(frame, static_cast<int32_t>(int64_t{rows} * b / bands),
                 static_cast<int32_t>(int64_t{rows} * (b + 1) / bands));
  };
  for (int32_t b = 1; b < bands; ++b) {
    try {
      helpers.emplace_back(band, b);
    } catch (const std::system_error&) {
      band(b);  // no thread to be had: do it here
    }
  }
  band(0);
  for (auto& helper : helpers) helper.join();
}
