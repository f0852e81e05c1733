/*
 * Measures how far, how long, how fast and how high a run of track points went. MeasureTrack walks
 * the points once, following the segment starts alongside, and hands each finished segment to
 * Climb, which smooths the altitudes and feeds them to a ClimbCounter. MeasureSegments calls
 * MeasureTrack for each segment in turn, and CumulativeDistanceM does a similar walk for distance
 * alone. The walks only move forward through the starts, so these must be ascending.
 */
#include "data/TrackStatistics.h"

#include <algorithm>
#include <cmath>

#include "data/TrackStore.h"
#include "geo/Geodesic.h"

namespace {

// Ascent and descent of one segment's altitudes through the dead band.
class ClimbCounter {
 public:
  explicit ClimbCounter(double band) : band_(band) {}

  // turn_ is where the run under way began and extreme_ the furthest it has got; a run ends when a
  // reading comes back from extreme_ by the band. With a band of 5, the readings 100, 103, 106,
  // 104, 100 start a rise from 100 at 106, ignore 104, and at the last 100 book 6 m of ascent and
  // start a fall from 106.
  void Add(double altitude) {
    // A NaN taken as the first reading would stay in low_ and high_, and no later reading could
    // reach the band.
    if (!std::isfinite(altitude)) return;
    if (!started_) {
      started_ = true;
      turn_ = extreme_ = low_ = high_ = altitude;
      return;
    }
    switch (direction_) {
      case 0:
        // No way yet: the lowest and highest readings so far wait to become the turning point.
        low_ = std::min(low_, altitude);
        high_ = std::max(high_, altitude);
        // The run starts at the lowest reading, not the first: 100, 97, 102 with a band of 5 is a
        // rise from 97.
        if (altitude - low_ >= band_) {
          direction_ = 1;
          turn_ = low_;
          extreme_ = altitude;
        } else if (high_ - altitude >= band_) {
          direction_ = -1;
          turn_ = high_;
          extreme_ = altitude;
        }
        break;
      case 1:
        if (altitude > extreme_) {
          extreme_ = altitude;
        } else if (extreme_ - altitude >= band_) {
          ascent_ += extreme_ - turn_;
          turn_ = extreme_;
          extreme_ = altitude;
          direction_ = -1;
        }
        break;
      default:
        if (altitude < extreme_) {
          extreme_ = altitude;
        } else if (altitude - extreme_ >= band_) {
          descent_ += turn_ - extreme_;
          turn_ = extreme_;
          extreme_ = altitude;
          direction_ = 1;
        }
        break;
    }
  }

  // The run under way at the segment's end counts up to its extreme.
  void Finish(double& ascent, double& descent) {
    // direction_ is still 0 when the readings never spread by the band, and such a segment adds
    // nothing.
    if (direction_ > 0) ascent_ += extreme_ - turn_;
    if (direction_ < 0) descent_ += turn_ - extreme_;
    ascent += ascent_;
    descent += descent_;
    *this = ClimbCounter(band_);
  }

 private:
  double band_;
  bool started_ = false;
  int direction_ = 0;
  double turn_ = 0.0;
  double extreme_ = 0.0;
  double low_ = 0.0;
  double high_ = 0.0;
  double ascent_ = 0.0;
  double descent_ = 0.0;
};

// Receiver altitude jitters by metres from one fix to the next: the climb is counted on the
// mean of each reading and up to kSmoothingRadius readings either side (as many on each side,
// so a segment's first and last altitude stay as they are), through the dead band.
constexpr size_t kSmoothingRadius = 4;

void Climb(std::span<const TrackPoint> points, size_t begin, size_t end,
           const TrackStatisticsOptions& options, TrackFigures& figures) {
  ClimbCounter climb(options.climbHysteresisM);
  for (size_t i = begin; i < end; ++i) {
    if (!HasAltitude(points[i])) continue;
    // The window narrows towards the ends and never reaches into another segment: for points 10 to
    // 19 the radius is 0 at 10, 2 at 12, 4 at 15 and 1 at 18.
    const size_t radius = std::min({kSmoothingRadius, i - begin, end - 1 - i});
    double sum = 0.0;
    int count = 0;
    for (size_t j = i - radius; j <= i + radius; ++j) {
      if (!HasAltitude(points[j])) continue;
      sum += points[j].altitude;
      ++count;
    }
    climb.Add(sum / count);
  }
  climb.Finish(figures.ascentM, figures.descentM);
}

double Step(const TrackPoint& a, const TrackPoint& b) {
  const double d = StepDistanceM(a.latitude, a.longitude, b.latitude, b.longitude);
  // One position without a finite distance would otherwise spoil the whole sum.
  return std::isfinite(d) ? d : 0.0;
}

}  // namespace

