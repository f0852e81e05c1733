/*
 * Converts the landmark table to and from its binary file image. Writing encodes the table in
 * memory and then replaces the file in one step. Reading loads the file, runs all records and
 * strings through one shared reader, and hands the table over only when everything parsed. The
 * fields carry no tags, so EncodeLandmarkFile and ReadRecord must keep the same order and widths.
 */
#include "data/LandmarkFile.h"

#include "base/Cp932.h"
#include "base/FileIo.h"

namespace {

// The first byte separates the forms: 0 to 100 is an older record, 101 the current one, and 102 to
// 255 is refused.
constexpr uint8_t kRecordMarker = 101;
constexpr uint8_t kOlderFormLimit = 100;  // a first byte up to this is visible itself

// A landmark file of 120 records with texts of a few hundred units is some 100 KB; a file of
// many megabytes is not a landmark file.
constexpr size_t kMaxFileBytes = size_t{64} << 20;

// 254 is written as FE, 255 as FF FF 00, and 65534 as FF FF FF FE FF 00 00. The u16 form stops
// before 0xFFFE because ReadLength takes that value as the wide marker.
void WriteLength(LittleEndianWriter& out, uint32_t length) {
  if (length < 0xFF) {
    out.U8(static_cast<uint8_t>(length));
  } else if (length < 0xFFFE) {
    out.U8(0xFF);
    out.U16(static_cast<uint16_t>(length));
  } else {
    out.U8(0xFF);
    out.U16(0xFFFF);
    out.U32(length);
  }
}

// The length that follows the first byte: one byte below 0xFF; else a u16; 0xFFFF
// announces a u32. Returns the u16 0xFFFE itself (the wide marker) when it finds it.
std::optional<uint32_t> ReadLength(LittleEndianReader& in, bool& wideMarker) {
  wideMarker = false;
  uint8_t first = in.U8();
  if (!in.ok()) return std::nullopt;
  if (first < 0xFF) return first;
  uint16_t word = in.U16();
  if (!in.ok()) return std::nullopt;
  // A string starting FF FE FF arrives here: FF as the first byte, then FE FF as the little-endian
  // word. The 0 returned is no length; the caller has to read the real one next.
  if (word == 0xFFFE) {
    wideMarker = true;
    return 0;
  }
  if (word < 0xFFFF) return word;
  uint32_t dword = in.U32();
  if (!in.ok()) return std::nullopt;
  return dword;
}

bool Fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

bool ReadRecord(LittleEndianReader& in, Landmark& slot, std::string* error) {
  uint8_t first = in.U8();
  bool older = first <= kOlderFormLimit;
  if (in.ok() && !older && first != kRecordMarker)
    return Fail(error, "unknown record form " + std::to_string(first));
  // Starting from the slot's own content is what lets an older record keep its spare text. The
  // slot itself is assigned only at the end, so a failed record leaves it alone.
  Landmark record = slot;
  record.visible = older ? first : in.U8();
  record.logMode = in.U8();
  record.type = in.U8();
  record.rearmMinutes = in.U8();
  record.latitude = in.F64();
  record.longitude = in.F64();
  record.range = in.F64();
  record.passCount = in.U16();
  record.displayBits = in.U8();
  record.reserved = in.U8();
  record.announced = in.I32();
  if (!in.ok()) return Fail(error, "file ends inside a record");
  std::optional<std::u16string> text = ReadArchiveString(in);
  // The name is read only after a good text, so an empty name stands for a failure of either.
  std::optional<std::u16string> name = text ? ReadArchiveString(in) : std::nullopt;
  if (!name) return Fail(error, "damaged text or name");
  record.text = std::move(*text);
  record.name = std::move(*name);
  record.lastPass = in.U32();
  if (!in.ok()) return Fail(error, "file ends inside a record");
  if (!older) {
    std::optional<std::u16string> spare = ReadArchiveString(in);
    if (!spare) return Fail(error, "damaged spare text");
    record.spare = std::move(*spare);
  }
  slot = std::move(record);
  return true;
}

}  // namespace

void WriteArchiveString(LittleEndianWriter& out, const std::u16string& text) {
  out.U8(0xFF);
  out.U16(0xFFFE);
  WriteLength(out, static_cast<uint32_t>(text.size()));
  for (char16_t c : text) out.U16(c);
}

