/*
 * Checks the angle, datum and local-time helpers against worked values. Positions are total
 * seconds of arc, 3600 to the degree, so 128400.0 stands for 35°40′. SplitDms cuts such a total
 * into degrees, minutes and rounded seconds, and JoinDms adds the parts up again without
 * recovering what the rounding lost. The datum conversions work on the same totals plus a height.
 * AddLocalOffset changes a time in place by the offset its clock supplies, so a fake clock can set
 * that offset freely.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/Clock.h"
#include "geo/Angles.h"
#include "geo/Datum.h"
#include "geo/LocalOffset.h"
#include "support/FakeClock.h"

namespace {

// Thousandths as an exact integer, so a comparison says "rounded to 0.001 it is ...".
int64_t Milli(double v) { return std::llround(v * 1000.0); }

struct SplitCase {
  const char* name;
  double value;
  int32_t degrees;
  int32_t minutes;
  int64_t secondsMilli;
};

// The parts come off in order, the largest first: 128407.404 gives 35 × 3600, then 40 × 60, and
// leaves 7.404. Seconds are rounded last, so 3599.9996 keeps 59 minutes and its 59.9996 becomes
// 60.000 with no carry.
const SplitCase kSplitCases[] = {
    {"north", 128407.404, 35, 40, 7404},
    // The float64 remainder is -7.40399..., which the +0.5 step leaves at -7403.
    {"south", -128407.404, -35, -40, -7403},
    {"zero", 0.0, 0, 0, 0},
    {"no carry into minutes", 3599.9996, 0, 59, 60000},
    {"tiny negative", -0.0004, 0, 0, 0},
    {"half up", 1.0005, 0, 0, 1001},
    {"whole degree", 3600.0, 1, 0, 0},
    {"east 139°45′", 503100.0, 139, 45, 0},
    {"negative: +0.5 then toward zero", -59.9, 0, 0, -59899},
};

TEST(SplitDms, TableOfValues) {
  for (const auto& c : kSplitCases) {
    SCOPED_TRACE(c.name);
    // No row expects 99, so an output that SplitDms failed to write shows up as a mismatch.
    int32_t d = 99, m = 99;
    double s = 99.0;
    double returned = SplitDms(c.value, d, m, s);
    EXPECT_EQ(d, c.degrees);
    EXPECT_EQ(m, c.minutes);
    EXPECT_EQ(Milli(s), c.secondsMilli);
    EXPECT_EQ(returned, s);
  }
}

TEST(SplitDms, SecondsAreWholeThousandthsTimesTheConstant) {
  // trunc(r × 1000 + 0.5) × 0.001, to the last bit: a division by 1000 gives the
  // neighbouring float64 in these rows.
  struct {
    const char* name;
    double value;
    double seconds;
  } cases[] = {
      {"south", -128407.404, -7.4030000000000005},
      {"half up", 1.0005, 1.0010000000000001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t d = 0, m = 0;
    double s = 0.0;
    SplitDms(c.value, d, m, s);
    EXPECT_EQ(s, c.seconds);
  }
}

TEST(SplitDms, AbsurdValuesStayDefined) {
  // Values from a damaged file must not reach an undefined conversion.
  for (double v : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300,
                   std::numeric_limits<double>::infinity()}) {
    int32_t d = 0, m = 0;
    double s = 0.0;
    SplitDms(v, d, m, s);
    // Only the minutes are checked, because a degree count such as 1e300 / 3600 fits no int32_t.
    EXPECT_GT(m, -60);
    EXPECT_LT(m, 60);
  }
}

TEST(JoinDms, PartsAddAsTheyAre) {
  struct {
    const char* name;
    int32_t d, m;
    double s, expected;
  } cases[] = {
      {"35°40′07.404″", 35, 40, 7.404, 128407.404},
      {"mixed signs not normalised", -35, 40, 0.0, -123600.0},
      {"all negative", -35, -40, -7.404, -128407.404},
      {"zero", 0, 0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(JoinDms(c.d, c.m, c.s), c.expected);
  }
  // Whole seconds this small are exact in a float64, so this sum is compared without tolerance.
  EXPECT_EQ(JoinDms(35, 40, 0.0), 128400.0);
}

TEST(JoinDms, SplitThenJoinKeepsTheValue) {
  for (double v : {128407.404, -128407.404, 503100.25, 0.5}) {
    int32_t d = 0, m = 0;
    double s = 0.0;
    SplitDms(v, d, m, s);
    // The negative row loses a full thousandth, from -7.404 to -7.403, so the tolerance lies just
    // above 0.001.
    EXPECT_NEAR(JoinDms(d, m, s), v, 0.0011) << v;
  }
}

TEST(Datum, CentralTokyo) {
  struct {
    const char* name;
    void (*convert)(double, double, double, double&, double&, double&);
    int64_t lon, lat, h;
  } cases[] = {
      {"WGS84 to Tokyo", WgsToTokyo, 503111310, 128390070, -1460558},
      {"Tokyo to WGS84", TokyoToWgs, 503088416, 128409771, 1496520},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double lon = 0, lat = 0, h = 0;
    // Longitude comes before latitude here, in the arguments and in the results alike.
    c.convert(503100.0, 128400.0, 0.0, lon, lat, h);
    EXPECT_EQ(Milli(lon), c.lon);
    EXPECT_EQ(Milli(lat), c.lat);
    EXPECT_EQ(Milli(h), c.h);
  }
}

TEST(Datum, ThereAndBackComesCloseButNotExact) {
  double lon = 0, lat = 0, h = 0, lon2 = 0, lat2 = 0, h2 = 0;
  WgsToTokyo(503100.0, 128400.0, 0.0, lon, lat, h);
  // The shifted height goes back in as well, since the return conversion starts from all three
  // values.
  TokyoToWgs(lon, lat, h, lon2, lat2, h2);
  EXPECT_NEAR(lon2, 503100.0, 0.3);
  EXPECT_NEAR(lat2, 128400.0, 0.3);
  EXPECT_NE(lon2, 503100.0);
}

TEST(Datum, MolodenskyWithoutShiftIsIdentity) {
  double lat = 0, lon = 0, h = 0;
  // Latitude comes first here, unlike in the two conversions above. Equal ellipsoids and a zero
  // shift leave nothing to correct.
  MolodenskyShift(35.5, 139.5, 10.0, 6378137.0, 1 / 298.257223563, 6378137.0, 1 / 298.257223563, 0,
                  0, 0, lat, lon, h);
  EXPECT_DOUBLE_EQ(lat, 35.5);
  EXPECT_DOUBLE_EQ(lon, 139.5);
  EXPECT_DOUBLE_EQ(h, 10.0);
}

TEST(AddLocalOffset, AddsTheClocksDifference) {
  struct {
    const char* name;
    int32_t offset;
    CalendarTime start, expected;
  } cases[] = {
      {"Japan", 32400, 1000000000, 1000032400},
      {"UTC adds nothing", 0, 1000000000, 1000000000},
      {"west of Greenwich", -18000, 100000, 82000},
      {"past 2038-01-19 03:14:07 UTC, not back to 1901", 1, 2147483647u, 2147483648u},
      {"into 2038 from the west", -18000, 2147490000u, 2147472000u},
      {"held at the last time, never wraps", 32400, kLatestCalendarTime - 100, kLatestCalendarTime},
      {"held at 1970, never wraps", -18000, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock(0, c.offset);
    CalendarTime t = c.start;
    AddLocalOffset(t, clock);
    EXPECT_EQ(t, c.expected);
  }
}

TEST(AddLocalOffset, SystemClockInTokyo) {
  // CTest runs with TZ=Asia/Tokyo.
  const char* tz = std::getenv("TZ");
  // The null test must come first, as a std::string cannot be built from a null pointer.
  if (!tz || std::string(tz) != "Asia/Tokyo") GTEST_SKIP() << "needs TZ=Asia/Tokyo";
  SystemClock clock;
  CalendarTime t = 0;
  AddLocalOffset(t, clock);
  EXPECT_EQ(t, 32400);
}

}  // namespace
