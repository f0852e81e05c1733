// The resampler's shuffled-window kernels (SSSE3 and AVX2, chosen at run time) and their
// plan. Everything here stays in registers: per group of pixels, each sampled source row
// gives one load, one shuffle and one multiply-add, and the group's bytes are stored at once.
#include <algorithm>
#include <cstring>

#include "render/ResamplerKernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PK_WINDOW_KERNELS 1
#endif

namespace resampler {

namespace {

constexpr int kWindow = 16;
constexpr uint8_t kZeroByte = 0x80;  // a shuffle index that gives 0
// Patterns repeat with the period of the scale; looking this far back finds them.
constexpr size_t kRecentPatterns = 8;

// Fills one 16-byte half of a pattern for the group of pixels [c, c + count) that reads
// the window at byte `start` of a source row.
void FillHalf(const ColumnSamples& columns, int32_t c, int count, int32_t start, uint8_t* mask,
              int8_t* weight) {
  std::fill(mask, mask + kWindow, kZeroByte);
  std::fill(weight, weight + kWindow, int8_t{0});
  for (int i = 0; i < count; ++i) {
    const auto column = static_cast<size_t>(c + i);
    const Tap* taps = &columns.taps[column * 8];
    const int32_t x0 = taps[0].at;
    for (int j = 0; j < columns.count[column]; ++j) {
      // Pair p of the pixel sums its source columns x0 + 2 p and x0 + 2 p + 1.
      const int offset = taps[j].at - x0, p = offset / 2, h = offset % 2;
      for (int ch = 0; ch < 3; ++ch) {
        const int lane = 3 * (i + p) + ch;
        mask[2 * lane + h] = static_cast<uint8_t>(3 * taps[j].at + ch - start);
        weight[2 * lane + h] = static_cast<int8_t>(taps[j].weight);
      }
    }
  }
}

size_t PatternIndex(WindowPlan& plan, const WindowPattern& pattern) {
  const size_t n = plan.patterns.size();
  for (size_t back = 1; back <= std::min(n, kRecentPatterns); ++back) {
    if (std::memcmp(&plan.patterns[n - back], &pattern, sizeof pattern) == 0) return n - back;
  }
  plan.patterns.push_back(pattern);
  return n;
}

}  // namespace

bool PlanWindows(const ColumnSamples& columns, int64_t sourceWidth, WindowPlan& plan) {
#if !defined(PK_WINDOW_KERNELS)
  (void)columns, (void)sourceWidth, (void)plan;
  return false;
#else
  const int64_t rowBytes = sourceWidth * 3;
  const int32_t used = columns.used();
  if (used == 0 || rowBytes < kWindow || columns.maxSpan > 4) return false;
  // Two pixels to a window when each has at most two source columns and both fit.
  bool two = columns.maxSpan <= 2;
  for (size_t c = 0; two && c + 1 < static_cast<size_t>(used); c += 2) {
    const Tap& left = columns.taps[c * 8];
    const Tap& right = columns.taps[(c + 1) * 8 + columns.count[c + 1] - 1];
    two = 3 * (right.at - left.at + 1) <= kWindow;
  }
  plan.pixelsPerGroup = two ? 2 : 1;
  plan.columns = used;
  plan.groups = (used + plan.pixelsPerGroup - 1) / plan.pixelsPerGroup;
  plan.pairs.clear();
  plan.patterns.clear();
  plan.pairs.reserve(static_cast<size_t>(plan.groups + 1) / 2);
  std::vector<size_t> patternOf;
  patternOf.reserve(plan.pairs.capacity());
  for (int32_t g = 0; g < plan.groups; g += 2) {
    // The bytes each group reads: [first, last] of a source row.
    int64_t first[2], last[2];
    int count[2];
    for (int half = 0; half < 2; ++half) {
      const int32_t c = (g + half) * plan.pixelsPerGroup;
      count[half] = std::clamp(used - c, 0, plan.pixelsPerGroup);
      if (count[half] == 0) continue;
      const auto end = static_cast<size_t>(c + count[half] - 1);
      first[half] = 3 * int64_t{columns.taps[static_cast<size_t>(c) * 8].at};
      last[half] = 3 * int64_t{columns.taps[end * 8 + columns.count[end] - 1].at} + 2;
    }
    WindowPair pair{};
    // A window that would run past the row's last pixel slides back to end with it.
    pair.start[0] = static_cast<int32_t>(std::min(first[0], rowBytes - kWindow));
    pair.start[1] =
        count[1] > 0 ? static_cast<int32_t>(std::min(first[1], rowBytes - kWindow)) : pair.start[0];
    if (count[1] > 0) {
      // Where the two windows can be one 32-byte load, they are (it saves an insert a row).
      const int64_t low =
          std::max({last[0] - (kWindow - 1), last[1] - (2 * kWindow - 1), int64_t{0}});
      const int64_t high = std::min({first[0], first[1] - kWindow, rowBytes - 2 * kWindow});
      if (low <= high) {
        pair.start[0] = static_cast<int32_t>(high);
        pair.start[1] = static_cast<int32_t>(high + kWindow);
      }
    }
    WindowPattern pattern;
    for (int half = 0; half < 2; ++half) {
      FillHalf(columns, (g + half) * plan.pixelsPerGroup, count[half], pair.start[half],
               pattern.mask + kWindow * half, pattern.weight + kWindow * half);
    }
    patternOf.push_back(PatternIndex(plan, pattern));
    plan.pairs.push_back(pair);
  }
  plan.runs.clear();
  for (size_t q = 0; q < plan.pairs.size(); ++q) {
    WindowPair& pair = plan.pairs[q];
    pair.pattern = &plan.patterns[patternOf[q]];
    const bool adjacent = pair.start[1] == pair.start[0] + kWindow;
    if (plan.runs.empty() || plan.runs.back().adjacent != adjacent) {
      plan.runs.push_back(PairRun{0, adjacent});
    }
    plan.runs.back().end = static_cast<int32_t>(q + 1);
  }
  return true;
#endif
}

#if defined(PK_WINDOW_KERNELS)

#define PK_SSSE3 __attribute__((target("ssse3")))
#define PK_AVX2 __attribute__((target("avx2")))

namespace {

// How many groups from the left may store 8 bytes, the spare ones overwritten by the next
// group, without writing past the row's used bytes; the rest store exactly their own.
int32_t GroupsStoringEight(const WindowPlan& plan, size_t step) {
  const size_t usedBytes = static_cast<size_t>(plan.columns) * 3;
  if (usedBytes < 8) return 0;
  return std::min<int32_t>(plan.groups, static_cast<int32_t>((usedBytes - 8) / step + 1));
}

void StoreExactly(const WindowPlan& plan, size_t step, int32_t group, uint64_t bytes,
                  uint8_t* out) {
  const size_t at = static_cast<size_t>(group) * step;
  const size_t usedBytes = static_cast<size_t>(plan.columns) * 3;
  std::memcpy(out + at, &bytes, std::min(step, usedBytes - at));
}

// One sampled row's part of a group's sums: its window, shuffled into pairs, times the weights.
PK_SSSE3 inline __m128i TapSsse3(const uint8_t* window, __m128i mask, __m128i weight) {
  const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
  return _mm_maddubs_epi16(_mm_shuffle_epi8(in, mask), weight);
}

// kAdjacent: the pair's windows are one 32-byte run.
template <bool kAdjacent>
PK_AVX2 inline __m256i TapAvx2(const uint8_t* row, const WindowPair& pair, __m256i mask,
                               __m256i weight) {
  const __m256i in =
      kAdjacent ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + pair.start[0]))
                : _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(row + pair.start[1]),
                                      reinterpret_cast<const __m128i*>(row + pair.start[0]));
  return _mm256_maddubs_epi16(_mm256_shuffle_epi8(in, mask), weight);
}

