#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geo/Calibration.h"

namespace {

// The example map: two points 1000 pixels apart on both axes, 600″ of latitude and 1200″
// of longitude between them.
Calibration Example() {
  Calibration c;
  c.ref1 = {128400.0, 503100.0, 200, 100};
  c.ref2 = {127800.0, 504300.0, 1200, 1100};
  EXPECT_TRUE(c.Recompute());
  return c;
}

TEST(Calibration, ExampleMapPixelToPosition) {
  Calibration c = Example();
  double lat = -1, lon = -1;
  ASSERT_TRUE(c.PixelToPosition(600, 700, lat, lon));
  EXPECT_EQ(lat, 128100.0);
  EXPECT_EQ(lon, 503700.0);
}

TEST(Calibration, PixelToPositionMultipliesByTheThousandth) {
  // The last bit shows the order: quotient of the pixel offsets, times the milliseconds
  // between the points, times 0.001. Dividing by 1000 instead ends one float64 step lower.
  struct {
    const char* name;
    int32_t x, y;
    double lat, lon;
  } cases[] = {
      {"one row and column in", 101, 201, 128399.40000000001, 503101.20000000001},
      {"a third of the way", 333, 1001, 127919.40000000001, 503379.60000000003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Calibration cal = Example();
    double lat = 0, lon = 0;
    ASSERT_TRUE(cal.PixelToPosition(c.x, c.y, lat, lon));
    EXPECT_EQ(lat, c.lat);
    EXPECT_EQ(lon, c.lon);
  }
}

TEST(Calibration, ExampleMapPositionToPixel) {
  struct {
    const char* name;
    double lat, lon;
    int32_t x, y;
  } cases[] = {
      {"middle", 128100.0, 503700.0, 600, 700},
      {"row offset -0.83 truncates to 0", 128400.5, 503100.0, 100, 200},
      {"reference point 2", 127800.0, 504300.0, 1100, 1200},
      {"north-west of the map goes negative", 128460.0, 502860.0, -100, 100},
      {"far north-west", 128700.0, 502500.0, -400, -300},
      {"column offset -0.42 truncates to 0", 128400.0, 503099.5, 100, 200},
      // 600600 / 600000 is just below 1.001 in float64, so the quotient taken first and then
      // multiplied by 1000 truncates to 1000; the product taken first would give 1001.
      {"quotient before the product", 127799.4, 504301.2, 1100, 1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Calibration cal = Example();
    int32_t x = 7, y = 7;
    ASSERT_TRUE(cal.PositionToPixel(c.lat, c.lon, x, y));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(Calibration, RecomputeCopiesAndTruncates) {
  Calibration c;
  c.ref1 = {128400.0009, 503100.0019, 5, 6};
  c.ref2 = {-127800.0009, 504300.5, 7, 8};
  ASSERT_TRUE(c.Recompute());
  EXPECT_EQ(c.x1, 6);
  EXPECT_EQ(c.y1, 5);
  EXPECT_EQ(c.x2, 8);
  EXPECT_EQ(c.y2, 7);
  EXPECT_EQ(c.lat1Milli, 128400000);
  EXPECT_EQ(c.lon1Milli, 503100001);
  EXPECT_EQ(c.lat2Milli, -127800000);  // toward zero
  EXPECT_EQ(c.lon2Milli, 504300500);
}

TEST(Calibration, RecomputeRefusesAnUnsetPoint) {
  Calibration c = Example();
  const Calibration before = c;
  c.ref2.x = -1;
  c.ref2.latitude = 1.0;
  EXPECT_FALSE(c.Recompute());
  Calibration expected = before;
  expected.ref2.x = -1;
  expected.ref2.latitude = 1.0;
  EXPECT_EQ(c, expected);  // derived block as it was
}

TEST(Calibration, Validity) {
  struct {
    const char* name;
    int32_t ref1x, ref2x;
    bool valid;
  } cases[] = {
      {"4 pixels apart", 100, 104, false},        {"5 pixels apart", 100, 105, true},
      {"5 pixels the other way", 105, 100, true}, {"same column", 100, 100, false},
      {"point 1 unset", -1, 500, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Calibration cal;
    cal.ref1 = {128400.0, 503100.0, 0, c.ref1x};
    cal.ref2 = {127800.0, 504300.0, 100, c.ref2x};
    cal.Recompute();
    EXPECT_EQ(cal.IsValid(), c.valid);
  }
  EXPECT_FALSE(Calibration{}.IsValid());  // a map without calibration file
  EXPECT_FALSE(Calibration::Unset().IsValid());
}

TEST(Calibration, ConversionOnAnInvalidRecordMarksItInvalid) {
  for (bool toPixel : {false, true}) {
    SCOPED_TRACE(toPixel ? "PositionToPixel" : "PixelToPosition");
    Calibration c = Example();
    c.ref1.x = -1;  // point 1 unset again; the derived copies still differ
    c.x1 = 300;
    c.x2 = 900;
    if (toPixel) {
      int32_t x = 5, y = 5;
      EXPECT_FALSE(c.PositionToPixel(128100.0, 503700.0, x, y));
      EXPECT_EQ(x, 0);
      EXPECT_EQ(y, 0);
    } else {
      double lat = 5, lon = 5;
      EXPECT_FALSE(c.PixelToPosition(600, 700, lat, lon));
      EXPECT_EQ(lat, 0.0);
      EXPECT_EQ(lon, 0.0);
    }
    EXPECT_EQ(c.x1, 0);
    EXPECT_EQ(c.x2, 0);
    c.ref1.x = 100;
    EXPECT_FALSE(c.IsValid());  // stays invalid until the next Recompute
    EXPECT_TRUE(c.Recompute());
    EXPECT_TRUE(c.IsValid());
  }
}

TEST(Calibration, DegenerateRecordsFailWithoutDividingByZero) {
  struct {
    const char* name;
    Calibration cal;
    bool pixelToPosition, positionToPixel;
  } cases[] = {
      {"same row", {}, false, true},
      {"same latitude", {}, true, false},
      {"same longitude", {}, true, false},
  };
  cases[0].cal.ref1 = {128400.0, 503100.0, 200, 100};
  cases[0].cal.ref2 = {127800.0, 504300.0, 200, 1100};
  cases[1].cal.ref1 = {128400.0, 503100.0, 200, 100};
  cases[1].cal.ref2 = {128400.0, 504300.0, 1200, 1100};
  cases[2].cal.ref1 = {128400.0, 503100.0, 200, 100};
  cases[2].cal.ref2 = {127800.0, 503100.0, 1200, 1100};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.cal.Recompute());
    const Calibration before = c.cal;
    double lat = 5, lon = 5;
    EXPECT_EQ(c.cal.PixelToPosition(600, 700, lat, lon), c.pixelToPosition);
    if (!c.pixelToPosition) {
      EXPECT_EQ(lat, 0.0);
    }
    EXPECT_TRUE(std::isfinite(lat) && std::isfinite(lon));
    int32_t x = 5, y = 5;
    EXPECT_EQ(c.cal.PositionToPixel(128100.0, 503700.0, x, y), c.positionToPixel);
    if (!c.positionToPixel) {
      EXPECT_EQ(x + y, 0);
    }
    // Still valid for the reference point commands: the user can move a point to mend it.
    EXPECT_EQ(c.cal, before);
    EXPECT_TRUE(c.cal.IsValid());
  }
}

TEST(Calibration, HostileRecordsStayDefined) {
  Calibration c;
  c.ref1.x = 0;
  c.ref2.x = 0;
  c.x1 = std::numeric_limits<int32_t>::min();
  c.x2 = std::numeric_limits<int32_t>::max();
  c.y1 = std::numeric_limits<int32_t>::max();
  c.y2 = std::numeric_limits<int32_t>::min();
  c.lat1Milli = std::numeric_limits<int32_t>::max();
  c.lat2Milli = std::numeric_limits<int32_t>::min();
  c.lon1Milli = 1;
  c.lon2Milli = 2;
  ASSERT_TRUE(c.IsValid());
  int32_t x = 0, y = 0;
  // Far off the map: saturates at the int32 range rather than wrapping back onto it.
  EXPECT_TRUE(c.PositionToPixel(1e12, -1e12, x, y));
  EXPECT_EQ(y, std::numeric_limits<int32_t>::max());  // both row scales are negative
  EXPECT_EQ(x, std::numeric_limits<int32_t>::min());
  EXPECT_FALSE(c.PositionToPixel(1e306, 0.0, x, y));  // no finite pixel at all
  EXPECT_FALSE(c.PositionToPixel(std::nan(""), 0.0, x, y));
  EXPECT_EQ(x, 0);
  double lat = 0, lon = 0;
  EXPECT_TRUE(c.PixelToPosition(std::numeric_limits<int32_t>::min(), 0, lat, lon));
}

TEST(Calibration, UnsetRecord) {
  Calibration c = Calibration::Unset();
  EXPECT_EQ(c.ref1.x, -1);
  EXPECT_EQ(c.ref1.y, -1);
  EXPECT_EQ(c.ref2.x, -1);
  EXPECT_EQ(c.ref2.y, -1);
  EXPECT_EQ(c.x1 | c.x2 | c.lat1Milli, 0);
  EXPECT_EQ(c.ref1.latitude, 0.0);
}

// The example map as its 80-byte file, written out by hand field by field.
std::vector<uint8_t> ExampleFileBytes() {
  std::vector<uint8_t> b;
  auto i32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto f64 = [&](uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  f64(0x40FF590000000000);  // 128400.0
  f64(0x411EB4F000000000);  // 503100.0
  i32(200);
  i32(100);
  f64(0x40FF338000000000);  // 127800.0
  f64(0x411EC7B000000000);  // 504300.0
  i32(1200);
  i32(1100);
  i32(100);        // x1
  i32(200);        // y1
  i32(1100);       // x2
  i32(1200);       // y2
  i32(503100000);  // lon1Milli
  i32(128400000);  // lat1Milli
  i32(504300000);  // lon2Milli
  i32(127800000);  // lat2Milli
  return b;
}

TEST(CalibrationFile, ExampleIsByteExact) {
  const auto bytes = Example().ToBytes();
  const auto expected = ExampleFileBytes();
  ASSERT_EQ(expected.size(), 80u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
  EXPECT_EQ(Calibration::FromBytes(expected), Example());
}

TEST(CalibrationFile, UnsetPointsRoundTrip) {
  const auto bytes = Calibration::Unset().ToBytes();
  EXPECT_EQ(bytes[16], 0xFF);  // ref1.y = -1
  EXPECT_EQ(bytes[23], 0xFF);  // ref1.x = -1
  EXPECT_EQ(Calibration::FromBytes(bytes), Calibration::Unset());
}

TEST(CalibrationFile, ShortAndLongInput) {
  const auto full = ExampleFileBytes();
  struct {
    const char* name;
    size_t length;
  } cases[] = {
      {"empty", 0}, {"first half", 40}, {"inside ref2.y", 42}, {"all but one", 79}, {"full", 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<long>(c.length));
    const auto bytes = Calibration::FromBytes(part).ToBytes();
    for (size_t i = 0; i < 80; ++i) {
      ASSERT_EQ(bytes[i], i < c.length ? full[i] : 0) << "byte " << i;
    }
  }
  // 40 bytes: the second point's position is there, its pixel and the derived block are not.
  Calibration half = Calibration::FromBytes(std::span(full).first(40));
  EXPECT_EQ(half.ref2.longitude, 504300.0);
  EXPECT_EQ(half.ref2.x, 0);
  EXPECT_FALSE(half.IsValid());
  // Bytes after the 80th are not part of the record.
  std::vector<uint8_t> longer = full;
  longer.resize(200, 0xAB);
  EXPECT_EQ(Calibration::FromBytes(longer), Example());
}

TEST(CalibrationFile, LoadedRecordConvertsWithoutRecompute) {
  // The derived block is used as stored, even when the points say otherwise.
  auto bytes = ExampleFileBytes();
  Calibration c = Calibration::FromBytes(bytes);
  c.ref1.latitude = 0.0;
  c.ref2.latitude = 0.0;
  double lat = 0, lon = 0;
  ASSERT_TRUE(c.PixelToPosition(600, 700, lat, lon));
  EXPECT_EQ(lat, 128100.0);
}

}  // namespace
