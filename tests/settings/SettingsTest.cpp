/*
 * Checks the settings table, the typed read and write helpers over an in-memory store, and the
 * packing of a scroll position into one integer. Each setting's definition carries its section,
 * entry, type and default, and the helpers fall back on that default when the store has no value
 * of the right type.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"

namespace {

TEST(SettingsTest, TableHoldsEveryEntryOnce) {
  std::set<std::pair<std::string, std::string>> seen;
  for (const SettingDef& def : AllSettings()) {
    // The section and entry together form the key, so an entry name may recur in another section.
    // insert reports false for a repeated pair.
    EXPECT_TRUE(seen.insert({def.section, def.entry}).second) << def.section << "/" << def.entry;
    if (def.type == SettingType::Text) {
      EXPECT_NE(def.textDefault, nullptr) << def.entry;
    }
  }
  // then UI, TRACK, COORD, GPS, COMM, MAPS, and the track files' zone
  EXPECT_EQ(seen.size(), 23u + 8u + 1u + 4u + 7u + 1u);
}

TEST(SettingsTest, EmptyStoreGivesTheDefaultsAndReadingWritesNothing) {
  struct Expected {
    const SettingDef& def;
    int32_t intValue;
    std::u16string textValue;
  } expected[] = {
      {setting::kWavePre, 0, u"Alarm1.wav"}, {setting::kBmpFolder, 0, u"\\My Documents\\"},
      {setting::kBmpLast, 0, u""},           {setting::kCommPort, 4, u""},
      {setting::kBaseTimeYear, 2002, u""},   {setting::kBaseTimeMonth, 1, u""},
      {setting::kBaseTimeDay, 1, u""},       {setting::kBaseTimeHour, 0, u""},
      {setting::kLastScroll, 0, u""},        {setting::kSpeechCommand, 0, u""},
      {setting::kCommDevice[7], 0, u""},     {setting::kRecentFile[0], 0, u""},
      {setting::kTrackMovingSpeed, 10, u""}, {setting::kTileCacheMb, 256, u""},
      {setting::kTrackFileZone, 0, u""},
  };
  MemorySettingsStore store;
  // Literal values pin these defaults, so a changed table entry shows up here; the loop over the
  // whole table only proves that reads agree with it.
  for (const auto& e : expected) {
    SCOPED_TRACE(e.def.entry);
    if (e.def.type == SettingType::Int) {
      EXPECT_EQ(ReadInt(store, e.def), e.intValue);
    } else {
      EXPECT_EQ(ReadText(store, e.def), e.textValue);
    }
  }
  for (const SettingDef& def : AllSettings()) {
    SCOPED_TRACE(def.entry);
    if (def.type == SettingType::Int) {
      EXPECT_EQ(ReadInt(store, def), def.intDefault);
    } else {
      EXPECT_EQ(ReadText(store, def), std::u16string(def.textDefault));
    }
  }
  EXPECT_EQ(store.size(), 0u);
}

TEST(SettingsTest, MemoryStoreRoundTripAndTypeMismatch) {
  MemorySettingsStore store;
  EXPECT_TRUE(WriteInt(store, setting::kCommPort, 7));
  EXPECT_TRUE(WriteInt(store, setting::kLastScroll, INT32_MIN));
  EXPECT_TRUE(WriteText(store, setting::kBmpFolder, u"/home/地図"));
  EXPECT_EQ(ReadInt(store, setting::kCommPort), 7);
  // The lowest integer must come back as stored, not be taken for a missing value.
  EXPECT_EQ(ReadInt(store, setting::kLastScroll), INT32_MIN);
  EXPECT_EQ(ReadText(store, setting::kBmpFolder), u"/home/地図");
  // The other type under the same name reads as missing.
  EXPECT_EQ(store.ReadSettingText("COMM", "PORT", u"x"), u"x");
  EXPECT_EQ(store.ReadSettingInt("BMP", "FOLDER", 9), 9);
}

TEST(SettingsTest, ScrollPositionPacking) {
  struct Case {
    const char* name;
    int32_t x, y, packed;
  } cases[] = {
      {"the stored example", -5, 300, -5 * 65536 + 300},
      {"a centred view", 880, 666, 880 * 65536 + 666},
      {"origin", 0, 0, 0},
      {"negative y keeps x", 2, -1, 2 * 65536 + 0xFFFF},
      {"both negative", -1, -1, -1},
      {"extremes", 32767, -32768, 32767 * 65536 + 0x8000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // x fills the high 16 bits and y the low 16 as two's complement. For (2, -1), y becomes 0xFFFF
    // and the result is 196607; unpacking extends the sign of the low half, giving -1 again
    // without borrowing from x.
    EXPECT_EQ(PackScrollPosition(c.x, c.y), c.packed);
    // No case uses 99, so an output left unset fails the checks.
    int32_t x = 99, y = 99;
    UnpackScrollPosition(c.packed, x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

}  // namespace
