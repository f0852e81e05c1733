// The zone of the device's track files: a named zone converts as mktime would under it,
// without touching the machine's zone.

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "base/LittleEndian.h"
#include "base/TrackZone.h"
#include "base/UtcInstant.h"
#include "data/CMyKurevoDoc.h"
#include "data/TrackFile.h"
#include "data/TrackStore.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/ScopedTimeZone.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace {

// Instants around the zones' changes of 2024 (New York's gap and repeated hour, Berlin's and
// Lord Howe's half-hour gap), and plain ones.
std::vector<CalendarTime> Instants() {
  std::vector<CalendarTime> at;
  for (CalendarTime t = InstantOfUtcFields(2024, 1, 1); t < InstantOfUtcFields(2025, 1, 1);
       t += 900) {
    at.push_back(t);
  }
  for (CalendarTime t : {1u, 1000u, 32399u, 2147483647u, 2147483648u, 4294967295u}) {
    at.push_back(t);
  }
  return at;
}

// The device's bytes of an instant under the machine's zone, as the device's clock makes them.
CalendarTime Mktime(CalendarTime instant) {
  const std::time_t value = instant;
  std::tm fields{};
  gmtime_r(&value, &fields);
  fields.tm_isdst = -1;
  return static_cast<CalendarTime>(std::mktime(&fields));
}

std::vector<uint32_t> SlotTimes(const std::vector<uint8_t>& bytes, int count) {
  std::vector<uint32_t> times;
  for (int i = 0; i < count; ++i) {
    LittleEndianReader r{std::span<const uint8_t>(bytes).subspan(4 + 32 * i, 4)};
    times.push_back(r.U32());
  }
  return times;
}

}  // namespace

// Named, a zone converts every instant of a year (gaps and repeated hours too) to the bytes
// mktime gives with the machine set to that zone, and reads them back as the machine's
// conversion does.
TEST(TrackZone, ANamedZoneConvertsAsTheMachineSetToItDoes) {
  const std::vector<CalendarTime> instants = Instants();
  for (const char* name :
       {"America/New_York", "Europe/Berlin", "Asia/Tokyo", "Australia/Lord_Howe", "UTC"}) {
    SCOPED_TRACE(name);
    std::string error;
    const TrackZone zone = TrackZone::Named(name, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(zone.name(), name);
    ScopedTimeZone machine(name);
    int wrongDevice = 0, wrongInstant = 0, firstWrong = -1;
    for (size_t i = 0; i < instants.size(); ++i) {
      const CalendarTime at = instants[i];
      const bool device = zone.DeviceTimeOf(at) != Mktime(at);
      const bool back = zone.InstantOf(at) != InstantOfDeviceTime(at);
      wrongDevice += device;
      wrongInstant += back;
      if ((device || back) && firstWrong < 0) firstWrong = static_cast<int>(i);
    }
    EXPECT_EQ(wrongDevice, 0) << (firstWrong < 0 ? 0 : instants[firstWrong]);
    EXPECT_EQ(wrongInstant, 0) << (firstWrong < 0 ? 0 : instants[firstWrong]);
    EXPECT_EQ(zone.DeviceTimeOf(0), 0u);  // a point without a time stays so
    EXPECT_EQ(zone.InstantOf(0), 0u);
  }
}

// With the machine in Tokyo, a track saved for a device set to New York holds New York's
// local times (the UTC fields read as EST, UTC-5, or EDT, UTC-4: the bytes lie 5 or 4 hours
// after the instant) and opens to the same instants; the machine's zone ("") keeps Tokyo's
// bytes (9 hours before).
TEST(TrackZone, ATrackFileForNewYorkHoldsNewYorksLocalTimes) {
  ScopedTimeZone machine("Asia/Tokyo");
  TempDir dir;
  struct Case {
    CalendarTime instant;
    int64_t newYorkShift;  // device bytes - instant
  };
  const Case cases[] = {
      {InstantOfUtcFields(2024, 1, 15, 12, 0, 0), 5 * 3600},
      {InstantOfUtcFields(2024, 3, 10, 1, 59, 59), 5 * 3600},
      // 02:30 local does not exist on that day: read as EST, as mktime reads it.
      {InstantOfUtcFields(2024, 3, 10, 2, 30, 0), 5 * 3600},
      {InstantOfUtcFields(2024, 7, 4, 16, 0, 0), 4 * 3600},
      // 01:30 local comes twice: its first occurrence, EDT.
      {InstantOfUtcFields(2024, 11, 3, 1, 30, 0), 4 * 3600},
      {InstantOfUtcFields(2024, 11, 3, 7, 0, 0), 5 * 3600},
  };
  auto store = std::make_unique<TrackStore>();
  for (const Case& c : cases) {
    TrackPoint p;
    p.time = c.instant;
    p.latitude = 146000.0;
    p.longitude = -266000.0;
    store->AppendPoint(p);
  }
  const int count = static_cast<int>(std::size(cases));
  std::string error;
  const TrackZone newYork = TrackZone::Named("America/New_York", &error);
  ASSERT_EQ(error, "");
  const std::string file = dir.File("ny.mmm");
  ASSERT_TRUE(SaveTrackFile(file, *store, &error, newYork)) << error;
  const auto bytes = ReadWholeFile(file);
  ASSERT_TRUE(bytes);
  const std::vector<uint32_t> times = SlotTimes(*bytes, count);
  {
    ScopedTimeZone there("America/New_York");
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(int64_t{times[i]} - cases[i].instant, cases[i].newYorkShift);
      EXPECT_EQ(times[i], Mktime(cases[i].instant));
    }
  }
  auto back = std::make_unique<TrackStore>();
  ASSERT_TRUE(OpenTrackFile(file, *back, &error, newYork)) << error;
  ASSERT_EQ(back->trackCount, count);
  for (int i = 0; i < count; ++i) {
    if (i == 2) continue;
    EXPECT_EQ(back->points[i].time, cases[i].instant) << i;
  }
  // Except the gap's point, the device's own limit: its bytes are New York's 03:30 EDT, so
  // it opens an hour on, as the device itself would show it.
  EXPECT_EQ(back->points[2].time, cases[2].instant + 3600);

  // The machine's zone: the bytes as before, Tokyo's +9 hours.
  EXPECT_EQ(TrackFileBytes(*store, TrackZone::Named("")), TrackFileBytes(*store));
  const std::vector<uint32_t> tokyo = SlotTimes(TrackFileBytes(*store), count);
  for (int i = 0; i < count; ++i) EXPECT_EQ(int64_t{tokyo[i]} - cases[i].instant, -9 * 3600);
}