// The 16-bit sums of one group over the sampled rows. kRows > 0: exactly that many rows,
// all of one weight 2^k (the common case: 25 % samples four rows twice each, 50 % two rows
// four times), summed without it, for the final shift takes it: v s / 64 = s / (64 / v)
// exactly. kRows 0: any rows, each run of one weight multiplied by it.
template <int kRows>
PK_SSSE3 inline __m128i SumGroupSsse3(const SourceRows& rows, int32_t start, __m128i mask,
                                      __m128i weight) {
#define tap(r) TapSsse3(rows.row[r] + start, mask, weight)
  if constexpr (kRows > 0) {
    __m128i sum = tap(0);
    for (int r = 1; r < kRows; ++r) sum = _mm_add_epi16(sum, tap(r));
    return sum;
  } else {
    __m128i acc = _mm_setzero_si128();
    for (int run = 0, r = 0; run < rows.runs; ++run) {
      __m128i sum = _mm_setzero_si128();
      for (; r < rows.runEnd[run]; ++r) sum = _mm_add_epi16(sum, tap(r));
      acc = _mm_add_epi16(acc, _mm_mullo_epi16(sum, _mm_set1_epi16(rows.runWeight[run])));
    }
    return acc;
  }
#undef tap
}

template <int kRows, bool kAdjacent>
PK_AVX2 inline __m256i SumPairAvx2(const SourceRows& rows, const uint8_t* const* row,
                                   const WindowPair& pair, __m256i mask, __m256i weight) {
#define tap(r) TapAvx2<kAdjacent>(row[r], pair, mask, weight)
  if constexpr (kRows > 0) {
    __m256i sum = tap(0);
    for (int r = 1; r < kRows; ++r) sum = _mm256_add_epi16(sum, tap(r));
    return sum;
  } else {
    __m256i acc = _mm256_setzero_si256();
    for (int run = 0, r = 0; run < rows.runs; ++run) {
      __m256i sum = _mm256_setzero_si256();
      for (; r < rows.runEnd[run]; ++r) sum = _mm256_add_epi16(sum, tap(r));
      acc = _mm256_add_epi16(acc, _mm256_mullo_epi16(sum, _mm256_set1_epi16(rows.runWeight[run])));
    }
    return acc;
  }
#undef tap
}

