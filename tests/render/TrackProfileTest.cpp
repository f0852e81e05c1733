/*
 * Checks the track profile by drawing it into a context that records its calls. Walk builds a
 * synthetic track, the profile is made from it with the indexes where new segments start, and
 * Lines sifts the recorded calls by pen colour. Their coordinates are then held against PlotArea
 * and ColumnOf, which match the drawing only when given the same width and height as Draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "render/TrackProfile.h"
#include "support/RecordingDrawingContext.h"

namespace {

// Lines tells the altitude curve from the speed curve by these colours alone. They must equal the
// pens the profile draws with: a mismatch gives an empty list, and a loop over that passes without
// checking anything.
constexpr Colour kAreaLine = Rgb(46, 125, 50);
constexpr Colour kSpeedLine = Rgb(30, 90, 220);
constexpr int32_t kWidth = 800, kHeight = 300;

// Eastwards along 35°N, a point every 5 s about 4 m apart, at altitude(i).
std::vector<TrackPoint> Walk(size_t count, double (*altitude)(size_t), CalendarTime gapAfter = 0,
                             size_t gapAt = 0) {
  std::vector<TrackPoint> points(count);
  for (size_t i = 0; i < count; ++i) {
    // From gapAt on, each time is shifted by gapAfter. With 3600 and 200, point 199 lies at +995 s
    // and point 200 at +4600 s, a pause of 3605 s; the defaults shift by nothing.
    points[i].time = 1700000000 + static_cast<CalendarTime>(5 * i) + (i >= gapAt ? gapAfter : 0);
    // Coordinates are in seconds of arc: 126000 / 3600 is 35°.
    points[i].latitude = 126000.0;
    points[i].longitude = 500400.0 + 0.16 * static_cast<double>(i);
    points[i].altitude = altitude(i);
  }
  return points;
}

std::vector<DrawCall> Lines(const std::vector<DrawCall>& calls, Colour colour) {
  std::vector<DrawCall> lines;
  for (const DrawCall& c : calls) {
    if (c.kind == DrawCall::Kind::Line && c.pen.colour == colour) lines.push_back(c);
  }
  return lines;
}

TEST(TrackProfile, AMillionPointsDrawAsTwoLinesAColumnAndKeepTheirSpike) {
  std::vector<TrackPoint> points = Walk(1'000'000, [](size_t) { return 100.0; });
  points[654'321].altitude = 500.0;  // one reading among 1 300 in its column
  const TrackProfile profile(points, {});
  std::vector<DrawCall> calls;
  RecordingDrawingContext dc(&calls);
  profile.Draw(dc, nullptr, kWidth, kHeight);
  const Rect plot = TrackProfile::PlotArea(kWidth, kHeight);
  const int32_t columns = plot.right - plot.left;
  const std::vector<DrawCall> area = Lines(calls, kAreaLine);
  // The number of lines is bounded by the plot's width, not by the track's length.
  EXPECT_LE(area.size(), static_cast<size_t>(2 * columns));
  const int32_t spikeColumn = profile.ColumnOf(654'321, kWidth, kHeight);
  // 500 m is the top of the scale: the spike's column reaches the plot's top row.
  EXPECT_TRUE(std::any_of(area.begin(), area.end(), [&](const DrawCall& c) {
    // Both ends in one column means a vertical stroke. It has to reach the column's highest value:
    // a mean of 1,300 readings, one of 500 and the rest 100, would be only about 100.3 and hide
    // the spike.
    return c.from.x == spikeColumn && c.to.x == spikeColumn && c.from.y == plot.top;
  }));
  EXPECT_EQ(profile.ColumnOf(0, kWidth, kHeight), plot.left);
  EXPECT_EQ(profile.ColumnOf(points.size() - 1, kWidth, kHeight), plot.right - 1);
}

TEST(TrackProfile, NoLineCrossesTheBreakBetweenSegments) {
  // Two segments an hour apart: on the time axis the hour is an empty stretch.
  const std::vector<TrackPoint> points = Walk(
      400, [](size_t i) { return 50.0 + static_cast<double>(i % 7); }, 3600, 200);
  const std::vector<size_t> starts{200};
  TrackProfile profile(points, starts);
  // By distance the two segments would nearly touch, about 4 m apart. By time the pause takes 3605
  // of 5595 s, over half the width.
  profile.axis = TrackProfile::Axis::Time;
  std::vector<DrawCall> calls;
  RecordingDrawingContext dc(&calls);
  profile.Draw(dc, nullptr, kWidth, kHeight);
  const int32_t lastBefore = profile.ColumnOf(199, kWidth, kHeight);
  const int32_t firstAfter = profile.ColumnOf(200, kWidth, kHeight);
  ASSERT_GT(firstAfter - lastBefore, 100);
  for (Colour colour : {kAreaLine, kSpeedLine}) {
    for (const DrawCall& c : Lines(calls, colour)) {
      EXPECT_FALSE(c.from.x <= lastBefore && c.to.x >= firstAfter)
          << "a line from " << c.from.x << " to " << c.to.x;
    }
  }
  // The point after the break has no speed: the hour's crawl is none.
  EXPECT_TRUE(std::isnan(profile.SpeedMps(200)));
  EXPECT_NEAR(profile.SpeedMps(201), profile.DistanceM(201) - profile.DistanceM(200), 5.0);
}

TEST(TrackProfile, ThePointerFindsTheNearestPointOnEitherAxis) {
  const std::vector<TrackPoint> points = Walk(
      1000, [](size_t) { return 0.0; }, 5000, 500);
  TrackProfile profile(points, {});
  for (TrackProfile::Axis axis : {TrackProfile::Axis::Distance, TrackProfile::Axis::Time}) {
    // The axis changes on a finished profile, so ColumnOf and PointAt have to follow its current
    // value.
    profile.axis = axis;
    for (size_t index : {size_t{0}, size_t{250}, size_t{499}, size_t{500}, size_t{999}}) {
      const std::optional<size_t> found =
          profile.PointAt(profile.ColumnOf(index, kWidth, kHeight), kWidth, kHeight);
      ASSERT_TRUE(found);
      // Compares columns, not indexes: with 1000 points on a plot under 800 pixels wide,
      // neighbours share a column and PointAt may return another one of them.
      EXPECT_EQ(profile.ColumnOf(*found, kWidth, kHeight),
                profile.ColumnOf(index, kWidth, kHeight));
    }
    // Outside the plot: the ends.
    EXPECT_EQ(profile.PointAt(-50, kWidth, kHeight), size_t{0});
    EXPECT_EQ(profile.PointAt(kWidth + 50, kWidth, kHeight), size_t{999});
  }
  EXPECT_FALSE(TrackProfile({}, {}).PointAt(300, kWidth, kHeight));
}

TEST(TrackProfile, LabelsItsScalesInJapaneseWithUnits) {
  const std::vector<TrackPoint> points = Walk(2000, [](size_t i) { return 0.1 * i; });
  TrackProfile profile(points, {});
  for (auto [axis, title] : {std::pair{TrackProfile::Axis::Distance, u"距離 (km)"},
                             std::pair{TrackProfile::Axis::Time, u"経過時間 (時:分)"}}) {
    profile.axis = axis;
    std::vector<DrawCall> calls;
    RecordingDrawingContext dc(&calls);
    profile.Draw(dc, nullptr, kWidth, kHeight);
    std::vector<std::u16string> texts;
    for (const DrawCall& c : calls) {
      if (c.kind == DrawCall::Kind::Text) texts.push_back(c.text);
    }
    for (const std::u16string& expected :
         {std::u16string(title), std::u16string(u"標高 (m)"), std::u16string(u"速度 (km/h)")}) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end());
    }
  }
  // The loop left the axis on Time. 9995 s is 2 h 46 min 35 s, and the seconds are dropped, not
  // rounded up.
  EXPECT_EQ(profile.AxisText(1999), u"2:46");  // 9995 s gone by
  profile.axis = TrackProfile::Axis::Distance;
  EXPECT_EQ(profile.AxisText(0), u"0.00 km");
}

TEST(TrackProfile, DrawsNothingButItsBackgroundWhereThereIsNoRoom) {
  const std::vector<TrackPoint> points = Walk(10, [](size_t) { return 0.0; });
  const TrackProfile profile(points, {});
  std::vector<DrawCall> calls;
  RecordingDrawingContext dc(&calls);
  profile.Draw(dc, nullptr, 60, 40);
  // Stops the test here on a wrong count, because calls[0] is read next.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, DrawCall::Kind::Fill);
  std::vector<DrawCall> empty;
  RecordingDrawingContext emptyDc(&empty);
  TrackProfile({}, {}).Draw(emptyDc, nullptr, kWidth, kHeight);  // scales only, no crash
  EXPECT_TRUE(Lines(empty, kAreaLine).empty());
}

TEST(TrackProfile, ValuesOfADamagedFileStayInsideThePlot) {
  std::vector<TrackPoint> points = Walk(300, [](size_t i) { return 20.0 + i % 5; });
  // Finite, but far beyond an int32_t coordinate, so converting it without a clamp would be
  // undefined behaviour.
  points[10].altitude = 1e300;
  points[11].altitude = -std::numeric_limits<double>::infinity();
  points[12].latitude = std::numeric_limits<double>::quiet_NaN();
  points[13].longitude = 1e308;
  points[14].time = 0;  // the clock far back, then on again
  for (TrackProfile::Axis axis : {TrackProfile::Axis::Distance, TrackProfile::Axis::Time}) {
    TrackProfile profile(points, {});
    profile.axis = axis;
    std::vector<DrawCall> calls;
    RecordingDrawingContext dc(&calls);
    profile.Draw(dc, nullptr, kWidth, kHeight);
    const Rect plot = TrackProfile::PlotArea(kWidth, kHeight);
    for (Colour colour : {kAreaLine, kSpeedLine}) {
      const std::vector<DrawCall> lines = Lines(calls, colour);
      // Without this, an empty list would pass the bounds check below; five damaged points must
      // not wipe out either curve.
      EXPECT_FALSE(lines.empty());
      for (const DrawCall& c : lines) {
        for (Point p : {c.from, c.to}) {
          EXPECT_TRUE(p.x >= plot.left && p.x <= plot.right && p.y >= plot.top &&
                      p.y <= plot.bottom)
              << p.x << "," << p.y;
        }
      }
    }
  }
}

}  // namespace
