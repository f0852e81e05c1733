/*
 * Fills the top-left of a target row by row with three-byte pixels, taking what the source holds
 * and blackening the rest. Any part of target outside the block keeps its pixels.
 */
#include "render/BlockCopy.h"

#include <algorithm>
#include <cstring>

void BlockCopy(const PixelView& target, const ImageView& source, int32_t sourceX, int32_t sourceY,
               int32_t width, int32_t height) {
  if (target.empty()) return;
  const int32_t w = std::min(width, target.width);
  const int32_t h = std::min(height, target.height);
  if (w <= 0 || h <= 0) return;
  // Columns of the block that the source holds: [first, last) of the target row.
  const int64_t firstColumn = std::clamp<int64_t>(-static_cast<int64_t>(sourceX), 0, w);
  // With sourceX -2, source width 5 and w 10 the range is [2, 7): two black columns, five copied,
  // three black. The lower bound firstColumn keeps the range from turning negative when the block
  // lies wholly beside the source.
  const int64_t lastColumn =
      source.empty()
          ? firstColumn
          : std::clamp<int64_t>(static_cast<int64_t>(source.width) - sourceX, firstColumn, w);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = target.bits + static_cast<ptrdiff_t>(y) * target.stride;
    const int64_t sy = static_cast<int64_t>(sourceY) + y;
    if (source.empty() || sy < 0 || sy >= source.height || firstColumn >= lastColumn) {
      std::memset(row, 0, static_cast<size_t>(w) * 3);
      continue;
    }
    std::memset(row, 0, static_cast<size_t>(firstColumn) * 3);
    const uint8_t* from = source.bits + static_cast<ptrdiff_t>(sy) * source.stride +
                          (static_cast<int64_t>(sourceX) + firstColumn) * 3;
    std::memcpy(row + firstColumn * 3, from, static_cast<size_t>(lastColumn - firstColumn) * 3);
    std::memset(row + lastColumn * 3, 0, static_cast<size_t>(w - lastColumn) * 3);
  }
}
