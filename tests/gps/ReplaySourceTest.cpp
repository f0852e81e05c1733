/*
 * Replays recorded receiver logs through a source that is polled like a serial port, and checks
 * its pace, looping, line splitting and behaviour at the end. The replay tests write a log into a
 * temporary folder, open a source on it and drain it with OneCycle, which stops once nothing more
 * is due. A positive speed divides the gaps between the RMC times; speed 0 ignores them and hands
 * out at most one line per cycle.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "gps/ReplaySource.h"
#include "support/PtyReceiver.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;

namespace {

// What the worker's fill loop takes in one cycle: everything until the source says 0.
std::string OneCycle(ReplaySource& source) {
  std::string got;
  // Available is asked again after each Read because the source may hand out its text in several
  // pieces.
  for (int32_t n; (n = source.Available()) > 0;) {
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    source.Read(bytes.data(), n);
    got.append(bytes.begin(), bytes.end());
  }
  return got;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Five epochs one second apart, LF line ends as a Linux recorder writes them.
std::string FiveSeconds() {
  std::string log;
  for (int s = 0; s < 5; ++s) {
    // Both sentences of an epoch carry the same time, 123510 to 123514, so a GGA belongs to the
    // RMC before it.
    log +=
        "$GPRMC,12351" + std::to_string(s) + ".00,A,3540.1234,N,13945.5000,E,0.0,0.0,230304,,*00\n";
    log += "$GPGGA,12351" + std::to_string(s) +
           ".00,3540.1234,N,13945.5000,E,1,08,1.0,40.0,M,,,,*00\n";
  }
  return log;
}

}  // namespace

TEST(ReplaySource, ParsesFileAndSpeed) {
  struct Row {
    const char* text;
    bool ok;
    std::string path;
    double speed;
  } rows[] = {
      {"log.nmea", true, "log.nmea", 1.0},
      {"log.nmea@4", true, "log.nmea", 4.0},
      {"a@b.nmea@0.5", true, "a@b.nmea", 0.5},
      {"log.nmea@0", true, "log.nmea", 0.0},
      {"log.nmea@", false, "", 0},
      {"log.nmea@fast", false, "", 0},
      {"log.nmea@-2", false, "", 0},
      {"@3", false, "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto request = ReplaySource::ParseRequest(row.text);
    ASSERT_EQ(request.has_value(), row.ok);
    if (!row.ok) continue;
    EXPECT_EQ(request->path, row.path);
    EXPECT_EQ(request->speed, row.speed);
  }
}

TEST(ReplaySource, ReadsRmcTimes) {
  // 43200 + 2100 + 19.5 = 45319.5, which a double holds exactly, so plain equality works.
  EXPECT_EQ(RmcSecondsOfDay("$GPRMC,123519.50,A,"), 12 * 3600 + 35 * 60 + 19.5);
  EXPECT_EQ(RmcSecondsOfDay("$GNRMC,000000,V,"), 0.0);
  EXPECT_FALSE(RmcSecondsOfDay("$GPGGA,123519.50,"));
  EXPECT_FALSE(RmcSecondsOfDay("$GPRMC,,V,"));
  EXPECT_FALSE(RmcSecondsOfDay("$GPRMC,1235x9,A,"));
  EXPECT_FALSE(RmcSecondsOfDay("$GPRMC,253519,A,"));
}

TEST(ReplaySource, MissingFileStaysClosed) {
  TempDir dir;
  ReplaySource source(dir.File("none.nmea"), 1, false);
  source.Open();
  EXPECT_FALSE(source.IsOpen());
  EXPECT_EQ(source.Available(), 0);
  EXPECT_FALSE(source.Write(reinterpret_cast<const uint8_t*>("x"), 1));
}

TEST(ReplaySource, KeepsThePaceOfTheRmcTimes) {
  TempDir dir;
  WriteFileText(dir.File("log.nmea"), FiveSeconds());
  ReplaySource source(dir.File("log.nmea"), 10.0, false);  // 0.4 s for the five seconds
  source.Open();
  ASSERT_TRUE(source.IsOpen());
  EXPECT_TRUE(source.Write(reinterpret_cast<const uint8_t*>("$PSRF106,1*3d\r\n"), 15));
  const auto start = std::chrono::steady_clock::now();
  std::string got = OneCycle(source);
  EXPECT_EQ(Count(got, "$GPRMC"), 1);  // the first epoch at once, its GGA with it
  EXPECT_EQ(Count(got, "$GPGGA"), 1);
  EXPECT_EQ(Count(got, "\r\n"), 2);  // LF became CR LF
  ASSERT_TRUE(WaitFor([&] {
    got += OneCycle(source);
    return Count(got, "$GPRMC") == 5;
  }));
  // Five epochs have four gaps of one second, and 4 s / 10 is 400 ms; the 50 ms below that are
  // tolerance.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
  // One more cycle takes whatever may still follow the fifth RMC, so AtEnd is asked of a drained
  // source.
  got += OneCycle(source);
  EXPECT_EQ(Count(got, "$GPGGA"), 5);
  EXPECT_TRUE(source.AtEnd());
  EXPECT_TRUE(source.IsOpen());  // stopping at the end is no line error
  EXPECT_FALSE(source.HasLineError());
}

TEST(ReplaySource, AsFastAsReadGivesOneLinePerCycleAndLoops) {
  TempDir dir;
  WriteFileText(dir.File("log.nmea"), FiveSeconds());
  ReplaySource source(dir.File("log.nmea"), 0, true);
  source.Open();
  std::vector<std::string> cycles;
  // The log has ten lines with five RMCs, so 24 cycles leave room for two passes, and a sixth RMC
  // can only come from the second.
  for (int i = 0; i < 24; ++i) cycles.push_back(OneCycle(source));
  std::string all;
  for (const auto& cycle : cycles) {
    EXPECT_LE(Count(cycle, "\r\n"), 1);
    all += cycle;
  }
  EXPECT_GE(Count(all, "$GPRMC"), 6);  // past the end and round again
  EXPECT_FALSE(source.AtEnd());
}

TEST(ReplaySource, OddFilesAreCutNotHeld) {
  TempDir dir;
  std::string odd(10000, 'x');                     // no line end at all for 10 KB
  odd += "\r\n\r\n\n";                             // blank lines vanish
  odd += std::string("\0\0\xff", 3) + "$GPRMC,1";  // last line without a line end
  WriteFileText(dir.File("odd.nmea"), odd);
  ReplaySource source(dir.File("odd.nmea"), 0, false);
  source.Open();
  std::string all;
  for (int i = 0; i < 10; ++i) {
    const std::string cycle = OneCycle(source);
    EXPECT_LE(cycle.size(), ReplaySource::kMaxLine + 2);
    all += cycle;
  }
  // The pieces of the long line add no line end of their own, while the unfinished last line gains
  // a CR LF.
  EXPECT_EQ(all, std::string(10000, 'x') + "\r\n" + std::string("\0\0\xff", 3) + "$GPRMC,1\r\n");
  EXPECT_TRUE(source.AtEnd());
}
