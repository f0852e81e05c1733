#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "maps/BmpReader.h"
#include "maps/DibSurface.h"

// Reads JPEG pictures (".jpg", ".jpeg") into a 24-bit DibSurface with libjpeg-turbo: baseline
// and progressive, greyscale and colour (YCbCr, RGB). CMYK pictures, pictures of more than
// 2^31 bytes of surface memory and damaged files are refused with a short error text. A file
// that ends early or whose data breaks off is damaged: its missing part would show as grey.
//
// The same shape as BmpReader: the size from the headers alone, a load into a new surface,
// a load into a surface made beforehand (cropped), and a check of the whole file.
class JpegReader {
 public:
  using Size = BmpReader::Size;

  // Reads only the headers (up to the first scan): the picture's size without decoding it.
  static bool ReadSize(const std::string& path, Size& size, std::string* error = nullptr);
  static bool ReadSize(std::span<const uint8_t> bytes, Size& size, std::string* error = nullptr);

  // Decodes the picture into surface (created at the picture's size). On failure the
  // surface is left empty and error says why.
  static bool Load(const std::string& path, DibSurface& surface, std::string* error = nullptr);
  static bool Decode(std::span<const uint8_t> bytes, DibSurface& surface,
                     std::string* error = nullptr);

  // Decodes into a surface made beforehand, of any size: the picture's top-left part that
  // fits is written, the rest of the surface is left as it was. The rows below the surface
  // are still read (without being converted), so the whole file is checked all the same.
  static bool LoadInto(const std::string& path, DibSurface& surface, std::string* error = nullptr);
  static bool DecodeInto(std::span<const uint8_t> bytes, DibSurface& surface,
                         std::string* error = nullptr);

  // Reads the whole file without a surface, at an eighth of its size (the decoder then
  // skips most of its work but still reads every byte of the data): true when a load would
  // succeed, as far as the file can tell.
  static bool Check(const std::string& path, std::string* error = nullptr);
  static bool Check(std::span<const uint8_t> bytes, std::string* error = nullptr);
};
