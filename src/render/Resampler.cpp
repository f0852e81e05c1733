#include "render/Resampler.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "base/Cpus.h"
#include "render/ResamplerKernels.h"

using resampler::ColumnSamples;
using resampler::SourceRows;

namespace {

// The positions, in eighths of a pixel from the start, of count samples spread by error
// diffusion of `span` source sub-steps over count destination sub-steps: sample k sits at
// the sum of the steps before it. Each step is how often the error, raised by
// 2 (span - 1), can give back 2 (count - 1) while it stays non-negative. That is the whole
// quotient of the rise and one more when the error plus the remainder is non-negative, so
// no position needs a division.
std::vector<int64_t> SamplePositions(int64_t count, int64_t span) {
  std::vector<int64_t> at(static_cast<size_t>(count), 0);
  const int64_t up = 2 * (span - 1);
  const int64_t down = 2 * (count - 1);
  if (up < 0 || down <= 0) return at;  // the error never reaches 0: no steps
  const int64_t whole = up / down, rest = up % down;
  int64_t error = -(count - 1);  // kept in [-down, 0)
  int64_t position = 0;
  for (int64_t k = 0; k < count; ++k) {
    at[k] = position;
    const bool more = error + rest >= 0;
    position += whole + (more ? 1 : 0);
    error += rest - (more ? down : 0);
  }
  return at;
}

// The source columns each destination column samples, from the positions of its eight
// sub-columns; samples outside the picture are black and so drop out.
ColumnSamples PlanColumnSamples(const std::vector<int64_t>& xs, int32_t columns, int64_t left,
                                int64_t sourceWidth) {
  ColumnSamples plan;
  // Sample positions only grow: the used columns are those from the first whose last sample
  // is inside the picture to the last whose first sample is.
  auto sampleX = [&](int32_t c, int i) {
    return left + xs[static_cast<size_t>(c) * 8 + static_cast<size_t>(i)] / 8;
  };
  int32_t first = 0;
  while (first < columns && sampleX(first, 7) < 0) ++first;
  int32_t end = first;
  while (end < columns && sampleX(end, 0) < sourceWidth) ++end;
  const auto used = static_cast<size_t>(std::max(0, end - first));
  plan.taps.resize(used * 8);
  plan.count.assign(used, 0);
  for (size_t u = 0; u < used; ++u) {
    resampler::Tap* t = &plan.taps[u * 8];
    int n = 0;
    for (int i = 0; i < 8; ++i) {
      const int64_t x = sampleX(first + static_cast<int32_t>(u), i);
      if (x < 0 || x >= sourceWidth) continue;
      if (n > 0 && t[n - 1].at == x) {
        ++t[n - 1].weight;
      } else {
        t[n++] = resampler::Tap{static_cast<int32_t>(x), 1};
      }
    }
    // Only a column whose samples jump from left of the picture to right of it has none,
    // and then no column samples the picture.
    if (n == 0) return ColumnSamples{};
    plan.count[u] = static_cast<uint8_t>(n);
    plan.maxSpan = std::max<int64_t>(plan.maxSpan, t[n - 1].at - t[0].at + 1);
  }
  plan.first = used > 0 ? first : 0;
  plan.end = used > 0 ? end : 0;
  return plan;
}

enum class Kernel { kNone, kColumnsPlain, kColumnsSse2, kWindowsSsse3, kWindowsAvx2 };

// How a frame's destination columns sample the source and which kernel makes them. It
// depends only on the widths, the horizontal span of the source rectangle and the path.
struct ColumnPlan {
  int32_t columns = 0;
  int32_t fromLeft = 0, fromRight = 0;
  int64_t sourceWidth = 0;
  ResamplerPath path = ResamplerPath::kPlain;

