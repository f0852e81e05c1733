#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "base/LittleEndian.h"
#include "base/UtcInstant.h"
#include "data/GpxFile.h"
#include "data/TrackFile.h"
#include "data/TrackStore.h"
#include "gps/MemoryByteSource.h"
#include "gps/ReceiverState.h"
#include "support/NmeaText.h"
#include "support/ScopedTimeZone.h"
#include "support/TempDir.h"

namespace {

struct Fields {
  int year, month, day, hour, minute, second;
};

// Fixes at UTC fields that fall in a local daylight-saving gap or repeated hour somewhere:
// America/New_York springs forward at local 02:00 on 2024-03-10 and falls back at local
// 02:00 on 2024-11-03, Europe/Berlin springs forward at local 02:00 on 2024-03-31.
const Fields kFixes[] = {
    {2024, 3, 10, 1, 59, 50}, {2024, 3, 10, 2, 0, 0},   {2024, 3, 10, 2, 30, 0},
    {2024, 3, 10, 2, 59, 59}, {2024, 3, 10, 3, 0, 0},   {2024, 3, 10, 3, 30, 0},
    {2024, 3, 31, 2, 30, 0},  {2024, 11, 3, 0, 59, 59}, {2024, 11, 3, 1, 0, 0},
    {2024, 11, 3, 1, 30, 0},  {2024, 11, 3, 2, 0, 0},
};

// The fixes, each told by the receiver in an RMC sentence and recorded into a track.
std::unique_ptr<TrackStore> Recorded() {
  auto store = std::make_unique<TrackStore>();
  for (const Fields& f : kFixes) {
    char rmc[100];
    std::snprintf(rmc, sizeof rmc, "GPRMC,%02d%02d%02d,A,3540.0,N,13945.0,E,0,0,%02d%02d%02d,,",
                  f.hour, f.minute, f.second, f.day, f.month, f.year % 100);
    ReceiverState receiver;
    MemoryByteSource source(Sentence("GPGSA,A,3,01") + Sentence(rmc));
    receiver.FillText(source);
    for (int i = 0; i < 4; ++i) receiver.DecodeNextSentence();
    EXPECT_TRUE(store->RecordFix(receiver)) << rmc;
  }
  return store;
}

std::string Utc(const Fields& f) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", f.year, f.month, f.day, f.hour,
                f.minute, f.second);
  return text;
}

}  // namespace

// A point keeps the instant the receiver gave whatever the machine's zone: recorded or read
// from GPX under any zone, the track's GPX is the same, and fixes in a local gap or repeated
// hour keep their own, distinct instants.
TEST(TrackTimes, PointsKeepTheReceiversInstantInEveryZone) {
  const std::string tokyo = EncodeGpxTrack(Recorded()->points);
  size_t at = 0;
  for (const Fields& f : kFixes) {
    at = tokyo.find("<time>" + Utc(f) + "</time>", at);
    EXPECT_NE(at, std::string::npos) << Utc(f);
  }
  for (const char* zone : {"America/New_York", "Europe/Berlin", "UTC", "Asia/Tokyo"}) {
    SCOPED_TRACE(zone);
    ScopedTimeZone scoped(zone);
    const auto store = Recorded();
    ASSERT_EQ(store->trackCount, static_cast<int32_t>(std::size(kFixes)));
    for (size_t i = 0; i < std::size(kFixes); ++i) {
      const Fields& f = kFixes[i];
      EXPECT_EQ(store->points[i].time,
                InstantOfUtcFields(f.year, f.month, f.day, f.hour, f.minute, f.second))
          << Utc(f);
    }
    EXPECT_EQ(EncodeGpxTrack(store->points), tokyo);
    const auto read = DecodeGpxTrack(tokyo);
    ASSERT_TRUE(read);
    EXPECT_EQ(EncodeGpxTrack(read->points), tokyo);
  }
}

// The device's file and the journal hold each time as the device does, the receiver's UTC
// fields through the machine's local-time conversion; reading them gives the instant back.
// Counts beyond either end wrap, so every 32-bit time comes back as it was written.
TEST(TrackTimes, TheDevicesFileHoldsTheLocalConversionOfTheFields) {
  TempDir dir;
  for (const char* zone : {"America/New_York", "Asia/Tokyo"}) {
    SCOPED_TRACE(zone);
    ScopedTimeZone scoped(zone);
    TrackStore store;
    TrackPoint p;
    p.time = InstantOfUtcFields(2024, 5, 12, 1, 0, 6);
    store.AppendPoint(p);
    const std::string file = dir.File(std::string(zone).substr(0, 4) + ".mmm");
    ASSERT_TRUE(SaveTrackFile(file, store));
    const auto bytes = ReadWholeFile(file);
    ASSERT_TRUE(bytes);
    LittleEndianReader r{std::span<const uint8_t>(*bytes).subspan(4, 4)};
    std::tm fields{};
    fields.tm_year = 2024 - 1900;
    fields.tm_mon = 4;
    fields.tm_mday = 12;
    fields.tm_hour = 1;
    fields.tm_sec = 6;
    fields.tm_isdst = -1;
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(std::mktime(&fields)));
    TrackStore back;
    ASSERT_TRUE(OpenTrackFile(file, back));
    EXPECT_EQ(back.points[0].time, p.time);
    // Every quarter of an hour of 2024 converts as mktime of its UTC fields does, across the
    // gap and the repeated hour too.
    int wrong = 0;
    for (CalendarTime at = InstantOfUtcFields(2024, 1, 1); at < InstantOfUtcFields(2025, 1, 1);
         at += 900) {
      const std::time_t value = at;
      std::tm utc{};
      gmtime_r(&value, &utc);
      utc.tm_isdst = -1;
      wrong += DeviceTimeOfInstant(at) != static_cast<CalendarTime>(std::mktime(&utc));
    }
    EXPECT_EQ(wrong, 0);
  }
  for (CalendarTime t : {1u, 1000u, 32399u, 32401u, 2147483647u, 2147483648u, 4294967295u}) {
    EXPECT_EQ(InstantOfDeviceTime(DeviceTimeOfInstant(t)), t) << t;
    EXPECT_EQ(DeviceTimeOfInstant(InstantOfDeviceTime(t)), t) << t;
  }
  // A point without a time stays so (the one instant whose device form is 0, 1970-01-01
  // 09:00 UTC here, reads back as no time).
  EXPECT_EQ(DeviceTimeOfInstant(0), 0u);
  EXPECT_EQ(InstantOfDeviceTime(0), 0u);
}
