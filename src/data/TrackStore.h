#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/TrackPoint.h"

class ReceiverState;

// Where a segment of the track begins: a pen-up break before point first (the receiver
// stopped, the fix was lost for longer than kPenUpGapSeconds, a new <trkseg> or <trk> of a
// GPX file, an appended file). A route came from a GPX <rte>.
struct TrackSegment {
  int32_t first = 0;
  bool route = false;
  bool operator==(const TrackSegment&) const = default;
};

// A segment as the [first, end) range of the points it holds.
struct TrackSegmentRange {
  int32_t first = 0;
  int32_t end = 0;
  bool route = false;
};
// The segments of count points whose segments after the first begin at the marks given
// (ascending); none for no points.
std::vector<TrackSegmentRange> SegmentRanges(int32_t count, std::span<const TrackSegment> marks);

// The recorded track, filled by the periodic recorder and by landmark passes, replaced or
// extended by track files, cut by the track range dialog. User-interface thread only.
//
// Two modes. Capped (the setting "軌跡を3000点までにする"): the device's store of 3000 slots,
// every rule of its recorder and its appends as the device has them. Uncapped (the default):
// every point is kept. The capped rules hold only while the track fits the 3000 slots; a
// longer track (recorded or opened before the setting was switched on) is never cut by them.
//
// Memory: the points are one contiguous array of the 32-byte records the receiver hands out
// and the track file holds (1 M points: 32 MB, up to half as much again of room to grow);
// the segments are a short list of where each one after the first begins.
//
// Slots at trackCount and beyond hold no points; whatever they contain is left alone (the
// track file stores them as they are). There are always at least kCapacity slots.
class TrackStore {
 public:
  static constexpr int32_t kCapacity = 3000;
  // A recorded point this much later than the one before begins a new segment.
  static constexpr int64_t kPenUpGapSeconds = 60;

  TrackStore() : points(kCapacity) {}

  // Periodic recording: the receiver's snapshot goes straight into slot NextSlot(). Capped,
  // never makes the track longer than 2999 points: once full, each fix overwrites slot 2999
  // (only AppendPoint fills the last slot). True when a fix was stored.
  bool RecordFix(ReceiverState& receiver);
  // A landmark pass or a point of an appended track file. A full capped store keeps 3000
  // points and each further append replaces the last one. The reserved word is not taken
  // over. A recorded point (a pass) long after the one before begins a segment, as a fix does.
  void AppendPoint(const TrackPoint& p, bool recorded = false);
  // Removes the first n points (0 <= n < trackCount).
  void TrimFront(int32_t n);
  // Keeps the first n points (0 <= n <= trackCount).
  void Truncate(int32_t n);
  // The track becomes these points in these segments (ascending firsts inside the points;
  // others are dropped). Capped, only the last kCapacity points are taken.
  void Assign(std::span<const TrackPoint> newPoints, std::vector<TrackSegment> newSegments);

  // trackCount as far as the slots reach (a track file may have set anything).
  int32_t Count() const;
  // The slot the next recorded or appended point goes into.
  int32_t NextSlot() const;
  // Whether the capped rules apply now.
  bool Capped() const { return capped && trackCount <= kCapacity; }

  // Pen up: the next point stored begins a new segment (a route when route).
  void BreakSegment(bool route = false);
  // The segments in order; none for an empty track.
  std::vector<TrackSegmentRange> Segments() const { return SegmentRanges(Count(), segments); }
  // The first point after index that begins a segment; INT32_MAX when none does.
  int32_t NextSegmentStart(int32_t index) const;
  bool StartsSegment(int32_t index) const;

  // Bounding box of the points first .. min(trackCount, last) - 1: hands out the minimum
  // latitude and longitude (99999999.9 for an empty range) and returns the scale that fits
  // the larger side into size pixels (0 for an empty range). A range at one single position
  // has no side to fit; it gets the scale of a side one second of arc long, so that every
  // point lands on pixel 0 instead of the scale being infinite.
  double TrackBounds(int32_t size, int32_t first, int32_t last, double& minLatitude,
                     double& minLongitude) const;
  // Highest altitude of the track, at least -1000.0; lowest, at most 10000.0.
  double MaxAltitude() const;
  double MinAltitude() const;

  bool capped = false;
  int32_t trackCount = 0;
  std::vector<TrackPoint> points;
  // The segments after the first, by their first point (ascending, inside the track); an
  // entry at 0 only marks the first segment a route.
  std::vector<TrackSegment> segments;
  // The next point stored begins a segment.
  bool penUp = false;
  bool penUpRoute = false;

 private:
  // Slot exists (the slots grow by half when full).
  void Reach(int32_t slot);
  // Slot was written with a new point: the marks of the points it replaced go, and a pen
  // up or a gap after the point before begins a segment there.
  void MarkWritten(int32_t slot, bool recorded);
};