  int32_t firstUsed = 0, endUsed = 0;  // destination columns (of the area) that sample the picture
  Kernel kernel = Kernel::kNone;
  resampler::ColumnTaps columnTaps;
  resampler::WindowPlan windows;
};

void Plan(ColumnPlan& plan) {
  const std::vector<int64_t> xs =
      SamplePositions(8 * int64_t{plan.columns}, 8 * (int64_t{plan.fromRight} - plan.fromLeft));
  const ColumnSamples samples =
      PlanColumnSamples(xs, plan.columns, plan.fromLeft, plan.sourceWidth);
  plan.firstUsed = samples.first;
  plan.endUsed = samples.end;
  if (samples.used() == 0) return;
  if (plan.path >= ResamplerPath::kSsse3 &&
      resampler::PlanWindows(samples, plan.sourceWidth, plan.windows)) {
    plan.kernel = plan.path == ResamplerPath::kAvx2 ? Kernel::kWindowsAvx2 : Kernel::kWindowsSsse3;
  } else {
    plan.columnTaps = resampler::PlanColumnTaps(samples);
    plan.kernel = plan.path >= ResamplerPath::kSse2 ? Kernel::kColumnsSse2 : Kernel::kColumnsPlain;
  }
}

// The view redraws at one zoom and scroll position over and over (every second in the
// field), so each thread keeps the plan of its last frame and plans again only on a change.
const ColumnPlan& ColumnPlanFor(int32_t columns, const Rect& from, int64_t sourceWidth,
                                ResamplerPath path) {
  thread_local std::unique_ptr<ColumnPlan> last;
  if (!last || last->columns != columns || last->fromLeft != from.left ||
      last->fromRight != from.right || last->sourceWidth != sourceWidth || last->path != path) {
    auto plan = std::make_unique<ColumnPlan>();
    plan->columns = columns;
    plan->fromLeft = from.left;
    plan->fromRight = from.right;
    plan->sourceWidth = sourceWidth;
    plan->path = path;
    Plan(*plan);
    last = std::move(plan);
  }
  return *last;
}

// What every band of destination rows shares.
struct Frame {
  const DibSurface& source;
  DibSurface& dest;
  Rect area;  // the clipped destination area
  Rect from;
  const std::vector<int64_t>& ys;
  int64_t sourceHeight;
  const ColumnPlan& columns;
};

// The source rows of destination row `row`'s eight sub-rows, with their counts.
SourceRows RowsOf(const Frame& f, int32_t row) {
  SourceRows rows;
  int32_t at[8];
  int weight[8];
  for (int s = 0; s < 8; ++s) {
    const int64_t y = f.from.top + f.ys[static_cast<size_t>(row) * 8 + s] / 8;
    if (y < 0 || y >= f.sourceHeight) continue;
    if (rows.count > 0 && at[rows.count - 1] == y) {
      ++weight[rows.count - 1];
    } else {
      at[rows.count] = static_cast<int32_t>(y);
      weight[rows.count++] = 1;
    }
  }
  for (int r = 0; r < rows.count; ++r) {
    rows.row[r] = f.source.Row(at[r]);
    if (rows.runs > 0 && rows.runWeight[rows.runs - 1] == weight[r]) {
      ++rows.runEnd[rows.runs - 1];
    } else {
      rows.runWeight[rows.runs] = static_cast<int16_t>(weight[r]);
      rows.runEnd[rows.runs] = r + 1;
      ++rows.runs;
    }
  }
  return rows;
}

bool SameRows(const SourceRows& a, const SourceRows& b) {
  return a.count == b.count && a.runs == b.runs && std::equal(a.row, a.row + a.count, b.row) &&
         std::equal(a.runEnd, a.runEnd + a.runs, b.runEnd) &&
         std::equal(a.runWeight, a.runWeight + a.runs, b.runWeight);
}

// Destination rows [begin, end) of the clipped area.
void ResampleRows(const Frame& f, int32_t begin, int32_t end) {
  const int32_t columns = f.area.right - f.area.left;
  const size_t outBytes = static_cast<size_t>(columns) * 3;
  const size_t leftBytes = static_cast<size_t>(f.columns.firstUsed) * 3;
  const size_t usedBytes = static_cast<size_t>(f.columns.endUsed - f.columns.firstUsed) * 3;
  std::vector<uint16_t> sums;
  if (f.columns.kernel == Kernel::kColumnsPlain || f.columns.kernel == Kernel::kColumnsSse2) {
    sums.resize(f.columns.columnTaps.sumBytes + 16);
  }
  SourceRows previous;
  bool havePrevious = false;
  for (int32_t row = begin; row < end; ++row) {
    const SourceRows rows = RowsOf(f, row);
    // Row, not Locate: bands run on several threads, and Locate moves the surface's cursor.
    uint8_t* out = f.dest.Row(f.area.top + row) + static_cast<ptrdiff_t>(f.area.left) * 3;
    if (havePrevious && SameRows(rows, previous)) {
      std::memcpy(out, f.dest.Row(f.area.top + row - 1) + f.area.left * 3, outBytes);
      continue;
    }
    previous = rows;
    havePrevious = true;
    if (rows.count == 0 || f.columns.kernel == Kernel::kNone) {
      std::memset(out, 0, outBytes);
      continue;
    }
    std::memset(out, 0, leftBytes);
    uint8_t* used = out + leftBytes;
    switch (f.columns.kernel) {
      case Kernel::kColumnsPlain:
        resampler::ColumnsRowPlain(f.columns.columnTaps, rows, sums.data(), used);
        break;
      case Kernel::kColumnsSse2:
        resampler::ColumnsRowSse2(f.columns.columnTaps, rows, sums.data(), used);
        break;
      case Kernel::kWindowsSsse3:
        resampler::WindowsRowSsse3(f.columns.windows, rows, used);
        break;
      case Kernel::kWindowsAvx2:
        resampler::WindowsRowAvx2(f.columns.windows, rows, used);
        break;
      case Kernel::kNone:
        break;
    }
    std::memset(used + usedBytes, 0, outBytes - leftBytes - usedBytes);
  }
}

// Below this many destination pixels a thread costs more than it saves.
constexpr int64_t kPixelsPerThread = 128 * 1024;

}  // namespace

