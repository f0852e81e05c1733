// pkurevo-tool's GPX commands on real files: round trips, a long track, refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/FileIo.h"
#include "base/LittleEndian.h"
#include "base/UtcInstant.h"
#include "data/GpxFile.h"
#include "data/LandmarkFile.h"
#include "data/TrackFile.h"
#include "data/TrackStore.h"
#include "support/FakeClock.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

// PK_TOOL is set by the build to the path of the tool, so these tests run the real program and see
// only its exit code, its output and its files.
ProgramResult Tool(const std::vector<std::string>& args) { return RunProgram(PK_TOOL, args); }

std::vector<TrackPoint> Points(int n) {
  std::vector<TrackPoint> points;
  for (int i = 0; i < n; ++i) {
    TrackPoint p;
    p.time = LocalTime(2024, 5, 12, 1, 0, 6) + 10 * i;
    // Steps with this many decimals make rounding visible: a GPX text with too few digits would
    // not give back the same stored value.
    p.latitude = 128394.0 + 0.1234567 * i;
    p.longitude = 503094.0 - 0.0007 * i;
    p.altitude = 18.4 + 0.01 * i;
    points.push_back(p);
  }
  return points;
}

TEST(GpxTool, TrackFileToGpxAndBackGivesTheSamePoints) {
  TempDir dir;
  auto store = std::make_unique<TrackStore>();
  for (const TrackPoint& p : Points(123)) store->AppendPoint(p);
  ASSERT_TRUE(SaveTrackFile(dir.File("a.mmm"), *store));
  ProgramResult r = Tool({"track", "to-gpx", dir.File("a.mmm"), dir.File("a.gpx")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "123 points\n");
  r = Tool({"track", "from-gpx", dir.File("a.gpx"), dir.File("b.mmm")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The whole files are compared, so what surrounds the points must come back unchanged as well,
  // not just the points.
  EXPECT_EQ(ReadFileText(dir.File("b.mmm")), ReadFileText(dir.File("a.mmm")));
}

// --mmm-zone: with the machine in Tokyo, a track file made for a device set to New York
// holds the local times `date` gives there, goes back to the same UTC times, and an unknown
// zone is refused before anything is written.
TEST(GpxTool, TrackFilesInANamedZone) {
  TempDir dir;
  TrackPoint p;
  // 16:00 UTC on this day is 12:00 in New York and 01:00 of the next day in Tokyo, so using the
  // machine's zone by mistake would shift the result by 13 hours.
  p.time = InstantOfUtcFields(2024, 7, 4, 16, 0, 0);
  p.latitude = 146000.0;
  p.longitude = -266000.0;
  WriteFileText(dir.File("a.gpx"), EncodeGpxTrack(std::vector<TrackPoint>{p}));
  const std::string tool = PK_TOOL;
  // env sets TZ for the child alone, so the zone of the test process stays as it is.
  ProgramResult r =
      RunProgram("/usr/bin/env", {"TZ=Asia/Tokyo", tool, "--mmm-zone", "America/New_York", "track",
                                  "from-gpx", dir.File("a.gpx"), dir.File("a.mmm")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // date reads 16:00:00 as New York local time and prints its epoch seconds, 1720123200. That is
  // four hours more than the true instant, 1720108800: the track file is expected to hold the UTC
  // clock fields taken as local time of the named zone.
  const ProgramResult there = RunProgram(
      "/usr/bin/env", {"TZ=America/New_York", "date", "-d", "2024-07-04 16:00:00", "+%s"});
  ASSERT_EQ(there.exitCode, 0) << there.err;
  const auto bytes = ReadWholeFile(dir.File("a.mmm"));
  ASSERT_TRUE(bytes);
  // The first point's time is the little-endian 32-bit number after the first four bytes. It is
  // read raw, because decoding it with the track reader could bring this process's own zone into
  // the result.
  LittleEndianReader slot{std::span<const uint8_t>(*bytes).subspan(4, 4)};
  EXPECT_EQ(std::to_string(slot.U32()) + "\n", there.out);
  r = RunProgram("/usr/bin/env", {"TZ=Asia/Tokyo", tool, "--mmm-zone", "America/New_York", "track",
                                  "to-gpx", dir.File("a.mmm"), dir.File("b.gpx")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(ReadFileText(dir.File("b.gpx")).find("<time>2024-07-04T16:00:00Z</time>"),
            std::string::npos);

  r = Tool({"--mmm-zone", "Asia/Tokio", "track", "from-gpx", dir.File("a.gpx"), dir.File("c.mmm")});
  // The tool gives 2 for a wrong command line and 1 for input it cannot use; a bad zone name
  // counts as the former.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("unknown time zone \"Asia/Tokio\""), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(dir.File("c.mmm")));
  r = Tool({"--help"});
  EXPECT_NE(r.out.find("--mmm-zone NAME"), std::string::npos);
}

TEST(GpxTool, ALongGpxTrackKeepsItsLast3000PointsWithAWarning) {
  TempDir dir;
  // 100 points more than the 3000 that are kept, so the points with index 0 to 99 must go.
  WriteFileText(dir.File("long.gpx"), EncodeGpxTrack(Points(3100)));
  const ProgramResult r = Tool({"track", "from-gpx", dir.File("long.gpx"), dir.File("t.mmm")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("warning: " + dir.File("long.gpx") +
                       " has 3100 track points; the last "
                       "3000 are kept"),
            std::string::npos)
      << r.err;
  const auto image = ReadTrackFile(dir.File("t.mmm"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->count, 3000);
  // The first record kept is the point with index 100, 1000 seconds after the start: 01:16:46 for
  // a track that began at 01:00:06.
  EXPECT_EQ(image->records[0].time, Points(3100)[100].time);
}

TEST(GpxTool, LandmarkFileToGpxAndBackIsByteExact) {
  TempDir dir;
  LandmarkSlots slots;
  for (int i = 0; i < 5; ++i) {
    // Many fields get a value that depends on i, so a mix-up between landmarks changes the bytes.
    // GPX has no standard waypoint element for values such as passCount or rearmMinutes; they come
    // back only if the tool carries them in some other way.
    Landmark& l = slots[static_cast<size_t>(i)];
    l.name = u"目印" + std::u16string(1, static_cast<char16_t>(u'A' + i));
    // The second text is the hard one. An XML parser turns a plain CR LF into LF, so the carriage
    // return survives only when it is written in an escaped form.
    l.text = i == 1 ? u"右です\r\n注意|\\My Documents\\x.wav" : u"自宅";
    l.spare = i == 2 ? u"予備" : u"";
    l.latitude = 128400.0 + 123.456789 * i;
    l.longitude = 503700.0 - 0.001 * i;
    l.range = 30.0 + i;
    // The first landmark keeps 0 as its last pass, so a time of zero has to survive the trip too
    // and must not come back as a real date.
    l.lastPass = i ? LocalTime(2005, 3, 1, 8, 5, 9) + i : 0;
    l.announced = i % 2;
    l.passCount = static_cast<uint16_t>(7 * i);
    l.visible = 1;
    l.logMode = 2;
    l.type = static_cast<uint8_t>(i);
    l.rearmMinutes = 10;
    l.displayBits = 7;
    l.reserved = 42;
  }
  ASSERT_TRUE(WriteLandmarkFileAt(dir.File("a.mm4"), 5, slots));
  ProgramResult r = Tool({"landmarks", "to-gpx", dir.File("a.mm4"), dir.File("a.gpx")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "5 landmarks\n");
  r = Tool({"landmarks", "from-gpx", dir.File("a.gpx"), dir.File("b.mm4")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The message says that 5 were added. b.mm4 does not exist before this run, so the result holds
  // these five and nothing else, which the byte comparison needs.
  EXPECT_EQ(r.out, "5件追加しました\n");
  EXPECT_EQ(ReadFileText(dir.File("b.mm4")), ReadFileText(dir.File("a.mm4")));
}

TEST(GpxTool, RefusesFilesThatAreNotGpxAndWrongUsage) {
  TempDir dir;
  // This is well-formed XML, so the refusal has to come from the root element's name and not from
  // a parse error.
  WriteFileText(dir.File("page.gpx"), "<html><body>not a track</body></html>");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // In the last case a.mmm was never created, yet 2 is expected: the number of arguments has to be
  // checked before the file is opened.
  const Case cases[] = {
      {"HTML as a track",
       {"track", "from-gpx", dir.File("page.gpx"), dir.File("x.mmm")},
       1,
       "not a GPX file: its root element is <html>"},
      {"HTML as landmarks",
       {"landmarks", "from-gpx", dir.File("page.gpx"), dir.File("x.mm4")},
       1,
       "not a GPX file"},
      {"missing file",
       {"track", "from-gpx", dir.File("none.gpx"), dir.File("x.mmm")},
       1,
       "none.gpx"},
      {"missing landmark file",
       {"landmarks", "to-gpx", dir.File("none.mm4"), dir.File("x.gpx")},
       1,
       "cannot read"},
      {"one argument",
       {"track", "to-gpx", dir.File("a.mmm")},
       2,
       "usage: pkurevo-tool track to-gpx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult r = Tool(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Checked after the loop, so it covers all the cases that name these outputs: a refused input
  // must not leave a file behind.
  EXPECT_FALSE(FileExists(dir.File("x.mmm")));
  EXPECT_FALSE(FileExists(dir.File("x.mm4")));
}

}  // namespace
