#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/CalendarTime.h"

// One landmark ("目印"): a square detection range around a position, its texts, its pass
// state and the option bytes of its announcement, pass log and map display. Fields in the
// order of the record; the landmark file and the exchange file keep every one of them.
struct Landmark {
  double latitude = 0.0;      // seconds of arc, north positive, receiver datum
  double longitude = 0.0;     // seconds of arc, east positive
  int32_t announced = 0;      // 1 from an announced pass until re-armed; not tested while 1
  CalendarTime lastPass = 0;  // calendar time of the last announced pass; kNeverPassed
  std::u16string name;
  std::u16string text;   // spoken part, then optionally "|" and a file reference
  std::u16string spare;  // stored and copied, never read
  double range = 0.0;    // half side of the detection square, seconds of arc on both axes
  uint16_t passCount = 0;
  uint8_t visible = 0;       // 1: drawn on the map
  uint8_t logMode = 0;       // 0 none, 1 one file per name, 2 one common file
  uint8_t type = 0;          // announcement type 0..8
  uint8_t rearmMinutes = 0;  // 1..254; 0 means 10; 255 never
  uint8_t displayBits = 0;   // landmark_display bits
  uint8_t reserved = 0;      // carried through unchanged, never read

  bool operator==(const Landmark&) const = default;
};

// The lastPass of a landmark created in the editor and never passed.
inline constexpr CalendarTime kNeverPassed = 0;

namespace landmark_display {
inline constexpr uint8_t kFlag = 1;           // "旗を表示"
inline constexpr uint8_t kRange = 2;          // "範囲を表示"
inline constexpr uint8_t kPassTime = 4;       // "通過時刻を表示"
inline constexpr uint8_t kOnlyAnnounced = 8;  // "通過リセットで非表示"
inline constexpr uint8_t kHideName = 16;      // "名前を非表示"
inline constexpr uint8_t kDefault = kFlag | kRange;
}  // namespace landmark_display

// The landmark table of the document: landmarkCount (0..kLandmarkSlots) and the slots;
// slots 0..landmarkCount-1 are the landmarks in the order they were added.
inline constexpr int32_t kLandmarkSlots = 120;
using LandmarkSlots = std::array<Landmark, kLandmarkSlots>;

// The text before the first "|" is spoken; the rest is a file reference (empty without "|").
inline std::u16string SpokenPart(const std::u16string& text) {
  return text.substr(0, text.find(u'|'));
}
inline std::u16string FileReference(const std::u16string& text) {
  size_t bar = text.find(u'|');
  return bar == std::u16string::npos ? std::u16string() : text.substr(bar + 1);
}