bool ResamplerPathSupported(ResamplerPath path) {
  switch (path) {
    case ResamplerPath::kPlain:
      return true;
#if defined(__x86_64__) || defined(__i386__)
    case ResamplerPath::kSse2:
      return __builtin_cpu_supports("sse2");
    case ResamplerPath::kSsse3:
      return __builtin_cpu_supports("ssse3");
    case ResamplerPath::kAvx2:
      return __builtin_cpu_supports("avx2");
#endif
    default:
      return false;
  }
}

ResamplerPath FastestResamplerPath() {
  static const ResamplerPath fastest = [] {
    for (ResamplerPath path : {ResamplerPath::kAvx2, ResamplerPath::kSsse3, ResamplerPath::kSse2}) {
      if (ResamplerPathSupported(path)) return path;
    }
    return ResamplerPath::kPlain;
  }();
  return fastest;
}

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
  ResampleFrom(dest, source, clip, from, parts, FastestResamplerPath());
}

void ResampleFrom(DibSurface& dest, const DibSurface& source, const Rect& clip, const Rect& from,
                  int parts, ResamplerPath path) {
  const Rect r{std::max(0, clip.left), std::max(0, clip.top), std::min(dest.width(), clip.right),
               std::min(dest.height(), clip.bottom)};
  if (r.left >= r.right || r.top >= r.bottom || !dest.IsValid()) return;
  while (path != ResamplerPath::kPlain && !ResamplerPathSupported(path)) {
    path = static_cast<ResamplerPath>(static_cast<int>(path) - 1);
  }
  const int32_t columns = r.right - r.left;
  const int32_t rows = r.bottom - r.top;
  const std::vector<int64_t> ys =
      SamplePositions(8 * int64_t{rows}, 8 * (int64_t{from.bottom} - from.top));
  const int64_t sourceWidth = source.IsValid() ? source.width() : 0;
  const int64_t sourceHeight = source.IsValid() ? source.height() : 0;
  const Frame frame{
      source, dest, r, from, ys, sourceHeight, ColumnPlanFor(columns, from, sourceWidth, path)};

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
