/*
 * Holds the constant table that ties each picture format to its extensions and its reader's
 * functions, and the lookups over it. A file name leads to a format through PictureFormatOf, and a
 * format to its functions through PictureFormatEntryOf. Nothing here opens a file: the name alone
 * decides.
 */
#include "maps/PictureFormats.h"

#include "maps/BmpReader.h"
#include "maps/JpegReader.h"
#include "maps/PngReader.h"

namespace {

constexpr PictureFormatEntry kFormats[] = {
    {PictureFormat::Bmp,
     {".bmp", ""},
     BmpReader::ReadSize,
     BmpReader::Check,
     BmpReader::DecodeInto,
     BmpReader::DecodeOver},
    // Decoding these costs many times a clear of the surface: no need to find what they skip.
    {PictureFormat::Png,
     {".png", ""},
     PngReader::ReadSize,
     PngReader::Check,
     PngReader::DecodeInto,
     nullptr},
    {PictureFormat::Jpeg,
     {".jpg", ".jpeg"},
     JpegReader::ReadSize,
     JpegReader::Check,
     JpegReader::DecodeInto,
     nullptr},
};

// Folds only A to Z, and only in the name, so lowerTail must already be lower case.
bool EndsWithIgnoringCase(std::string_view name, std::string_view lowerTail) {
  if (name.size() < lowerTail.size()) return false;
  const std::string_view tail = name.substr(name.size() - lowerTail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerTail[i]) return false;
  }
  return true;
}

}  // namespace

std::span<const PictureFormatEntry> PictureFormats() { return kFormats; }

const PictureFormatEntry* PictureFormatEntryOf(PictureFormat format) {
  for (const PictureFormatEntry& entry : kFormats) {
    if (entry.format == format) return &entry;
  }
  return nullptr;
}

PictureFormat PictureFormatOf(std::string_view name) {
  // The folder part is cut off first, so that the length test sees the file name alone:
  // "maps/.png" leaves ".png", no longer than the extension, and gives None.
  const size_t slash = name.find_last_of('/');
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  for (const PictureFormatEntry& entry : kFormats) {
    for (std::string_view extension : entry.extensions) {
      // A name before the extension: ".png" alone names no picture.
      if (!extension.empty() && file.size() > extension.size() &&
          EndsWithIgnoringCase(file, extension)) {
        return entry.format;
      }
    }
  }
  return PictureFormat::None;
}
