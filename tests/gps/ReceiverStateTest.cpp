/*
 * Feeds a ReceiverState NMEA text from memory and checks its fields, the text it still holds and
 * the fix snapshot it gives. Feed runs a whole text through ReplayReceiver; the buffer tests call
 * FillText and DecodeNextSentence themselves, as one decode takes at most one sentence. A snapshot
 * needs fix mode 2 or 3 from a GSA and a valid RMC, so the fix tests put a GSA first. The state
 * keeps degrees, minutes and seconds apart, while the snapshot holds seconds of arc. Later tests
 * press on the limits: long sentences, noise, wrong checksums and concurrent reads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/UtcInstant.h"
#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"
#include "gps/ReceiverState.h"
#include "support/NmeaText.h"

namespace {

using namespace std::string_literals;

// Each call has its own source, but the state carries over, so a second Feed shows what later
// sentences change or leave. Chunks such as 7 or 97 make the source deliver in small pieces that
// cut sentences anywhere.
void Feed(ReceiverState& state, const std::string& bytes, int32_t chunk = 0) {
  MemoryByteSource source(bytes, chunk);
  ReplayReceiver(state, source);
}

// Built from pointer and length, because held text may contain NUL bytes at which a plain C string
// would end.
std::string Held(const ReceiverState& state) { return std::string(state.text, state.textFill); }

// In the device's form of time the receiver's UTC reading comes out as local fields: 123519 in a
// sentence breaks down to 12:35:19 here.
std::tm LocalParts(CalendarTime t) { return LocalBrokenDown(t); }

// Mode 3 with satellites 4, 5, 9, 12 and 24 and empty slots between them. Placed before an RMC it
// supplies the fix mode, without which there is no snapshot.
const std::string kGsa3 = Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");

TEST(ReceiverStateTest, InitialValues) {
  ReceiverState state;
  EXPECT_EQ(state.textFill, 0);
  // ASSERT stops at the first wrong byte instead of reporting thousands.
  for (char c : state.text) ASSERT_EQ(c, '\0');
  EXPECT_STREQ(state.lastRmc, "");
  EXPECT_STREQ(state.lastGga, "");
  // -1 means nothing received yet; 0 is a quality that a GGA can really send.
  EXPECT_EQ(state.quality, -1);
  EXPECT_EQ(state.status, -1);
  EXPECT_FALSE(state.rmcValid);
  EXPECT_EQ(state.fixTime, ReceiverCalendarTime(2000, 1, 1, 0, 0, 0));
  std::tm parts = LocalParts(state.fixTime);
  EXPECT_EQ(parts.tm_year, 100);
  EXPECT_EQ(parts.tm_hour, 0);
  EXPECT_EQ(state.fixMode, 0);
  EXPECT_EQ(state.satsInView, 0);
  EXPECT_EQ(state.altitude, 0.0);
  EXPECT_EQ(state.latDeg, 0);
  EXPECT_EQ(state.lonSec, 0.0);
  EXPECT_EQ(state.speedKnots, 0.0);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(state.usedPrn[i], 0);
    EXPECT_EQ(state.prn[i], 0);
    EXPECT_EQ(state.snr[i], 0);
  }
  for (const char* field : state.fields) EXPECT_EQ(field, nullptr);
  FixSnapshot out;
  EXPECT_FALSE(state.TakeSnapshot(out));
}

TEST(ReceiverStateTest, WorkedExampleGivesTimePositionAndSnapshot) {
  ReceiverState state;
  const std::string rmc =
      Sentence("GPRMC,123519.00,A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,");
  Feed(state, kGsa3 + rmc);
  std::tm parts = LocalParts(state.fixTime);
  EXPECT_EQ(parts.tm_year + 1900, 2004);
  EXPECT_EQ(parts.tm_mon + 1, 3);
  EXPECT_EQ(parts.tm_mday, 23);
  EXPECT_EQ(parts.tm_hour, 12);
  EXPECT_EQ(parts.tm_min, 35);
  EXPECT_EQ(parts.tm_sec, 19);
  EXPECT_EQ(state.latDeg, 35);
  EXPECT_EQ(state.latMin, 40);
  // The fraction of a minute becomes seconds: 40.1234' is 40' and 0.1234·60 = 7.404", and 45.5000'
  // is 45' and 30".
  EXPECT_NEAR(state.latSec, 7.404, 1e-9);
  EXPECT_EQ(state.lonDeg, 139);
  EXPECT_EQ(state.lonMin, 45);
  EXPECT_NEAR(state.lonSec, 30.0, 1e-9);
  EXPECT_EQ(state.speedKnots, 10.5);
  EXPECT_EQ(state.course, 270.0);
  EXPECT_TRUE(state.rmcValid);
  EXPECT_EQ(state.status, 0);

  FixSnapshot out;
  ASSERT_TRUE(state.TakeSnapshot(out));
  // The snapshot holds the UTC instant; the state keeps the device's form beside it.
  EXPECT_EQ(out.time, InstantOfUtcFields(2004, 3, 23, 12, 35, 19));
  EXPECT_EQ(DeviceTimeOfInstant(out.time), state.fixTime);
  EXPECT_NEAR(out.latitude, 128407.404, 1e-6);
  EXPECT_NEAR(out.longitude, 503130.0, 1e-6);
  EXPECT_EQ(out.altitude, 0.0);
  // The kept copy includes the "*" and checksum but not the two bytes of the line end.
  EXPECT_EQ(state.LastRmcText(), rmc.substr(0, rmc.size() - 2));
}

struct RmcCase {
  const char* name;
  std::string sentence;
  bool accepted;  // time and position taken
  bool valid;
  // The sign is carried by degrees, minutes and seconds alike. 0° 7.5' west is 0, -7, -30: the
  // degrees alone could not show the hemisphere.
  int latDeg, latMin;
  double latSec;
  int lonDeg, lonMin;
  double lonSec;
  double snapshotLat, snapshotLon;  // when valid
};

TEST(ReceiverStateTest, RmcCases) {
  // A negative number is not turned back by its hemisphere: -3330.6,S stays south, at -(33·3600 +
  // 30.6·60) = -120636. A time of exactly zero is dropped like an empty one, while 000000.5 in the
  // next test is taken.
  const std::vector<RmcCase> cases = {
      {"south east", Sentence("GPRMC,010203,A,3540.1234,S,13945.5000,E,0.0,0.0,150624,,"), true,
       true, -35, -40, -7.404, 139, 45, 30.0, -128407.404, 503130.0},
      {"north west", Sentence("GPRMC,010203,A,5130.0000,N,00007.5000,W,0.0,0.0,150624,,"), true,
       true, 51, 30, 0.0, 0, -7, -30.0, 185400.0, -450.0},
      {"south west, negative number", Sentence("GPRMC,010203,A,-3330.6,S,07040.2,W,1,2,150624,,"),
       true, true, -33, -30, -36.0, -70, -40, -12.0, -120636.0, -254412.0},
      {"empty hemisphere counts as south and west",
       Sentence("GPRMC,010203,A,3540.1234,,13945.5000,,0.0,0.0,150624,,"), true, true, -35, -40,
       -7.404, -139, -45, -30.0, -128407.404, -503130.0},
      {"status V still updates the position",
       Sentence("GPRMC,010203,V,3540.1234,N,13945.5000,E,0.0,0.0,150624,,"), true, false, 35, 40,
       7.404, 139, 45, 30.0, 0, 0},
      {"no checksum at all", "$GPRMC,010203,A,3540.1234,N,13945.5000,E,0.0,0.0,150624,,\r\n", true,
       true, 35, 40, 7.404, 139, 45, 30.0, 128407.404, 503130.0},
      {"midnight is dropped", Sentence("GPRMC,000000.000,A,1000.0,N,01000.0,E,0.0,0.0,150624,,"),
       false, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"empty date is dropped", Sentence("GPRMC,010203,A,1000.0,N,01000.0,E,0.0,0.0,,,"), false,
       false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"zero date is dropped", Sentence("GPRMC,010203,A,1000.0,N,01000.0,E,0.0,0.0,000000,,"),
       false, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"too few fields is dropped", Sentence("GPRMC,010203,A,1000.0,N"), false, false, 0, 0, 0, 0,
       0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverState state;
    const CalendarTime initialTime = state.fixTime;
    Feed(state, kGsa3 + c.sentence);
    std::string copy = c.sentence.substr(0, c.sentence.find('\r'));
    // The copy is made even when the sentence's time or position is then not taken.
    EXPECT_EQ(std::string(state.lastRmc), copy);
    if (!c.accepted) {
      EXPECT_EQ(state.fixTime, initialTime);
      EXPECT_EQ(state.status, -1);
      EXPECT_FALSE(state.rmcValid);
      EXPECT_EQ(state.latDeg, 0);
      EXPECT_EQ(state.lonSec, 0.0);
      continue;
    }
    std::tm parts = LocalParts(state.fixTime);
    EXPECT_EQ(parts.tm_year + 1900, 2024);
    EXPECT_EQ(parts.tm_mon + 1, 6);
    EXPECT_EQ(parts.tm_mday, 15);
    // 01:02:03 packs to 1·10000 + 2·100 + 3 = 10203, so one comparison covers the three fields.
    EXPECT_EQ(parts.tm_hour * 10000 + parts.tm_min * 100 + parts.tm_sec, 10203);
    EXPECT_EQ(state.status, 0);
    EXPECT_EQ(state.rmcValid, c.valid);
    EXPECT_EQ(state.latDeg, c.latDeg);
    EXPECT_EQ(state.latMin, c.latMin);
    EXPECT_NEAR(state.latSec, c.latSec, 1e-6);
    EXPECT_EQ(state.lonDeg, c.lonDeg);
    EXPECT_EQ(state.lonMin, c.lonMin);
    EXPECT_NEAR(state.lonSec, c.lonSec, 1e-6);
    FixSnapshot out;
    // A marker no sentence here gives, so a refused snapshot that still wrote to its output would
    // show.
    out.time = 77;
    EXPECT_EQ(state.TakeSnapshot(out), c.valid);
    if (c.valid) {
      EXPECT_NEAR(out.latitude, c.snapshotLat, 1e-6);
      EXPECT_NEAR(out.longitude, c.snapshotLon, 1e-6);
    } else {
      EXPECT_EQ(out.time, 77);  // untouched
    }
  }
}

// No GSA is fed: the time is taken from the RMC whatever the fix mode is.
TEST(ReceiverStateTest, DateAndTimeFieldsBecomeCalendarTime) {
  struct Case {
    const char* name;
    const char* time;
    const char* date;
    int year, month, day, hour, minute, second;
  };
  // The date is day, month, year, and 2000 is added to the year: 311299 is 31 December 2099.
  // 235959.999 stays at second 59 rather than rounding into the next day. A signed 32-bit count of
  // seconds ends at 12:14:07 on 19 January 2038 in Tokyo, so 121408 is one second past it.
  const Case cases[] = {
      {"first day of 2000", "000001", "010100", 2000, 1, 1, 0, 0, 1},
      {"fraction of a second dropped", "235959.999", "311237", 2037, 12, 31, 23, 59, 59},
      {"just after midnight", "000000.5", "290224", 2024, 2, 29, 0, 0, 0},
      {"past the signed count's end in Tokyo", "121408", "190138", 2038, 1, 19, 12, 14, 8},
      {"the two-digit year's last day", "235959", "311299", 2099, 12, 31, 23, 59, 59},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverState state;
    Feed(state,
         Sentence(std::string("GPRMC,") + c.time + ",A,0000.0,N,00000.0,E,0,0," + c.date + ",,"));
    EXPECT_EQ(state.fixTime,
              ReceiverCalendarTime(c.year, c.month, c.day, c.hour, c.minute, c.second));
    std::tm parts = LocalParts(state.fixTime);
    EXPECT_EQ(parts.tm_year + 1900, c.year);
    EXPECT_EQ(parts.tm_mon + 1, c.month);
    EXPECT_EQ(parts.tm_mday, c.day);
    EXPECT_EQ(parts.tm_hour, c.hour);
    EXPECT_EQ(parts.tm_min, c.minute);
    EXPECT_EQ(parts.tm_sec, c.second);
  }
}

// The fix mode and the RMC's own status decide. A GGA quality of 0 does not hold the snapshot
// back, and a later RMC with status V takes away the fix an earlier one gave.
TEST(ReceiverStateTest, SnapshotNeedsValidRmcAndTwoOrThreeDimensionalFix) {
  const std::string rmcA = Sentence("GPRMC,010203,A,3540.0,N,13945.0,E,0,0,150624,,");
  const std::string rmcV = Sentence("GPRMC,010203,V,3540.0,N,13945.0,E,0,0,150624,,");
  struct Case {
    const char* name;
    std::string text;
    bool snapshot;
  } cases[] = {
      {"no GSA yet", rmcA, false},
      {"mode 1", Sentence("GPGSA,A,1,,,,,,,,,,,,,,,") + rmcA, false},
      {"mode 2", Sentence("GPGSA,A,2,01,,,,,,,,,,,,,,") + rmcA, true},
      {"mode 3, quality 0",
       Sentence("GPGGA,010203,3540.0,N,13945.0,E,0,00,,12.5,M,,,,") + kGsa3 + rmcA, true},
      {"status V", kGsa3 + rmcV, false},
      {"valid then V", kGsa3 + rmcA + rmcV, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverState state;
    Feed(state, c.text);
    FixSnapshot out;
    EXPECT_EQ(state.TakeSnapshot(out), c.snapshot);
  }
}

TEST(ReceiverStateTest, GgaTakesAltitudeAndQualityAsSent) {
  ReceiverState state;
  const std::string gga = Sentence("GPGGA,123519,3540.1,N,13945.5,E,0,08,0.9,-12.25,M,46.9,M,,");
  Feed(state, gga);
  EXPECT_EQ(state.altitude, -12.25);
  EXPECT_EQ(state.quality, 0);
  EXPECT_EQ(std::string(state.lastGga), gga.substr(0, gga.size() - 2));
  EXPECT_EQ(state.LastGgaText(), gga.substr(0, gga.size() - 2));

  // A short GGA leaves what its missing fields would set.
  Feed(state, Sentence("GPGGA,123520,3540.1,N,13945.5,E,2"));
  // The second sentence ends with the quality, its field 6. The altitude is field 9, so -12.25
  // from the first sentence stays.
  EXPECT_EQ(state.quality, 2);
  EXPECT_EQ(state.altitude, -12.25);
}

TEST(ReceiverStateTest, GsaUsedSatellites) {
  ReceiverState state;
  Feed(state, kGsa3);
  EXPECT_EQ(state.fixMode, 3);
  // Slots follow the places in the sentence and are not closed up: 24 comes eighth and lands in
  // slot 7. An empty field gives -1, which differs from the 0 of a fresh state.
  const int expected[12] = {4, 5, -1, 9, 12, -1, -1, 24, -1, -1, -1, -1};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(state.usedPrn[i], expected[i]) << "slot " << i;

  // Fields that run out mark their slots empty too.
  Feed(state, Sentence("GPGSA,A,2,07,08"));
  EXPECT_EQ(state.fixMode, 2);
  EXPECT_EQ(state.usedPrn[0], 7);
  EXPECT_EQ(state.usedPrn[1], 8);
  for (int i = 2; i < 12; ++i) EXPECT_EQ(state.usedPrn[i], -1) << "slot " << i;
}

// A full GSV cycle for n satellites numbered 1..n with elevation 10+i, azimuth 20*i, snr 30+i.
std::string GsvCycle(int n, int messages) {
  std::string text;
  for (int m = 1; m <= messages; ++m) {
    std::string body =
        "GPGSV," + std::to_string(messages) + "," + std::to_string(m) + "," + std::to_string(n);
    // Four satellites go in a message and the last one takes the rest. For n = 9 and three
    // messages, m = 3 covers i = 8 alone: satellite 9 with elevation 18, azimuth 160 and snr 38.
    for (int i = (m - 1) * 4; i < std::min(n, m * 4); ++i) {
      body += "," + std::to_string(i + 1) + "," + std::to_string(10 + i) + "," +
              std::to_string(20 * i) + "," + std::to_string(30 + i);
    }
    text += Sentence(body);
  }
  return text;
}

// The table has twelve entries. A count of 9 after a cycle of 12 must clear entries 9 to 11, or
// satellites of the old cycle would stay on show. With 14 satellites, message 4 carries numbers 13
// and 14, for which there is no entry. In the last case the count 5 clears entries 5 to 11, and
// the later message 5 with its count of 2 is ignored.
TEST(ReceiverStateTest, GsvSatelliteTable) {
  struct Case {
    const char* name;
    std::string text;
    int inView;
    int filled;  // entries 0..filled-1 hold satellite i+1, the rest are zero
  } cases[] = {
      {"9 satellites clear entries 9 to 11", GsvCycle(12, 3) + GsvCycle(9, 3), 9, 9},
      {"14 satellites: message 4 changes nothing", GsvCycle(14, 4), 14, 12},
      {"4 satellites", GsvCycle(12, 3) + GsvCycle(4, 1), 4, 4},
      {"negative count clears the table", GsvCycle(12, 3) + Sentence("GPGSV,1,1,-3,01,02,03,04"),
       -3, 0},
      {"message 5 does not take its count",
       GsvCycle(12, 3) + Sentence("GPGSV,3,1,05") + Sentence("GPGSV,3,5,02"), 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverState state;
    Feed(state, c.text);
    EXPECT_EQ(state.satsInView, c.inView);
    // The count is kept as sent, and SatelliteRows bounds it for loops over the table: 14 gives 12
    // and -3 gives 0.
    EXPECT_EQ(state.SatelliteRows(), std::clamp(c.inView, 0, 12));
    for (int k = 0; k < 12; ++k) {
      SCOPED_TRACE(k);
      const bool filled = k < c.filled;
      EXPECT_EQ(state.prn[k], filled ? k + 1 : 0);
      EXPECT_EQ(state.elevation[k], filled ? 10 + k : 0);
      EXPECT_EQ(state.azimuth[k], filled ? 20 * k : 0);
      EXPECT_EQ(state.snr[k], filled ? 30 + k : 0);
    }
  }
}

TEST(ReceiverStateTest, GsvMissingAndEmptyFields) {
  ReceiverState state;
  Feed(state, GsvCycle(4, 1));
  // Satellite 2 has an empty snr (not tracked); satellite 4's fields are missing altogether.
  Feed(state, Sentence("GPGSV,1,1,04,05,40,100,,06,41,101,22,07,42,102,23"));
  EXPECT_EQ(state.prn[0], 5);
  // A field that is present but empty writes 0 over the earlier 30. Fields that are absent leave
  // the entry alone, so the fourth keeps number 4 and snr 30 + 3 = 33.
  EXPECT_EQ(state.snr[0], 0);
  EXPECT_EQ(state.prn[2], 7);
  EXPECT_EQ(state.prn[3], 4);  // unchanged
  EXPECT_EQ(state.snr[3], 33);
  // Without a message number nothing at all happens.
  Feed(state, Sentence("GPGSV,1"));
  EXPECT_EQ(state.satsInView, 4);
  EXPECT_EQ(state.prn[3], 4);
}

// Receivers of several systems send the same sentences under other talkers.
TEST(ReceiverStateTest, EveryTalkerIsDecodedAsGps) {
  // The three letters after the talker choose the decoder. "XY" passes like the known systems,
  // while the next test shows that a digit or lower-case letters do not.
  const char* talkers[] = {"GP", "GN", "GL", "GA", "GB", "BD", "GQ", "QZ", "XY"};
  for (const char* talker : talkers) {
    SCOPED_TRACE(talker);
    const std::string t = talker;
    const std::string gga = Sentence(t + "GGA,123519,3540.1,N,13945.5,E,1,08,0.9,545.4,M,46.9,M,,");
    const std::string rmc =
        Sentence(t + "RMC,123519.00,A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,");
    ReceiverState state;
    Feed(state, gga + Sentence(t + "GSA,A,3,04,05,,09") + rmc);
    EXPECT_EQ(state.altitude, 545.4);
    EXPECT_EQ(state.quality, 1);
    EXPECT_EQ(state.fixMode, 3);
    EXPECT_EQ(state.usedPrn[3], 9);
    EXPECT_EQ(state.status, 0);
    EXPECT_NEAR(state.latSec, 7.404, 1e-9);
    EXPECT_EQ(state.LastGgaText(), gga.substr(0, gga.size() - 2));  // as received
    EXPECT_EQ(state.LastRmcText(), rmc.substr(0, rmc.size() - 2));
    FixSnapshot out;
    EXPECT_TRUE(state.TakeSnapshot(out));
  }
}

// Each sentence misses in its own way. PGRMC would pass for an RMC from talker "PG" if the leading
// P were not checked; others have an unused type, small letters, a digit in the talker, or too few
// characters.
TEST(ReceiverStateTest, SkipsProprietaryAndOtherSentences) {
  ReceiverState state;
  Feed(state, Sentence("PGRMC,123519,A,3540.1,N,13945.5,E,1,2,230304,,") +  // proprietary
                  Sentence("PUBX,00,123519,3540.1,N,13945.5,E,545.4,G3") +
                  Sentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K") +
                  Sentence("gpgga,123519,3540.1,N,13945.5,E,1,08,0.9,545.4,M,46.9,M,,") +
                  Sentence("G1GGA,123519,3540.1,N,13945.5,E,1,08,0.9,545.4,M,46.9,M,,") +
                  Sentence("GNgsa,A,3,04") + Sentence("GNGLL,3540.1,N,13945.5,E,123519,A,A") +
                  Sentence("GPGS") + "$\r\n");
  EXPECT_EQ(state.altitude, 0.0);
  EXPECT_EQ(state.quality, -1);
  EXPECT_EQ(state.status, -1);
  EXPECT_EQ(state.fixMode, 0);
  EXPECT_EQ(state.latDeg, 0);
  EXPECT_STREQ(state.lastGga, "");
  EXPECT_STREQ(state.lastRmc, "");
  // Skipped sentences are consumed as well; left in the buffer they would block those behind them.
  EXPECT_EQ(state.textFill, 0);
}

TEST(ReceiverStateTest, OneSentencePerDecode) {
  ReceiverState state;
  const std::string gga = Sentence("GPGGA,1,2,N,3,E,1,08,0.9,5.5,M,,,,");
  const std::string gsa = Sentence("GPGSA,A,3,01");
  MemoryByteSource source(gga + gsa);
  state.FillText(source);
  // A decode takes the text up to the carriage return and leaves that byte. The next call passes
  // over it while looking for "$".
  state.DecodeNextSentence();
  EXPECT_EQ(state.lastDecoded, ReceiverState::Decoded::kGga);
  EXPECT_EQ(state.altitude, 5.5);
  EXPECT_EQ(state.fixMode, 0);
  EXPECT_EQ(Held(state), "\r\n" + gsa);  // the carriage return stays first
  state.DecodeNextSentence();
  EXPECT_EQ(state.lastDecoded, ReceiverState::Decoded::kGsa);
  EXPECT_EQ(state.fixMode, 3);
  EXPECT_EQ(Held(state), "\r\n");
  // Only a line end is held now. Without a "$" in it nothing can become a sentence, so the text is
  // thrown away.
  state.DecodeNextSentence();
  EXPECT_EQ(state.lastDecoded, ReceiverState::Decoded::kNothing);
  EXPECT_EQ(state.textFill, 0);
  EXPECT_EQ(state.text[0], '\0');
}

// What stays depends on the first "$". With none, the text is dropped; with one but no carriage
// return after it, everything waits, stray bytes in front included; with both, the text up to the
// carriage return is consumed. NUL bytes count as ordinary bytes, which is why these literals
// carry the s suffix that keeps their full length.
TEST(ReceiverStateTest, HeldTextCases) {
  struct Case {
    const char* name;
    std::string text;
    std::string after;  // held text after one decode
  } cases[] = {
      {"stray bytes and an incomplete sentence wait", "xx\n$GPGSA,A,3,04,0", "xx\n$GPGSA,A,3,04,0"},
      {"text without a sentence start is dropped", "abc\r\n\r\nzz", ""},
      {"garbage before a sentence goes with it", "zz" + Sentence("GPGSA,A,3"), "\r\n"},
      {"a NUL before the sentence hides nothing", "ab\0cd"s + Sentence("GPGSA,A,3"), "\r\n"},
      {"a NUL inside an incomplete sentence keeps it waiting", "$GPGSA,A\0,3"s, "$GPGSA,A\0,3"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverState state;
    MemoryByteSource source(c.text);
    state.FillText(source);
    state.DecodeNextSentence();
    EXPECT_EQ(Held(state), c.after);
    // The terminator must follow the held text after each change, also when bytes were moved to
    // the front.
    EXPECT_EQ(state.text[state.textFill], '\0');
  }
}

TEST(ReceiverStateTest, NulBytesFromLineNoise) {
  ReceiverState state;
  // A damaged sentence with a NUL in it is dropped; the sentences after it still decode.
  std::string noisy = "\0\0"s + Sentence("GPGSA,A,3,01") +
                      "$GPGGA,1,2,N,3,E,1\0,08,0.9,5.5,M,,,,*00\r\n"s + std::string(3, '\0') +
                      Sentence("GPGGA,1,2,N,3,E,2,08,0.9,7.5,M,,,,");
  MemoryByteSource source(noisy);
  state.FillText(source);
  // NULs count towards the fill; a length taken with strlen would be 0 here, as the text starts
  // with one.
  EXPECT_EQ(state.textFill, static_cast<int32_t>(noisy.size()));
  state.DecodeNextSentence();
  EXPECT_EQ(state.fixMode, 3);
  state.DecodeNextSentence();
  EXPECT_EQ(state.quality, -1);  // its checksum is wrong
  EXPECT_EQ(state.altitude, 0.0);
  EXPECT_EQ(std::string(state.lastGga), "");
  // A sentence with a wrong checksum is counted, and it uses up one decode call like a good one.
  EXPECT_EQ(state.droppedSentences, 1);
  state.DecodeNextSentence();
  EXPECT_EQ(state.quality, 2);
  EXPECT_EQ(state.altitude, 7.5);
}

TEST(ReceiverStateTest, OverlongStretchIsDroppedWhole) {
  ReceiverState state;
  // Line ends lost: a GGA runs into 500 bytes of noise before the next carriage return.
  std::string lost = "$GPGGA,1,2,N,3,E,1,08,0.9,5.5,M,,,," + std::string(500, 'x') + "\r\n";
  // The start of the stretch looks like a good GGA, yet none of it is used. The GSA after the line
  // end shows that decoding picks up again.
  Feed(state, lost + Sentence("GPGSA,A,3"));
  EXPECT_EQ(state.quality, -1);
  EXPECT_STREQ(state.lastGga, "");
  EXPECT_EQ(state.fixMode, 3);

  // 399 bytes is the longest that still fits the copy.
  std::string body = "GPRMC,010203,A,3540.0,N,13945.0,E,0,0,150624,";
  // "$", the body and the commas make 399 bytes; the line end brings the whole to 401 and is not
  // part of the copy.
  std::string longest = "$" + body + std::string(399 - 1 - body.size(), ',') + "\r\n";
  ASSERT_EQ(longest.size(), 401u);
  Feed(state, longest);
  EXPECT_EQ(std::string(state.lastRmc).size(), 399u);
  EXPECT_EQ(state.latDeg, 35);
  Feed(state, "$" + body + std::string(399 - body.size(), ',') + "\r\n");  // 400 bytes
  EXPECT_EQ(std::string(state.lastRmc).size(), 399u);
}

TEST(ReceiverStateTest, ManyCommasDoNotOverflowTheFieldTable) {
  ReceiverState state;
  // 3 commas in the text and 300 more make 304 fields, more than the table takes: every entry is
  // filled and the rest must be left out.
  std::string commas = "GPGSV,3,1,12" + std::string(300, ',');
  // The fields point into this temporary string, which is gone after the statement. The loop below
  // may compare the pointers with null but must not read through them.
  state.SplitFields(("$" + commas).c_str());  // a sentence held elsewhere than in text
  for (const char* field : state.fields) EXPECT_NE(field, nullptr);
  // Cut to 350 characters so that the sentence stays under the 399-byte limit and reaches the GSV
  // decoder, still with more fields than the table has.
  Feed(state, "$" + commas.substr(0, 350) + "\r\n");
  EXPECT_EQ(state.satsInView, 12);
  EXPECT_EQ(state.textFill, 0);
  // A last field beyond the table that looks like NMEA 4.10's signal id, and a system id.
  Feed(state, "$GPGSV,3,1,13" + std::string(201, ',') + "1\r\n");
  EXPECT_EQ(state.satsInView, 13);
  Feed(state, "$GNGSA,A,3" + std::string(230, ',') + "2\r\n");
  EXPECT_EQ(state.fixMode, 3);
}

TEST(ReceiverStateTest, AShortSentenceAfterALongOneHasOnlyItsOwnFields) {
  ReceiverState state;
  state.SplitFields(("$GPGSV,3,1,12" + std::string(250, ',') + "*00").c_str());
  // Kept in a variable because SplitFields stores pointers into it, and the checks below compare
  // them with its address.
  const std::string shorter = "$GPGGA,1,2*00";
  state.SplitFields(shorter.c_str());
  EXPECT_EQ(state.fields[0], shorter.c_str());
  // Field 0 starts at the "$" itself. Counting from there, "GPGGA," fills offsets 1 to 6 and "1,"
  // offsets 7 and 8, so field 2 starts at offset 9.
  EXPECT_EQ(state.fields[2], shorter.c_str() + 9);
  // The first split filled far more entries. They have to be cleared, or the short sentence would
  // seem to have fields of the long one.
  for (size_t i = 3; i < state.fields.size(); ++i) EXPECT_EQ(state.fields[i], nullptr) << i;
}

TEST(ReceiverStateTest, FillTextLimits) {
  {
    SCOPED_TRACE("more than 7000 bytes waiting");
    ReceiverState state;
    std::string lots;
    while (lots.size() < 9000) lots += Sentence("GPGSA,A,3,01,02");
    MemoryByteSource source(lots);
    state.FillText(source);
    // A fill of an empty buffer stops at 7000 and leaves the rest in the source for the next one.
    EXPECT_EQ(state.textFill, 7000);
    EXPECT_EQ(Held(state), lots.substr(0, 7000));
    EXPECT_EQ(state.text[7000], '\0');
    EXPECT_EQ(source.Remaining(), lots.size() - 7000);
    state.FillText(source);  // 7000 + the rest would be too much: the held text is dropped
    // The sentence is 21 bytes long, so lots has 429·21 = 9009 bytes and 2009 are left. 7000 +
    // 2009 is over the limit, so the held text makes way for the new.
    EXPECT_EQ(Held(state), lots.substr(7000));
  }
  {
    SCOPED_TRACE("an incomplete sentence that grows past the limit is lost");
    ReceiverState state;
    // "$GPGGA," is 7 bytes, 6007 with the digits. Having no carriage return, the sentence is still
    // held after the decode.
    MemoryByteSource source("$GPGGA," + std::string(6000, '1'));
    state.FillText(source);
    state.DecodeNextSentence();
    EXPECT_EQ(state.textFill, 6007);
    source.Append(std::string(992, '2'));  // 6999 in all: still fits
    state.FillText(source);
    EXPECT_EQ(state.textFill, 6999);
    // 6999 held bytes and one new one reach 7000, and the held text is given up, leaving the new
    // byte alone. Only an empty buffer takes 7000, as in the block above.
    source.Append("3");
    state.FillText(source);
    EXPECT_EQ(Held(state), "3");
  }
  {
    SCOPED_TRACE("a source delivering in small pieces");
    ReceiverState state;
    // Pieces of 7 bytes cut these sentences in the middle, so the state has to keep an incomplete
    // one from fill to fill.
    Feed(state, kGsa3 + GsvCycle(9, 3) + Sentence("GPRMC,010203,A,3540.0,N,13945.0,E,0,0,150624,,"),
         7);
    EXPECT_EQ(state.fixMode, 3);
    EXPECT_EQ(state.satsInView, 9);
    EXPECT_EQ(state.latDeg, 35);
  }
}

// A source whose Available() promises more than Read() gives.
class ShortSource final : public ByteSource {
 public:
  int32_t Available() override { return 10; }
  int32_t Read(uint8_t* dest, int32_t) override {
    // Later calls give nothing, so a fill that waited for the promised ten bytes would never end.
    if (calls++ > 0) return 0;
    std::memcpy(dest, "$GP", 3);
    return 3;
  }
  int calls = 0;
};

TEST(ReceiverStateTest, FillTextCopesWithASourceThatGivesLess) {
  ReceiverState state;
  ShortSource source;
  state.FillText(source);
  // The fill must count what Read returned. Counting what Available promised would hold seven
  // bytes that were never written.
  EXPECT_EQ(Held(state), "$GP");
}

TEST(ReceiverStateTest, LongGarbageNeverStallsOrOverflows) {
  // Deterministic noise with many "$", commas, stars, carriage returns and NULs mixed in,
  // then a good sentence that must still decode.
  std::string noise;
  uint32_t seed = 12345;
  // An octal escape has at most three digits, so \001 is one byte and the 9 after it a character
  // of its own.
  const char alphabet[] = "$GPRMCGSAV,*\r\n\0019.-AENSW";
  for (int i = 0; i < 50000; ++i) {
    // Unsigned arithmetic wraps by definition, so the fixed seed gives the same noise on each run.
    // The index uses the upper bits because the low bits of such a generator repeat after short
    // periods.
    seed = seed * 1103515245 + 12345;
    noise += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
  }
  ReceiverState state;
  // The line end closes whatever sentence the noise left open; otherwise the good GSA could be
  // taken for a part of it.
  Feed(state, noise + "\r\n" + kGsa3 + Sentence("GPGGA,1,2,N,3,E,1,08,0.9,5.5,M,,,,"), 97);
  EXPECT_EQ(state.fixMode, 3);
  EXPECT_EQ(state.altitude, 5.5);
  EXPECT_LE(state.textFill, 7000);
}

TEST(ReceiverStateTest, StatusFollowsTheWorkerAndRmc) {
  ReceiverState state;
  // The position is empty and the status is V, yet time and date are whole. That is enough to show
  // that the link works.
  Feed(state, Sentence("GPRMC,010203,V,,,,,,,150624,,"));
  EXPECT_EQ(state.status, 0);
  // The worker sets this itself, so the state has to accept a status that came from no sentence.
  state.SetStatus(-1);
  EXPECT_EQ(state.status, -1);
  Feed(state, Sentence("GPGGA,1,2,N,3,E,1,08,0.9,5.5,M,,,,") + kGsa3);
  EXPECT_EQ(state.status, -1);  // only RMC says the link works
  Feed(state, Sentence("GPRMC,010203,A,,,,,,,150624,,"));
  EXPECT_EQ(state.status, 0);
}

TEST(ReceiverStateTest, GarbageNumbersAreSafe) {
  ReceiverState state;
  Feed(state, kGsa3 + Sentence("GPRMC,1e300,A,1e30,N,-nan,E,inf,nan,99999999999999999999,,"));
  EXPECT_EQ(state.latDeg, 0);  // no undefined conversion, and no fix made of garbage
  FixSnapshot out;
  EXPECT_FALSE(state.TakeSnapshot(out));
}

// Values no receiver gives: the sentence gives no fix, so the last fix stays the receiver's
// own, never one somewhere else; a bad speed or course leaves the field as it was.
TEST(ReceiverStateTest, ValuesNoReceiverGivesMakeNoFix) {
  const std::string first = Sentence("GPRMC,010203,A,3540.1234,N,13945.5000,E,1.5,90.0,150624,,");
  // Time, speed and course differ from those of the first sentence, so any of them taken over from
  // a refused one would show: 2.5 for 1.5, or 180 for 90.
  auto rmc = [](const std::string& time, const std::string& lat, const std::string& ns,
                const std::string& lon, const std::string& ew, const std::string& date) {
    return Sentence("GPRMC," + time + ",A," + lat + "," + ns + "," + lon + "," + ew +
                    ",2.5,180.0," + date + ",,");
  };
  const std::string nul =
      "$GPRMC,010204,A,35\0"
      "40.0,N,13945.0,E,2.5,180.0,150624,,";
  struct Case {
    const char* name;
    std::string sentence;
  };
  // Besides the plain range checks there are near misses: 9000.0001 is one ten-thousandth of a
  // minute past the pole, 3560 has 60 minutes, which belong to the next degree, and 29 February
  // 2023 has a valid day number in a year without that day.
  const std::vector<Case> cases = {
      {"latitude beyond 90", rmc("010204", "9100.0000", "N", "13945.5000", "E", "150624")},
      {"latitude just past 90", rmc("010204", "9000.0001", "S", "13945.5000", "E", "150624")},
      {"longitude beyond 180", rmc("010204", "3540.1234", "N", "18100.0000", "E", "150624")},
      {"longitude far beyond", rmc("010204", "3540.1234", "N", "99999999999.9", "W", "150624")},
      {"latitude far beyond", rmc("010204", "99999999999.9", "N", "13945.5000", "E", "150624")},
      {"latitude minutes 60", rmc("010204", "3560.0000", "N", "13945.5000", "E", "150624")},
      {"longitude minutes 75", rmc("010204", "3540.1234", "N", "13975.0", "E", "150624")},
      {"nan latitude", rmc("010204", "nan", "N", "13945.5000", "E", "150624")},
      {"inf longitude", rmc("010204", "3540.1234", "N", "inf", "E", "150624")},
      {"-inf latitude", rmc("010204", "-inf", "N", "13945.5000", "E", "150624")},
      {"1e30 latitude", rmc("010204", "1e30", "N", "13945.5000", "E", "150624")},
      {"day 32", rmc("010204", "3540.1234", "N", "13945.5000", "E", "321399")},
      {"month 13", rmc("010204", "3540.1234", "N", "13945.5000", "E", "011399")},
      {"31 February", rmc("010204", "3540.1234", "N", "13945.5000", "E", "310299")},
      {"29 February of a common year",
       rmc("010204", "3540.1234", "N", "13945.5000", "E", "290223")},
      {"day 0", rmc("010204", "3540.1234", "N", "13945.5000", "E", "000624")},
      {"date of seven digits", rmc("010204", "3540.1234", "N", "13945.5000", "E", "1506241")},
      {"negative date", rmc("010204", "3540.1234", "N", "13945.5000", "E", "-150624")},
      {"hour 24", rmc("240000", "3540.1234", "N", "13945.5000", "E", "150624")},
      {"minute 60", rmc("016004", "3540.1234", "N", "13945.5000", "E", "150624")},
      {"second 61", rmc("010261", "3540.1234", "N", "13945.5000", "E", "150624")},
      {"nan time", rmc("nan", "3540.1234", "N", "13945.5000", "E", "150624")},
      {"negative time", rmc("-010204", "3540.1234", "N", "13945.5000", "E", "150624")},
      {"NUL inside a field", nul + "*" + Sentence(nul.substr(1)).substr(nul.size() + 1)},
      {"NUL without checksum", nul + "\r\n"},
      {"8-bit noise", rmc("010204",
                          "35\xC0"
                          "40.0",
                          "N", "13945.5000", "E", "150624")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverState state;
    Feed(state, kGsa3 + first);
    FixSnapshot before;
    ASSERT_TRUE(state.TakeSnapshot(before));
    Feed(state, c.sentence);
    FixSnapshot after;
    // The snapshot must still succeed. A refused sentence leaves the earlier fix standing, unlike
    // a whole one with status V, which withdraws it.
    ASSERT_TRUE(state.TakeSnapshot(after));
    EXPECT_EQ(after.time, before.time);
    EXPECT_EQ(after.latitude, before.latitude);
    EXPECT_EQ(after.longitude, before.longitude);
    EXPECT_EQ(state.speedKnots, 1.5);
    EXPECT_EQ(state.course, 90.0);
  }

  // The edges themselves are positions.
  ReceiverState edges;
  // Exactly 90° and 180° are allowed: 90·3600 = 324000 and 180·3600 = 648000, negative for south
  // and west.
  Feed(edges, kGsa3 + rmc("010204", "9000.0000", "S", "18000.0000", "W", "290224"));
  FixSnapshot out;
  ASSERT_TRUE(edges.TakeSnapshot(out));
  EXPECT_EQ(out.latitude, -324000.0);
  EXPECT_EQ(out.longitude, -648000.0);
  // Second 60 is accepted, as in a leap second, although 61 is refused above. 35° 59.9999' is
  // 126000 + 3599.994 = 129599.994.
  Feed(edges, rmc("235960", "3559.9999", "N", "00000.0000", "E", "311299"));
  ASSERT_TRUE(edges.TakeSnapshot(out));
  EXPECT_NEAR(out.latitude, 129599.994, 1e-6);

  // A negative or endless speed or course is no value: the field keeps what it had.
  for (const char* bad : {"-2.5,-180.0", "nan,inf", "-inf,-1e30"}) {
    SCOPED_TRACE(bad);
    ReceiverState state;
    Feed(state,
         kGsa3 + first +
             Sentence(std::string("GPRMC,010205,A,3540.1234,N,13945.5000,E,") + bad + ",150624,,"));
    ASSERT_TRUE(state.TakeSnapshot(out));  // the position itself is whole
    EXPECT_EQ(state.speedKnots, 1.5);
    EXPECT_EQ(state.course, 90.0);
  }
}

// Noise of every kind in a sentence without checksum: whatever it makes of it, a fix is a
// place on the earth at a calendar time.
TEST(ReceiverStateTest, NoisyOldSentencesGiveOnlyPlacesOnEarth) {
  const std::string clean = "$GPRMC,010203,A,3540.1234,N,13945.5000,E,1.5,90.0,150624,,\r\n";
  // The NUL in the middle is one of the choices. sizeof counts past it, where strlen would stop,
  // and the 1 taken off below leaves out the literal's own terminator.
  const char alphabet[] = "0123456789.,-+eEnaifNSEW$*\0 \x80\xFF";
  uint32_t seed = 12345;
  // The comma operator first advances the seed and then returns it without its lowest eight bits,
  // which repeat soonest.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int round = 0; round < 20000; ++round) {
    std::string noisy = clean;
    for (int k = 1 + static_cast<int>(next() % 3); k > 0; --k) {
      // The index runs from 1 to size - 3, so the opening "$" and the closing "\r\n" stay. The
      // noise may still put another "$" or a "*" in between.
      const size_t at = 1 + next() % (noisy.size() - 3);
      noisy[at] = alphabet[next() % (sizeof alphabet - 1)];
    }
    ReceiverState state;
    Feed(state, kGsa3 + noisy);
    FixSnapshot out;
    // Most rules are free to refuse the sentence; the checks below bind only what was accepted.
    if (!state.TakeSnapshot(out)) continue;
    ASSERT_TRUE(std::fabs(out.latitude) <= 324000.0) << noisy;
    ASSERT_TRUE(std::fabs(out.longitude) <= 648000.0) << noisy;
    ASSERT_GE(state.speedKnots, 0.0) << noisy;
    ASSERT_GE(state.course, 0.0) << noisy;
    const std::tm parts = LocalParts(out.time);
    ASSERT_GE(parts.tm_year + 1900, 2000) << noisy;
    ASSERT_LE(parts.tm_year + 1900, 2099) << noisy;
  }
}

// Integer fields are 32 bits: a number beyond them saturates as atol's does and never wraps
// round to a small value that looks real (a wrapped -4294967294 would be fix mode 2).
TEST(ReceiverStateTest, IntegerFieldsBeyond32BitsSaturate) {
  // The large numbers are picked so that keeping their low 32 bits would give believable values:
  // 4294967300 would become satellite 4, 4294967297 quality 1 and 4294967305 a count of 9. With
  // that count the table would lose entries 9 to 11; saturated, it is above twelve and clears
  // nothing.
  struct Case {
    const char* name;
    std::string text;
    std::function<int32_t(const ReceiverState&)> value;
    int32_t expected;
  } cases[] = {
      {"fix mode far below", Sentence("GPGSA,A,-4294967294,01"),
       [](const ReceiverState& s) { return s.fixMode.load(); }, INT32_MIN},
      {"used satellite far above", Sentence("GPGSA,A,3,4294967300"),
       [](const ReceiverState& s) { return s.usedPrn[0].load(); }, INT32_MAX},
      {"quality far above", Sentence("GPGGA,1,2,N,3,E,4294967297,08,0.9,5.5,M,,,,"),
       [](const ReceiverState& s) { return s.quality.load(); }, INT32_MAX},
      {"satellites in view far above", GsvCycle(12, 3) + Sentence("GPGSV,3,1,4294967305"),
       [](const ReceiverState& s) { return s.satsInView.load(); }, INT32_MAX},
      {"the table is not cleared then", GsvCycle(12, 3) + Sentence("GPGSV,3,1,4294967305"),
       [](const ReceiverState& s) { return s.prn[11].load(); }, 12},
      {"snr far above", Sentence("GPGSV,1,1,01,07,40,100,9999999999"),
       [](const ReceiverState& s) { return s.snr[0].load(); }, INT32_MAX},
      {"largest 32-bit value itself", Sentence("GPGSV,1,1,01,2147483647"),
       [](const ReceiverState& s) { return s.prn[0].load(); }, INT32_MAX},
      {"smallest 32-bit value itself", Sentence("GPGSA,A,-2147483648"),
       [](const ReceiverState& s) { return s.fixMode.load(); }, INT32_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverState state;
    Feed(state, c.text);
    EXPECT_EQ(c.value(state), c.expected);
  }
  ReceiverState state;
  // The saturated mode is neither 2 nor 3, so even a valid RMC gives no snapshot. A wrapped one
  // would have been 2 and let it through.
  Feed(state, Sentence("GPGSA,A,-4294967294,01") +
                  Sentence("GPRMC,010203,A,3540.0,N,13945.0,E,0,0,150624,,"));
  FixSnapshot out;
  EXPECT_FALSE(state.TakeSnapshot(out));
}

// The panels read display values while the worker decodes; snapshots take the lock.
TEST(ReceiverStateTest, ConcurrentDecodeAndReads) {
  ReceiverState state;
  std::string log = kGsa3;
  for (int i = 0; i < 200; ++i) {
    char body[120];
    // The remainder keeps seconds and minutes below 60, since a sentence beyond that would be
    // refused: i = 75 gives 010215 and 35° 15'.
    std::snprintf(body, sizeof body, "GPRMC,0102%02d,A,35%02d.0,N,139%02d.0,E,1.5,90,150624,,",
                  i % 60, i % 60, i % 60);
    // The satellite count runs from 9 to 13, so entries are cleared and filled again while the
    // other thread reads them.
    log += Sentence(body) + Sentence("GPGGA,1,2,N,3,E,1,08,0.9," + std::to_string(i) + ",M,,,,") +
           GsvCycle(9 + i % 5, 3);
  }
  std::atomic<bool> done{false};
  std::thread worker([&] {
    MemoryByteSource source(log, 50);
    ReplayReceiver(state, source);
    // Set after the replay has ended, so the reading loop runs alongside the decoding and then
    // stops.
    done = true;
  });
  int snapshots = 0;
  double sum = 0;
  while (!done) {
    FixSnapshot out;
    if (state.TakeSnapshot(out)) ++snapshots;
    // These values are read one by one without a common lock, so they may come from different
    // sentences. Those that must belong together are taken through TakeSnapshot.
    sum += state.latSec + state.altitude + state.speedKnots + state.course;
    for (int k = 0; k < state.SatelliteRows(); ++k) sum += state.prn[k] + state.snr[k];
    sum += state.LastRmcText().size();
  }
  worker.join();
  // The log holds no negative values, so the sum cannot fall below zero however the threads
  // interleave.
  EXPECT_GE(sum, 0.0);
  // The last GGA, from i = 199, carries its index as altitude, which shows that the log was
  // decoded to its end.
  EXPECT_EQ(state.altitude, 199.0);
}

}  // namespace

// A line cut short (an unplug, noise that took the line end) never lends its fields to the
// sentence after it, and a sentence's fields end at its own line end.
TEST(ReceiverStateTest, ACutSentenceEndsAtTheNextDollar) {
  ReceiverState state;
  const std::string gga =
      Sentence("GPGGA,010004.00,3540.1234,N,13945.5000,E,1,08,0.9,545.4,M,,M,,");
  // The RMC has neither checksum nor line end, and the "$" of the GGA closes it. Otherwise the
  // GGA's fields would be read as the RMC's longitude, speed and date.
  Feed(state, kGsa3 + "$GPRMC,010003.00,A,3539.900,N," + gga);
  EXPECT_EQ(state.droppedSentences, 1);
  // A cut sentence is not even copied, unlike one that is short but has its own line end.
  EXPECT_STREQ(state.lastRmc, "");
  EXPECT_EQ(state.status, -1);  // no RMC was taken
  EXPECT_FALSE(state.rmcValid);
  EXPECT_EQ(state.speedKnots, 0.0);
  EXPECT_EQ(state.altitude, 545.4);  // the sentence that cut it is whole and decoded
  EXPECT_EQ(std::string(state.lastGga), gga.substr(0, gga.size() - 2));
  FixSnapshot out;
  EXPECT_FALSE(state.TakeSnapshot(out));

  // Without a checksum a sentence's last fields are its own, not the next line's.
  ReceiverState old;
  Feed(old, kGsa3 + "$GPRMC,010203,A,3540.1234,N,13945.5000,E\r\n" +
                Sentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"));
  EXPECT_EQ(old.status, -1);  // no date of its own: not taken
  EXPECT_EQ(old.speedKnots, 0.0);
  EXPECT_EQ(old.latDeg, 0);
  EXPECT_EQ(old.droppedSentences, 0);  // whole sentences, only too short
}

// A sentence that carries "*hh" is decoded only when hh is its checksum; one without "*" is
// decoded unchecked, as old receivers need.
TEST(ReceiverStateTest, AWrongChecksumDropsTheSentence) {
  const std::string good = Sentence("GPRMC,010203,A,3540.1234,N,13945.5000,E,1.5,90.0,150624,,");
  // This turns 35° 40' into 75° 40', still a possible latitude, so the range checks cannot notice
  // it and the checksum has to.
  std::string noisy = good;
  noisy[noisy.find("3540")] = '7';  // one byte changed on the line, the checksum kept
  std::string lower = good;
  // Only what follows the "*" is changed; small letters in the sentence's name would make it be
  // skipped.
  for (size_t i = lower.find('*') + 1; i < lower.size(); ++i)
    lower[i] = static_cast<char>(std::tolower(lower[i]));
  struct Case {
    const char* name;
    std::string sentence;
    bool decoded;
  };
  // A "*" promises a checksum. With one digit, none, or one that is not hexadecimal the sentence
  // counts as wrong, not as one sent without a checksum.
  const std::vector<Case> cases = {
      {"right checksum", good, true},
      {"lower-case checksum", lower, true},
      {"no checksum", "$GPRMC,010203,A,3540.1234,N,13945.5000,E,1.5,90.0,150624,,\r\n", true},
      {"wrong checksum", "$GPRMC,010203,A,3540.1234,N,13945.5000,E,1.5,90.0,150624,,*00\r\n",
       false},
      {"noise with the checksum kept", noisy, false},
      {"one digit", "$GPRMC,010203,A,3540.1234,N,13945.5000,E,1.5,90.0,150624,,*7\r\n", false},
      {"no digits", "$GPRMC,010203,A,3540.1234,N,13945.5000,E,1.5,90.0,150624,,*\r\n", false},
      {"not hexadecimal", "$GPRMC,010203,A,3540.1234,N,13945.5000,E,1.5,90.0,150624,,*G1\r\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverState state;
    Feed(state, kGsa3 + c.sentence + Sentence("GPGGA,010203,,,,,1,08,0.9,545.4,M,,M,,"));
    EXPECT_EQ(state.altitude, 545.4);  // the sentences around it are decoded
    FixSnapshot out;
    EXPECT_EQ(state.TakeSnapshot(out), c.decoded);
    // Sentences dropped for their checksum are counted and leave lastRmc empty. One refused for
    // its values, as in RmcCases, is still copied.
    EXPECT_EQ(state.droppedSentences, c.decoded ? 0 : 1);
    EXPECT_EQ(std::string(state.lastRmc).empty(), !c.decoded);
    if (c.decoded) {
      EXPECT_NEAR(out.latitude, 128407.404, 1e-6);
    }
    EXPECT_EQ(state.speedKnots, c.decoded ? 1.5 : 0.0);
  }
  // A bad GSA or GGA changes nothing either.
  ReceiverState state;
  // Both end in *00, which is not their checksum, and both are counted, so the total below is 2.
  Feed(state,
       "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*00\r\n"
       "$GPGGA,010203,,,,,1,08,0.9,545.4,M,,M,,*00\r\n");
  EXPECT_EQ(state.fixMode, 0);
  EXPECT_EQ(state.quality, -1);
  EXPECT_EQ(state.altitude, 0.0);
  EXPECT_STREQ(state.lastGga, "");
  EXPECT_EQ(state.droppedSentences, 2);
}