// One group at a time. kPixels is the plan's pixels per group; with one, the pixel's right
// pair sits three lanes above its left one.
template <int kRows, int kPixels>
PK_SSSE3 void WindowsSsse3(const WindowPlan& plan, const SourceRows& rows, int shift,
                           uint8_t* out) {
  constexpr size_t kStep = 3 * kPixels;
  const __m128i count = _mm_cvtsi32_si128(shift);
  const int32_t eight = GroupsStoringEight(plan, kStep);
  for (int32_t g = 0; g < plan.groups; ++g) {
    const WindowPair& pair = plan.pairs[static_cast<size_t>(g / 2)];
    const WindowPattern& pattern = *pair.pattern;
    const int half = g % 2;
    const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern.mask) + half);
    const __m128i weight = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern.weight) + half);
    __m128i acc = SumGroupSsse3<kRows>(rows, pair.start[half], mask, weight);
    if constexpr (kPixels == 1) acc = _mm_add_epi16(acc, _mm_srli_si128(acc, 6));
    acc = _mm_srl_epi16(acc, count);
    const auto bytes = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(acc, acc)));
    if (g < eight) {
      std::memcpy(out + static_cast<size_t>(g) * kStep, &bytes, 8);
    } else {
      StoreExactly(plan, kStep, g, bytes, out);
    }
  }
}

// Two groups at once, one per half of the register: a pair's averages as bytes, the left
// group's in the low 8 bytes of each half.
template <int kRows, int kPixels, bool kAdjacent>
PK_AVX2 inline __m256i PairBytesAvx2(const SourceRows& rows, const uint8_t* const* row,
                                     const WindowPair& pair, __m128i count) {
  const WindowPattern& pattern = *pair.pattern;
  const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(pattern.mask));
  const __m256i weight = _mm256_load_si256(reinterpret_cast<const __m256i*>(pattern.weight));
  __m256i acc = SumPairAvx2<kRows, kAdjacent>(rows, row, pair, mask, weight);
  if constexpr (kPixels == 1) acc = _mm256_add_epi16(acc, _mm256_srli_si256(acc, 6));
  return _mm256_packus_epi16(_mm256_srl_epi16(acc, count), acc);
}

// Pairs [begin, end), whose 8-byte stores all stay inside the row.
template <int kRows, int kPixels, bool kAdjacent>
PK_AVX2 void PairsAvx2(const SourceRows& rows, const uint8_t* const* row, const WindowPair* begin,
                       const WindowPair* end, __m128i count, uint8_t* at) {
  constexpr size_t kStep = 3 * kPixels;
  const WindowPair* pair = begin;
  for (; end - pair >= 2; pair += 2, at += 4 * kStep) {
    const __m256i a = PairBytesAvx2<kRows, kPixels, kAdjacent>(rows, row, pair[0], count);
    const __m256i b = PairBytesAvx2<kRows, kPixels, kAdjacent>(rows, row, pair[1], count);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(a));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at + kStep), _mm256_extracti128_si256(a, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 2 * kStep), _mm256_castsi256_si128(b));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 3 * kStep), _mm256_extracti128_si256(b, 1));
  }
  for (; pair != end; ++pair, at += 2 * kStep) {
    const __m256i bytes = PairBytesAvx2<kRows, kPixels, kAdjacent>(rows, row, *pair, count);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at + kStep), _mm256_extracti128_si256(bytes, 1));
  }
}

