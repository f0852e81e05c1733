/*
 * Checks the ".mmm" track format and the functions that carry it between disk and a TrackStore. A
 * file is a little-endian 4-byte count followed by 3000 slots of 32 bytes, and slots past the
 * count are written and read like the others. The first tests compare bytes and parsed images with
 * a golden file, the next ones open, append and save through a store, and the last ones judge from
 * the bytes alone whether a file may be a track or GPX. Times have a device form in the file and
 * are instants in memory, so expected values must be converted before they are compared.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "base/FileIo.h"
#include "base/Text.h"
#include "base/UtcInstant.h"
#include "data/TrackFile.h"
#include "data/TrackStore.h"
#include "support/TempDir.h"

namespace {

std::string Fixture(const std::string& name) {
  return std::string(PK_SOURCE_DIR) + "/tests/fixtures/data/" + name;
}

// The reserved bytes stay as TrackPoint initialises them; a test that cares about them sets them
// afterwards.
TrackPoint Point(CalendarTime time, double lat, double lon, double alt) {
  TrackPoint p;
  p.time = time;
  p.latitude = lat;
  p.longitude = lon;
  p.altitude = alt;
  return p;
}

// The slots of track3.mmm, as its generator packs them (the file holds the device's form of
// each time; the program holds the instant).
std::vector<TrackPoint> FixtureSlots() {
  std::vector<TrackPoint> slots(kTrackSlots);
  // This lambda hides the function of the same name, which is why the call inside it needs the
  // leading "::". It takes the time as the file holds it and converts it, so the numbers below can
  // be checked against the file's bytes.
  auto Point = [](CalendarTime deviceTime, double lat, double lon, double alt) {
    return ::Point(InstantOfDeviceTime(deviceTime), lat, lon, alt);
  };
  slots[0] = Point(1766370000, 128452.25, 503185.5, 3.5);
  slots[1] = Point(1766370010, 128453.125, 503186.75, -12.25);
  // Four different bytes, so that a reader or writer that drops, clears or reorders the reserved
  // field is caught.
  const uint8_t reserved[4] = {0xDE, 0xAD, 0xBE, 0xEF};
  std::memcpy(slots[1].reserved, reserved, 4);
  slots[2] = Point(1766370020, -128454.0, -503188.0625, 4000.0);
  // The golden file's count is 3, so this slot lies past the last point. It is filled to show that
  // the contents of unused slots are kept in the file too.
  slots[3] = Point(1000000000, 1.0, 2.0, 3.0);
  return slots;
}

bool SamePoint(const TrackPoint& a, const TrackPoint& b) {
  // Compares field by field and exactly: the file holds each coordinate as a full 8-byte double,
  // so nothing may be rounded on the way. A NaN would never compare equal, so points built for
  // this check must hold ordinary numbers.
  return a.time == b.time && std::memcmp(a.reserved, b.reserved, 4) == 0 &&
         a.latitude == b.latitude && a.longitude == b.longitude && a.altitude == b.altitude;
}

TEST(TrackFile, WriterMatchesTheGoldenFile) {
  const auto golden = ReadWholeFile(Fixture("track3.mmm"));
  ASSERT_TRUE(golden.has_value());
  EXPECT_EQ(TrackFileBytes(3, FixtureSlots()), *golden);
}

TEST(TrackFile, ReaderTakesTheGoldenFileAsWritten) {
  std::string error;
  const auto image = ReadTrackFile(Fixture("track3.mmm"), &error);
  ASSERT_TRUE(image.has_value()) << error;
  EXPECT_EQ(image->storedCount, 3);
  EXPECT_EQ(image->count, 3);
  ASSERT_EQ(image->records.size(), kTrackSlots);
  const auto expected = FixtureSlots();
  for (size_t i = 0; i < kTrackSlots; ++i) {
    // Covers all 3000 slots, not just the three points, because a later save writes the unused
    // ones back.
    ASSERT_TRUE(SamePoint(image->records[i], expected[i])) << "slot " << i;
  }
}

TEST(TrackFile, EmptyTrackIs96004BytesStartingWithZero) {
  const auto bytes = TrackFileBytes(0, std::vector<TrackPoint>(kTrackSlots));
  ASSERT_EQ(bytes.size(), 96004u);
  EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
  // Fewer slots than 3000 are padded, never a shorter file.
  EXPECT_EQ(TrackFileBytes(0, {}).size(), 96004u);
}

TEST(TrackFile, RoundTripThroughAFile) {
  TempDir dir;
  std::vector<TrackPoint> slots(kTrackSlots);
  for (size_t i = 0; i < kTrackSlots; ++i) {
    // Each slot gets its own time and position, so a shifted or repeated slot shows up. The times
    // also pass through the device form and back, and that conversion must lose nothing.
    slots[i] = Point(static_cast<int32_t>(1700000000 + 10 * i), 128400.0 + i * 0.001,
                     503100.0 - i * 0.5, -5.0 + i);
    // The marked byte moves with the slot: slot 258 gets the value 2 in byte 2, since 258 leaves 2
    // both when divided by 4 and when cut to 8 bits.
    slots[i].reserved[i % 4] = static_cast<uint8_t>(i);
  }
  const std::string path = dir.File("walk.mmm");
  // A count one below the slot number leaves slot 2999 outside the track, yet the loop below
  // expects it back unchanged.
  ASSERT_TRUE(WriteTrackFile(path, 2999, slots));
  const auto image = ReadTrackFile(path);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->count, 2999);
  ASSERT_EQ(image->records.size(), kTrackSlots);
  for (size_t i = 0; i < kTrackSlots; ++i) ASSERT_TRUE(SamePoint(image->records[i], slots[i]));
}

std::vector<uint8_t> WithCount(std::vector<uint8_t> bytes, int32_t count) {
  const auto u = static_cast<uint32_t>(count);
  // Writes the count lowest byte first, so 5000 becomes 88 13 00 00 in hex. Going through uint32_t
  // gives a negative count its two's complement bytes: -7 becomes F9 FF FF FF. The vector must
  // already hold at least four bytes.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(u >> (8 * i));
  return bytes;
}

TEST(TrackFile, DamagedAndCutFiles) {
  const auto golden = *ReadWholeFile(Fixture("track3.mmm"));
  std::vector<uint8_t> big = golden;
  big.resize(200000, 0x55);
  struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t stored;
    int32_t count;
    size_t records;
  } cases[] = {
      {"count above 3000 is capped", WithCount(golden, 5000), 5000, 3000, 3000},
      {"count 3000 is whole", WithCount(golden, 3000), 3000, 3000, 3000},
      {"negative count is no points", WithCount(golden, -7), -7, 0, 3000},
      {"only the count", std::vector<uint8_t>(golden.begin(), golden.begin() + 4), 3, 0, 0},
      {"cut inside slot 1: one complete record",
       std::vector<uint8_t>(golden.begin(), golden.begin() + 4 + 32 + 20), 3, 1, 1},
      {"cut after slot 2", std::vector<uint8_t>(golden.begin(), golden.begin() + 4 + 96), 3, 3, 3},
      {"longer file: the rest is ignored", big, 3, 3, 3000},
  };
  // storedCount is the number as the file has it, while count is limited to between 0 and the
  // records actually read. For the file cut inside slot 1, 56 bytes less the count leave 52, which
  // is one whole record and 20 bytes over, so a stored 3 becomes 1. A negative count still reads
  // all 3000 slots.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = ParseTrackFile(c.bytes);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->storedCount, c.stored);
    EXPECT_EQ(image->count, c.count);
    EXPECT_EQ(image->records.size(), c.records);
  }
  // From disk, a longer file reads only its first 96004 bytes.
  TempDir dir;
  ASSERT_TRUE(WriteFileAtomically(dir.File("big.mmm"), big));
  const auto image = ReadTrackFile(dir.File("big.mmm"));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->count, 3);
  EXPECT_EQ(image->records.size(), 3000u);
}

TEST(TrackFile, ShorterThanTheCountIsAnError) {
  TempDir dir;
  // Anything under four bytes cannot hold the count, so there is no image at all, unlike a file
  // with a whole count and no records, which reads as an empty track.
  for (size_t size : {0, 1, 3}) {
    SCOPED_TRACE(size);
    std::string error;
    EXPECT_FALSE(ParseTrackFile(std::vector<uint8_t>(size, 1), &error).has_value());
    EXPECT_NE(error.find("too short"), std::string::npos);
    const std::string path = dir.File("short.mmm");
    ASSERT_TRUE(WriteFileAtomically(path, std::vector<uint8_t>(size, 1)));
    // Cleared so that the next check sees only what the read from disk reports, which must name
    // the file.
    error.clear();
    EXPECT_FALSE(ReadTrackFile(path, &error).has_value());
    EXPECT_NE(error.find("short.mmm"), std::string::npos);
  }
  std::string error;
  EXPECT_FALSE(ReadTrackFile(dir.File("missing.mmm"), &error).has_value());
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ReadTrackFile(dir.path(), &error).has_value());  // a folder
}

TEST(TrackFile, AFifoIsRefusedWithoutWaitingForAWriter) {
  TempDir dir;
  const std::string path = dir.File("pipe.mmm");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Runs on its own thread because opening a FIFO for reading normally blocks until a writer opens
  // it. With launch::async the wait below can time out instead of hanging the whole run.
  auto read = std::async(std::launch::async, [&] {
    std::string error;
    return std::pair(ReadTrackFile(path, &error).has_value(), error);
  });
  // The blocked reader has to be released before the test returns, since the destructor of a
  // future from std::async waits for its thread. The writer is closed only after the reader has
  // finished.
  if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    const int writer = ::open(path.c_str(), O_WRONLY);  // lets the blocked open() return
    read.wait();
    ::close(writer);
    FAIL() << "opening a FIFO waited for a writer";
  }
  const auto [ok, error] = read.get();
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("pipe.mmm"), std::string::npos);
}

TEST(TrackFile, FailedSaveKeepsThePreviousFile) {
  TempDir dir;
  const std::string path = dir.File("a.mmm");
  ASSERT_TRUE(WriteTrackFile(path, 3, FixtureSlots()));
  std::string error;
  // The target folder does not exist, so the save must fail and say why. The file saved before
  // must keep its bytes, and the single directory entry shows that no temporary file or new folder
  // was left behind.
  EXPECT_FALSE(WriteTrackFile(dir.File("no/such/folder.mmm"), 0, {}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(*ReadWholeFile(path), TrackFileBytes(3, FixtureSlots()));
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace

namespace {

// A store of n points with a recognisable time per slot; slots beyond n hold stale points.
// The device's store (the setting "軌跡を3000点までにする"), where every rule of its file holds.
std::unique_ptr<TrackStore> StoreOf(int32_t n, int32_t firstTime = 1000) {
  auto store = std::make_unique<TrackStore>();
  store->capped = true;
  for (size_t i = 0; i < kTrackSlots; ++i) {
    // Fills every slot whatever n is and sets the count directly. With StoreOf(50) slot 50 holds
    // time 1050, which lets a test tell a slot left alone from one that was overwritten.
    store->points[i] = Point(firstTime + static_cast<int32_t>(i), 128400.0 + i, 503100.0, 1.0);
  }
  store->trackCount = n;
  return store;
}

TEST(TrackDocument, SaveOpenSaveGivesTheSameFile) {
  TempDir dir;
  auto store = StoreOf(0);
  ASSERT_TRUE(OpenTrackFile(Fixture("track3.mmm"), *store));
  EXPECT_EQ(store->trackCount, 3);
  EXPECT_EQ(store->points[1].reserved[0], 0xDE);  // kept for the next save
  // Byte equality needs all of it to survive the store: the unused slots, the reserved bytes and
  // the conversion of times in both directions.
  ASSERT_TRUE(SaveTrackFile(dir.File("again.mmm"), *store));
  EXPECT_EQ(*ReadWholeFile(dir.File("again.mmm")), *ReadWholeFile(Fixture("track3.mmm")));
}

TEST(TrackDocument, EmptyTrackSavesAsZeroCount) {
  TempDir dir;
  auto store = StoreOf(0);
  ASSERT_TRUE(SaveTrackFile(dir.File("empty.mmm"), *store));
  const auto bytes = *ReadWholeFile(dir.File("empty.mmm"));
  ASSERT_EQ(bytes.size(), 96004u);
  EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
  // The stale slots are written as the store holds them.
  EXPECT_EQ(bytes[4], DeviceTimeOfInstant(1000) & 0xFF);
}

TEST(TrackDocument, OpenOfACutFileKeepsTheSlotsItDoesNotCover) {
  TempDir dir;
  auto golden = *ReadWholeFile(Fixture("track3.mmm"));
  golden.resize(4 + 2 * 32 + 7);  // count 3, two whole records and a piece of the third
  ASSERT_TRUE(WriteFileAtomically(dir.File("cut.mmm"), golden));
  auto store = StoreOf(50);
  ASSERT_TRUE(OpenTrackFile(dir.File("cut.mmm"), *store));
  EXPECT_EQ(store->trackCount, 2);  // the missing third point is not made up from old slots
  EXPECT_EQ(store->points[0].time, InstantOfDeviceTime(1766370000));
  // Slot 2 was only partly in the file, so it keeps the store's old time, 1000 + 2, and lies
  // outside the new count of 2.
  EXPECT_EQ(store->points[2].time, 1002);
}

TEST(TrackDocument, FailedOpenOrAppendLeavesTheTrack) {
  TempDir dir;
  ASSERT_TRUE(WriteFileAtomically(dir.File("tiny.mmm"), std::vector<uint8_t>{1, 2}));
  for (const std::string name : {"tiny.mmm", "missing.mmm"}) {
    SCOPED_TRACE(name);
    auto store = StoreOf(10);
    std::string error;
    EXPECT_FALSE(OpenTrackFile(dir.File(name), *store, &error));
    EXPECT_FALSE(error.empty());
    // Uses the same store as the failed open, so the checks below cover both calls: neither may
    // have touched the count or the first point.
    EXPECT_FALSE(AppendTrackFile(dir.File(name), *store));
    EXPECT_EQ(store->trackCount, 10);
    EXPECT_EQ(store->points[0].time, 1000);
  }
}

TEST(TrackDocument, Append) {
  TempDir dir;
  const std::string file = dir.File("hundred.mmm");
  {
    auto source = StoreOf(100, 5000);
    // Marks the source's reserved bytes so the check further down can show that appending does not
    // carry them over, whereas opening a file does.
    for (auto& p : source->points) p.reserved[0] = 0x77;
    ASSERT_TRUE(SaveTrackFile(file, *source));
  }
  struct {
    const char* name;
    int32_t before;
    int32_t after;
    int32_t lastTime;  // time of slot after - 1
  } cases[] = {
      {"onto an empty track", 0, 100, 5099},
      {"onto 2950: the last 50 go one after the other into slot 2999", 2950, 3000, 5099},
      {"onto a full track", 3000, 3000, 5099},
      {"onto 10", 10, 110, 5099},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = StoreOf(c.before);
    ASSERT_TRUE(AppendTrackFile(file, *store));
    EXPECT_EQ(store->trackCount, c.after);
    EXPECT_EQ(store->points[c.after - 1].time, c.lastTime);
    EXPECT_EQ(store->points[c.after - 1].reserved[0], 0);  // not taken over
    // Only the case with 10 points gets here. An empty track has no last point to keep, a full one
    // has its last slot overwritten, and 2950 is checked on its own after the loop.
    if (c.before > 0 && c.before < 2950) {
      EXPECT_EQ(store->points[c.before - 1].time, 1000 + c.before - 1);  // kept
      EXPECT_EQ(store->points[c.before].time, 5000);
    }
  }
  // 2950 + 100: slot 2949 is the old track's last point, 2950 the file's first, 2998 its point 48.
  auto store = StoreOf(2950);
  ASSERT_TRUE(AppendTrackFile(file, *store));
  EXPECT_EQ(store->points[2949].time, 1000 + 2949);
  EXPECT_EQ(store->points[2950].time, 5000);
  EXPECT_EQ(store->points[2998].time, 5048);
}

// Without the cap an appended file's points all stay, a segment of their own, and the next
// recorded point begins another.
TEST(TrackDocument, UncappedAppendKeepsEveryPointAsASegment) {
  TempDir dir;
  const std::string file = dir.File("hundred.mmm");
  ASSERT_TRUE(SaveTrackFile(file, *StoreOf(100, 5000)));
  auto store = StoreOf(2950);
  // Must be off before the append; with the cap on, the count would stop at 3000 and the later
  // points would overwrite one another in the last slot.
  store->capped = false;
  ASSERT_TRUE(AppendTrackFile(file, *store));
  ASSERT_EQ(store->trackCount, 3050);
  EXPECT_EQ(store->points[3049].time, 5099);
  const auto segments = store->Segments();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[1].first, 2950);
  // With the pen up, the next recorded point starts a new segment instead of being joined to the
  // end of the appended file.
  EXPECT_TRUE(store->penUp);
}

// A longer track's ".mmm" holds its last 3000 points (the document asks before it saves so);
// opening it gives those back, and what is recorded next does not join them.
TEST(TrackDocument, ALongerTrackSavesItsLast3000) {
  TempDir dir;
  auto store = std::make_unique<TrackStore>();
  // Recorded point by point into a store with its default settings, which keeps all 4500. Dropping
  // the first 1500 leaves times 2500 to 5499 in the file.
  for (int32_t i = 0; i < 4500; ++i) store->AppendPoint(Point(1000 + i, 128400.0 + i, 0, 0));
  ASSERT_TRUE(SaveTrackFile(dir.File("long.mmm"), *store));
  const auto image = ReadTrackFile(dir.File("long.mmm"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->count, 3000);
  EXPECT_EQ(image->records[0].time, 1000 + 1500);
  EXPECT_EQ(image->records[2999].time, 1000 + 4499);
  auto opened = std::make_unique<TrackStore>();
  LoadTrackImage(*image, *opened);
  EXPECT_TRUE(opened->penUp);
}

TEST(TrackDocument, AppendOfAnEmptyFileChangesNothing) {
  TempDir dir;
  // The file has a count of 0 but slots with times from 7000 on. Appending must go by the count:
  // had it copied slots, slot 20 below would read 7000 instead of 1020.
  ASSERT_TRUE(SaveTrackFile(dir.File("zero.mmm"), *StoreOf(0, 7000)));
  auto store = StoreOf(20);
  ASSERT_TRUE(AppendTrackFile(dir.File("zero.mmm"), *store));
  EXPECT_EQ(store->trackCount, 20);
  EXPECT_EQ(store->points[20].time, 1020);
}

TEST(TrackDocument, HandMadeImagesCannotReachPastTheStore) {
  TrackFileImage image;
  // The count claims 5000 points while only 10 records exist. Loading and appending must both stop
  // at the records, giving 10 points and then 20.
  image.count = 5000;
  image.records.resize(10);
  auto store = StoreOf(0);
  LoadTrackImage(image, *store);
  EXPECT_EQ(store->trackCount, 10);
  AppendTrackImage(image, *store);
  EXPECT_EQ(store->trackCount, 20);
}

}  // namespace

namespace {

std::vector<uint8_t> TrackBytes(int32_t count, const std::function<void(TrackPoint&)>& change,
                                size_t changed = 1) {
  std::vector<TrackPoint> points(kTrackSlots);
  for (auto& p : points) p = Point(1715475600, 128400.0, 503100.0, 12.0);
  // Changes one slot after all have been filled alike. By default that is slot 1, the second
  // point, so with a count of 1 the change lands in an unused slot.
  change(points[changed]);
  return TrackFileBytes(count, points);
}

TEST(TrackFileCheck, RefusesWhatNoTrackHolds) {
  auto cut = TrackBytes(3, [](TrackPoint&) {});
  // Keeps a count of 3 with one whole record and five bytes of the next. Such a file can still be
  // opened, so it must raise no doubt.
  cut.resize(4 + 32 + 5);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    uint64_t size;          // 0: the bytes' own
    const char16_t* doubt;  // empty: may be a track
  } cases[] = {
      {"a saved track", TrackBytes(3, [](TrackPoint&) {}), 0, u""},
      {"3000 points", TrackBytes(3000, [](TrackPoint&) {}), 0, u""},
      {"no points", TrackBytes(0, [](TrackPoint&) {}), 0, u""},
      {"a cut file", cut, 0, u""},
      {"only a count", {0, 0, 0, 0}, 0, u""},
      {"a point without a time", TrackBytes(3, [](TrackPoint& p) { p.time = 0; }), 0, u""},
      {"a time of 1970, as a GPX track may bring",
       TrackBytes(3, [](TrackPoint& p) { p.time = 1000; }), 0, u""},
      {"the poles and the date line",
       TrackBytes(3, [](TrackPoint& p) { p.latitude = -324000.0, p.longitude = 648000.0; }), 0,
       u""},
      {"stale slots are not points", TrackBytes(1, [](TrackPoint& p) { p.latitude = 1e300; }), 0,
       u""},
      {"longer than a track", std::vector<uint8_t>(kTrackFileSize + 1), 500000,
       u"大きさが500000バイトあります (軌跡データは96004バイト)"},
      {"shorter than a count",
       {1, 2, 3},
       0,
       u"大きさが3バイトしかありません (軌跡データは96004バイト)"},
      {"count 3001", TrackBytes(3001, [](TrackPoint&) {}), 0,
       u"点の数が3001で、0から3000の間にありません"},
      {"a negative count", TrackBytes(-1, [](TrackPoint&) {}), 0,
       u"点の数が-1で、0から3000の間にありません"},
      {"a latitude past the pole", TrackBytes(3, [](TrackPoint& p) { p.latitude = 324000.5; }), 0,
       u"2点目の緯度が地球上の値ではありません"},
      {"an infinite longitude", TrackBytes(3, [](TrackPoint& p) { p.longitude = -INFINITY; }), 0,
       u"2点目の経度が地球上の値ではありません"},
  };
  // Coordinates are in arc seconds: 324000 is 90 degrees and 648000 is 180, and both limits are
  // themselves allowed. Points are numbered from 1 in the messages, so slot 1 is reported as the
  // second.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The size is passed apart from the bytes, so a caller can hand over just the start of a long
    // file; the message then gives the stated 500000, not the 96005 bytes supplied.
    EXPECT_EQ(ToUtf8(TrackFileDoubt(c.bytes, c.size ? c.size : c.bytes.size())), ToUtf8(c.doubt));
  }
}

TEST(TrackFileCheck, TellsGpxByItsContent) {
  const struct {
    const char* text;
    bool gpx;
  } cases[] = {
      {"<gpx version=\"1.1\">", true},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- a --><!DOCTYPE gpx>\n<gpx>", true},
      {"  \n<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\">", true},
      {"<?xml version=\"1.0\"?><kml><Document/></kml>", false},
      {"<gpxdata>", false},
      {"GPX 1.1", false},
      {"", false},
      {"\x03\x00\x00\x00<gpx>", false},
  };
  // What counts is the first real element: a byte order mark, XML declaration, comment or doctype
  // may come before it and it may have a namespace prefix, but its name must be exactly gpx, so
  // gpxdata is refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string_view text(c.text);
    EXPECT_EQ(LooksLikeGpx(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
              c.gpx);
  }
}

}  // namespace
