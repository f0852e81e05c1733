#pragma once

#include <string>

#include "maps/DibSurface.h"
#include "maps/PictureInput.h"

// Reads Windows bitmap files (".bmp") into a 24-bit DibSurface: 1, 2, 4 and 8 bits with a
// palette, RLE8 and RLE4 (with delta and end-of-bitmap codes), 16 and 32 bits with or
// without bit fields, 24 bits; rows bottom-up or top-down; the OS/2 1.x core header and the
// info, V2, V3, V4 and V5 headers. Anything else is refused with a short error text: the
// reader never reads outside the file, never loops without progress, and refuses pictures
// of more than 2^31 bytes of surface memory.
//
// Pixels an RLE picture skips (delta codes, early line or bitmap ends) stay black; palette
// indexes beyond the palette are black. Alpha is ignored.
//
// The bitmap format's own steps; PictureReader makes the loads of them (see there).
class BmpReader {
 public:
  // Reads only the headers (and, for uncompressed pictures, checks the file holds all the
  // rows): the picture's size without decoding it.
  static bool ReadSize(const PictureInput& input, PictureSize& size, std::string* error);

  // Decodes the whole file into a one-pixel surface: every byte is checked while almost
  // nothing is written.
  static bool Check(const PictureInput& input, std::string* error);

  // Decodes into a surface (made beforehand, of any size): the picture's top-left part that
  // fits is written (a map too large for memory is shown cropped), the rest of the surface
  // is left as it was. The whole file is checked all the same. On failure the surface keeps
  // its size with the rows decoded so far.
  static bool DecodeInto(const PictureInput& input, DibSurface& surface, std::string* error);

  // As DecodeInto, for a surface whose bytes may hold anything (the memory of the previous
  // map): on success every byte is written, the picture's part as DecodeInto writes it and
  // black elsewhere (beyond the picture, pixels a compressed picture skips, row padding). An
  // uncompressed picture at least as large as the surface writes every byte itself, so the
  // large map's load pays no clear first.
  static bool DecodeOver(const PictureInput& input, DibSurface& surface, std::string* error);
};
