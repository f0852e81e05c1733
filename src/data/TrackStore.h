#pragma once

#include <array>
#include <cstdint>

#include "data/TrackPoint.h"

class ReceiverState;

// The recorded track: up to 3000 points in time order, filled by the periodic recorder and
// by landmark passes, replaced or extended by track files, cut by the track range dialog.
// User-interface thread only.
//
// Slots at trackCount and beyond hold no points; whatever they contain is left alone (the
// track file stores them as they are).
class TrackStore {
 public:
  static constexpr int32_t kCapacity = 3000;

  // Periodic recording: the receiver's snapshot goes straight into slot trackCount. Never
  // makes the track longer than 2999 points: once full, each fix overwrites slot 2999
  // (only AppendPoint fills the last slot). True when a fix was stored.
  bool RecordFix(ReceiverState& receiver);
  // A landmark pass or a point of an appended track file. A full store keeps 3000 points and
  // each further append replaces the last one. The reserved word is not taken over.
  void AppendPoint(const TrackPoint& p);
  // Removes the first n points (0 <= n < trackCount).
  void TrimFront(int32_t n);
  // Keeps the first n points (0 <= n <= trackCount).
  void Truncate(int32_t n);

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

  int32_t trackCount = 0;
  std::array<TrackPoint, kCapacity> points{};

 private:
  // trackCount as far as the slots reach (a track file may have set anything).
  int32_t Count() const;
};
