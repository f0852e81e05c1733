// pkurevo-tool track stats on real files: a track file and a GPX file of the same walk.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/GpxFile.h"
#include "data/TrackFile.h"
#include "data/TrackStatistics.h"
#include "data/TrackStore.h"
#include "support/FakeClock.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

ProgramResult Tool(const std::vector<std::string>& args) { return RunProgram(PK_TOOL, args); }

// The number after "key": in the first object of the output.
double Field(const std::string& json, const std::string& key) {
  // Quotes and colon are part of the search, so a key cannot match inside a longer one. The first
  // hit is taken, so a total must be printed before the segments, which repeat keys such as
  // points.
  const size_t at = json.find("\"" + key + "\":");
  EXPECT_NE(at, std::string::npos) << key << " in " << json;
  // EXPECT_NE only records the failure and goes on, so a missing key has to return here before its
  // position is used.
  if (at == std::string::npos) return -1.0;
  // The 3 covers two quotes and the colon: for points, 6 + 3 = 9 characters are skipped. strtod
  // then stops by itself at the comma or brace.
  return std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

// 200 points 10 s apart span 199 * 10 = 1990 s, the duration expected below. Each step is about 14
// m, so the walk is nearly 2.9 km long.
std::vector<TrackPoint> Walk() {
  std::vector<TrackPoint> points;
  for (int i = 0; i < 200; ++i) {
    TrackPoint p;
    p.time = LocalTime(2024, 5, 12, 1, 0, 0) + 10 * i;
    p.latitude = 128394.0 + 0.4 * i;
    p.longitude = 503094.0 + 0.3 * i;
    // Climbs from 20 to 119 over the first hundred points and reaches 120 at i = 100, hence an
    // ascent of 100 and no descent.
    p.altitude = i < 100 ? 20.0 + i : 120.0;  // 100 m up, then level
    points.push_back(p);
  }
  return points;
}

TEST(TrackStatsTool, PrintsTheSameFiguresForATrackFileAndItsGpx) {
  TempDir dir;
  const std::vector<TrackPoint> points = Walk();
  auto store = std::make_unique<TrackStore>();
  for (const TrackPoint& p : points) store->AppendPoint(p);
  ASSERT_TRUE(SaveTrackFile(dir.File("walk.mmm"), *store));
  WriteFileText(dir.File("walk.gpx"), EncodeGpxTrack(points));
  // Measured in the test from the same points, so both files must survive being saved, read and
  // printed without changing the distance.
  const TrackFigures expected = MeasureTrack(points, {}, 0, points.size());
  for (const char* name : {"walk.mmm", "walk.gpx"}) {
    SCOPED_TRACE(name);
    const ProgramResult r = Tool({"track", "stats", dir.File(name)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NEAR(Field(r.out, "distance"), expected.distanceM, 0.001);
    // Guards against a distance that agrees with MeasureTrack only because both are far too small.
    EXPECT_GT(Field(r.out, "distance"), 2000.0);
    EXPECT_EQ(Field(r.out, "points"), 200.0);
    EXPECT_EQ(Field(r.out, "duration"), 1990.0);
    // Equal to the duration because the walk never pauses.
    EXPECT_EQ(Field(r.out, "moving_time"), 1990.0);
    EXPECT_NEAR(Field(r.out, "ascent"), 100.0, 0.05);
    EXPECT_EQ(Field(r.out, "descent"), 0.0);
    EXPECT_EQ(Field(r.out, "lowest"), 20.0);
    EXPECT_EQ(Field(r.out, "highest"), 120.0);
    EXPECT_EQ(Field(r.out, "segment_count"), 1.0);
    EXPECT_NE(r.out.find("\"segments\":[{\"points\":200,"), std::string::npos) << r.out;
  }
}

// A file that is damaged or missing gives 1, a command without its file gives 2.
TEST(TrackStatsTool, RefusesWhatIsNoTrack) {
  TempDir dir;
  WriteFileText(dir.File("bad.gpx"), "not xml");
  ProgramResult r = Tool({"track", "stats", dir.File("bad.gpx")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("bad.gpx"), std::string::npos) << r.err;
  r = Tool({"track", "stats", dir.File("missing.mmm")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Tool({"track", "stats"}).exitCode, 2);
}

}  // namespace

namespace {

TEST(TrackProfileTool, DrawsAPictureOfTheAskedSize) {
  TempDir dir;
  WriteFileText(dir.File("walk.gpx"), EncodeGpxTrack(Walk()));
  ProgramResult r = Tool({"track", "profile", dir.File("walk.gpx"), "--out", dir.File("p.png"),
                          "--time", "--size", "700x250"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "200 points\n");
  const std::string png = ReadFileText(dir.File("p.png"));
  // Stops the test on a short file, since word(20) reads up to byte 23.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The width and height stand big-endian in the header.
  auto word = [&](size_t at) {
    // char may be signed: the low byte of 700 (02 BC in hex) would turn negative and spoil the sum
    // without the cast.
    return (static_cast<uint8_t>(png[at]) << 24) | (static_cast<uint8_t>(png[at + 1]) << 16) |
           (static_cast<uint8_t>(png[at + 2]) << 8) | static_cast<uint8_t>(png[at + 3]);
  };
  EXPECT_EQ(word(16), 700);
  EXPECT_EQ(word(20), 250);
  // No output, a size that is too small and an unknown option are all argument errors, and the
  // last two must not create q.png.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"track", "profile", dir.File("walk.gpx")},
        {"track", "profile", dir.File("walk.gpx"), "--out", dir.File("q.png"), "--size", "9x9"},
        {"track", "profile", dir.File("walk.gpx"), "--out", dir.File("q.png"), "--bogus"}}) {
    EXPECT_EQ(Tool(wrong).exitCode, 2);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("q.png")));
}

}  // namespace
