#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "settings/SettingsStore.h"

// The complete table of the system's settings with their defaults: the one place a default
// is written down. Readers go through ReadInt/ReadText with an entry of this table.

enum class SettingType { Int, Text };

struct SettingDef {
  const char* section;
  const char* entry;
  SettingType type;
  int32_t intDefault;
  const char16_t* textDefault;
};

namespace setting {
inline constexpr SettingDef kWavePre{"WAVE", "PRE", SettingType::Text, 0, u"Alarm1.wav"};
inline constexpr SettingDef kAutoChoiceBmp{"PROP", "AUTOCHOICEBMP", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kLoadExtend{"PROP", "LOADEXTEND", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kNoSecondMsg{"PROP", "NOSECONDMSG", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kRestoreBmp{"PROP", "RESTOREBMP", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kStartGps{"PROP", "STARTGPS", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kBmpFolder{"BMP", "FOLDER", SettingType::Text, 0, u"\\My Documents\\"};
inline constexpr SettingDef kBmpLast{"BMP", "LAST", SettingType::Text, 0, u""};
inline constexpr SettingDef kPowerSuspend{"POWER", "SUSPEND", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kPowerOn{"POWER", "ON", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kGpsTrace5{"GPS", "TRACE_5", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kLastScroll{"LAST", "SCROLL", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kKeyAction{"KEY", "ACTION", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kSetaExec{"SETA", "EXEC", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kSetaSound{"SETA", "SOUND", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kCommPort{"COMM", "PORT", SettingType::Int, 4, nullptr};
inline constexpr SettingDef kBaseTime{"BASE", "TIME", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kBaseTimeYear{"BASE", "TIME_YY", SettingType::Int, 2002, nullptr};
inline constexpr SettingDef kBaseTimeMonth{"BASE", "TIME_MM", SettingType::Int, 1, nullptr};
inline constexpr SettingDef kBaseTimeDay{"BASE", "TIME_DD", SettingType::Int, 1, nullptr};
inline constexpr SettingDef kBaseTimeHour{"BASE", "TIME_H", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kBaseTimeMinute{"BASE", "TIME_M", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kBaseTimeSecond{"BASE", "TIME_S", SettingType::Int, 0, nullptr};
// The device path that port n (1..8) stands for; empty means the built-in table.
inline constexpr std::array<SettingDef, 8> kCommDevice{{
    {"COMM", "DEVICE1", SettingType::Text, 0, u""},
    {"COMM", "DEVICE2", SettingType::Text, 0, u""},
    {"COMM", "DEVICE3", SettingType::Text, 0, u""},
    {"COMM", "DEVICE4", SettingType::Text, 0, u""},
    {"COMM", "DEVICE5", SettingType::Text, 0, u""},
    {"COMM", "DEVICE6", SettingType::Text, 0, u""},
    {"COMM", "DEVICE7", SettingType::Text, 0, u""},
    {"COMM", "DEVICE8", SettingType::Text, 0, u""},
}};
// The speech command; empty means the shipped pkurevo-speak.
inline constexpr SettingDef kSpeechCommand{"SPEECH", "COMMAND", SettingType::Text, 0, u""};
// The platform's recent-file list (File1 to File4).
inline constexpr std::array<SettingDef, 4> kRecentFile{{
    {"Recent File List", "File1", SettingType::Text, 0, u""},
    {"Recent File List", "File2", SettingType::Text, 0, u""},
    {"Recent File List", "File3", SettingType::Text, 0, u""},
    {"Recent File List", "File4", SettingType::Text, 0, u""},
}};
// The interface's language: 0 follows the desktop's locale, 1 Japanese, 2 English.
inline constexpr SettingDef kDisplayLanguage{"UI", "LANGUAGE", SettingType::Int, 0, nullptr};
// The speed below which a track's step counts as standing still, in tenths of km/h.
inline constexpr SettingDef kTrackMovingSpeed{"TRACK", "MOVINGSPEED", SettingType::Int, 10,
                                              nullptr};
// "座標の表示": how positions are shown and typed (CoordinateFormat's numbers, 0 the device's
// degrees, minutes and seconds), and the plane rectangular system (1..19, 0 chosen from the
// position).
inline constexpr SettingDef kCoordinateFormat{"COORD", "FORMAT", SettingType::Int, 0, nullptr};
inline constexpr SettingDef kJprSystem{"COORD", "JPRSYSTEM", SettingType::Int, 0, nullptr};
// The device's track of 3000 slots ("軌跡を3000点までにする"); off: every point is kept.
inline constexpr SettingDef kTrack3000{"GPS", "TRACK_3000", SettingType::Int, 0, nullptr};
// Where the receiver's sentences come from beside the port number (gps/ReceiverChoice);
// empty: the port number COMM/PORT.
inline constexpr SettingDef kCommReceiver{"COMM", "RECEIVER", SettingType::Text, 0, u""};
// Megabytes of decoded tiles kept for maps read window by window.
inline constexpr SettingDef kTileCacheMb{"MAPS", "TILECACHEMB", SettingType::Int, 256, nullptr};
// The time zone of the device's track files (".mmm": local times without a zone), as tzdata
// names it ("Asia/Tokyo"); empty: the machine's zone.
inline constexpr SettingDef kTrackFileZone{"TRACK", "MMMZONE", SettingType::Text, 0, u""};
}  // namespace setting

// Every entry of the table, in table order.
std::span<const SettingDef> AllSettings();

int32_t ReadInt(const SettingsStore& store, const SettingDef& def);
std::u16string ReadText(const SettingsStore& store, const SettingDef& def);
bool WriteInt(SettingsStore& store, const SettingDef& def, int32_t value);
bool WriteText(SettingsStore& store, const SettingDef& def, const std::u16string& value);

// LAST/SCROLL: x in the high 16 bits, y in the low 16 bits, each a signed 16-bit number.
int32_t PackScrollPosition(int32_t x, int32_t y);
void UnpackScrollPosition(int32_t value, int32_t& x, int32_t& y);