template <int kRows, int kPixels>
PK_AVX2 void WindowsAvx2(const WindowPlan& plan, const SourceRows& rows, int shift, uint8_t* out) {
  constexpr size_t kStep = 3 * kPixels;
  const __m128i count = _mm_cvtsi32_si128(shift);
  // In locals, so that the stores to out cannot make them be read again.
  const uint8_t* row[8];
  std::copy(rows.row, rows.row + rows.count, row);
  const WindowPair* pairs = plan.pairs.data();
  // Pairs before `safe` store 8 bytes for each group; the rest store exactly theirs.
  const int32_t safe = GroupsStoringEight(plan, kStep) / 2;
  int32_t q = 0;
  for (const PairRun& run : plan.runs) {
    const int32_t end = std::min(run.end, safe);
    if (q >= end) break;
    uint8_t* at = out + static_cast<size_t>(q) * 2 * kStep;
    if (run.adjacent) {
      PairsAvx2<kRows, kPixels, true>(rows, row, pairs + q, pairs + end, count, at);
    } else {
      PairsAvx2<kRows, kPixels, false>(rows, row, pairs + q, pairs + end, count, at);
    }
    q = end;
  }
  for (int32_t g = 2 * q; g < plan.groups; g += 2) {
    const __m256i bytes = PairBytesAvx2<kRows, kPixels, false>(rows, row, pairs[g / 2], count);
    StoreExactly(plan, kStep, g,
                 static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(bytes))), out);
    if (g + 1 < plan.groups) {
      StoreExactly(plan, kStep, g + 1,
                   static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_extracti128_si256(bytes, 1))),
                   out);
    }
  }
}

// The kernel instance for this row's shape: its rows (a few of one weight 2^k, or any) and
// the plan's pixels per group.
template <template <int, int> class Kernel>
void ByShape(const WindowPlan& plan, const SourceRows& rows, uint8_t* out) {
  const int weight = rows.runWeight[0];
  if (rows.runs == 1 && rows.count <= 4 && (weight & (weight - 1)) == 0) {
    int shift = 6;
    while ((1 << (6 - shift)) < weight) --shift;
    const bool two = plan.pixelsPerGroup == 2;
    switch (rows.count) {
      case 1:
        return two ? Kernel<1, 2>::Run(plan, rows, shift, out)
                   : Kernel<1, 1>::Run(plan, rows, shift, out);
      case 2:
        return two ? Kernel<2, 2>::Run(plan, rows, shift, out)
                   : Kernel<2, 1>::Run(plan, rows, shift, out);
      case 3:
        return two ? Kernel<3, 2>::Run(plan, rows, shift, out)
                   : Kernel<3, 1>::Run(plan, rows, shift, out);
      default:
        return two ? Kernel<4, 2>::Run(plan, rows, shift, out)
                   : Kernel<4, 1>::Run(plan, rows, shift, out);
    }
  }
  return plan.pixelsPerGroup == 2 ? Kernel<0, 2>::Run(plan, rows, 6, out)
                                  : Kernel<0, 1>::Run(plan, rows, 6, out);
}

template <int kRows, int kPixels>
struct Ssse3 {
  static void Run(const WindowPlan& plan, const SourceRows& rows, int shift, uint8_t* out) {
    WindowsSsse3<kRows, kPixels>(plan, rows, shift, out);
  }
};
template <int kRows, int kPixels>
struct Avx2 {
  static void Run(const WindowPlan& plan, const SourceRows& rows, int shift, uint8_t* out) {
    WindowsAvx2<kRows, kPixels>(plan, rows, shift, out);
  }
};

}  // namespace

void WindowsRowSsse3(const WindowPlan& plan, const SourceRows& rows, uint8_t* out) {
  ByShape<Ssse3>(plan, rows, out);
}

void WindowsRowAvx2(const WindowPlan& plan, const SourceRows& rows, uint8_t* out) {
  ByShape<Avx2>(plan, rows, out);
}

#else
void WindowsRowSsse3(const WindowPlan&, const SourceRows&, uint8_t*) {}
void WindowsRowAvx2(const WindowPlan&, const SourceRows&, uint8_t*) {}
#endif

}  // namespace resampler
