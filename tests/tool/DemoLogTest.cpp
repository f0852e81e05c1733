// The bundled demo log: what its generator makes, and what a receiver makes of it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gps/GnssSystem.h"
#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"
#include "gps/ReceiverState.h"
#include "support/NmeaText.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

const std::string kLogPath = PK_SOURCE_DIR "/resources/demo/walk.nmea";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line a sentence of at most 82 characters with its right checksum.
void ExpectWellFormed(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    ASSERT_GE(line.size(), 10u);
    ASSERT_EQ(line[0], '$');
    ASSERT_EQ(line.back(), '\r');
    ASSERT_LE(line.size(), 83u);  // 82 characters and the carriage return
    const size_t star = line.find('*');
    ASSERT_EQ(star, line.size() - 4);
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
    EXPECT_EQ(std::strtoul(line.substr(star + 1, 2).c_str(), nullptr, 16), sum);
  }
}

std::string MakeDemoLog(const TempDir& dir, const std::string& name, bool gnss) {
  const std::string made = dir.File(name);
  std::vector<std::string> args;
  if (gnss) args.push_back("--gnss");
  args.push_back(made);
  const ProgramResult run = RunProgram(PK_MAKE_DEMO_NMEA, args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return made;
}

TEST(DemoLogTest, CommittedLogIsWhatTheGeneratorWrites) {
  TempDir dir;
  const std::string made = dir.File("walk.nmea");
  const std::string command = std::string("'") + PK_MAKE_DEMO_NMEA + "' '" + made + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string committed = ReadFileText(kLogPath);
  ASSERT_FALSE(committed.empty());
  EXPECT_TRUE(ReadFileText(made) == committed) << "regenerate resources/demo/walk.nmea";
}

TEST(DemoLogTest, SentencesAreWellFormed) {
  const std::vector<std::string> lines = Lines(ReadFileText(kLogPath));
  int rmc = 0, statusV = 0, minInView = 99, maxInView = 0;
  ExpectWellFormed(lines);
  for (const std::string& line : lines) {
    if (line.compare(0, 6, "$GPRMC") == 0) {
      ++rmc;
      if (line.compare(16, 3, ",V,") == 0) ++statusV;
    }
    if (line.compare(0, 6, "$GPGSV") == 0) {
      const int inView = std::atoi(line.c_str() + 11);
      minInView = std::min(minInView, inView);
      maxInView = std::max(maxInView, inView);
    }
  }
  EXPECT_EQ(rmc, 1800);
  EXPECT_GE(statusV, 3);
  EXPECT_LE(statusV, 10);
  EXPECT_EQ(minInView, 8);
  EXPECT_EQ(maxInView, 14);
}

// At the serial line's pace one sentence per cycle keeps up: every epoch gives a snapshot
// once the fix is there, and none is lost to an overfull buffer.
TEST(DemoLogTest, ReceiverKeepsUpWithTheLog) {
  MemoryByteSource source(ReadFileText(kLogPath), MemoryByteSource::kSerialBytesPerCycle);
  auto state = std::make_unique<ReceiverState>();
  int rmc = 0, snapshots = 0, maxInView = 0;
  CalendarTime lastTime = 0;
  bool ordered = true;
  ReplayReceiver(*state, source, [&](ReceiverState& s) {
    maxInView = std::max(maxInView, s.satsInView.load());
    if (s.lastDecoded != ReceiverState::Decoded::kRmc) return;
    if (++rmc > 1 && s.fixTime != lastTime + 1) ordered = false;
    lastTime = s.fixTime;
    FixSnapshot out;
    if (s.TakeSnapshot(out)) {
      ++snapshots;
      EXPECT_NEAR(out.latitude, 128400.0, 120.0);  // within about 4 km of 35°40'N 139°45'E
      EXPECT_NEAR(out.longitude, 503100.0, 150.0);
    }
  });
  EXPECT_EQ(rmc, 1800);
  EXPECT_TRUE(ordered);
  EXPECT_GT(snapshots, 1780);
  EXPECT_EQ(maxInView, 14);
}

// The same walk as a GPS + GLONASS + Galileo receiver reports it: the same snapshots as the
// GPS-only log, and as the same log with every talker rewritten to GP.
TEST(DemoLogTest, MultiGnssLogGivesTheSnapshotsOfTheGpsOnlyLog) {
  TempDir dir;
  const std::string gnssPath = MakeDemoLog(dir, "walk-gnss.nmea", true);
  const std::string gnss = ReadFileText(gnssPath);
  const std::vector<std::string> lines = Lines(gnss);
  ExpectWellFormed(lines);
  std::string rewritten;
  int talkers = 0;
  for (std::string line : lines) {
    if (line.compare(0, 3, "$GP") != 0) {
      ++talkers;
      line.replace(1, 2, "GP");
      // Its checksum made again, as a GPS-only receiver would have sent it.
      const std::string sentence = Sentence(line.substr(1, line.find('*') - 1));
      line = sentence.substr(0, sentence.size() - 1);  // the "\n" comes below
    }
    rewritten += line + "\n";
  }
  EXPECT_GT(talkers, 1800 * 6);  // GGA, three GSA, GLONASS and Galileo GSV, RMC
  WriteFileText(dir.File("walk-gp.nmea"), rewritten);

  const ProgramResult fromGnss = RunProgram(PK_TOOL, {"nmea-snapshots", gnssPath});
  const ProgramResult fromRewritten =
      RunProgram(PK_TOOL, {"nmea-snapshots", dir.File("walk-gp.nmea")});
  const ProgramResult fromGpsOnly = RunProgram(PK_TOOL, {"nmea-snapshots", kLogPath});
  ASSERT_EQ(fromGnss.exitCode, 0) << fromGnss.err;
  const std::vector<std::string> snapshots = Lines(fromGnss.out);
  ASSERT_EQ(snapshots.size(), 1800u);
  EXPECT_EQ(std::count_if(snapshots.begin(), snapshots.end(),
                          [](const std::string& s) {
                            return s.find("\"snapshot\":true") != std::string::npos;
                          }),
            1800 - 6);
  EXPECT_TRUE(fromGnss.out == fromRewritten.out);
  EXPECT_TRUE(fromGnss.out == fromGpsOnly.out);
}

// At the end of the walk the sky holds all three systems, GPS first.
TEST(DemoLogTest, MultiGnssLogFillsTheSkyWithEverySystem) {
  TempDir dir;
  MemoryByteSource source(ReadFileText(MakeDemoLog(dir, "walk-gnss.nmea", true)));
  auto state = std::make_unique<ReceiverState>();
  int maxRows = 0;
  ReplayReceiver(*state, source,
                 [&](ReceiverState& s) { maxRows = std::max(maxRows, s.SatelliteRows()); });
  const int rows = state->SatelliteRows();
  EXPECT_EQ(rows, state->satsInView);
  EXPECT_GE(maxRows, 14 + 8 + 7 - 6);
  std::vector<GnssSystem> order;
  for (int k = 0; k < rows; ++k) {
    if (order.empty() || order.back() != state->satelliteSystem[k])
      order.push_back(state->satelliteSystem[k]);
  }
  EXPECT_EQ(order, (std::vector<GnssSystem>{GnssSystem::kGps, GnssSystem::kGlonass,
                                            GnssSystem::kGalileo}));
  EXPECT_EQ(state->fixMode, 3);
}

// The whole sampling cycle on the demo map and landmarks: the same centring, track points
// and announcements from either receiver.
TEST(DemoLogTest, MultiGnssLogRunsTheSamplingCycleAsTheGpsOnlyLog) {
  TempDir dir;
  const std::string demo = PK_BINARY_DIR "/share/pkurevo/demo/";
  const std::string gnss = MakeDemoLog(dir, "walk-gnss.nmea", true);
  auto simulate = [&](const std::string& log) {
    return RunProgram(PK_TOOL, {"simulate", log, "--map", demo + "demo-area.bmp", "--landmarks",
                                demo + "Kurevo_LM.mm4"});
  };
  const ProgramResult fromGnss = simulate(gnss);
  const ProgramResult fromGpsOnly = simulate(kLogPath);
  ASSERT_EQ(fromGnss.exitCode, 0) << fromGnss.err;
  ASSERT_EQ(fromGpsOnly.exitCode, 0) << fromGpsOnly.err;
  EXPECT_NE(fromGnss.out.find("\"event\":\"announce\""), std::string::npos);
  EXPECT_GT(Lines(fromGnss.out).size(), 180u);
  EXPECT_TRUE(fromGnss.out == fromGpsOnly.out);
}

}  // namespace
