#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "maps/BmpReader.h"
#include "maps/DibSurface.h"

// Reads PNG pictures (".png") into a 24-bit DibSurface with libpng: every colour type and
// bit depth, palettes with or without transparency, interlaced or not. Alpha is ignored (as
// for bitmaps); 16-bit samples are scaled to 8 bits. Pictures of more than 2^31 bytes of
// surface memory and damaged files (bad checksums of the header or data, data that ends
// early) are refused with a short error text.
//
// The same shape as BmpReader: the size from the headers alone, a load into a new surface,
// a load into a surface made beforehand (cropped), and a check of the whole file.
class PngReader {
 public:
  using Size = BmpReader::Size;

  // Reads only the chunks before the image data: the picture's size without decoding it.
  static bool ReadSize(const std::string& path, Size& size, std::string* error = nullptr);
  static bool ReadSize(std::span<const uint8_t> bytes, Size& size, std::string* error = nullptr);

  // Decodes the picture into surface (created at the picture's size). On failure the
  // surface is left empty and error says why.
  static bool Load(const std::string& path, DibSurface& surface, std::string* error = nullptr);
  static bool Decode(std::span<const uint8_t> bytes, DibSurface& surface,
                     std::string* error = nullptr);

  // Decodes into a surface made beforehand, of any size: the picture's top-left part that
  // fits is written, the rest of the surface is left as it was. The rows below the surface
  // are still decoded, so the whole file is checked all the same.
  static bool LoadInto(const std::string& path, DibSurface& surface, std::string* error = nullptr);
  static bool DecodeInto(std::span<const uint8_t> bytes, DibSurface& surface,
                         std::string* error = nullptr);

  // Whether the file is whole: its headers read, and its chunks follow one another to the
  // end marker with every checksum right. Reads every byte but decodes nothing, so it is
  // far cheaper than a load; a file it passes decodes unless its writer itself made
  // broken compressed data with right checksums.
  static bool Check(const std::string& path, std::string* error = nullptr);
  static bool Check(std::span<const uint8_t> bytes, std::string* error = nullptr);
};
