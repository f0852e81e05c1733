#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "data/Landmark.h"

// The landmark file "\My Documents\Kurevo_LM.mm4" (little-endian, no header):
//
//   int32 count, then count records, slot 0 first. A record as written:
//   u8 101 (version marker), u8 visible, u8 logMode, u8 type, u8 rearmMinutes,
//   f64 latitude, f64 longitude, f64 range, u16 passCount, u8 displayBits, u8 reserved,
//   i32 announced, string text, string name, u32 lastPass, string spare.
//
// A record whose first byte is 100 or less is the older form: that byte is visible, and the
// record ends after lastPass (the slot keeps its spare text).
//
// Strings are written FF FE FF, then the length in UTF-16 units (one byte up to 254; FF and
// a u16 up to 0xFFFD; FF FF FF and a u32), then the units little-endian. The 8-bit form of
// older writers (a length without the FE FF marker, then CP932 bytes) is read too.

inline constexpr char kLandmarkFileName[] = "Kurevo_LM.mm4";

// The table as stored in the file.
std::vector<uint8_t> EncodeLandmarkFile(int32_t count, const LandmarkSlots& slots);

// Reads a file image into count and slots. Only the first kLandmarkSlots records are
// taken from a file announcing more. Parsing works on a copy: on a damaged image (short,
// an impossible string length, a negative count, an unknown record form) count and slots
// stay exactly as they were, false is returned and error says what is wrong.
bool DecodeLandmarkFile(std::span<const uint8_t> bytes, int32_t& count, LandmarkSlots& slots,
                        std::string* error = nullptr);

enum class LandmarkReadResult { Read, NoFile, Damaged };

// Reads the file at path into count and slots. A missing or unreadable file changes
// nothing (NoFile); a damaged one changes nothing either (Damaged, error says why).
LandmarkReadResult ReadLandmarkFileAt(const std::string& path, int32_t& count, LandmarkSlots& slots,
                                      std::string* error = nullptr);

// Replaces the file at path atomically with count (clamped to 0..kLandmarkSlots) and the
// first count slots. On failure the previous file stays as it was.
bool WriteLandmarkFileAt(const std::string& path, int32_t count, const LandmarkSlots& slots,
                         std::string* error = nullptr);

// Archive strings, the pieces of the record (also used by the fuzz targets and tests).
void WriteArchiveString(LittleEndianWriter& out, const std::u16string& text);
// Reads one string; nullopt (and reader no longer ok) when the bytes do not hold one.
std::optional<std::u16string> ReadArchiveString(LittleEndianReader& in);
