// pkurevo-tool simulate, run as the real binary on the demo walk, maps and landmarks made at
// build time: the events it prints, the track it saves, and its answers to bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "data/GpxFile.h"
#include "data/RecordingJournal.h"
#include "data/TrackFile.h"
#include "data/TrackStore.h"
#include "support/NmeaText.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

const std::string kDemo = PK_BINARY_DIR "/share/pkurevo/demo/";

ProgramResult Tool(const std::vector<std::string>& args) { return RunProgram(PK_TOOL, args); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Kind(const std::string& line) {
  const std::string key = "{\"event\":\"";
  if (line.rfind(key, 0) != 0) return "?";
  return line.substr(key.size(), line.find('"', key.size()) - key.size());
}

size_t Count(const std::vector<std::string>& lines, const std::string& kind) {
  size_t n = 0;
  for (const std::string& line : lines) n += Kind(line) == kind;
  return n;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A disk that fills up part way through the walk (every file the tool writes is capped, so
// the journal's append comes back short): a point's line is printed only once its record is
// on disk, so the lines printed are exactly the points the journal gives back; the failure is
// told once and the run fails.
TEST(SimulateTool, OnAFullDiskPrintsOnlyThePointsItsJournalHolds) {
  TempDir temp;
  const std::string state = temp.File("state");
  constexpr size_t kFitting = 40;
  const size_t header = 8 + 4 + 2 + (sizeof kJournalProgram - 1) + 2 + 4;
  const uint64_t cap = header + kFitting * kJournalRecordSize + kJournalRecordSize / 2;
  const ProgramResult r = RunProgramWithFileSizeLimit(
      PK_TOOL,
      {"simulate", kDemo + "walk.nmea", "--map", kDemo + "demo-area.bmp", "--map-folder", kDemo,
       "--auto-map", "--landmarks", kDemo + "Kurevo_LM.mm4", "--journal", state, "--documents",
       temp.File("docs")},
      cap);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  std::vector<std::string> points;
  for (const std::string& line : lines) {
    if (Kind(line) == "point") points.push_back(line);
  }
  ASSERT_EQ(points.size(), kFitting);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].rfind("{\"event\":\"point\",\"index\":" + std::to_string(i) + ",", 0), 0u)
        << points[i];
  }
  std::vector<std::string> journals;
  for (const auto& entry : std::filesystem::directory_iterator(state)) {
    journals.push_back(entry.path().string());
  }
  ASSERT_EQ(journals.size(), 1u);
  const auto bytes = ReadWholeFile(journals[0]);
  ASSERT_TRUE(bytes);
  const auto contents = ParseJournal(*bytes);
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->track.count, static_cast<int32_t>(kFitting));
  EXPECT_EQ(contents->droppedBytes, 0u);
  // Told once, naming the journal, in Japanese.
  EXPECT_EQ(Occurrences(r.err, "ファイル " + journals[0] + " に書き込めません。"), 1u) << r.err;
  EXPECT_EQ(Occurrences(r.err, "ファイルが大きすぎます"), 1u) << r.err;
}

