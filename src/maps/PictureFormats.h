#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "maps/DibSurface.h"
#include "maps/PictureInput.h"

// The map pictures the program takes, by the extension of their name (any case): ".bmp"
// (BmpReader), ".png" (PngReader), ".jpg" and ".jpeg" (JpegReader). Each picture has its
// calibration file beside it, named as for bitmaps: the picture's name + ".fix".
enum class PictureFormat { None, Bmp, Png, Jpeg };

// What one format supplies: its names and its own steps, each on a file or on bytes alike.
// PictureReader makes every load of these, the same for all formats. A new format is one
// entry of the table (PictureFormats.cpp) and a reader with these functions.
struct PictureFormatEntry {
  PictureFormat format;
  std::array<std::string_view, 2> extensions;  // lower case, dot first; "" for none
  // The size from the headers alone.
  bool (*readSize)(const PictureInput& input, PictureSize& size, std::string* error);
  // Whether the whole picture decodes, without a surface of its size.
  bool (*check)(const PictureInput& input, std::string* error);
  // Into a surface of any size: the top-left part that fits, the rest left as it was; the
  // whole file is read all the same.
  bool (*decodeInto)(const PictureInput& input, DibSurface& surface, std::string* error);
  // As decodeInto, writing every byte of a surface that may hold anything (black where the
  // picture does not cover it), for a format that does that more cheaply than a clear of the
  // surface first; nullptr: the surface is cleared, then decodeInto.
  bool (*decodeOver)(const PictureInput& input, DibSurface& surface, std::string* error);
};

// Every format, in the order their extensions are listed to the user.
std::span<const PictureFormatEntry> PictureFormats();
// The entry of a format; nullptr for None.
const PictureFormatEntry* PictureFormatEntryOf(PictureFormat format);

// The format a file name says; None for any other name, and for a bare extension (".png").
PictureFormat PictureFormatOf(std::string_view name);
inline bool IsMapPicture(std::string_view name) {
  return PictureFormatOf(name) != PictureFormat::None;
}
