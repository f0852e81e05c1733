#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/UtcInstant.h"
#include "data/TrackStore.h"
#include "gps/MemoryByteSource.h"
#include "gps/ReceiverState.h"
#include "support/NmeaText.h"

namespace {

// A receiver state holding a valid 3D fix at 35 degrees and `minutes` minutes north.
std::unique_ptr<ReceiverState> ReceiverWithFix(int minutes, bool valid = true) {
  auto state = std::make_unique<ReceiverState>();
  char rmc[100];
  // Latitude minutes and the A or V status vary in the RMC sentence alone; the GGA sentence stays
  // at 35 degrees 40 minutes and supplies the altitude of 12.5.
  std::snprintf(rmc, sizeof rmc, "GPRMC,010203,%c,35%02d.0,N,13945.0,E,0,0,150624,,",
                valid ? 'A' : 'V', minutes);
  MemoryByteSource source(Sentence("GPGSA,A,3,01") + Sentence(rmc) +
                          Sentence("GPGGA,010203,3540.0,N,13945.0,E,1,08,0.9,12.5,M,,,,"));
  state->FillText(source);
  for (int i = 0; i < 6; ++i) state->DecodeNextSentence();
  return state;
}

TrackPoint Point(double latitude, double longitude, double altitude, CalendarTime time = 1) {
  TrackPoint p;
  p.time = time;
  p.latitude = latitude;
  p.longitude = longitude;
  p.altitude = altitude;
  return p;
}

// The device's store of 3000 slots (the setting "軌跡を3000点までにする"), in which every
// rule below holds as the device has it.
std::unique_ptr<TrackStore> CappedStore() {
  auto store = std::make_unique<TrackStore>();
  store->capped = true;
  return store;
}

// A capped store holding n points whose latitude is their index.
std::unique_ptr<TrackStore> StoreWith(int32_t n) {
  auto store = CappedStore();
  for (int32_t i = 0; i < n; ++i) store->AppendPoint(Point(i, 500000.0 + i, i % 7));
  return store;
}

TEST(TrackStoreTest, RecordFixStoresTheSnapshot) {
  auto owned = CappedStore();
  TrackStore& store = *owned;
  auto receiver = ReceiverWithFix(40);
  store.points[0].reserved[0] = 0xAB;
  ASSERT_TRUE(store.RecordFix(*receiver));
  EXPECT_EQ(store.trackCount, 1);
  EXPECT_EQ(store.points[0].time, receiver->fixInstant);
  EXPECT_DOUBLE_EQ(store.points[0].latitude, 128400.0);
  EXPECT_DOUBLE_EQ(store.points[0].longitude, 503100.0);
  EXPECT_EQ(store.points[0].altitude, 12.5);
  EXPECT_EQ(store.points[0].reserved[0], 0xAB);  // never written

  auto noFix = ReceiverWithFix(41, false);
  EXPECT_FALSE(store.RecordFix(*noFix));
  EXPECT_EQ(store.trackCount, 1);
  EXPECT_EQ(store.points[1].latitude, 0.0);
}

TEST(TrackStoreTest, CapacityRules) {
  struct Case {
    const char* name;
    int32_t start;
    std::string ops;  // R record a fix, N record without a fix, A append
    int32_t count;
    // Tells whether the last slot was written even when the count does not show it: 0.0 means
    // untouched, 128400.0 a fix and -1.0 an appended point.
    double slot2999;  // latitude in slot 2999 afterwards
  } cases[] = {
      {"2998 points, a fix makes 2999", 2998, "R", 2999, 0.0},
      {"2999 points, a fix overwrites slot 2999 uncounted", 2999, "R", 2999, 128400.0},
      {"2999 points, no fix changes nothing", 2999, "N", 2999, 0.0},
      {"2999 points, a pass fills the last slot", 2999, "A", 3000, -1.0},
      {"3000 points, a fix replaces the pass point", 2999, "AR", 2999, 128400.0},
      {"3000 points, no fix still lowers the count", 2999, "AN", 2999, -1.0},
      {"3000 points, an append replaces the last", 3000, "A", 3000, -1.0},
      {"many fixes never grow past 2999", 2990, "RRRRRRRRRRRRRRRRRRRRRRR", 2999, 128400.0},
  };
  auto fix = ReceiverWithFix(40);
  auto noFix = ReceiverWithFix(40, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = StoreWith(c.start);
    // Gives slot 2999 a known zero latitude where it lies outside the starting track, so any later
    // write to it is visible.
    if (c.start <= 2999) store->points[2999] = TrackPoint{};
    for (char op : c.ops) {
      if (op == 'R') {
        EXPECT_TRUE(store->RecordFix(*fix));
      } else if (op == 'N') {
        // The return value reports whether a point was stored, not whether anything changed: at
        // 3000 points a call without a fix returns false but still lowers the count to 2999.
        EXPECT_FALSE(store->RecordFix(*noFix));
      } else {
        store->AppendPoint(Point(-1.0, -1.0, 0.0));
      }
      ASSERT_LE(store->trackCount, TrackStore::kCapacity);
    }
    EXPECT_EQ(store->trackCount, c.count);
    EXPECT_EQ(store->points[2999].latitude, c.slot2999);
    // Slot 2998 is the last one a fix can count. Starting at 2998 or 2990, a fix lands there;
    // starting higher, it must keep the original point.
    EXPECT_EQ(store->points[2998].latitude, c.start > 2998 ? 2998.0 : 128400.0);
  }
}

TEST(TrackStoreTest, AppendLeavesTheReservedWord) {
  auto owned = CappedStore();
  TrackStore& store = *owned;
  store.points[0].reserved[1] = 7;
  TrackPoint p = Point(1, 2, 3, 4);
  p.reserved[1] = 9;
  store.AppendPoint(p);
  EXPECT_EQ(store.points[0].reserved[1], 7);
  EXPECT_EQ(store.points[0].time, 4);
  EXPECT_EQ(store.points[0].altitude, 3.0);
}

TEST(TrackStoreTest, TrimFrontAndTruncate) {
  auto store = StoreWith(10);
  store->TrimFront(3);
  ASSERT_EQ(store->trackCount, 7);
  // Removing three points moves the rest down, so slot 0 now holds the former point 3.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(store->points[i].latitude, i + 3.0);
  store->TrimFront(0);
  EXPECT_EQ(store->trackCount, 7);
  store->Truncate(4);
  EXPECT_EQ(store->trackCount, 4);
  EXPECT_EQ(store->points[3].latitude, 6.0);
  EXPECT_EQ(store->points[5].latitude, 8.0);  // slots beyond the count keep their contents
  store->Truncate(0);
  EXPECT_EQ(store->trackCount, 0);

  // Counts outside the track are refused instead of moving memory that is not there.
  auto full = StoreWith(3000);
  full->TrimFront(3001);
  full->Truncate(3001);
  full->TrimFront(-1);
  EXPECT_EQ(full->trackCount, 3000);
  // The largest trim that still leaves a point: the last one moves from slot 2999 to slot 0.
  full->TrimFront(2999);
  EXPECT_EQ(full->trackCount, 1);
  EXPECT_EQ(full->points[0].latitude, 2999.0);
}

TEST(TrackStoreTest, TrackBounds) {
  struct Case {
    const char* name;
    // The range includes first and excludes last, and is cut to the count: 10 to 50 on 40 points
    // covers 10..39, a side of 29, so the scale is 200 / 29. A single point has no extent and
    // gives the full 200.
    int32_t count, first, last;
    double minLat, minLon, scale;
  } cases[] = {
      {"empty track", 0, 0, 3000, 99999999.9, 99999999.9, 0.0},
      {"empty range", 40, 20, 20, 99999999.9, 99999999.9, 0.0},
      {"range past the end: 10..39 only", 40, 10, 50, 10.0, 500010.0, 200.0 / 29.0},
      {"whole track", 40, 0, 40, 0.0, 500000.0, 200.0 / 39.0},
      {"one point", 40, 5, 6, 5.0, 500005.0, 200.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = StoreWith(c.count);
    store->points[45] = Point(-9999.0, -9999.0, 0.0);  // beyond the count: never examined
    double minLat = 0, minLon = 0;
    EXPECT_DOUBLE_EQ(store->TrackBounds(200, c.first, c.last, minLat, minLon), c.scale);
    EXPECT_EQ(minLat, c.minLat);
    EXPECT_EQ(minLon, c.minLon);
  }

  // The larger side decides.
  TrackStore wide;
  wide.AppendPoint(Point(100.0, 1000.0, 0));
  wide.AppendPoint(Point(110.0, 1050.0, 0));
  double minLat = 0, minLon = 0;
  // The sides are 10 and 50, so the scale is 200 / 50 = 4; using the smaller side would give 20
  // and the longitude would not fit.
  EXPECT_DOUBLE_EQ(wide.TrackBounds(200, 0, 2, minLat, minLon), 4.0);
  EXPECT_EQ(minLat, 100.0);
  EXPECT_EQ(minLon, 1000.0);
}

TEST(TrackStoreTest, AltitudeExtremes) {
  struct Case {
    const char* name;
    std::vector<double> altitudes;
    // The searches start from -1000 for the maximum and 10000 for the minimum, and these limits
    // remain when no altitude beats them. With -1500 and -2000 the maximum therefore stays -1000.
    double max, min;
  } cases[] = {
      {"empty track", {}, -1000.0, 10000.0},
      {"ordinary", {12.5, 300.0, -3.0}, 300.0, -3.0},
      {"all below -1000", {-1500.0, -2000.0}, -1000.0, -2000.0},
      {"all above 10000", {12000.0}, 12000.0, 10000.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrackStore store;
    store.points[0].altitude = 99999.0;  // a stale slot beyond the count
    for (double a : c.altitudes) store.AppendPoint(Point(0, 0, a));
    if (c.altitudes.empty()) store.points[0].altitude = 99999.0;
    EXPECT_EQ(store.MaxAltitude(), c.max);
    EXPECT_EQ(store.MinAltitude(), c.min);
  }
}

// ---- beyond the device: every point kept, and the track in segments

TEST(TrackStoreTest, UncappedKeepsEveryPointInLittleMoreThanItsRecords) {
  TrackStore store;  // the default: no cap
  auto fix = ReceiverWithFix(40);
  constexpr int32_t kPoints = 100000;
  for (int32_t i = 0; i < kPoints; ++i) store.AppendPoint(Point(i, 500000.0 + i, i % 7, 1 + i));
  ASSERT_TRUE(store.RecordFix(*fix));
  ASSERT_EQ(store.trackCount, kPoints + 1);
  EXPECT_EQ(store.NextSlot(), kPoints + 1);
  EXPECT_EQ(store.points[kPoints - 1].latitude, kPoints - 1.0);
  EXPECT_EQ(store.points[kPoints].latitude, 128400.0);
  // 32 bytes a point, and at most half as much again of room to grow.
  EXPECT_LE(store.points.capacity(), static_cast<size_t>(kPoints) * 3 / 2 + 2);
  store.TrimFront(kPoints - 10);
  EXPECT_EQ(store.trackCount, 11);
  EXPECT_EQ(store.points[0].latitude, kPoints - 10.0);
}

// A track longer than the device's store (opened or recorded before the cap was switched
// on) is never cut by the capped rules: they would drop all but 2999 points at once.
TEST(TrackStoreTest, TheCapLeavesALongerTrackWhole) {
  TrackStore store;
  for (int32_t i = 0; i < 5000; ++i) store.AppendPoint(Point(i, 0, 0));
  store.capped = true;
  EXPECT_FALSE(store.Capped());
  auto fix = ReceiverWithFix(40);
  ASSERT_TRUE(store.RecordFix(*fix));
  store.AppendPoint(Point(-1, 0, 0));
  EXPECT_EQ(store.trackCount, 5002);
  // Cut back to the store's size, the device's rules hold again.
  store.Truncate(2999);
  EXPECT_TRUE(store.Capped());
  ASSERT_TRUE(store.RecordFix(*fix));
  EXPECT_EQ(store.trackCount, 2999);
}

std::vector<std::tuple<int32_t, int32_t, bool>> RangesOf(const TrackStore& store) {
  std::vector<std::tuple<int32_t, int32_t, bool>> ranges;
  for (const TrackSegmentRange& r : store.Segments()) ranges.emplace_back(r.first, r.end, r.route);
  return ranges;
}

TEST(TrackStoreTest, SegmentsBeginAtPenUpAndTheirMarksFollowEveryCut) {
  auto fix = ReceiverWithFix(40);  // its fix time is fix->fixTime
  using Ranges = std::vector<std::tuple<int32_t, int32_t, bool>>;
  struct Case {
    const char* name;
    // p append a point 10 s after the one before, b pen up, r pen up for a route,
    // g record the fix 61 s after the last point, G 60 s after, a a landmark pass 61 s
    // after, c cut to 4 points; the
    // "trimming" cases then remove the first 2 points
    std::string ops;
    Ranges ranges;
  } cases[] = {
      {"no pen up: one segment", "ppp", {{0, 3, false}}},
      {"a pen up between appends", "ppbpp", {{0, 2, false}, {2, 4, false}}},
      {"a pen up with nothing after it marks nothing", "ppb", {{0, 2, false}}},
      {"a route first", "rppbp", {{0, 2, true}, {2, 3, false}}},
      {"a fix more than a minute after the last point", "ppg", {{0, 2, false}, {2, 3, false}}},
      {"a fix a minute after the last point", "ppG", {{0, 3, false}}},
      {"a pass more than a minute after the last point", "ppa", {{0, 2, false}, {2, 3, false}}},
      {"trimming across a break", "ppbppbp", {{0, 2, false}, {2, 3, false}}},
      {"trimming into a route", "prppbp", {{0, 1, true}, {1, 2, false}}},
      {"cutting drops the breaks behind the cut", "ppbppbpc", {{0, 2, false}, {2, 4, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrackStore store;
    CalendarTime time = fix->fixInstant - 1000;
    for (char op : c.ops) {
      switch (op) {
        case 'p':
          store.AppendPoint(Point(0, 0, 0, time += 10));
          break;
        case 'b':
          store.BreakSegment();
          break;
        case 'r':
          store.BreakSegment(true);
          break;
        case 'g':
        case 'G':
          store.points[static_cast<size_t>(store.trackCount - 1)].time =
              fix->fixInstant - (op == 'g' ? 61 : 60);
          ASSERT_TRUE(store.RecordFix(*fix));
          break;
        case 'c':
          store.Truncate(4);
          break;
        case 'a':
          store.AppendPoint(Point(0, 0, 0, time += 61), true);
          break;
      }
    }
    if (std::string(c.name).rfind("trimming", 0) == 0) store.TrimFront(2);
    EXPECT_EQ(RangesOf(store), c.ranges);
  }
}

// The capped store's last slot, replaced again and again, takes the mark of each point
// written into it and drops the mark of the point it replaced.
TEST(TrackStoreTest, ACappedLastSlotKeepsOnlyItsOwnPointsMark) {
  auto store = StoreWith(2999);
  store->BreakSegment();
  store->AppendPoint(Point(-1, 0, 0));
  EXPECT_TRUE(store->StartsSegment(2999));
  auto fix = ReceiverWithFix(40);
  store->points[2998].time = fix->fixInstant - 10;
  ASSERT_TRUE(store->RecordFix(*fix));  // replaces point 2999, joined to 2998
  EXPECT_EQ(store->trackCount, 2999);
  EXPECT_FALSE(store->StartsSegment(2999));
  EXPECT_EQ(store->NextSegmentStart(0), INT32_MAX);
}

}  // namespace