std::optional<std::u16string> ReadArchiveString(LittleEndianReader& in) {
  bool wide = false;
  std::optional<uint32_t> length = ReadLength(in, wide);
  if (!length) return std::nullopt;
  if (wide) {
    bool again = false;
    length = ReadLength(in, again);
    // Skipping one byte more than remains, here and below, makes the reader fail on purpose, so
    // that callers testing ok() notice the damage too.
    if (!length || again) {
      in.Skip(in.remaining() + 1);  // a second marker is no length: the string is damaged
      return std::nullopt;
    }
    // Check the size against what is left before allocating anything.
    if (*length > in.remaining() / 2) {
      // Each unit takes two bytes. Halving the rest, rather than doubling the length, avoids a
      // 32-bit overflow: 0x80000000 doubled would be 0 and pass.
      in.Skip(in.remaining() + 1);
      return std::nullopt;
    }
    std::u16string text;
    text.reserve(*length);
    for (uint32_t i = 0; i < *length; ++i) text += static_cast<char16_t>(in.U16());
    return text;
  }
  // In the 8-bit form the length counts bytes, so it is compared with the rest directly. The text
  // can have fewer units, as CP932 uses two bytes for many characters.
  if (*length > in.remaining()) {
    in.Skip(in.remaining() + 1);
    return std::nullopt;
  }
  std::string bytes(*length, '\0');
  in.Bytes(bytes.data(), bytes.size());
  return Utf16FromCp932(bytes);
}

std::vector<uint8_t> EncodeLandmarkFile(int32_t count, const LandmarkSlots& slots) {
  // The clamped count is the one stored, so it matches the records written.
  if (count < 0) count = 0;
  if (count > kLandmarkSlots) count = kLandmarkSlots;
  LittleEndianWriter out;
  out.I32(count);
  for (int32_t i = 0; i < count; ++i) {
    const Landmark& l = slots[static_cast<size_t>(i)];
    out.U8(kRecordMarker);
    out.U8(l.visible);
    out.U8(l.logMode);
    out.U8(l.type);
    out.U8(l.rearmMinutes);
    out.F64(l.latitude);
    out.F64(l.longitude);
    out.F64(l.range);
    out.U16(l.passCount);
    out.U8(l.displayBits);
    out.U8(l.reserved);
    out.I32(l.announced);
    // The text goes before the name, unlike the order in Landmark.
    WriteArchiveString(out, l.text);
    WriteArchiveString(out, l.name);
    out.U32(l.lastPass);
    WriteArchiveString(out, l.spare);
  }
  return out.Take();
}

bool DecodeLandmarkFile(std::span<const uint8_t> bytes, int32_t& count, LandmarkSlots& slots,
                        std::string* error) {
  LittleEndianReader in(bytes);
  int32_t fileCount = in.I32();
  if (!in.ok()) return Fail(error, "shorter than its count");
  if (fileCount < 0) return Fail(error, "negative landmark count " + std::to_string(fileCount));
  // Parsing stops after this many records; whatever follows them in the image is neither read nor
  // checked.
  int32_t taken = fileCount < kLandmarkSlots ? fileCount : kLandmarkSlots;
  // Older records keep the slot's spare text, so parse over a copy of the slots.
  LandmarkSlots parsed = slots;
  for (int32_t i = 0; i < taken; ++i) {
    std::string what;
    if (!ReadRecord(in, parsed[static_cast<size_t>(i)], &what))
      return Fail(error, "record " + std::to_string(i + 1) + ": " + what);
  }
  // Reached only when every record parsed. Slots from taken on still hold their former content,
  // since parsed began as a copy, and count marks them as unused.
  slots.swap(parsed);
  count = taken;
  return true;
}

LandmarkReadResult ReadLandmarkFileAt(const std::string& path, int32_t& count, LandmarkSlots& slots,
                                      std::string* error) {
  if (!FileExists(path)) return LandmarkReadResult::NoFile;
  std::string why;
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, kMaxFileBytes, &why);
  // Gives the same result as a missing file, but with error filled in; for a missing file error is
  // left untouched.
  if (!bytes) {
    if (error) *error = why;
    return LandmarkReadResult::NoFile;
  }
  if (!DecodeLandmarkFile(*bytes, count, slots, &why)) {
    if (error) *error = path + ": " + why;
    return LandmarkReadResult::Damaged;
  }
  return LandmarkReadResult::Read;
}

bool WriteLandmarkFileAt(const std::string& path, int32_t count, const LandmarkSlots& slots,
                         std::string* error) {
  std::vector<uint8_t> bytes = EncodeLandmarkFile(count, slots);
  return WriteFileAtomically(path, bytes, error);
}
