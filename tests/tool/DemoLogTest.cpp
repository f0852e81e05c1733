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

#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"
#include "gps/ReceiverState.h"
#include "support/TempDir.h"

namespace {

const std::string kLogPath = PK_SOURCE_DIR "/resources/demo/walk.nmea";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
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
  int32_t lastTime = 0;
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

}  // namespace
