/*
 * Runs the tool's track dump and track from-nmea commands as a child process and checks exit
 * codes, both output streams and the files left behind. MakeLog writes receiver logs second by
 * second; from-nmea turns them into track files, and dump lists those files so that their points
 * can be compared as text. Log times are UTC, and the dumps are expected nine hours later, in
 * local time. Damaged track files are built in memory from a full set of points and written out
 * before dump reads them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "data/TrackFile.h"
#include "support/NmeaText.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

std::string Fixture(const std::string& name) {
  return std::string(PK_SOURCE_DIR) + "/tests/fixtures/data/" + name;
}

ProgramResult Tool(const std::vector<std::string>& args) { return RunProgram(PK_TOOL, args); }

// A receiver log at one fix a second from 2026-12-22 02:30:00 UTC, walking north 0.006″ a
// second from 35°40.8750′ N 139°46.4250′ E. The first `invalid` seconds have no fix yet.
// gga = false sends only RMC after the first second (small logs of many hours).
std::string MakeLog(int seconds, int invalid = 0, bool gga = true, const char* lineEnd = "\r\n") {
  // Starts the log with a sentence that says there is no fix; the one that reports a fix follows
  // at the first valid second.
  std::string log = Sentence("GPGSA,A,1,,,,,,,,,,,,,,,");
  for (int i = 0; i < seconds; ++i) {
    // Seconds since midnight on the 22nd, from 02:30:00. Past 86400 the hour wraps and the day
    // below goes up by one.
    const int t = 2 * 3600 + 30 * 60 + i;
    const int day = 22 + t / 86400;
    char time[48];
    std::snprintf(time, sizeof time, "%02d%02d%02d.000", (t / 3600) % 24, (t / 60) % 60, t % 60);
    char lat[32];
    // Minutes with four decimals, so one step is 0.0001 minute or 0.006 seconds of arc. The
    // remainder keeps the digits within 8750 to 9749; after 1000 seconds the walk starts again
    // from the south.
    std::snprintf(lat, sizeof lat, "3540.%04d", 8750 + i % 1000);
    const bool valid = i >= invalid;
    // Sent once. When invalid is not below seconds this moment never comes, and the log holds no
    // fix at all.
    if (i == invalid) log += Sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,2.5,1.3,2.1");
    if (gga && (i == 0 || gga)) {
      log += Sentence(std::string("GPGGA,") + time + "," + lat + ",N,13946.4250,E," +
                      (valid ? "1" : "0") + ",08,1.0,12.5,M,39.0,M,,");
    }
    char date[32];
    std::snprintf(date, sizeof date, "%02d1226", day);
    log += Sentence(std::string("GPRMC,") + time + "," + (valid ? "A" : "V") + "," + lat +
                    ",N,13946.4250,E,0.5,10.0," + date + ",,,A");
  }
  // Any other line end just removes the carriage returns. They stand after the checksum, so the
  // sentences remain valid.
  if (std::string(lineEnd) != "\r\n") {
    std::string converted;
    for (char c : log) {
      if (c != '\r') converted += c;
    }
    log = converted;
  }
  return log;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TrackTool, DumpListsTheGoldenFile) {
  const ProgramResult r = Tool({"track", "dump", Fixture("track3.mmm")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Tab-separated: index, local time, latitude and longitude in seconds of arc, both again as
  // degrees, minutes and seconds, and altitude. 35 * 3600 + 40 * 60 + 52.25 = 128452.25. The last
  // point checks that the sign is kept in both forms.
  EXPECT_EQ(r.out,
            "0\t2025-12-22 20:20:00\t128452.250\t503185.500\t35:40:52.250\t139:46:25.500\t3.5\n"
            "1\t2025-12-22 20:20:10\t128453.125\t503186.750\t35:40:53.125\t139:46:26.750\t-12.25\n"
            "2\t2025-12-22 20:20:20\t-128454.000\t-503188.062\t-35:40:53.999\t-139:46:28.062\t4000"
            "\n");
  EXPECT_EQ(r.err, "");
}

TEST(TrackTool, FromNmeaRecordsEveryTenSecondsOfFixTime) {
  struct {
    const char* name;
    std::string log;
    // A point falls on the first valid fix and every 10 s after it. 65 seconds run from 0 to 64,
    // giving 0 to 60, so 7 points; with the first fix at 15 they are 15, 25, 35, 45 and 55, so 5.
    size_t points;
    const char* first;  // the dump's first line, up to the altitude
  } cases[] = {
      {"65 seconds of fixes", MakeLog(65), 7,
       "0\t2026-12-22 11:30:00\t128452.500\t503185.500\t35:40:52.500\t139:46:25.500\t12.5"},
      {"no fix during the first 15 seconds", MakeLog(65, 15), 5,
       "0\t2026-12-22 11:30:15\t128452.590\t503185.500\t35:40:52.590\t139:46:25.500\t12.5"},
      {"LF line ends", MakeLog(65, 0, true, "\n"), 7,
       "0\t2026-12-22 11:30:00\t128452.500\t503185.500\t35:40:52.500\t139:46:25.500\t12.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFileText(dir.File("log.nmea"), c.log);
    const ProgramResult made =
        Tool({"track", "from-nmea", dir.File("log.nmea"), dir.File("out.mmm")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(made.out.find(std::to_string(c.points) + " points"), std::string::npos);
    // The size does not depend on the number of points: a 4-byte count and 3000 slots of 32 bytes
    // are always written.
    ASSERT_EQ(ReadWholeFile(dir.File("out.mmm"))->size(), 96004u);
    const ProgramResult dump = Tool({"track", "dump", dir.File("out.mmm")});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const auto lines = Lines(dump.out);
    ASSERT_EQ(lines.size(), c.points);
    EXPECT_EQ(lines[0], c.first);
    // 21 characters are the index, a tab and the 19 of the time. The second point comes 10 s after
    // the first, at 10 or at 15 + 10 = 25.
    EXPECT_EQ(lines[1].substr(0, 21),
              std::string("1\t2026-12-22 11:30:") + (c.points == 7 ? "10" : "25"));
  }
}

TEST(TrackTool, FromNmeaStopsGrowingAt2999Points) {
  TempDir dir;
  // 30100 seconds give 3010 recording moments; the recorder keeps 2999 points, and each
  // fix after the 2999th lands in the slot after them.
  WriteFileText(dir.File("long.nmea"), MakeLog(30100, 0, false));
  const ProgramResult made =
      Tool({"track", "from-nmea", dir.File("long.nmea"), dir.File("long.mmm")});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const auto bytes = *ReadWholeFile(dir.File("long.mmm"));
  ASSERT_EQ(bytes.size(), 96004u);
  // The count stands little-endian in the first four bytes.
  EXPECT_EQ(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24), 2999);
  const ProgramResult dump = Tool({"track", "dump", dir.File("long.mmm")});
  ASSERT_EQ(dump.exitCode, 0);
  const auto lines = Lines(dump.out);
  ASSERT_EQ(lines.size(), 2999u);
  // The last listed point is still the 2999th recorded: 2998 * 10 = 29980 s after 11:30:00 is
  // 19:49:40. Later fixes have not replaced it.
  EXPECT_EQ(lines[2998].substr(0, 25), "2998\t2026-12-22 19:49:40\t");
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What the device could not have written is listed as it stands (the count capped to the
// records present) with one warning of what is wrong; a count no store can hold is an error.
TEST(TrackTool, DumpSaysWhatItSeesInADamagedFile) {
  // Every slot gets a place on the earth, so a warning can come only from what a case changes.
  std::vector<TrackPoint> slots(kTrackSlots);
  for (size_t i = 0; i < slots.size(); ++i) {
    slots[i].time = 1700000000 + 10 * static_cast<int32_t>(i);
    slots[i].latitude = 128400.0 + static_cast<double>(i);
    slots[i].longitude = 503100.0;
  }
  // Changes a copy, so the cases stay independent of each other and of their order.
  auto with = [&](int32_t count, auto change) {
    std::vector<TrackPoint> changed = slots;
    change(changed);
    return TrackFileBytes(count, changed);
  };
  auto same = [](std::vector<TrackPoint>&) {};
  // Of 1000 bytes 4 are the count, and the other 996 hold 31 whole records of 32 bytes. The rest
  // is a partial record and must not be listed.
  std::vector<uint8_t> cut = TrackFileBytes(2999, slots);
  cut.resize(1000);
  std::vector<uint8_t> longer = TrackFileBytes(3, slots);
  longer.resize(kTrackFileSize + 10, 0x55);
  // The cases sit at the limits: a count of 3000 is accepted while -1 and 3001 are refused, and
  // 648000 seconds are 180 degrees, so half a second more is off the earth. A bad slot at or past
  // the count is not listed and earns no warning.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int exitCode;
    size_t lines;
    std::string warning;  // after the path; empty: none
  } cases[] = {
      {"a whole store", TrackFileBytes(3000, slots), 0, 3000, ""},
      {"cut to 1000 bytes", cut, 0, 31,
       ": 1000 bytes, not the 96004 of a track file; it holds 31 of the 2999 points it counts"},
      {"longer than the device's", longer, 0, 3, ": 96014 bytes, not the 96004 of a track file"},
      {"a latitude far off", with(3, [](auto& p) { p[1].latitude = 4.4e113; }), 0, 3,
       ": point 1 lies outside the earth (4.4e+113\" latitude, 503100\" longitude)"},
      {"a longitude past 180 degrees", with(3, [](auto& p) { p[2].longitude = -648000.5; }), 0, 3,
       ": point 2 lies outside the earth (128402\" latitude, -648000.5\" longitude)"},
      {"not a number", with(3, [](auto& p) { p[0].latitude = std::nan(""); }), 0, 3,
       ": point 0 lies outside the earth (nan\" latitude, 503100\" longitude)"},
      {"only a stale slot off the earth", with(2, [](auto& p) { p[2].latitude = 1e9; }), 0, 2, ""},
      {"a negative count", with(-1, same), 1, 0,
       ": a point count of -1 is outside 0..3000: not a track file"},
      {"a count past the store", with(3001, same), 1, 0,
       ": a point count of 3001 is outside 0..3000: not a track file"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("damaged.mmm");
    WriteFileText(path, std::string(c.bytes.begin(), c.bytes.end()));
    const ProgramResult r = Tool({"track", "dump", path});
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(Lines(r.out).size(), c.lines);
    if (c.warning.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      // A file that is listed gets a warning; one that is refused gets the bare error. The
      // comparison covers all of stderr, so exactly one message may appear.
      const std::string prefix = c.exitCode == 0 ? "pkurevo-tool: warning: " : "pkurevo-tool: ";
      EXPECT_EQ(r.err, prefix + path + c.warning + "\n");
      EXPECT_EQ(Occurrences(r.err, path), 1u);
    }
  }
}

TEST(TrackTool, ErrorsLeaveNoOutput) {
  TempDir dir;
  WriteFileText(dir.File("short.mmm"), "ab");
  // 30 seconds, all of them invalid: the log is well formed, yet it has nothing to record.
  WriteFileText(dir.File("nofix.nmea"), MakeLog(30, 30));
  // The length is given because the text contains a zero byte, at which a plain literal would end
  // and lose the last character.
  WriteFileText(dir.File("garbage.nmea"), std::string("\x01\x02$GPRMC,,,\r\n\xff\0\xfe", 16));
  struct {
    const char* name;
    std::vector<std::string> args;
    // 1 when a file cannot be used, 2 when an argument is missing.
    int exitCode;
  } cases[] = {
      {"dump of a missing file", {"track", "dump", dir.File("missing.mmm")}, 1},
      {"dump of a 2-byte file", {"track", "dump", dir.File("short.mmm")}, 1},
      {"dump of a folder", {"track", "dump", dir.path()}, 1},
      {"dump without a file", {"track", "dump"}, 2},
      {"from-nmea of a missing log",
       {"track", "from-nmea", dir.File("missing.nmea"), dir.File("out.mmm")},
       1},
      {"from-nmea of a log without a valid fix",
       {"track", "from-nmea", dir.File("nofix.nmea"), dir.File("out.mmm")},
       1},
      {"from-nmea of garbage",
       {"track", "from-nmea", dir.File("garbage.nmea"), dir.File("out.mmm")},
       1},
      {"from-nmea without an output", {"track", "from-nmea", dir.File("nofix.nmea")}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult r = Tool(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(r.out, "");
    // All from-nmea cases that name an output use this path, so a track written before the failure
    // would be found here.
    EXPECT_FALSE(FileExists(dir.File("out.mmm")));
  }
}

// The tool does not create missing folders. The error must name the output file, and the usual
// count of points must not be printed.
TEST(TrackTool, FromNmeaFailsIntoAMissingFolder) {
  TempDir dir;
  WriteFileText(dir.File("log.nmea"), MakeLog(20));
  const ProgramResult r =
      Tool({"track", "from-nmea", dir.File("log.nmea"), dir.File("no/such/out.mmm")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("out.mmm"), std::string::npos);
  EXPECT_EQ(r.out, "");
}

}  // namespace
