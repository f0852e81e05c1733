/*
 * Turns drawings into horizontal runs of set pixels and copies those runs back at any position.
 * The captures scan an image row by row and hand each stretch of set pixels to AddRun, which
 * stores its bytes and widens the bounds. OfPair and the keyed captures give null rather than a
 * stamp they cannot vouch for, while OfImage takes whatever differs from its key. Blit uses the
 * bounds to drop a stamp or copy it unclipped, and otherwise depends on the runs standing in
 * rising row order.
 */
#include "render/PixelStamp.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Copies a run's bytes (a multiple of 3). Most runs of a glyph, a mark or a step are a few
// pixels: two overlapping fixed-size moves cost less than a loop or a call to memcpy.
inline void CopyRun(uint8_t* out, const uint8_t* in, size_t bytes) {
  // Copies N to 2N bytes as a head and a tail that may overlap. For 7 pixels, 21 bytes, N is 16:
  // the head covers bytes 0 to 15 and the tail 5 to 20. Fewer than N bytes would reach outside the
  // run, more than 2N would leave a gap.
  const auto pair = [&]<size_t N>() {
    uint8_t head[N], tail[N];
    std::memcpy(head, in, N);
    std::memcpy(tail, in + bytes - N, N);
    std::memcpy(out, head, N);
    std::memcpy(out + bytes - N, tail, N);
  };
  if (bytes > 256) {
    std::memcpy(out, in, bytes);
  } else if (bytes > 32) {
    // An opaque label's rows (its white box) and long strokes: 32-byte moves, the last one
    // overlapping the one before, in place of a call whose set-up costs more than the copy.
    size_t done = 0;
    // The strict comparison leaves 1 to 32 bytes for the tail. With 99 bytes the loop copies 0 to
    // 95 and the tail 67 to 98; with 96 it stops at 64 and the tail does the rest.
    for (; done + 32 < bytes; done += 32) std::memcpy(out + done, in + done, 32);
    uint8_t tail[32];
    std::memcpy(tail, in + bytes - 32, 32);
    std::memcpy(out + bytes - 32, tail, 32);
  } else if (bytes >= 16) {
    pair.template operator()<16>();
  } else if (bytes >= 8) {
    pair.template operator()<8>();
  } else if (bytes >= 4) {
    pair.template operator()<4>();
  } else {
    // As lengths are multiples of 3, only a single pixel (or nothing) gets here.
    for (size_t i = 0; i < bytes; ++i) out[i] = in[i];
  }
}

// Whether Words eight-byte words at b are all black and those at w all white.
template <int Words>
inline bool LeftAlone(const uint8_t* b, const uint8_t* w) {
  // One stray bit in any word spoils the OR or the AND, so a single test at the end answers for
  // all. Three words are 8 pixels and twelve are 32; the caller makes sure that many remain in the
  // row.
  uint64_t anyBlack = 0, allWhite = ~uint64_t{0};
  for (int i = 0; i < Words; ++i) {
    uint64_t black = 0, white = 0;
    std::memcpy(&black, b + 8 * i, 8);
    std::memcpy(&white, w + 8 * i, 8);
    anyBlack |= black;
    allWhite &= white;
  }
  return anyBlack == 0 && allWhite == ~uint64_t{0};
}

}  // namespace

void PixelStamp::Fill(const PixelView& target, uint8_t value) const {
  for (const Run& run : runs_) {
    // A run that sticks out on any side is skipped whole, not clipped as in Blit.
    if (run.row < 0 || run.row >= target.height || run.column < 0 ||
        run.column + run.length > target.width) {
      continue;  // a stamp of this picture lies inside it
    }
    std::memset(target.bits + static_cast<ptrdiff_t>(run.row) * target.stride + 3 * run.column,
                value, 3 * static_cast<size_t>(run.length));
  }
}

