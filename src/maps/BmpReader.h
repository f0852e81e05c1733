#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "maps/DibSurface.h"

// Reads Windows bitmap files (".bmp") into a 24-bit DibSurface: 1, 2, 4 and 8 bits with a
// palette, RLE8 and RLE4 (with delta and end-of-bitmap codes), 16 and 32 bits with or
// without bit fields, 24 bits; rows bottom-up or top-down; the OS/2 1.x core header and the
// info, V2, V3, V4 and V5 headers. Anything else is refused with a short error text: the
// reader never reads outside the file, never loops without progress, and refuses pictures
// of more than 2^31 bytes of surface memory.
//
// Pixels an RLE picture skips (delta codes, early line or bitmap ends) stay black; palette
// indexes beyond the palette are black. Alpha is ignored.
class BmpReader {
 public:
  struct Size {
    int32_t width = 0;
    int32_t height = 0;
  };

  // Reads only the headers (and, for uncompressed pictures, checks the file holds all the
  // rows): the picture's size without decoding it.
  static bool ReadSize(const std::string& path, Size& size, std::string* error = nullptr);
  static bool ReadSize(std::span<const uint8_t> bytes, Size& size, std::string* error = nullptr);

  // Decodes the picture into surface (created at the picture's size). On failure the
  // surface is left empty and error says why.
  static bool Load(const std::string& path, DibSurface& surface, std::string* error = nullptr);
  static bool Decode(std::span<const uint8_t> bytes, DibSurface& surface,
                     std::string* error = nullptr);

  // Decodes into a surface made beforehand, of any size: the picture's top-left part that
  // fits is written (a map too large for memory is shown cropped), the rest of the surface
  // is left as it was. The whole file is checked all the same. On failure the surface keeps
  // its size with the rows decoded so far.
  static bool LoadInto(const std::string& path, DibSurface& surface, std::string* error = nullptr);
  static bool DecodeInto(std::span<const uint8_t> bytes, DibSurface& surface,
                         std::string* error = nullptr);

  // As LoadInto, for a surface whose bytes may hold anything (the memory of the previous
  // map): every byte is written, the picture's part as LoadInto writes it and black
  // elsewhere (beyond the picture, pixels a compressed picture skips, row padding). On
  // failure the whole surface is black, so nothing of what it held shows.
  static bool LoadOver(const std::string& path, DibSurface& surface, std::string* error = nullptr);
};
