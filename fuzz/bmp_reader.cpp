// Bitmaps come from any folder the user points the map catalogue or the file dialog at.
#include <cstddef>
#include <cstdint>
#include <span>

#include "maps/PictureReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr PictureFormat kFormat = PictureFormat::Bmp;
  const std::span<const uint8_t> bytes(data, size);
  PictureReader::Size picture;
  if (!PictureReader::ReadSize(kFormat, bytes, picture)) {
    DibSurface surface;
    if (PictureReader::Decode(kFormat, bytes, surface))
      __builtin_trap();  // must refuse as ReadSize did
    return 0;
  }
  // Large RLE pictures can come from tiny inputs; they only cost memory, not coverage.
  if (static_cast<int64_t>(picture.width) * picture.height > (int64_t{1} << 22)) return 0;
  // Into a surface smaller than most pictures, as a map loader that had to shrink does.
  DibSurface cropped;
  cropped.Create(7, 5);
  const bool croppedOk = PictureReader::DecodeInto(kFormat, bytes, cropped);
  DibSurface surface;
  if (PictureReader::Decode(kFormat, bytes, surface) != croppedOk)
    __builtin_trap();  // same file, same verdict
  if (croppedOk) {
    volatile uint8_t sink = surface.bits()[surface.stride() * (surface.height() - 1)];
    (void)sink;
  }
  return 0;
}