TEST(SimulateTool, WalksTheDemoWithItsMapsAndLandmarks) {
  TempDir temp;
  const std::string track = temp.File("walk.mmm");
  const ProgramResult r =
      Tool({"simulate", kDemo + "walk.nmea", "--map", kDemo + "demo-area.bmp", "--map-folder",
            kDemo, "--auto-map", "--landmarks", kDemo + "Kurevo_LM.mm4", "--track-out", track});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    const std::string kind = Kind(line);
    EXPECT_TRUE(kind == "announce" || kind == "point" || kind == "map" || kind == "center") << line;
    EXPECT_EQ(line.back(), '}') << line;
  }
  // The first fix is centred at once, before the first periodic point (10 s).
  EXPECT_EQ(Kind(lines[0]), "center");
  EXPECT_EQ(lines[0], "{\"event\":\"center\",\"x\":250,\"y\":230}");

  // Each announced pass adds its point just before it is announced, in local time.
  std::vector<std::string> announced;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Kind(lines[i]) != "announce") continue;
    announced.push_back(lines[i]);
    ASSERT_GT(i, 0u);
    EXPECT_EQ(Kind(lines[i - 1]), "point");
  }
  ASSERT_EQ(announced.size(), 4u);
  EXPECT_EQ(
      announced[0],
      "{\"event\":\"announce\",\"time\":\"2024-05-12T10:04:10\",\"text\":\"公園の入口です。\"}");
  EXPECT_NE(announced[3].find("\"text\":\"自宅。\""), std::string::npos);

  // Into the detailed map in the middle of the walk and out of it again.
  std::vector<std::string> maps;
  for (const std::string& line : lines) {
    if (Kind(line) == "map") maps.push_back(line);
  }
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_NE(maps[0].find("demo-centre.bmp\"}"), std::string::npos);
  EXPECT_NE(maps[1].find("demo-area.bmp\"}"), std::string::npos);

  // A point every 10 s of the half hour once there is a fix, and the four passes; the saved
  // track holds exactly the points printed.
  const size_t points = Count(lines, "point");
  EXPECT_GE(points, 175u + 4u);
  EXPECT_LE(points, 181u + 4u);
  TrackStore saved;
  ASSERT_TRUE(OpenTrackFile(track, saved));
  EXPECT_EQ(static_cast<size_t>(saved.trackCount), points);
}

TEST(SimulateTool, FiveSecondsRecordTwiceAsOften) {
  const std::vector<std::string> args = {"simulate", kDemo + "walk.nmea", "--map",
                                         kDemo + "demo-area.bmp"};
  const ProgramResult ten = Tool(args);
  std::vector<std::string> fiveArgs = args;
  fiveArgs.push_back("--five-seconds");
  const ProgramResult five = Tool(fiveArgs);
  ASSERT_EQ(ten.exitCode, 0) << ten.err;
  ASSERT_EQ(five.exitCode, 0) << five.err;
  const size_t tenPoints = Count(Lines(ten.out), "point");
  const size_t fivePoints = Count(Lines(five.out), "point");
  EXPECT_NEAR(static_cast<double>(fivePoints), 2.0 * tenPoints, 2.0);
  // Without landmarks nothing is announced; without --auto-map the map stays.
  EXPECT_EQ(Count(Lines(ten.out), "announce"), 0u);
  EXPECT_EQ(Count(Lines(ten.out), "map"), 0u);
}

