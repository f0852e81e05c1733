// Bitmaps come from any folder the user points the map catalogue or the file dialog at.
#include <cstddef>
#include <cstdint>
#include <span>

#include "maps/BmpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  BmpReader::Size picture;
  if (!BmpReader::ReadSize(bytes, picture)) {
    DibSurface surface;
    return BmpReader::Decode(bytes, surface) ? 1 : 0;  // must refuse as ReadSize did
  }
  // Large RLE pictures can come from tiny inputs; they only cost memory, not coverage.
  if (static_cast<int64_t>(picture.width) * picture.height > (int64_t{1} << 22)) return 0;
  DibSurface surface;
  if (BmpReader::Decode(bytes, surface)) {
    volatile uint8_t sink = surface.bits()[surface.stride() * (surface.height() - 1)];
    (void)sink;
  }
  return 0;
}