// An unknown name is said, and the machine's zone converts.
TEST(TrackZone, AnUnknownNameIsSaidAndTheMachinesZoneUsed) {
  ScopedTimeZone machine("Asia/Tokyo");
  for (const char* name : {"Mars/Olympus_Mons", "Asia/Tokio", "../../etc/passwd"}) {
    std::string error;
    const TrackZone zone = TrackZone::Named(name, &error);
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_EQ(zone.name(), "");
    const CalendarTime at = InstantOfUtcFields(2024, 7, 4, 16, 0, 0);
    EXPECT_EQ(zone.DeviceTimeOf(at), DeviceTimeOfInstant(at));
  }
}

// The document opens, appends and saves ".mmm" files in the setting's zone; a zone it cannot
// find is said in a message and the machine's zone is used.
TEST(TrackZone, TheDocumentUsesTheSettingsZone) {
  ScopedTimeZone machine("Asia/Tokyo");
  TempDir dir;
  MemorySettingsStore settings;
  ScriptedUi ui;
  DeviceFolders folders;
  folders.documents = dir.path();
  folders.sounds = dir.File("sounds");
  auto doc = std::make_unique<CMyKurevoDoc>(folders, settings, ui);
  TrackPoint p;
  p.time = InstantOfUtcFields(2024, 7, 4, 16, 0, 0);
  doc->track.AppendPoint(p);
  const std::string path = dir.File("t.mmm");

  ASSERT_TRUE(WriteText(settings, setting::kTrackFileZone, u"America/New_York"));
  ASSERT_TRUE(doc->OnSaveDocument(path));
  auto bytes = ReadWholeFile(path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(int64_t{SlotTimes(*bytes, 1)[0]} - p.time, 4 * 3600);
  ASSERT_TRUE(doc->OnOpenDocument(path));
  EXPECT_EQ(doc->track.points[0].time, p.time);
  ASSERT_TRUE(doc->AppendTrack(path));
  ASSERT_EQ(doc->track.Count(), 2);
  EXPECT_EQ(doc->track.points[1].time, p.time);
  EXPECT_TRUE(ui.shown.empty());

  ASSERT_TRUE(WriteText(settings, setting::kTrackFileZone, u"Asia/Tokio"));
  ASSERT_TRUE(doc->OnSaveDocument(path));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(
      ui.shown[0].text,
      u"軌跡ファイルの時間帯 Asia/Tokio が見つかりません。このコンピューターの時間帯を使います。");
  bytes = ReadWholeFile(path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(int64_t{SlotTimes(*bytes, 2)[0]} - p.time, -9 * 3600);
  // A GPX file carries its instants: no zone is asked for.
  ASSERT_TRUE(doc->OnSaveDocument(dir.File("t.gpx")));
  EXPECT_EQ(ui.shown.size(), 1u);
}
