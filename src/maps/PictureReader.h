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
// PictureReader below makes every load of these, the same for all formats. A new format is one
// entry of the table (PictureReader.cpp) and a reader with these functions.
struct PictureFormatEntry {
  PictureFormat format;
  std::array<std::string_view, 2> extensions;  // lower case, dot first; unused ones empty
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
  bool (*decodeOver)(const PictureInput& input, DibSurface& surface, std::string* error) = nullptr;
};

// Every format of the table, in the order their extensions are listed to the user.
std::span<const PictureFormatEntry> PictureFormats();

// The names of every format as a file chooser's patterns: "*.bmp *.png *.jpg *.jpeg".
std::string PictureNamePatterns();

// The format a file name says; None for any other name, and for a bare extension (".png").
PictureFormat PictureFormatOf(std::string_view name);
inline bool IsMapPicture(std::string_view name) {
  return PictureFormatOf(name) != PictureFormat::None;
}

// One reader for every map picture. Given a path, it takes the format the name's extension
// says, and refuses a name of any other kind with an error text saying which names are
// taken; otherwise the format is given, with a file of any name or bytes in memory. Every
// load is made here of the formats' own steps (PictureFormatEntry), so that each works alike
// for every format.
class PictureReader {
 public:
  using Size = PictureSize;

  // The size from the headers alone.
  static bool ReadSize(const std::string& path, Size& size, std::string* error = nullptr);
  // Into a new surface of the picture's size; the surface is empty on failure.
  static bool Load(const std::string& path, DibSurface& surface, std::string* error = nullptr);
  // Into a surface made beforehand, of any size: the picture's top-left part that fits (a
  // map cut to the memory there is), the rest of the surface left as it was. The whole file
  // is checked all the same; on failure the surface keeps its size, holding what was decoded
  // so far.
  static bool LoadInto(const std::string& path, DibSurface& surface, std::string* error = nullptr);
  // Into a surface whose bytes may hold anything (the previous map's memory): every byte is
  // written, black where the picture does not cover it; all black on failure.
  static bool LoadOver(const std::string& path, DibSurface& surface, std::string* error = nullptr);
  // Whether the whole picture decodes, without making a surface for it (the catalogue's
  // test that a map it offers can be loaded). Bitmaps go into a one-pixel surface, JPEG
  // pictures are decoded at an eighth of their size, PNG pictures have their chunks'
  // checksums checked and their image data inflated.
  static bool Check(const std::string& path, std::string* error = nullptr);

  // The same in the format given, on a file (PictureInput::File) or on bytes in memory (fuzz
  // targets and tests). Decode is Load's counterpart, DecodeInto LoadInto's, DecodeOver
  // LoadOver's.
  static bool ReadSize(PictureFormat format, const PictureInput& input, Size& size,
                       std::string* error = nullptr);
  static bool Decode(PictureFormat format, const PictureInput& input, DibSurface& surface,
                     std::string* error = nullptr);
  static bool DecodeInto(PictureFormat format, const PictureInput& input, DibSurface& surface,
                         std::string* error = nullptr);
  static bool DecodeOver(PictureFormat format, const PictureInput& input, DibSurface& surface,
                         std::string* error = nullptr);
  static bool Check(PictureFormat format, const PictureInput& input, std::string* error = nullptr);
};
