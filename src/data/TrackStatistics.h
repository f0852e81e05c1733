#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/TrackPoint.h"
#include "data/TrackStore.h"

// What a track tells: how far, how long, how fast, how high. Works on plain points in time
// order and the indices where their segments start (a segment is a stretch recorded without
// a break; index 0 always starts one, so an empty list means a single segment). Steps are
// taken only within a segment: the straight line across a break was never walked.
//
// - distance: the geodesic on the WGS 84 ellipsoid, step by step;
// - duration: the time from each point to the next, breaks included: from the first point's
//   time to the last's, unless the clock stepped back on the way, which adds nothing;
// - moving time: the steps at least as fast as the moving speed;
// - ascent and descent: the altitude, smoothed by the mean of each reading and up to four
//   either side, through a hysteresis (a dead band) of climbHysteresisM: a rise counts only
//   once the altitude has left the last turning point by the band, and then counts from that
//   turning point to the next one, so receiver noise smaller than the band adds nothing while
//   a real climb counts whole. Restarted in every segment;
// - lowest and highest point: over every point with an altitude.
// An altitude counts when it is one a receiver could report (within 100 km of sea level); a
// damaged file's 1e300 or infinity is no altitude.
inline bool HasAltitude(const TrackPoint& p) { return std::fabs(p.altitude) < 100000.0; }

struct TrackStatisticsOptions {
  double movingSpeedMps = 1.0 / 3.6;  // 1 km/h: slower steps are standing still
  double climbHysteresisM = 5.0;
};

struct TrackFigures {
  size_t points = 0;
  size_t segments = 0;
  double distanceM = 0.0;
  int64_t durationS = 0;
  int64_t movingS = 0;
  double averageSpeedMps = 0.0;  // distance over duration
  double movingSpeedMps = 0.0;   // the moving steps' distance over the moving time
  double maxSpeedMps = 0.0;      // the fastest step with time between its points
  double ascentM = 0.0;
  double descentM = 0.0;
  bool hasAltitude = false;  // lowest and highest hold a point's altitude
  double lowestM = 0.0;
  double highestM = 0.0;
  size_t lowestIndex = 0;
  size_t highestIndex = 0;
  CalendarTime startTime = 0;
  CalendarTime endTime = 0;
};

// Figures of points first .. last-1 (limited to the points there are).
TrackFigures MeasureTrack(std::span<const TrackPoint> points, std::span<const size_t> segmentStarts,
                          size_t first, size_t last, const TrackStatisticsOptions& options = {});
// The figures of each segment in order.
std::vector<TrackFigures> MeasureSegments(std::span<const TrackPoint> points,
                                          std::span<const size_t> segmentStarts,
                                          const TrackStatisticsOptions& options = {});

// The distance walked up to each point: 0 at the first, growing by each step within a segment,
// unchanged across a break.
std::vector<double> CumulativeDistanceM(std::span<const TrackPoint> points,
                                        std::span<const size_t> segmentStarts);

class TrackStore;

// The document's track as the statistics read it: its points and where its segments start.
struct TrackLine {
  std::span<const TrackPoint> points;
  std::vector<size_t> segmentStarts;
};
TrackLine TrackLineOf(const TrackStore& store);
// The indices where segments after the first begin, from the store's marks (a mark at 0 only
// says the first segment is a route).
std::vector<size_t> SegmentStartsOf(std::span<const TrackSegment> segments);
