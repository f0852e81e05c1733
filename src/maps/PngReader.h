#pragma once

#include <string>

#include "maps/DibSurface.h"
#include "maps/PictureInput.h"

// Reads PNG pictures (".png") into a 24-bit DibSurface with libpng: every colour type and
// bit depth, palettes with or without transparency, interlaced or not. Alpha is ignored (as
// for bitmaps); 16-bit samples are scaled to 8 bits. Pictures of more than 2^31 bytes of
// surface memory and damaged files (bad checksums of the header or data, data that ends
// early) are refused with a short error text.
//
// The PNG format's own steps; PictureReader makes the loads of them (see there).
class PngReader {
 public:
  // Reads only the chunks before the image data: the picture's size without decoding it.
  static bool ReadSize(const PictureInput& input, PictureSize& size, std::string* error);

  // Whether the file decodes: its headers read, its chunks follow one another to the end
  // marker with every checksum right, and the image data inflates to every row, each with a
  // filter type the decoder knows. Reads every byte and inflates the data but converts no
  // pixel, so it costs less than a load and needs no surface.
  static bool Check(const PictureInput& input, std::string* error);

  // Decodes into a surface made beforehand, of any size: the picture's top-left part that
  // fits is written, the rest of the surface is left as it was. The rows below the surface
  // are still decoded, so the whole file is checked all the same.
  static bool DecodeInto(const PictureInput& input, DibSurface& surface, std::string* error);
};
