// Receivers of several satellite systems: one GSA per system in each epoch, GSV sequences of
// each system, NMEA 4.10's extra fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gps/GnssSystem.h"
#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"
#include "gps/ReceiverState.h"
#include "support/NmeaText.h"

namespace {

// The source is new on each call but the state is not: a second Feed continues with the epoch,
// table and fix the first one left.
void Feed(ReceiverState& state, const std::string& bytes) {
  MemoryByteSource source(bytes);
  ReplayReceiver(state, source);
}

// Its status A supplies the RMC half of what a snapshot needs, so the fix mode alone decides
// whether one is given. Placed between GSAs it also separates two epochs.
const std::string kRmcA = Sentence("GNRMC,010203,A,3540.0,N,13945.0,E,0,0,150624,,");
const std::string kGga = Sentence("GNGGA,010203,3540.0,N,13945.0,E,1,08,0.9,12.5,M,,,,");

// Loads the atomic slots into plain ints, so that the whole list can be compared and printed at
// once.
std::vector<int> Used(const ReceiverState& state) {
  std::vector<int> used;
  for (const auto& slot : state.usedPrn) used.push_back(slot.load());
  return used;
}

// A GSA of `talker` with the fix mode and the satellites used; with a system id (NMEA 4.10)
// unless it is 0.
std::string Gsa(const std::string& talker, int mode, const std::vector<int>& used,
                int systemId = 0) {
  std::string body = talker + "GSA,A," + std::to_string(mode);
  // Writes all twelve slots, empty ones included, because the decoder finds the system id by its
  // place: three dilution values follow the slots and the id comes after them.
  for (size_t i = 0; i < 12; ++i) body += "," + (i < used.size() ? std::to_string(used[i]) : "");
  body += ",1.8,0.9,1.5";
  if (systemId != 0) body += "," + std::to_string(systemId);
  return Sentence(body);
}

// Within an epoch the highest fix mode wins and the satellite lists are appended: modes 1, 2 and 3
// from GL, GP and GA give 3. A GSA from a system already seen begins a new epoch, so GP mode 3
// followed by GP mode 2 gives 2 and only the second list. The system comes from the talker, for GN
// from a known system id, or else from the satellite numbers. Ten GPS and four GLONASS satellites
// make fourteen; 65 and 66 take the last two slots, and 67 and 68 are left out.
TEST(MultiGnssTest, GsaOfOneEpochGivesTheBestFixAndJoinsTheSatellites) {
  const int e = -1;  // an empty slot
  struct Case {
    const char* name;
    std::string text;
    int fixMode;
    std::vector<int> used;
    bool snapshot;  // after an RMC with status A that follows
  } cases[] = {
      {"GN epoch with system ids",
       kGga + Gsa("GN", 3, {5, 12}, 1) + Gsa("GN", 3, {70, 71}, 2),
       3,
       {5, 12, 70, 71, e, e, e, e, e, e, e, e},
       true},
      {"GN epoch told apart by the satellite numbers",
       kGga + Gsa("GN", 3, {5, 12}) + Gsa("GN", 3, {70, 71}),
       3,
       {5, 12, 70, 71, e, e, e, e, e, e, e, e},
       true},
      {"a system without a fix does not lower the epoch's",
       kGga + Sentence("GPGSA,A,3,05,,12") + Sentence("GLGSA,A,1,,,"),
       3,
       {5, e, 12, e, e, e, e, e, e, e, e, e},
       true},
      {"the epoch's first GSA may be the worst",
       kGga + Sentence("GLGSA,A,1") + Sentence("GPGSA,A,2,05") + Gsa("GA", 3, {1}, 3),
       3,
       {5, 1, e, e, e, e, e, e, e, e, e, e},
       true},
      {"a GN GSA without numbers or system id joins",
       kGga + Gsa("GN", 3, {5}) + Gsa("GN", 1, {}),
       3,
       {5, e, e, e, e, e, e, e, e, e, e, e},
       true},
      {"the next epoch starts afresh",
       kGga + Gsa("GP", 3, {5}) + Gsa("GL", 3, {70}) + kRmcA + Gsa("GP", 1, {}) + Gsa("GL", 1, {}),
       1,
       {e, e, e, e, e, e, e, e, e, e, e, e},
       false},
      {"the same system again is a new epoch, as a GPS-only receiver's",
       Gsa("GP", 3, {4, 5}) + Gsa("GP", 2, {7}),
       2,
       {7, e, e, e, e, e, e, e, e, e, e, e},
       true},
      {"a system id is trusted before the numbers (Galileo E05 beside GPS 5)",
       Gsa("GN", 2, {5}, 1) + Gsa("GN", 3, {5}, 3),
       3,
       {5, 5, e, e, e, e, e, e, e, e, e, e},
       true},
      {"an unknown system id falls back on the numbers",
       Gsa("GN", 2, {5}, 9) + Gsa("GN", 3, {7}, 9),
       3,
       {7, e, e, e, e, e, e, e, e, e, e, e},
       true},
      {"the joined list keeps the first twelve",
       Gsa("GP", 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + Gsa("GL", 3, {65, 66, 67, 68}),
       3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 65, 66},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverState state;
    Feed(state, c.text);
    // Checked before the RMC is fed, so these values come from the case's own text.
    EXPECT_EQ(state.fixMode, c.fixMode);
    EXPECT_EQ(Used(state), c.used);
    // With a valid RMC in place, a snapshot is refused just for the case that ends in fix mode 1.
    Feed(state, kRmcA);
    FixSnapshot out;
    EXPECT_EQ(state.TakeSnapshot(out), c.snapshot);
  }
}

// NMEA 4.10 ends a GSA with the system id: it moves no other field.
TEST(MultiGnssTest, SystemIdOfGsaDisturbsNothing) {
  ReceiverState state;
  // The id 2 stands behind the dilution values and must not appear as a fourth satellite.
  Feed(state, Gsa("GN", 3, {80, 71, 73}, 2));
  EXPECT_EQ(state.fixMode, 3);
  EXPECT_EQ(Used(state), (std::vector<int>{80, 71, 73, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
  // Nor does it end the list of a receiver that sends fewer fields.
  Feed(state, Sentence("GNGSA,A,2,80,71,2"));
  EXPECT_EQ(state.fixMode, 2);
  // Here 2 stands in a satellite slot and counts as a satellite. The GSA also begins a new epoch:
  // the mode falls from 3 to 2 and 73 leaves the list.
  EXPECT_EQ(Used(state), (std::vector<int>{80, 71, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

// One line of the satellite table. The defaulted comparison lets whole tables be compared as
// vectors.
struct Row {
  GnssSystem system;
  int prn, elevation, azimuth, snr;
  friend bool operator==(const Row&, const Row&) = default;
};

// GoogleTest uses this to print rows when a comparison fails. A system without a letter yields a
// zero character, shown as a question mark.
std::ostream& operator<<(std::ostream& out, const Row& r) {
  const char letter = SystemLetter(r.system);
  return out << (letter ? letter : '?') << r.prn << "/" << r.elevation << "/" << r.azimuth << "/"
             << r.snr;
}

// Copies the rows in use only; what lies beyond SatelliteRows() has to be checked separately.
std::vector<Row> Table(const ReceiverState& state) {
  std::vector<Row> rows;
  for (int k = 0; k < state.SatelliteRows(); ++k) {
    rows.push_back({state.satelliteSystem[k], state.prn[k], state.elevation[k], state.azimuth[k],
                    state.snr[k]});
  }
  return rows;
}

// A GSV sequence of `talker` for satellites first..first+n-1 (elevation 10+i, azimuth 20*i,
// snr 30+i for the i-th); `tail` goes after the last satellite of each message (a signal id).
std::vector<std::string> Gsv(const std::string& talker, int first, int n,
                             const std::string& tail = "") {
  std::vector<std::string> sentences;
  // Four satellites fit in a message, rounded up: 10 need (10 + 3) / 4 = 3 messages. With none in
  // view one message is still sent, since it carries the count 0.
  const int messages = n == 0 ? 1 : (n + 3) / 4;
  for (int m = 1; m <= messages; ++m) {
    std::string body = talker + "GSV," + std::to_string(messages) + "," + std::to_string(m) + "," +
                       std::to_string(n);
    // Message m takes indexes (m-1)*4 up to m*4-1, cut off at n. For n = 10 the third message has
    // 8 and 9, which are satellites first+8 and first+9.
    for (int i = (m - 1) * 4; i < std::min(n, m * 4); ++i) {
      body += "," + std::to_string(first + i) + "," + std::to_string(10 + i) + "," +
              std::to_string(20 * i) + "," + std::to_string(30 + i);
    }
    sentences.push_back(Sentence(body + tail));
  }
  return sentences;
}

std::string Joined(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& s : sentences) text += s;
  return text;
}

// The rows expected from Gsv() with the same first and n. Both use the same formulas for
// elevation, azimuth and snr, so change them together.
std::vector<Row> Rows(GnssSystem system, int first, int n) {
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) rows.push_back({system, first + i, 10 + i, 20 * i, 30 + i});
  return rows;
}

// Puts one system's expected rows after another's, in the order the table is to show them.
std::vector<Row> operator+(std::vector<Row> a, const std::vector<Row>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Rows are grouped in a fixed system order whatever order the sentences came in, and each system's
// sequence replaces just its own rows. The count in view is the sum over the systems and may
// exceed the rows: 14 GPS satellites and 7 GLONASS make 21, while GPS shows 12 rows. GB and BD
// feed one system, so the later sequence of 2 replaces the 3 before it instead of making 5.
TEST(MultiGnssTest, EachSystemsGsvFillsRowsOfItsOwn) {
  const auto gps = Gsv("GP", 1, 10);
  const auto glonass = Gsv("GL", 65, 7);
  struct Case {
    const char* name;
    std::string text;
    int inView;
    std::vector<Row> table;
  } cases[] = {
      {"GPS and GLONASS interleaved", gps[0] + glonass[0] + gps[1] + glonass[1] + gps[2], 17,
       Rows(GnssSystem::kGps, 1, 10) + Rows(GnssSystem::kGlonass, 65, 7)},
      {"GPS first whatever came first", Joined(glonass) + Joined(gps), 17,
       Rows(GnssSystem::kGps, 1, 10) + Rows(GnssSystem::kGlonass, 65, 7)},
      {"a lone GLONASS sequence", Joined(glonass), 7, Rows(GnssSystem::kGlonass, 65, 7)},
      {"every system and the BD and QZ talkers",
       Joined(Gsv("QZ", 193, 2)) + Joined(Gsv("BD", 201, 3)) + Joined(Gsv("GA", 1, 2)) +
           Joined(Gsv("GI", 3, 1)) + Joined(gps),
       18,
       Rows(GnssSystem::kGps, 1, 10) + Rows(GnssSystem::kGalileo, 1, 2) +
           Rows(GnssSystem::kBeidou, 201, 3) + Rows(GnssSystem::kQzss, 193, 2) +
           Rows(GnssSystem::kNavic, 3, 1)},
      {"GB and BD are one system", Joined(Gsv("GB", 201, 3)) + Joined(Gsv("BD", 210, 2)), 2,
       Rows(GnssSystem::kBeidou, 210, 2)},
      {"a system shrinking clears only its own rows",
       Joined(gps) + Joined(glonass) + Joined(Gsv("GL", 65, 2)), 12,
       Rows(GnssSystem::kGps, 1, 10) + Rows(GnssSystem::kGlonass, 65, 2)},
      {"BeiDou beyond twelve", Joined(Gsv("GB", 201, 20)), 20, Rows(GnssSystem::kBeidou, 201, 20)},
      {"GPS keeps its twelve", Joined(Gsv("GP", 1, 14)) + Joined(glonass), 21,
       Rows(GnssSystem::kGps, 1, 12) + Rows(GnssSystem::kGlonass, 65, 7)},
      {"GN rows take their system from the numbers", Joined(Gsv("GN", 63, 4)), 4,
       std::vector<Row>{{GnssSystem::kGps, 63, 10, 0, 30},
                        {GnssSystem::kGps, 64, 11, 20, 31},
                        {GnssSystem::kGlonass, 65, 12, 40, 32},
                        {GnssSystem::kGlonass, 66, 13, 60, 33}}},
      {"a system with none in view", Joined(gps) + Sentence("GAGSV,1,1,00,7"), 10,
       Rows(GnssSystem::kGps, 1, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverState state;
    Feed(state, c.text);
    EXPECT_EQ(state.satsInView, c.inView);
    EXPECT_EQ(Table(state), c.table);
    // Rows past the end must be empty too; otherwise a shrinking system would leave old satellites
    // behind.
    for (int k = state.SatelliteRows(); k < ReceiverState::kSatellites; ++k) {
      ASSERT_EQ(state.prn[k], 0) << k;
      ASSERT_EQ(state.satelliteSystem[k], GnssSystem::kUnknown) << k;
    }
  }
}

TEST(MultiGnssTest, TableHoldsFourFullSystems) {
  ReceiverState state;
  Feed(state, Joined(Gsv("GP", 1, 12)) + Joined(Gsv("GL", 65, 16)) + Joined(Gsv("GA", 1, 16)) +
                  Joined(Gsv("GB", 201, 20)) + Joined(Gsv("GQ", 193, 4)));
  // 12 + 16 + 16 + 20 + 4 = 68. The first four systems already take 64 rows, so the count goes on
  // past the size of the table.
  EXPECT_EQ(state.satsInView, 68);
  ASSERT_EQ(state.SatelliteRows(), ReceiverState::kSatellites);
  const std::vector<Row> table = Table(state);
  // GPS fills rows 0 to 11, so GLONASS begins at 12; BeiDou begins at 12 + 16 + 16 = 44. Row 63 is
  // its twentieth satellite, index 19: number 201 + 19 = 220, elevation 29, azimuth 380, snr 49.
  EXPECT_EQ(table[12], (Row{GnssSystem::kGlonass, 65, 10, 0, 30}));
  EXPECT_EQ(table[44], (Row{GnssSystem::kBeidou, 201, 10, 0, 30}));
  EXPECT_EQ(table[63], (Row{GnssSystem::kBeidou, 220, 29, 380, 49}));  // QZSS finds no room
}

// NMEA 4.10 ends each GSV with the signal: a dual-frequency receiver sends a sequence per
// signal. The table shows each system's first signal; the id is never a satellite.
TEST(MultiGnssTest, SignalIdOfGsv) {
  // The same satellites on two signals, ten on the first and six on the second. Were the second
  // sequence taken, it would shrink GPS to six rows.
  const auto l1 = Gsv("GP", 1, 10, ",1");
  const auto l2 = Gsv("GP", 1, 6, ",8");
  {
    SCOPED_TRACE("the second signal's sequence is left out");
    ReceiverState state;
    Feed(state,
         Joined(l1) + Joined(l2) + Joined(Gsv("GL", 65, 3, ",1")) + Joined(Gsv("GL", 65, 2, ",3")));
    // 10 GPS and 3 GLONASS. Adding the second signals' 6 and 2 would count satellites twice.
    EXPECT_EQ(state.satsInView, 13);
    EXPECT_EQ(Table(state), Rows(GnssSystem::kGps, 1, 10) + Rows(GnssSystem::kGlonass, 65, 3));
  }
  {
    SCOPED_TRACE("a count the last message does not fill");
    ReceiverState state;
    // 12 in view, but the third message carries two satellites and the signal id.
    Feed(state, l1[0] + l1[1] + Sentence("GPGSV,3,3,12,09,18,160,38,10,19,180,39,1"));
    EXPECT_EQ(state.satsInView, 12);
    // The trailing 1 stands where an eleventh satellite's number would, and the count of 12 leaves
    // room for one. It must still be read as a signal id.
    EXPECT_EQ(state.prn[10], 0);
    EXPECT_EQ(state.prn[11], 0);
    EXPECT_EQ(state.prn[9], 10);
  }
  {
    SCOPED_TRACE("none in view");
    ReceiverState state;
    // The 7 is in the place of the first satellite's number, but a count of 0 leaves it no
    // satellite to be.
    Feed(state, Sentence("GAGSV,1,1,00,7"));
    EXPECT_EQ(state.satsInView, 0);
    EXPECT_EQ(state.SatelliteRows(), 0);
    EXPECT_EQ(state.prn[0], 0);
  }
}

// One second of a receiver: GGA, the GSA of each system, the GSV of each, RMC. With gnss
// false a GPS-only receiver's epoch.
std::string Epoch(int second, bool gnss) {
  // Pads to two digits: second 89 gives minute 1 and second 29, so the time reads 010129.
  auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
  const std::string time = "01" + two(second / 60) + two(second % 60);
  const std::string p = gnss ? "GN" : "GP";
  std::string text = Sentence(p + "GGA," + time + ",3540.0,N,13945.0,E,1,08,0.9,12.5,M,,,,");
  if (gnss) {
    // Three GSA and 3 + 2 + 2 GSV messages, which with the GGA and the RMC make twelve sentences.
    text += Gsa("GN", 3, {2, 5, 6, 9, 12, 13, 15, 17}, 1) + Gsa("GN", 3, {65, 66, 72, 73}, 2) +
            Gsa("GN", 3, {2, 4, 9}, 3) + Joined(Gsv("GP", 1, 11, ",1")) +
            Joined(Gsv("GL", 65, 7, ",1")) + Joined(Gsv("GA", 1, 6, ",7"));
  } else {
    text += Gsa("GP", 3, {2, 5, 6, 9, 12, 13, 15, 17}) + Joined(Gsv("GP", 1, 11));
  }
  // The RMC closes the epoch, so the fix time moves to a second only after that second's other
  // sentences have been decoded.
  return text + Sentence(p + "RMC," + time + ".00,A,3540." + std::to_string(second % 10) +
                         ",N,13945.0,E,1.5,90,150624,,");
}

// A receiver of three systems sends some 700 bytes in 12 sentences a second, more than the
// ten cycles of a second decode one by one: the worker catches up instead of falling ever
// further behind until the held text overflows.
TEST(MultiGnssTest, TheWorkersCycleKeepsUpWithAReceiverOfSeveralSystems) {
  std::string log;
  for (int t = 0; t < 90; ++t) log += Epoch(t, true);
  // 90 epochs at ten cycles a second are 900 cycles. The division rounds down, so the source needs
  // at least 900 cycles to hand out the whole log.
  const size_t perCycle = log.size() / 900;  // an epoch a second
  struct Run {
    const char* name;
    bool catchUp;
    bool keepsUp;
  } runs[] = {{"one sentence a cycle falls behind", false, false},
              {"the cycle catches up", true, true}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    ReceiverState state;
    MemoryByteSource source(log, static_cast<int32_t>(perCycle));
    int32_t mostHeld = 0;
    int cycles = 0;
    // Decoding one sentence a cycle handles ten a second while twelve arrive, so that run falls
    // two further behind each second.
    auto decode = [&] {
      if (run.catchUp) {
        state.DecodeCycle();
      } else {
        state.DecodeNextSentence();
      }
    };
    while (source.Remaining() > 0) {
      // The order of a cycle: the source releases its next bytes, the state takes them in, then
      // decodes.
      source.NextCycle();
      state.FillText(source);
      decode();
      // Measured after decoding, so it shows the backlog a cycle leaves and not what just arrived.
      mostHeld = std::max(mostHeld, state.textFill);
      ++cycles;
    }
    EXPECT_GE(cycles, 900);
    // A second after the last byte arrived, the last second's position is there.
    for (int i = 0; i < 10; ++i) decode();
    // Compared with keepsUp so that the slow run has to fail: this shows that the log really is
    // too much for one sentence a cycle. The last epoch is t = 89, hence 01:01:29.
    EXPECT_EQ(state.fixTime == ReceiverCalendarTime(2024, 6, 15, 1, 1, 29), run.keepsUp);
    // 1024 bytes is roughly one and a half of these epochs.
    EXPECT_EQ(mostHeld < 1024, run.keepsUp) << mostHeld;
  }
}

// A GPS-only receiver at 4800 baud: the catching up never starts, every cycle decodes what
// it decoded before.
TEST(MultiGnssTest, AGpsOnlyReceiverAtTheLinesPaceDecodesAsBefore) {
  std::string log;
  for (int t = 0; t < 30; ++t) log += Epoch(t, false);
  // Two states get the same bytes at the same pace and differ only in the decode call.
  ReceiverState once, cycle;
  MemoryByteSource a(log, MemoryByteSource::kSerialBytesPerCycle);
  MemoryByteSource b(log, MemoryByteSource::kSerialBytesPerCycle);
  int cycles = 0;
  // Goes on after the last byte has been read until the backlog is gone. The final carriage return
  // and line feed stay held after the last sentence, and one more decode drops them.
  while (a.Remaining() > 0 || once.textFill > 1) {
    a.NextCycle();
    b.NextCycle();
    once.FillText(a);
    cycle.FillText(b);
    once.DecodeNextSentence();
    cycle.DecodeCycle();
    // Compared in every cycle, because two different paths could still meet at the same end; the
    // cycle number is printed on failure.
    ASSERT_EQ(once.lastDecoded, cycle.lastDecoded) << cycles;
    ASSERT_EQ(once.textFill, cycle.textFill) << cycles;
    ASSERT_EQ(once.fixTime, cycle.fixTime) << cycles;
    // Ends the test if the held text never runs empty.
    ASSERT_LT(++cycles, 100000);
  }
  EXPECT_EQ(once.fixTime, ReceiverCalendarTime(2024, 6, 15, 1, 0, 29));
}

}  // namespace
