#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "data/TrackStatistics.h"
#include "geo/Geodesic.h"

namespace {

constexpr CalendarTime kStart = 1700000000;

TrackPoint Point(CalendarTime time, double latitudeArcsec, double longitudeArcsec,
                 double altitude) {
  TrackPoint p;
  p.time = time;
  p.latitude = latitudeArcsec;
  p.longitude = longitudeArcsec;
  p.altitude = altitude;
  return p;
}

// Northwards along a meridian at 35°N, one point every 10 s, 0.5" (about 15 m) apart.
std::vector<TrackPoint> Walk(size_t count, double (*altitude)(size_t)) {
  std::vector<TrackPoint> points;
  for (size_t i = 0; i < count; ++i) {
    points.push_back(Point(kStart + static_cast<CalendarTime>(10 * i), 126000.0 + 0.5 * i, 500400.0,
                           altitude(i)));
  }
  return points;
}

// A known climb: 300 m up over 600 points, 150 m down over the next 300, then level, with
// receiver noise of up to ±3 m (a fixed draw, so the figures are the same every run).
double ClimbWithNoise(size_t i) {
  static const std::vector<double> noise = [] {
    std::mt19937 random(28);
    std::uniform_real_distribution<double> jitter(-3.0, 3.0);
    std::vector<double> made(1500);
    for (double& n : made) n = jitter(random);
    return made;
  }();
  double ground = 350.0;
  if (i <= 600) {
    ground = 200.0 + 0.5 * static_cast<double>(i);
  } else if (i <= 900) {
    ground = 500.0 - 0.5 * static_cast<double>(i - 600);
  }
  return ground + noise[i];
}

TEST(TrackStatistics, TheDeadBandCountsAKnownClimbWholeAndLeavesTheNoiseOut) {
  const std::vector<TrackPoint> points = Walk(1500, ClimbWithNoise);
  const TrackFigures figures = MeasureTrack(points, {}, 0, points.size());
  // The climb counts from its lowest to its highest (smoothed) reading: the true 300 m and
  // 150 m within the noise at the turning points.
  EXPECT_NEAR(figures.ascentM, 300.0, 3.0);
  EXPECT_NEAR(figures.descentM, 150.0, 3.0);
  // Summing every rise as it comes adds the noise up: what the smoothing and band are for.
  double everyRise = 0.0;
  for (size_t i = 1; i < points.size(); ++i) {
    everyRise += std::max(0.0, points[i].altitude - points[i - 1].altitude);
  }
  EXPECT_GT(everyRise, 1000.0);
  // Without the band the smoothed noise of the level stretch still adds some.
  TrackStatisticsOptions noBand;
  noBand.climbHysteresisM = 0.0;
  EXPECT_GT(MeasureTrack(points, {}, 0, points.size(), noBand).ascentM, figures.ascentM + 20.0);
  ASSERT_TRUE(figures.hasAltitude);
  EXPECT_NEAR(figures.highestM, 500.0, 3.0);
  EXPECT_NEAR(figures.lowestM, 200.0, 3.0);
  EXPECT_NEAR(static_cast<double>(figures.highestIndex), 600.0, 12.0);
}

TEST(TrackStatistics, DistanceTimeAndSpeedsOfAWalkAlongAMeridian) {
  const std::vector<TrackPoint> points = Walk(1001, [](size_t) { return 50.0; });
  const TrackFigures figures = MeasureTrack(points, {}, 0, points.size());
  // A meridian is a geodesic: the steps add up to the geodesic from end to end.
  const double whole = GeodesicDistanceM(points.front().latitude, points.front().longitude,
                                         points.back().latitude, points.back().longitude);
  EXPECT_NEAR(figures.distanceM, whole, whole / 1000.0 * 0.001);
  EXPECT_EQ(figures.points, 1001u);
  EXPECT_EQ(figures.segments, 1u);
  EXPECT_EQ(figures.durationS, 10000);
  EXPECT_EQ(figures.movingS, 10000);
  EXPECT_NEAR(figures.averageSpeedMps, whole / 10000.0, 1e-6);
  EXPECT_NEAR(figures.maxSpeedMps, whole / 10000.0, 1e-4);
  EXPECT_DOUBLE_EQ(figures.ascentM, 0.0);
  EXPECT_EQ(figures.startTime, kStart);
  EXPECT_EQ(figures.endTime, kStart + 10000);
}

TEST(TrackStatistics, StandingStillIsNotMovingTime) {
  std::vector<TrackPoint> points = Walk(20, [](size_t) { return 0.0; });
  // A minute's rest at point 10 (six more readings at the same place), then on at 2 m/s.
  std::vector<TrackPoint> track(points.begin(), points.begin() + 11);
  for (int i = 1; i <= 6; ++i) {
    TrackPoint rest = track[10];
    rest.time += 10 * i;
    track.push_back(rest);
  }
  for (size_t i = 11; i < 20; ++i) {
    points[i].time += 60;
    track.push_back(points[i]);
  }
  const TrackFigures figures = MeasureTrack(track, {}, 0, track.size());
  EXPECT_EQ(figures.durationS, 19 * 10 + 60);
  EXPECT_EQ(figures.movingS, 19 * 10);
  EXPECT_GT(figures.movingSpeedMps, figures.averageSpeedMps);
  EXPECT_NEAR(figures.movingSpeedMps * 190.0, figures.distanceM, 1e-6);
}

TEST(TrackStatistics, NoStepCrossesASegmentBreak) {
  std::vector<TrackPoint> points = Walk(20, [](size_t i) { return i < 10 ? 0.0 : 100.0; });
  // The second segment lies a degree further east, reached while not recording.
  for (size_t i = 10; i < 20; ++i) points[i].longitude += 3600.0;
  const std::vector<size_t> starts{10};
  const TrackFigures whole = MeasureTrack(points, starts, 0, points.size());
  const std::vector<TrackFigures> segments = MeasureSegments(points, starts);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(whole.segments, 2u);
  EXPECT_EQ(segments[0].points, 10u);
  EXPECT_EQ(segments[1].points, 10u);
  EXPECT_NEAR(whole.distanceM, segments[0].distanceM + segments[1].distanceM, 1e-9);
  EXPECT_LT(whole.distanceM, 300.0);  // 18 steps of about 15 m, not the 90 km jump
  // The jump of altitude over the break is no climb; the break's time is in the duration but
  // not the moving time.
  EXPECT_DOUBLE_EQ(whole.ascentM, 0.0);
  EXPECT_EQ(whole.durationS, 190);
  EXPECT_EQ(whole.movingS, 180);
  // A range across the break, and one that starts on it.
  EXPECT_EQ(MeasureTrack(points, starts, 5, 15).segments, 2u);
  EXPECT_EQ(MeasureTrack(points, starts, 10, 15).segments, 1u);
  EXPECT_NEAR(MeasureTrack(points, starts, 5, 15).distanceM,
              MeasureTrack(points, starts, 5, 10).distanceM +
                  MeasureTrack(points, starts, 10, 15).distanceM,
              1e-9);
  const std::vector<double> cumulative = CumulativeDistanceM(points, starts);
  EXPECT_DOUBLE_EQ(cumulative[10], cumulative[9]);
  EXPECT_NEAR(cumulative.back(), whole.distanceM, 1e-9);
}

// The document's track measures in its own segments: a pen up between two walks, and a route
// mark on the first point that begins no second segment.
TEST(TrackStatistics, TheDocumentsTrackBreaksWhereItsPenWasLifted) {
  std::vector<TrackPoint> points = Walk(20, [](size_t) { return 0.0; });
  for (size_t i = 10; i < 20; ++i) points[i].longitude += 3600.0;
  TrackStore store;
  store.Assign(points, {TrackSegment{0, true}, TrackSegment{10, false}});
  const TrackLine line = TrackLineOf(store);
  ASSERT_EQ(line.points.size(), 20u);
  EXPECT_EQ(line.segmentStarts, std::vector<size_t>{10});
  EXPECT_LT(MeasureTrack(line.points, line.segmentStarts, 0, 20).distanceM, 300.0);
}

TEST(TrackStatistics, RangesAndValuesAtTheEdges) {
  const std::vector<TrackPoint> points = Walk(5, [](size_t i) { return 10.0 * i; });
  EXPECT_EQ(MeasureTrack({}, {}, 0, 10).points, 0u);
  EXPECT_EQ(MeasureTrack(points, {}, 3, 3).points, 0u);
  EXPECT_EQ(MeasureTrack(points, {}, 4, 2).points, 0u);
  EXPECT_EQ(MeasureTrack(points, {}, 2, 99).points, 3u);  // limited to the track
  const TrackFigures one = MeasureTrack(points, {}, 1, 2);
  EXPECT_EQ(one.points, 1u);
  EXPECT_DOUBLE_EQ(one.distanceM, 0.0);
  EXPECT_EQ(one.durationS, 0);
  EXPECT_DOUBLE_EQ(one.lowestM, 10.0);
  EXPECT_TRUE(MeasureSegments({}, {}).empty());

  // A reading without altitude, a position that is not a number and a clock that steps back
  // are passed over, never turned into a figure.
  std::vector<TrackPoint> odd = points;
  odd[1].altitude = std::numeric_limits<double>::quiet_NaN();
  odd[3].altitude = 1e300;  // no receiver's
  odd[2].latitude = std::numeric_limits<double>::quiet_NaN();
  odd[4].time = odd[3].time - 100;
  const TrackFigures figures = MeasureTrack(odd, {}, 0, odd.size());
  EXPECT_TRUE(std::isfinite(figures.distanceM));
  EXPECT_TRUE(std::isfinite(figures.maxSpeedMps));
  EXPECT_DOUBLE_EQ(figures.lowestM, 0.0);
  EXPECT_DOUBLE_EQ(figures.highestM, 40.0);
  EXPECT_LT(figures.ascentM, 100.0);
  EXPECT_EQ(figures.durationS, 30);  // the step back to before the first point adds nothing
  EXPECT_EQ(figures.movingS, 10);    // only the step from 0 to 1 is an honest one
}

}  // namespace
