#pragma once

#include <string>

#include "maps/DibSurface.h"
#include "maps/PictureInput.h"

// Reads JPEG pictures (".jpg", ".jpeg") into a 24-bit DibSurface with libjpeg-turbo: baseline
// and progressive, greyscale and colour (YCbCr, RGB). CMYK pictures, pictures of more than
// 2^31 bytes of surface memory and damaged files are refused with a short error text. A file
// that ends early or whose data breaks off is damaged: its missing part would show as grey.
//
// The JPEG format's own steps; PictureReader makes the loads of them (see there).
class JpegReader {
 public:
  // Reads only the headers (up to the first scan): the picture's size without decoding it.
  static bool ReadSize(const PictureInput& input, PictureSize& size, std::string* error);

  // Reads the whole file without a surface, at an eighth of its size (the decoder then
  // skips most of its work but still reads every byte of the data): true when a load would
  // succeed, as far as the file can tell.
  static bool Check(const PictureInput& input, std::string* error);

  // Decodes into a surface made beforehand, of any size: the picture's top-left part that
  // fits is written, the rest of the surface is left as it was. The rows below the surface
  // are still read (without being converted), so the whole file is checked all the same.
  static bool DecodeInto(const PictureInput& input, DibSurface& surface, std::string* error);
};