std::optional<PixelStamp> PixelStamp::OfPair(const ImageView& onBlack, const ImageView& onWhite,
                                             Point anchor) {
  if (onBlack.empty() || onWhite.empty() || onBlack.width != onWhite.width ||
      onBlack.height != onWhite.height) {
    return std::nullopt;
  }
  PixelStamp stamp;
  const int32_t width = onBlack.width, height = onBlack.height;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* black = onBlack.bits + static_cast<ptrdiff_t>(y) * onBlack.stride;
    const uint8_t* white = onWhite.bits + static_cast<ptrdiff_t>(y) * onWhite.stride;
    int32_t x = 0;
    while (x < width) {
      const uint8_t* b = black + 3 * x;
      const uint8_t* w = white + 3 * x;
      // Pixels left alone, as most of a large capture is: skipped 32 and 8 at a time.
      if (x + 32 <= width && LeftAlone<12>(b, w)) {
        x += 32;
        continue;
      }
      if (x + 8 <= width && LeftAlone<3>(b, w)) {
        x += 8;
        continue;
      }
      // A pixel drawn black or white is not mistaken for background: it has the same value in both
      // images, so it fails one half of this test.
      if (b[0] == 0 && b[1] == 0 && b[2] == 0 && w[0] == 255 && w[1] == 255 && w[2] == 255) {
        ++x;  // left alone
        continue;
      }
      if (std::memcmp(b, w, 3) != 0) return std::nullopt;  // blended with the background
      // A set pixel on the outermost rows or columns may belong to a drawing that was cut off
      // there, so the capture is refused.
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return std::nullopt;
      // The run ends at the first pixel that differs between the images; the next turn of the
      // outer loop decides whether that one was left alone or blended.
      const int32_t start = x;
      while (x < width && std::memcmp(black + 3 * x, white + 3 * x, 3) == 0) ++x;
      // The test above saw only the run's first pixel; this one catches a run that grew to the
      // right edge.
      if (x == width) return std::nullopt;
      // Positions are kept relative to the anchor and may be negative: with the anchor at (10,
      // 10), a run starting at (12, 9) is stored as column 2, row -1.
      stamp.AddRun(y - anchor.y, start - anchor.x, black + 3 * start, x - start);
    }
  }
  stamp.runs_.shrink_to_fit();
  stamp.pixels_.shrink_to_fit();
  // A drawing that set nothing gives a stamp without runs, not null, and Blit then does nothing.
  return stamp;
}

std::optional<PixelStamp> PixelStamp::OfKeyed(const ImageView& image, uint8_t key,
                                              std::span<const Colour> palette,
                                              std::span<const RowSpan> rows, bool& unlisted) {
  unlisted = false;
  // Here the spans are required; OfKeyedArea would take an empty list as whole rows.
  if (image.empty() || rows.size() != static_cast<size_t>(image.height)) return std::nullopt;
  return OfKeyedArea(image, key, palette, rows, Rect{0, 0, image.width, image.height}, unlisted);
}

std::optional<PixelStamp> PixelStamp::OfKeyedArea(const ImageView& image, uint8_t key,
                                                  std::span<const Colour> palette,
                                                  std::span<const RowSpan> rows, const Rect& area,
                                                  bool& unlisted) {
  // Cleared first, so that null with unlisted still false means an unusable input or a drawing at
  // the image's edge.
  unlisted = false;
  if (image.empty() || (!rows.empty() && rows.size() != static_cast<size_t>(image.height))) {
    return std::nullopt;
  }
  PixelStamp stamp;
  const int32_t width = image.width, height = image.height;
  const int32_t left = std::max(area.left, 0), right = std::min(area.right, width);
  // The key byte repeated eight times, so that one XOR compares eight bytes and leaves 0 only when
  // all match.
  const uint64_t keyWord = 0x0101010101010101ull * key;
  const auto allKey = [&](const uint8_t* p, int words) {
    uint64_t differs = 0;
    for (int i = 0; i < words; ++i) {
      uint64_t word = 0;
      std::memcpy(&word, p + 8 * i, 8);
      differs |= word ^ keyWord;
    }
    return differs == 0;
  };
  const auto isKey = [&](const uint8_t* p) { return p[0] == key && p[1] == key && p[2] == key; };
  // Runs are mostly of one colour: the last colour found is tried first.
  Colour lastListed = Rgb(key, key, key);
  // Asked only about pixels that are not the key, so the key colour lastListed starts with can
  // never pass as listed.
  const auto listed = [&](const uint8_t* p) {
    const Colour c = Rgb(p[2], p[1], p[0]);
    if (c == lastListed) return true;
    if (std::find(palette.begin(), palette.end(), c) == palette.end()) return false;
    lastListed = c;
    return true;
  };
  for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, height); ++y) {
    const uint8_t* row = image.bits + static_cast<ptrdiff_t>(y) * image.stride;
    const RowSpan span = rows.empty() ? RowSpan{0, width} : rows[static_cast<size_t>(y)];
    int32_t x = std::max(span.from, left);
    // Runs are looked for only where the row's span and the area overlap; a span with from >= to
    // gives no turn of the loop.
    const int32_t end = std::min(span.to, right);
    while (x < end) {
      const uint8_t* p = row + 3 * x;
      // Pixels left alone, as most of a large capture is: skipped 32 and 8 at a time.
      if (x + 32 <= end && allKey(p, 12)) {
        x += 32;
        continue;
      }
      if (x + 8 <= end && allKey(p, 3)) {
        x += 8;
        continue;
      }
      if (isKey(p)) {
        ++x;
        continue;
      }
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return std::nullopt;
      const int32_t start = x;
      // The run may go on past the span's end, up to the area's side: with a span ending at 20, a
      // run over columns 18 to 22 is kept whole. Each of its pixels must be in the palette.
      for (; x < right && !isKey(row + 3 * x); ++x) {
        if (!listed(row + 3 * x)) {
          unlisted = true;
          return std::nullopt;
        }
      }
      // True only if the area reaches the image's right edge; a run cut at an inner side stops at
      // a smaller x and is kept.
      if (x == width) return std::nullopt;
      // Rows and columns are the image's, not the area's, so tiles of one drawing are all copied
      // at the same (x, y).
      stamp.AddRun(y, start, row + 3 * start, x - start);
    }
  }
  stamp.runs_.shrink_to_fit();
  stamp.pixels_.shrink_to_fit();
  return stamp;
}

