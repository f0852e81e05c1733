// The resampler's column-sum kernels: any tap pattern, plain C++ or SSE2.
#include <algorithm>
#include <cstring>

#include "render/ResamplerKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace resampler {

// Flattens the per-column taps into tables with one stride, so the row kernels need no per-column
// count. Columns and their taps run left to right, so the first column's first tap and the last
// column's last tap bound the source columns to be summed: sampling columns 10 to 19 gives 30
// sums, one per colour byte.
ColumnTaps PlanColumnTaps(const ColumnSamples& columns) {
  ColumnTaps plan;
  const auto used = static_cast<size_t>(columns.used());
  if (used == 0) return plan;
  const std::vector<Tap>& taps = columns.taps;
  const std::vector<uint8_t>& count = columns.count;
  plan.firstColumn = taps[0].at;
  const Tap& last = taps[(used - 1) * 8 + count[used - 1] - 1];
  plan.sumBytes = static_cast<size_t>(last.at - plan.firstColumn + 1) * 3;
  for (size_t c = 0; c < used; ++c) plan.taps = std::max<int>(plan.taps, count[c]);
  const auto width = static_cast<size_t>(plan.taps);
  plan.at.assign(used * width, 0);
  // An odd number of used columns still gets a whole last block, whose second half stays 0: 5
  // columns of 3 taps take 3 * 3 * 8 = 72 entries.
  plan.weight.assign((used + 1) / 2 * width * 8, 0);
  for (size_t c = 0; c < used; ++c) {
    const Tap* t = &taps[c * 8];
    for (size_t j = 0; j < width; ++j) {
      const bool real = j < count[c];
      // A padding tap reads a real one's sums (always in the buffer) with weight 0.
      plan.at[c * width + j] =
          static_cast<int32_t>(((real ? t[j] : t[0]).at - plan.firstColumn) * 3);
      // With 2 taps per column, tap 1 of column 3 goes to (1 * 2 + 1) * 8 + 4 = 28, filling lanes
      // 28 to 31.
      uint16_t* w = &plan.weight[((c / 2) * width + j) * 8 + (c % 2) * 4];
      std::fill(w, w + 4, static_cast<uint16_t>(real ? t[j].weight : 0));
    }
  }
  return plan;
}

namespace {

// Adds weight * row to sums, or stores it when first.
void AccumulatePlain(uint16_t* sums, const uint8_t* row, size_t bytes, int weight, bool first) {
  for (size_t i = 0; i < bytes; ++i) {
    const int value = row[i] * weight;
    // Storing on the first row spares clearing the buffer between destination rows. A destination
    // row has at most 8 sub-rows, so a sum reaches at most 255 * 8 = 2040.
    sums[i] = static_cast<uint16_t>(first ? value : sums[i] + value);
  }
}

template <typename Accumulate>
void SumRows(const ColumnTaps& plan, const SourceRows& rows, uint16_t* sums, Accumulate add) {
  for (int r = 0, run = 0; r < rows.count; ++r) {
    // Run ends are exclusive and no run is empty, so one step is enough: row weights 2, 2, 3, 1
    // have ends 2, 3, 4, and the run changes at r = 2 and r = 3.
    if (r == rows.runEnd[run]) ++run;
    add(sums, rows.row[r] + plan.firstColumn * 3, plan.sumBytes, rows.runWeight[run], r == 0);
  }
}

}  // namespace

void ColumnsRowPlain(const ColumnTaps& plan, const SourceRows& rows, uint16_t* sums, uint8_t* out) {
  SumRows(plan, rows, sums, AccumulatePlain);
  const size_t width = static_cast<size_t>(plan.taps);
  // The max keeps an empty plan, whose tap count is 0, from dividing by zero.
  const size_t used = plan.at.size() / std::max<size_t>(width, 1);
  const int32_t* at = plan.at.data();
  for (size_t c = 0; c < used; ++c, at += width, out += 3) {
    const uint16_t* w = plan.weight.data() + (c / 2) * width * 8 + (c % 2) * 4;
    uint32_t b = 0, g = 0, red = 0;
    for (size_t j = 0; j < width; ++j) {
      const uint16_t* p = sums + at[j];
      // The four copies of a weight are equal, so the first one serves all three colours.
      const uint32_t tapWeight = w[8 * j];
      b += tapWeight * p[0];
      g += tapWeight * p[1];
      red += tapWeight * p[2];
    }
    // The divisor stays 64 even when samples fall outside the picture, which makes those count as
    // black: 32 samples of 200 give 6400 / 64 = 100.
    out[0] = static_cast<uint8_t>(b / 64);
    out[1] = static_cast<uint8_t>(g / 64);
    out[2] = static_cast<uint8_t>(red / 64);
  }
}

