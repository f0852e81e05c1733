/*
 * Turns a path, or a format with an input, into a size, a decoded surface or a verdict on the
 * picture. The path overloads derive the format from the name, wrap the path in a PictureInput and
 * hand over to the overloads that take a format. Those look up the entry in the constant table and
 * call the reader's functions through it. The loads differ in what they do with the surface:
 * Decode makes a new one, DecodeInto keeps what is there, and DecodeOver leaves nothing of the
 * former contents.
 */
#include "maps/PictureReader.h"

#include <vector>

#include "base/Text.h"
#include "maps/BmpReader.h"
#include "maps/JpegReader.h"
#include "maps/PngReader.h"

namespace {

// The formats, in the order their extensions are listed to the user.
constexpr PictureFormatEntry kFormats[] = {
    {.format = PictureFormat::Bmp,
     .extensions = {".bmp"},
     .readSize = BmpReader::ReadSize,
     .check = BmpReader::Check,
     .decodeInto = BmpReader::DecodeInto,
     .decodeOver = BmpReader::DecodeOver},
    // Decoding these costs many times a clear of the surface: no need to find what they skip.
    {.format = PictureFormat::Png,
     .extensions = {".png"},
     .readSize = PngReader::ReadSize,
     .check = PngReader::Check,
     .decodeInto = PngReader::DecodeInto},
    {.format = PictureFormat::Jpeg,
     .extensions = {".jpg", ".jpeg"},
     .readSize = JpegReader::ReadSize,
     .check = JpegReader::Check,
     .decodeInto = JpegReader::DecodeInto},
};

// Returns false in every case, so that a caller can set the text and give up in one statement; a
// null error just drops the text.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The names the formats take, as a user reads them: ".bmp, .png, .jpg or .jpeg".
std::string ExtensionList() {
  // Gathered before joining, because the word before a name depends on whether it is the last:
  // with four names, i = 1 and 2 get a comma and i = 3 gets " or ".
  std::vector<std::string_view> names;
  for (const PictureFormatEntry& entry : kFormats) {
    for (std::string_view extension : entry.extensions) {
      if (!extension.empty()) names.push_back(extension);
    }
  }
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// The format's entry; nullptr, with error set, for None.
const PictureFormatEntry* EntryFor(PictureFormat format, const PictureInput& input,
                                   std::string* error) {
  for (const PictureFormatEntry& entry : kFormats) {
    if (entry.format == format) return &entry;
  }
  // No table entry has the format None, so a name of an unknown kind ends up here. For a file the
  // text lists the accepted extensions; bytes have no name to blame.
  Fail(error, input.IsFile() ? "not a map picture (" + ExtensionList() + "): " + input.path()
                             : "no picture format given");
  return nullptr;
}

// DecodeOver but for its clear on failure.
bool WriteOver(const PictureFormatEntry* entry, const PictureInput& input, DibSurface& surface,
               std::string* error) {
  // EntryFor has already set the error text by now, so it is not overwritten here.
  if (!entry) return false;
  if (!surface.IsValid()) return Fail(error, "no surface to decode into");
  if (entry->decodeOver) return entry->decodeOver(input, surface, error);
  // The clear has to come first: decodeInto leaves untouched whatever the picture does not cover,
  // and old pixels would show there.
  surface.Clear();
  return entry->decodeInto(input, surface, error);
}

}  // namespace

std::span<const PictureFormatEntry> PictureFormats() { return kFormats; }

PictureFormat PictureFormatOf(std::string_view name) {
  for (const PictureFormatEntry& entry : kFormats) {
    for (std::string_view extension : entry.extensions) {
      if (!extension.empty() && HasExtension(name, extension)) return entry.format;
    }
  }
  return PictureFormat::None;
}

// An empty extension fills an unused place in an entry; without the skip it would yield a bare
// "*", which matches every file.
std::string PictureNamePatterns() {
  std::string patterns;
  for (const PictureFormatEntry& entry : kFormats) {
    for (std::string_view extension : entry.extensions) {
      if (extension.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += "*";
      patterns += extension;
    }
  }
  return patterns;
}

bool PictureReader::ReadSize(const std::string& path, Size& size, std::string* error) {
  // The name only picks the reader; whether the content fits that format is found out by the
  // reader itself.
  return ReadSize(PictureFormatOf(path), PictureInput::File(path), size, error);
}

bool PictureReader::Load(const std::string& path, DibSurface& surface, std::string* error) {
  return Decode(PictureFormatOf(path), PictureInput::File(path), surface, error);
}

bool PictureReader::LoadInto(const std::string& path, DibSurface& surface, std::string* error) {
  return DecodeInto(PictureFormatOf(path), PictureInput::File(path), surface, error);
}

bool PictureReader::LoadOver(const std::string& path, DibSurface& surface, std::string* error) {
  return DecodeOver(PictureFormatOf(path), PictureInput::File(path), surface, error);
}

bool PictureReader::Check(const std::string& path, std::string* error) {
  return Check(PictureFormatOf(path), PictureInput::File(path), error);
}

bool PictureReader::ReadSize(PictureFormat format, const PictureInput& input, Size& size,
                             std::string* error) {
  const PictureFormatEntry* entry = EntryFor(format, input, error);
  return entry && entry->readSize(input, size, error);
}

bool PictureReader::Decode(PictureFormat format, const PictureInput& input, DibSurface& surface,
                           std::string* error) {
  // Released before anything can fail, so that each early return leaves the surface empty, and
  // before Create, so that the old and the new picture need not fit in memory together.
  surface.Release();
  const PictureFormatEntry* entry = EntryFor(format, input, error);
  Size size;
  if (!entry || !entry->readSize(input, size, error)) return false;
  if (!surface.Create(size.width, size.height)) {
    // The size in the text is the one the headers claim, for example "not enough memory for a
    // 20000 x 15000 picture".
    return Fail(error, "not enough memory for a " + std::to_string(size.width) + " x " +
                           std::to_string(size.height) + " picture");
  }
  if (entry->decodeInto(input, surface, error)) return true;
  // A decode that breaks off midway may have filled part of the surface; it is given up rather
  // than handed out half done.
  surface.Release();
  return false;
}

bool PictureReader::DecodeInto(PictureFormat format, const PictureInput& input, DibSurface& surface,
                               std::string* error) {
  const PictureFormatEntry* entry = EntryFor(format, input, error);
  if (!entry) return false;
  // Unlike Decode, this makes no surface of its own, so the caller must have created one. A failed
  // decode is passed on without clearing.
  if (!surface.IsValid()) return Fail(error, "no surface to decode into");
  return entry->decodeInto(input, surface, error);
}

bool PictureReader::DecodeOver(PictureFormat format, const PictureInput& input, DibSurface& surface,
                               std::string* error) {
  // The clear sits outside WriteOver so that one line covers all its ways to fail, from an unknown
  // format to a decoder that stops halfway.
  const bool ok = WriteOver(EntryFor(format, input, error), input, surface, error);
  if (!ok) surface.Clear();  // nothing of what the surface held may show
  return ok;
}

bool PictureReader::Check(PictureFormat format, const PictureInput& input, std::string* error) {
  const PictureFormatEntry* entry = EntryFor(format, input, error);
  // An unknown format counts as a failed check, with the error set by EntryFor; the reader is not
  // called then.
  return entry && entry->check(input, error);
}