// The anchor is the image's top left. Nothing is refused at the edges, as the image is the whole
// picture and not a capture; an empty image gives an empty stamp.
PixelStamp PixelStamp::OfImage(const ImageView& image, int32_t width, int32_t height, Colour key) {
  PixelStamp stamp;
  if (image.empty()) return stamp;
  const uint8_t keyPixel[3] = {BlueOf(key), GreenOf(key), RedOf(key)};
  const int32_t w = std::min(width, image.width), h = std::min(height, image.height);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = image.bits + static_cast<ptrdiff_t>(y) * image.stride;
    int32_t x = 0;
    while (x < w) {
      if (std::memcmp(row + 3 * x, keyPixel, 3) == 0) {
        ++x;
        continue;
      }
      const int32_t start = x;
      while (x < w && std::memcmp(row + 3 * x, keyPixel, 3) != 0) ++x;
      stamp.AddRun(y, start, row + 3 * start, x - start);
    }
  }
  return stamp;
}

// Callers must add runs from top to bottom, since Blit's binary search and its early stop rely on
// that order.
void PixelStamp::AddRun(int32_t row, int32_t column, const uint8_t* pixels, int32_t length) {
  const auto offset = static_cast<uint32_t>(pixels_.size());
  pixels_.insert(pixels_.end(), pixels, pixels + 3 * static_cast<ptrdiff_t>(length));
  // The first run sets the bounds outright, so their starting value never counts.
  if (runs_.empty()) {
    bounds_ = Rect{column, row, column + length, row + 1};
  } else {
    bounds_.left = std::min(bounds_.left, column);
    bounds_.right = std::max(bounds_.right, column + length);
    bounds_.top = std::min(bounds_.top, row);
    bounds_.bottom = std::max(bounds_.bottom, row + 1);
  }
  runs_.push_back(Run{row, column, length, offset});
}

void PixelStamp::Blit(const PixelView& target, int32_t x, int32_t y) const {
  if (target.empty() || runs_.empty()) return;
  // Whole stamps beyond the memory are common (marks of points off the frame).
  const int64_t left = int64_t{x} + bounds_.left, right = int64_t{x} + bounds_.right;
  // Worked out in 64 bits, as a point far off the frame could overflow 32-bit sums.
  const int64_t top = int64_t{y} + bounds_.top, bottom = int64_t{y} + bounds_.bottom;
  if (right <= 0 || bottom <= 0 || left >= target.width || top >= target.height) return;
  if (left >= 0 && top >= 0 && right <= target.width && bottom <= target.height) {
    // Wholly inside, as nearly every stamp is: no run needs clipping.
    uint8_t* origin = target.bits + static_cast<ptrdiff_t>(y) * target.stride + 3 * int64_t{x};
    for (const Run& run : runs_) {
      uint8_t* out = origin + static_cast<ptrdiff_t>(run.row) * target.stride + 3 * run.column;
      const uint8_t* in = pixels_.data() + run.offset;
      CopyRun(out, in, static_cast<size_t>(run.length) * 3);
    }
    return;
  }
  // Finds the first run that is not above the memory: at y = -40, the first with row 40 or more.
  auto run = std::lower_bound(runs_.begin(), runs_.end(), -int64_t{y},
                              [](const Run& r, int64_t row) { return r.row < row; });
  for (; run != runs_.end(); ++run) {
    const int64_t row = int64_t{y} + run->row;
    // Rows only rise from here, so no later run can be inside.
    if (row >= target.height) break;
    int64_t from = int64_t{x} + run->column;
    int64_t to = from + run->length;
    // Pixels cut off at the left must be skipped in the source too. With x = -5, a run at column 3
    // of length 6 covers -2 to 3: two pixels are skipped and four copied from column 0.
    const int64_t skipped = from < 0 ? -from : 0;
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, target.width);
    if (from >= to) continue;
    uint8_t* out = target.bits + row * target.stride + from * 3;
    const uint8_t* in = pixels_.data() + run->offset + skipped * 3;
    CopyRun(out, in, static_cast<size_t>(to - from) * 3);
  }
}
