#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "maps/BmpReader.h"
#include "maps/DibSurface.h"

// The map pictures the program takes, by the extension of their name (any case): ".bmp"
// (BmpReader), ".png" (PngReader), ".jpg" and ".jpeg" (JpegReader). Each picture has its
// calibration file beside it, named as for bitmaps: the picture's name + ".fix".
enum class PictureFormat { None, Bmp, Png, Jpeg };

// The format a file name says; None for any other name, and for a bare extension (".png").
PictureFormat PictureFormatOf(std::string_view name);
inline bool IsMapPicture(std::string_view name) {
  return PictureFormatOf(name) != PictureFormat::None;
}

// One reader for every map picture, dispatching by extension. A name of any other kind is
// refused with an error text saying which names are taken; otherwise each call is the
// format's reader's own (see BmpReader for the meaning of each).
class PictureReader {
 public:
  using Size = BmpReader::Size;

  // The size from the headers alone.
  static bool ReadSize(const std::string& path, Size& size, std::string* error = nullptr);
  // Into a new surface of the picture's size; the surface is empty on failure.
  static bool Load(const std::string& path, DibSurface& surface, std::string* error = nullptr);
  // Into a surface made beforehand: the top-left part that fits (a map cut to the memory).
  static bool LoadInto(const std::string& path, DibSurface& surface, std::string* error = nullptr);
  // Into a surface whose bytes may hold anything (the previous map's memory): every byte is
  // written, black where the picture does not cover it; all black on failure.
  static bool LoadOver(const std::string& path, DibSurface& surface, std::string* error = nullptr);
  // Whether the whole picture decodes, without making a surface for it (the catalogue's
  // test that a map it offers can be loaded). Bitmaps go into a one-pixel surface, JPEG
  // pictures are decoded at an eighth of their size, PNG pictures have their chunks'
  // checksums checked.
  static bool Check(const std::string& path, std::string* error = nullptr);

  // The same on bytes in memory, in the format given (fuzz targets and tests).
  static bool ReadSize(PictureFormat format, std::span<const uint8_t> bytes, Size& size,
                       std::string* error = nullptr);
  static bool Decode(PictureFormat format, std::span<const uint8_t> bytes, DibSurface& surface,
                     std::string* error = nullptr);
  static bool DecodeInto(PictureFormat format, std::span<const uint8_t> bytes, DibSurface& surface,
                         std::string* error = nullptr);
  static bool Check(PictureFormat format, std::span<const uint8_t> bytes,
                    std::string* error = nullptr);
};