// A walk longer than the device's store: every point goes into the GPX track.
TEST(SimulateTool, ALongWalkKeepsEveryPointInItsGpxTrack) {
  TempDir dir;
  const std::string log = dir.File("long.nmea");
  // 7 h 15 min at a point every 5 seconds: some 5200 points.
  ASSERT_EQ(RunProgram(PK_MAKE_DEMO_NMEA, {log, "26100"}).exitCode, 0);
  const ProgramResult r = Tool({"simulate", log, "--map", kDemo + "demo-area.bmp", "--five-seconds",
                                "--track-out", dir.File("WALK.gpx")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const size_t points = Count(Lines(r.out), "point");
  EXPECT_GT(points, 5200u);
  std::string error;
  const auto track = ReadGpxTrack(dir.File("WALK.gpx"), &error);
  ASSERT_TRUE(track) << error;
  EXPECT_EQ(track->points.size(), points);
  // A point every 5 seconds, to the end (the first fix comes between two ticks).
  EXPECT_NEAR(static_cast<double>(track->points.back().time - track->points.front().time),
              5.0 * static_cast<double>(points - 1), 5.0);
}

TEST(SimulateTool, BadInputIsAClearError) {
  TempDir temp;
  WriteFileText(temp.File("bad.bmp"), "not a picture");
  WriteFileText(temp.File("noise.nmea"), "no sentences here\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {"no such log",
       {"simulate", temp.File("none.nmea"), "--map", kDemo + "demo-area.bmp"},
       1,
       "none.nmea"},
      {"log without fix times",
       {"simulate", temp.File("noise.nmea"), "--map", kDemo + "demo-area.bmp"},
       1,
       "no position sentence"},
      {"no such map",
       {"simulate", kDemo + "walk.nmea", "--map", temp.File("none.bmp")},
       1,
       "none.bmp"},
      {"map that cannot be read",
       {"simulate", kDemo + "walk.nmea", "--map", temp.File("bad.bmp")},
       1,
       "cannot be read as a map"},
      {"no map", {"simulate", kDemo + "walk.nmea"}, 2, "--map is required"},
      {"unknown option", {"simulate", kDemo + "walk.nmea", "--fast"}, 2, "unknown option"},
      {"landmarks that cannot be read",
       {"simulate", kDemo + "walk.nmea", "--map", kDemo + "demo-area.bmp", "--landmarks",
        temp.File("none.mm4")},
       1,
       "none.mm4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult r = Tool(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace

// The simulated clock follows the log's fix times, so a date the line corrupted (2024, then
// "99") must not have it tick through 75 years: the walk ends at the jump, with a message.
TEST(SimulateTool, AJumpInTheLogsTimeEndsTheWalk) {
  TempDir temp;
  std::string log;
  auto epoch = [&log](int second, const char* date) {
    char time[16];
    std::snprintf(time, sizeof time, "0102%02d.00", second);
    log += Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
    log += Sentence(std::string("GPRMC,") + time + ",A,3540.1234,N,13945.5000,E,1.5,90.0," + date +
                    ",,");
  };
  for (int s = 0; s < 30; ++s) epoch(s, "150624");
  for (int s = 30; s < 40; ++s) epoch(s, "150699");
  WriteFileText(temp.File("jump.nmea"), log);
  // `timeout` ends a walk that would run for ever (exit 124).
  const ProgramResult run = RunProgram(
      "/usr/bin/timeout",
      {"60", PK_TOOL, "simulate", temp.File("jump.nmea"), "--map", kDemo + "demo-area.bmp"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("jump.nmea: the fix time jumps from 2024-06-15T01:02:29 to "
                         "2099-06-15T01:02:30 at epoch 31; the walk ends there"),
            std::string::npos)
      << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  EXPECT_EQ(Count(lines, "point"), 3u);  // at 0, 10 and 20 s of the 30 s before the jump
  EXPECT_LT(lines.size(), 20u);
}

// A walk recorded under any zone keeps the receiver's instants: the same log gives the same
// GPX under Asia/Tokyo and America/New_York, where its UTC fields 02:00 onwards fall in the
// local spring-forward gap (2024-03-10).
TEST(SimulateTool, TheTracksGpxIsTheSameUnderEveryZone) {
  TempDir temp;
  std::string log;
  for (int s = 0; s < 240; ++s) {
    const int t = 1 * 3600 + 58 * 60 + s;
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d.00", t / 3600, t / 60 % 60, t % 60);
    log += Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
    log += Sentence(std::string("GPRMC,") + time + ",A,3540.1234,N,13945.5000,E,1.5,90.0,100324,,");
  }
  WriteFileText(temp.File("gap.nmea"), log);
  std::vector<std::string> texts;
  for (const char* zone : {"TZ=Asia/Tokyo", "TZ=America/New_York"}) {
    const std::string out = temp.File(std::string(zone).substr(3, 4) + ".gpx");
    const ProgramResult run =
        RunProgram("/usr/bin/env", {zone, PK_TOOL, "simulate", temp.File("gap.nmea"), "--map",
                                    kDemo + "demo-area.bmp", "--track-out", out});
    ASSERT_EQ(run.exitCode, 0) << zone << run.err;
    const auto bytes = ReadWholeFile(out);
    ASSERT_TRUE(bytes) << zone;
    texts.emplace_back(bytes->begin(), bytes->end());
  }
  EXPECT_NE(texts[0].find("<time>2024-03-10T01:59:5"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("<time>2024-03-10T02:01:"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1], texts[0]);
}
