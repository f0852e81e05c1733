/*
 * Keeps the track as a plain array plus a public count that outside code may set to anything. The
 * two writers first pull that count back into range, then fill the slot it names; the readers and
 * cutters go through Count() instead. Cutting the track does not clear the slots it gives up.
 */
#include "data/TrackStore.h"

#include <algorithm>

#include "gps/ReceiverState.h"

int32_t TrackStore::Count() const { return std::clamp(trackCount, 0, kCapacity); }

bool TrackStore::RecordFix(ReceiverState& receiver) {
  if (trackCount >= kCapacity) trackCount = kCapacity - 1;
  if (trackCount < 0) trackCount = 0;
  const bool stored = receiver.TakeSnapshot(points[trackCount]);
  if (stored) ++trackCount;
  // At 2999 points the fix lands in slot 2999, the count reaches 3000 and is set back to 2999, so
  // the next fix overwrites the same slot.
  if (trackCount > kCapacity - 2) trackCount = kCapacity - 1;
  return stored;
}

void TrackStore::AppendPoint(const TrackPoint& p) {
  if (trackCount >= kCapacity) trackCount = kCapacity - 1;
  if (trackCount < 0) trackCount = 0;
  TrackPoint& slot = points[trackCount];
  slot.time = p.time;
  slot.latitude = p.latitude;
  slot.longitude = p.longitude;
  slot.altitude = p.altitude;
  ++trackCount;
}

void TrackStore::TrimFront(int32_t n) {
  // Callers stay inside the track; a count outside it changes nothing rather than
  // moving memory that is not there.
  const int32_t count = Count();
  if (n <= 0 || n > count) return;
  // A forward copy is right for this overlap, as the target lies before the source. With 5 points
  // and n = 2, slots 2..4 move to 0..2.
  std::copy(points.begin() + n, points.begin() + count, points.begin());
  trackCount = count - n;
}

void TrackStore::Truncate(int32_t n) {
  if (n < 0 || n > Count()) return;
  trackCount = n;
}

double TrackStore::TrackBounds(int32_t size, int32_t first, int32_t last, double& minLatitude,
                               double& minLongitude) const {
  double minLat = 99999999.9, minLon = 99999999.9;
  double maxLat = -99999999.9, maxLon = -99999999.9;
  const int32_t end = std::min(Count(), last);
  for (int32_t i = std::max(first, 0); i < end; ++i) {
    const TrackPoint& p = points[i];
    minLat = std::min(minLat, p.latitude);
    maxLat = std::max(maxLat, p.latitude);
    minLon = std::min(minLon, p.longitude);
    maxLon = std::max(maxLon, p.longitude);
  }
  minLatitude = minLat;
  minLongitude = minLon;
  // Longitudes in seconds of arc stay within 648000, so only the untouched start value passes this
  // limit.
  if (minLon > 999999.9) return 0.0;  // no point examined
  const double span = std::max(maxLat - minLat, maxLon - minLon);
  return size / (span > 0.0 ? span : 1.0);
}

double TrackStore::MaxAltitude() const {
  double highest = -1000.0;
  for (int32_t i = 0; i < Count(); ++i) highest = std::max(highest, points[i].altitude);
  return highest;
}

double TrackStore::MinAltitude() const {
  double lowest = 10000.0;
  for (int32_t i = 0; i < Count(); ++i) lowest = std::min(lowest, points[i].altitude);
  return lowest;
}
