/*
 * Turns a drawing into opaque pixel runs that can be copied into 24-bit memory without a painter.
 * Capture draws on scratch images and stores positions relative to an anchor, or gives nothing
 * when the result could not be replayed exactly. Blit places those runs at a point and clips them
 * to the target.
 */
#include "platform/PixelStamp.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <limits>

// Draws on black and on white: an opaque pixel comes out equal on both, an untouched one stays 0
// and 255, and anything else was blended and is refused. So draw must paint the same on both
// calls.
std::optional<PixelStamp> PixelStamp::Capture(QSize scratch, QPoint anchor,
                                              const std::function<void(QPainter&)>& draw) {
  if (scratch.isEmpty()) return std::nullopt;
  QImage onBlack(scratch, QImage::Format_BGR888);
  QImage onWhite(scratch, QImage::Format_BGR888);
  onBlack.fill(Qt::black);
  onWhite.fill(Qt::white);
  for (QImage* image : {&onBlack, &onWhite}) {
    QPainter painter(image);
    draw(painter);
  }

  PixelStamp stamp;
  const int32_t width = scratch.width(), height = scratch.height();
  int32_t left = std::numeric_limits<int32_t>::max(), top = left;
  int32_t right = std::numeric_limits<int32_t>::min(), bottom = right;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* black = onBlack.constScanLine(y);
    const uint8_t* white = onWhite.constScanLine(y);
    int32_t x = 0;
    while (x < width) {
      const uint8_t* b = black + 3 * x;
      const uint8_t* w = white + 3 * x;
      if (b[0] == 0 && b[1] == 0 && b[2] == 0 && w[0] == 255 && w[1] == 255 && w[2] == 255) {
        ++x;  // left alone
        continue;
      }
      if (std::memcmp(b, w, 3) != 0) return std::nullopt;  // blended with the background
      // Paint on the scratch edge may have been cut off there, so callers must leave a free pixel
      // all round.
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return std::nullopt;
      const int32_t start = x;
      while (x < width && std::memcmp(black + 3 * x, white + 3 * x, 3) == 0) ++x;
      if (x == width) return std::nullopt;
      const auto offset = static_cast<uint32_t>(stamp.pixels_.size());
      stamp.pixels_.insert(stamp.pixels_.end(), black + 3 * start, black + 3 * x);
      // With the anchor at (5, 5), pixels 7 to 9 of row 6 become row 1, column 2, length 3; offset
      // counts bytes.
      stamp.runs_.push_back(Run{y - anchor.y(), start - anchor.x(), x - start, offset});
      left = std::min(left, start);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (!stamp.runs_.empty()) {
    stamp.bounds_ =
        Rect{left - anchor.x(), top - anchor.y(), right - anchor.x(), bottom - anchor.y()};
  }
  stamp.runs_.shrink_to_fit();
  stamp.pixels_.shrink_to_fit();
  return stamp;
}

void PixelStamp::Blit(const PixelView& target, int32_t x, int32_t y) const {
  if (target.empty() || runs_.empty()) return;
  // Whole stamps beyond the memory are common (marks of points off the frame).
  const int64_t left = int64_t{x} + bounds_.left, right = int64_t{x} + bounds_.right;
  const int64_t top = int64_t{y} + bounds_.top, bottom = int64_t{y} + bounds_.bottom;
  if (right <= 0 || bottom <= 0 || left >= target.width || top >= target.height) return;
  for (const Run& run : runs_) {
    const int64_t row = int64_t{y} + run.row;
    if (row < 0 || row >= target.height) continue;
    int64_t from = int64_t{x} + run.column;
    int64_t to = from + run.length;
    // A run from -1 to 2 skips one pixel: its source starts 3 bytes later and two pixels land at
    // column 0.
    const int64_t skipped = from < 0 ? -from : 0;
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, target.width);
    if (from >= to) continue;
    std::memcpy(target.bits + row * target.stride + from * 3,
                pixels_.data() + run.offset + skipped * 3, static_cast<size_t>(to - from) * 3);
  }
}
