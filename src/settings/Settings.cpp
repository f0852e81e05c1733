/*
 * Gathers the setting definitions into one table and gives typed access to a store through them. A
 * read passes the definition's section, entry and default to the store, so callers never supply a
 * default; a write passes its value and returns the store's result. The scroll pair packs two
 * coordinates into one integer setting.
 */
#include "settings/Settings.h"

#include <vector>

std::span<const SettingDef> AllSettings() {
  // Built once, on the first call; the returned span stays valid because the vector never changes
  // afterwards.
  static const std::vector<SettingDef> table = [] {
    using namespace setting;
    std::vector<SettingDef> all{kWavePre,      kAutoChoiceBmp,  kLoadExtend,    kNoSecondMsg,
                                kRestoreBmp,   kStartGps,       kBmpFolder,     kBmpLast,
                                kPowerSuspend, kPowerOn,        kGpsTrace5,     kLastScroll,
                                kKeyAction,    kSetaExec,       kSetaSound,     kCommPort,
                                kBaseTime,     kBaseTimeYear,   kBaseTimeMonth, kBaseTimeDay,
                                kBaseTimeHour, kBaseTimeMinute, kBaseTimeSecond};
    all.insert(all.end(), kCommDevice.begin(), kCommDevice.end());
    all.push_back(kSpeechCommand);
    all.insert(all.end(), kRecentFile.begin(), kRecentFile.end());
    all.push_back(kDisplayLanguage);
    all.push_back(kTrackMovingSpeed);
    all.push_back(kCoordinateFormat);
    all.push_back(kJprSystem);
    all.push_back(kTrack3000);
    all.push_back(kCommReceiver);
    all.push_back(kTileCacheMb);
    all.push_back(kTrackFileZone);
    return all;
  }();
  return table;
}

int32_t ReadInt(const SettingsStore& store, const SettingDef& def) {
  return store.ReadSettingInt(def.section, def.entry, def.intDefault);
}

std::u16string ReadText(const SettingsStore& store, const SettingDef& def) {
  // Integer entries have a null textDefault, from which a u16string must not be built.
  return store.ReadSettingText(def.section, def.entry, def.textDefault ? def.textDefault : u"");
}

bool WriteInt(SettingsStore& store, const SettingDef& def, int32_t value) {
  return store.WriteSettingInt(def.section, def.entry, value);
}

bool WriteText(SettingsStore& store, const SettingDef& def, const std::u16string& value) {
  return store.WriteSettingText(def.section, def.entry, value);
}

// The mask keeps a negative y's sign bits out of x's half: (-2, 5) gives 0xFFFE0005, or -131067.
int32_t PackScrollPosition(int32_t x, int32_t y) {
  // Unsigned so that a negative x shifts without trouble; the result wraps to 32 bits.
  const uint32_t bits = (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) & 0xFFFFu);
  return static_cast<int32_t>(bits);
}

void UnpackScrollPosition(int32_t value, int32_t& x, int32_t& y) {
  const uint32_t bits = static_cast<uint32_t>(value);
  // The int16_t cast restores the sign: 0xFFFE becomes -2.
  x = static_cast<int16_t>(bits >> 16);
  y = static_cast<int16_t>(bits & 0xFFFFu);
}
