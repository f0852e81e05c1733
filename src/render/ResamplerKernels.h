#pragma once

// The resampler's row kernels and the tables they work from; shared by render/Resampler*.cpp
// only. A kernel makes the used columns of one destination row (those that sample the
// picture) from the source rows that row samples; the planning in Resampler.cpp decides
// which kernel a frame gets.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace resampler {

// A source row or column and how many of a destination pixel's samples fall on it.
struct Tap {
  int32_t at;
  int32_t weight;
};

// The source rows one destination row samples, top to bottom, each with its number of
// samples, grouped into runs of equal weight (a run is summed first and multiplied once).
struct SourceRows {
  const uint8_t* row[8];
  int count = 0;
  int runs = 0;
  int runEnd[8];  // run j covers rows [runEnd[j - 1], runEnd[j])
  int16_t runWeight[8];
};

// Where every used destination column samples: up to eight taps (absolute source column,
// number of samples) in taps[8 * c ..], count[c] of them, left to right. Sample positions
// only grow, so the used columns are one run [first, end) of the clipped area.
struct ColumnSamples {
  int32_t first = 0, end = 0;
  int64_t maxSpan = 0;  // source columns from a column's first tap to its last, at most
  std::vector<Tap> taps;
  std::vector<uint8_t> count;
  int32_t used() const { return end - first; }
};

// --- Column sums: plain C++ and SSE2 ---
// Each sampled source row is added, times its weight, into one row of 16-bit sums over the
// source columns [firstColumn, firstColumn + sumBytes / 3); each pixel then adds up its taps.

struct ColumnTaps {
  int taps = 0;  // every column gets this many; the ones it does not need weigh 0
  // Offset into the row of sums of tap j of used column c: at[c * taps + j].
  std::vector<int32_t> at;
  // Its weight, four times over, laid out for two columns at once: tap j of the pair that
  // starts at used column 2 p is weight[((p * taps) + j) * 8 ...], the pair's first column
  // in lanes 0 to 3, its second in lanes 4 to 7.
  std::vector<uint16_t> weight;
  int64_t firstColumn = 0;  // of the source
  size_t sumBytes = 0;
};

ColumnTaps PlanColumnTaps(const ColumnSamples& columns);
// sums holds sumBytes + 16 entries.
void ColumnsRowPlain(const ColumnTaps& plan, const SourceRows& rows, uint16_t* sums, uint8_t* out);
void ColumnsRowSse2(const ColumnTaps& plan, const SourceRows& rows, uint16_t* sums, uint8_t* out);

// --- Shuffled windows: SSSE3 and AVX2 ---
// A group of destination pixels takes its bytes of every sampled source row from one
// 16-byte window of that row: a byte shuffle lines up the pairs of bytes of one colour that
// the pixel sums, and a multiply-add of bytes by their sample counts gives 8 sums of two.
// Groups are either two pixels of at most two source columns each (lanes B G R B G R) or
// one pixel of at most four (lanes B G R of the left pair, then of the right pair).

// The shuffle and the weights of two neighbouring groups, one per 16-byte half.
struct alignas(32) WindowPattern {
  uint8_t mask[32];
  int8_t weight[32];
};

struct WindowPair {
  int32_t start[2];              // byte offset of each group's window in a source row
  const WindowPattern* pattern;  // in the plan's patterns
};

// Pairs [previous run's end, end) whose windows are, or are not, one 32-byte run of bytes
// (start[1] = start[0] + 16), so that one load serves both.
struct PairRun {
  int32_t end;
  bool adjacent;
};

struct WindowPlan {
  int pixelsPerGroup = 0;
  int32_t columns = 0;  // used destination columns
  int32_t groups = 0;
  std::vector<WindowPair> pairs;
  std::vector<PairRun> runs;
  std::vector<WindowPattern> patterns;
};

// False when the columns do not fit the windows (more than four source columns to a pixel,
// or a source row narrower than a window).
bool PlanWindows(const ColumnSamples& columns, int64_t sourceWidth, WindowPlan& plan);
void WindowsRowSsse3(const WindowPlan& plan, const SourceRows& rows, uint8_t* out);
void WindowsRowAvx2(const WindowPlan& plan, const SourceRows& rows, uint8_t* out);

}  // namespace resampler
