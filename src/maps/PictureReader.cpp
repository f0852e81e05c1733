/*
 * Routes each request about a map picture to the bitmap, PNG or JPEG reader and holds no state of
 * its own. Calls with a path get their format from PictureFormatOf, calls with bytes are told it
 * by the caller; from there both take the same kind of switch. PictureFormat::None ends in Refuse,
 * which writes the error text. On such a refusal Load and Decode empty the surface, LoadInto and
 * DecodeInto leave it alone, and LoadOver blackens it.
 */
#include "maps/PictureReader.h"

#include <array>

#include "maps/JpegReader.h"
#include "maps/PngReader.h"

namespace {

struct Extension {
  std::string_view text;
  PictureFormat format;
};
// The texts must be in lower case, since EndsWithIgnoringCase folds the name but not these. None
// of them is the tail of another, so their order does not matter.
constexpr std::array<Extension, 4> kExtensions{{{".bmp", PictureFormat::Bmp},
                                                {".png", PictureFormat::Png},
                                                {".jpg", PictureFormat::Jpeg},
                                                {".jpeg", PictureFormat::Jpeg}}};

bool EndsWithIgnoringCase(std::string_view name, std::string_view lowerTail) {
  // Without this the subtraction below would wrap around for a name shorter than the tail, and
  // substr would throw.
  if (name.size() < lowerTail.size()) return false;
  const std::string_view tail = name.substr(name.size() - lowerTail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerTail[i]) return false;
  }
  return true;
}

bool Refuse(const std::string& path, std::string* error) {
  if (error) *error = "not a map picture (.bmp, .png, .jpg or .jpeg): " + path;
  return false;
}

bool Refuse(std::string* error) {
  if (error) *error = "no picture format given";
  return false;
}

// A one-pixel surface: the bitmap reader checks the whole file while writing almost nothing.
bool CheckBmp(std::span<const uint8_t> bytes, std::string* error) {
  DibSurface pixel;
  if (!pixel.Create(1, 1)) {
    if (error) *error = "not enough memory";
    return false;
  }
  return BmpReader::DecodeInto(bytes, pixel, error);
}

bool CheckBmp(const std::string& path, std::string* error) {
  DibSurface pixel;
  if (!pixel.Create(1, 1)) {
    if (error) *error = "not enough memory";
    return false;
  }
  return BmpReader::LoadInto(path, pixel, error);
}

}  // namespace

PictureFormat PictureFormatOf(std::string_view name) {
  // Folders are cut off first so that they do not count: "maps/.png" leaves ".png", 4 characters
  // against an extension of 4, and gives None, though the whole path is longer. A path ending in
  // "/" leaves an empty name and gives None too.
  const size_t slash = name.find_last_of('/');
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  for (const Extension& extension : kExtensions) {
    // A name before the extension: ".png" alone names no picture.
    if (file.size() > extension.text.size() && EndsWithIgnoringCase(file, extension.text)) {
      return extension.format;
    }
  }
  return PictureFormat::None;
}

bool PictureReader::ReadSize(const std::string& path, Size& size, std::string* error) {
  switch (PictureFormatOf(path)) {
    case PictureFormat::Bmp:
      return BmpReader::ReadSize(path, size, error);
    case PictureFormat::Png:
      return PngReader::ReadSize(path, size, error);
    case PictureFormat::Jpeg:
      return JpegReader::ReadSize(path, size, error);
    case PictureFormat::None:
      break;
  }
  return Refuse(path, error);
}

bool PictureReader::Load(const std::string& path, DibSurface& surface, std::string* error) {
  switch (PictureFormatOf(path)) {
    case PictureFormat::Bmp:
      return BmpReader::Load(path, surface, error);
    case PictureFormat::Png:
      return PngReader::Load(path, surface, error);
    case PictureFormat::Jpeg:
      return JpegReader::Load(path, surface, error);
    case PictureFormat::None:
      break;
  }
  // No reader is called for this name, so the previous picture must be dropped here to keep the
  // promise of an empty surface on failure.
  surface.Release();
  return Refuse(path, error);
}