// The first point begins a segment even where no start says so, so a range that begins inside a
// segment is measured from there, its climb included.
TrackFigures MeasureTrack(std::span<const TrackPoint> points, std::span<const size_t> segmentStarts,
                          size_t first, size_t last, const TrackStatisticsOptions& options) {
  TrackFigures figures;
  last = std::min(last, points.size());
  if (first >= last) return figures;
  figures.points = last - first;
  figures.startTime = points[first].time;
  figures.endTime = points[last - 1].time;

  // The next segment start after first.
  auto nextStart = std::upper_bound(segmentStarts.begin(), segmentStarts.end(), first);
  figures.segments = 1;
  size_t segmentBegin = first;
  double movingDistance = 0.0;
  for (size_t i = first; i < last; ++i) {
    const TrackPoint& p = points[i];
    bool step = i > first;
    while (nextStart != segmentStarts.end() && *nextStart < i) ++nextStart;
    if (nextStart != segmentStarts.end() && *nextStart == i) {
      ++nextStart;
      if (i > first) {
        ++figures.segments;
        Climb(points, segmentBegin, i, options, figures);
        segmentBegin = i;
      }
      step = false;
    }
    if (HasAltitude(p)) {
      if (!figures.hasAltitude || p.altitude < figures.lowestM) {
        figures.lowestM = p.altitude;
        figures.lowestIndex = i;
      }
      if (!figures.hasAltitude || p.altitude > figures.highestM) {
        figures.highestM = p.altitude;
        figures.highestIndex = i;
      }
      figures.hasAltitude = true;
    }
    if (i == first) continue;
    const TrackPoint& previous = points[i - 1];
    const int64_t seconds = SecondsBetween(previous.time, p.time);
    // A clock that steps back (joined logs, a replay that starts again) adds no time.
    if (seconds > 0) figures.durationS += seconds;
    // The time across a break is already in durationS here; its distance and speed are left out.
    if (!step) continue;
    const double distance = Step(previous, p);
    figures.distanceM += distance;
    if (seconds <= 0) continue;
    const double speed = distance / static_cast<double>(seconds);
    figures.maxSpeedMps = std::max(figures.maxSpeedMps, speed);
    if (speed >= options.movingSpeedMps) {
      figures.movingS += seconds;
      movingDistance += distance;
    }
  }
  Climb(points, segmentBegin, last, options, figures);
  if (figures.durationS > 0) {
    figures.averageSpeedMps = figures.distanceM / static_cast<double>(figures.durationS);
  }
  if (figures.movingS > 0) {
    figures.movingSpeedMps = movingDistance / static_cast<double>(figures.movingS);
  }
  return figures;
}

// Indices in the figures refer to the whole track, since MeasureTrack gets all the points and a
// range. Starts at 0, repeated or past the end make no segment: 10 points with starts 0, 4, 4, 12
// give 0 to 3 and 4 to 9.
std::vector<TrackFigures> MeasureSegments(std::span<const TrackPoint> points,
                                          std::span<const size_t> segmentStarts,
                                          const TrackStatisticsOptions& options) {
  std::vector<TrackFigures> segments;
  size_t begin = 0;
  for (size_t start : segmentStarts) {
    if (start <= begin || start >= points.size()) continue;
    segments.push_back(MeasureTrack(points, segmentStarts, begin, start, options));
    begin = start;
  }
  if (begin < points.size()) {
    segments.push_back(MeasureTrack(points, segmentStarts, begin, points.size(), options));
  }
  return segments;
}

// With steps of 10, 20 and 30 m and a segment starting at point 2, the result is 0, 10, 10, 40.
std::vector<double> CumulativeDistanceM(std::span<const TrackPoint> points,
                                        std::span<const size_t> segmentStarts) {
  std::vector<double> distance(points.size(), 0.0);
  auto nextStart = segmentStarts.begin();
  double total = 0.0;
  for (size_t i = 1; i < points.size(); ++i) {
    while (nextStart != segmentStarts.end() && *nextStart < i) ++nextStart;
    if (nextStart != segmentStarts.end() && *nextStart == i) {
      ++nextStart;
    } else {
      total += Step(points[i - 1], points[i]);
    }
    distance[i] = total;
  }
  return distance;
}

std::vector<size_t> SegmentStartsOf(std::span<const TrackSegment> segments) {
  std::vector<size_t> starts;
  for (const TrackSegment& segment : segments) {
    if (segment.first > 0) starts.push_back(static_cast<size_t>(segment.first));
  }
  return starts;
}

// The span points into the store's own array: it holds only until a call makes that array grow,
// and it does not take in points added later.
TrackLine TrackLineOf(const TrackStore& store) {
  return TrackLine{
      std::span<const TrackPoint>(store.points.data(), static_cast<size_t>(store.Count())),
      SegmentStartsOf(store.segments)};
}