#if defined(__SSE2__)
namespace {

void AccumulateSse2(uint16_t* sums, const uint8_t* row, size_t bytes, int weight, bool first) {
  size_t i = 0;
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
  // The last bytes, fewer than 16, go through the plain loop, so nothing past the sampled part of
  // the row is read.
  AccumulatePlain(sums + i, row + i, bytes - i, weight, first);
}

// One row of pixels from the row of sums, two pixels at a time, one per half of a register.
template <int kTaps>
void SumColumns(const ColumnTaps& plan, const uint16_t* in, uint8_t* out) {
  // kTaps has to equal plan.taps, since it is the stride of both tables.
  const auto used = static_cast<int32_t>(plan.at.size() / kTaps);
  const int32_t* at = plan.at.data();
  const uint16_t* weight = plan.weight.data();
  const __m128i zero = _mm_setzero_si128();
  for (int32_t c = 0; c < used; c += 2, at += 2 * kTaps, weight += 8 * kTaps, out += 6) {
    const bool pair = c + 1 < used;
    __m128i acc = zero;
    for (int j = 0; j < kTaps; ++j) {
      // This reads four sums though a pixel has three; at the last source column the fourth lies
      // just past sumBytes, in the spare entries the caller provides.
      const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + at[j]));
      // A last column without a partner has no offsets of its own to read, so its own sums fill
      // the upper half, where the weights are 0.
      const __m128i hi =
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + (pair ? at[kTaps + j] : at[j])));
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + 8 * j));
      acc = _mm_add_epi16(acc, _mm_mullo_epi16(_mm_unpacklo_epi64(lo, hi), w));
    }
    // The weights of a pixel add up to at most 64, so a lane holds at most 255 * 64 = 16320: the
    // 16-bit additions cannot overflow and the pack never has to clamp.
    const __m128i bytes = _mm_packus_epi16(_mm_srli_epi16(acc, 6), zero);
    const auto both = static_cast<uint64_t>(_mm_cvtsi128_si64(bytes));
    // Lanes 3 and 7 hold a neighbour's blue: drop them and close up the six bytes.
    const uint64_t six = (both & 0xFFFFFFu) | ((both >> 8) & 0xFFFFFF000000u);
    // Exactly the pixels' own bytes are written, so an odd last column does not touch what follows
    // the used columns.
    std::memcpy(out, &six, pair ? 6 : 3);
  }
}

using SumColumnsFn = void (*)(const ColumnTaps&, const uint16_t*, uint8_t*);
constexpr SumColumnsFn kSumColumns[] = {SumColumns<1>, SumColumns<2>, SumColumns<3>, SumColumns<4>,
                                        SumColumns<5>, SumColumns<6>, SumColumns<7>, SumColumns<8>};

}  // namespace

void ColumnsRowSse2(const ColumnTaps& plan, const SourceRows& rows, uint16_t* sums, uint8_t* out) {
  SumRows(plan, rows, sums, AccumulateSse2);
  // Needs 1 to 8 taps; a plan without used columns has 0, and ResampleRows blackens such rows
  // without calling a kernel.
  kSumColumns[plan.taps - 1](plan, sums, out);
}
#else
void ColumnsRowSse2(const ColumnTaps& plan, const SourceRows& rows, uint16_t* sums, uint8_t* out) {
  ColumnsRowPlain(plan, rows, sums, out);
}
#endif

}  // namespace resampler