bool PictureReader::LoadInto(const std::string& path, DibSurface& surface, std::string* error) {
  switch (PictureFormatOf(path)) {
    case PictureFormat::Bmp:
      return BmpReader::LoadInto(path, surface, error);
    case PictureFormat::Png:
      return PngReader::LoadInto(path, surface, error);
    case PictureFormat::Jpeg:
      return JpegReader::LoadInto(path, surface, error);
    case PictureFormat::None:
      break;
  }
  return Refuse(path, error);
}

bool PictureReader::LoadOver(const std::string& path, DibSurface& surface, std::string* error) {
  const PictureFormat format = PictureFormatOf(path);
  if (format == PictureFormat::Bmp) return BmpReader::LoadOver(path, surface, error);
  // Decoding these costs many times a clear of the surface: no need to find what they skip.
  surface.Clear();
  // A PNG smaller than the surface writes just its own part: with 100 columns on a surface of 300,
  // the other 200 stay black from the clear above. LoadInto derives the format from the same path
  // again and so arrives at the same answer.
  const bool ok =
      format != PictureFormat::None ? LoadInto(path, surface, error) : Refuse(path, error);
  // A decoder may fail after it has written rows, as the PNG reader does when the file ends early,
  // so the partial picture is wiped as well.
  if (!ok) surface.Clear();
  return ok;
}

bool PictureReader::Check(const std::string& path, std::string* error) {
  switch (PictureFormatOf(path)) {
    case PictureFormat::Bmp:
      return CheckBmp(path, error);
    case PictureFormat::Png:
      return PngReader::Check(path, error);
    case PictureFormat::Jpeg:
      return JpegReader::Check(path, error);
    case PictureFormat::None:
      break;
  }
  return Refuse(path, error);
}

bool PictureReader::ReadSize(PictureFormat format, std::span<const uint8_t> bytes, Size& size,
                             std::string* error) {
  switch (format) {
    case PictureFormat::Bmp:
      return BmpReader::ReadSize(bytes, size, error);
    case PictureFormat::Png:
      return PngReader::ReadSize(bytes, size, error);
    case PictureFormat::Jpeg:
      return JpegReader::ReadSize(bytes, size, error);
    case PictureFormat::None:
      break;
  }
  return Refuse(error);
}

bool PictureReader::Decode(PictureFormat format, std::span<const uint8_t> bytes,
                           DibSurface& surface, std::string* error) {
  switch (format) {
    case PictureFormat::Bmp:
      return BmpReader::Decode(bytes, surface, error);
    case PictureFormat::Png:
      return PngReader::Decode(bytes, surface, error);
    case PictureFormat::Jpeg:
      return JpegReader::Decode(bytes, surface, error);
    case PictureFormat::None:
      break;
  }
  // Keeps the same promise as Load when the format is None: no old pixels remain.
  surface.Release();
  return Refuse(error);
}

bool PictureReader::DecodeInto(PictureFormat format, std::span<const uint8_t> bytes,
                               DibSurface& surface, std::string* error) {
  switch (format) {
    case PictureFormat::Bmp:
      return BmpReader::DecodeInto(bytes, surface, error);
    case PictureFormat::Png:
      return PngReader::DecodeInto(bytes, surface, error);
    case PictureFormat::Jpeg:
      return JpegReader::DecodeInto(bytes, surface, error);
    case PictureFormat::None:
      break;
  }
  return Refuse(error);
}

// The caller supplies no surface: the bitmap case makes its own in CheckBmp, and can therefore
// also fail for lack of memory.
bool PictureReader::Check(PictureFormat format, std::span<const uint8_t> bytes,
                          std::string* error) {
  switch (format) {
    case PictureFormat::Bmp:
      return CheckBmp(bytes, error);
    case PictureFormat::Png:
      return PngReader::Check(bytes, error);
    case PictureFormat::Jpeg:
      return JpegReader::Check(bytes, error);
    case PictureFormat::None:
      break;
  }
  return Refuse(error);
}
