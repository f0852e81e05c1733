/*
 * Keeps the track as an array of slots, the first Count() of them in use, and an ascending list of
 * marks where segments begin. RecordFix and AppendPoint write the next slot, let MarkWritten
 * settle the marks and then raise trackCount; MarkWritten reads the time of the slot just written,
 * so it must come after the write. TrimFront, Truncate and Assign change the marks along with the
 * points.
 */
#include "data/TrackStore.h"

#include <algorithm>
#include <climits>

#include "gps/ReceiverState.h"

int32_t TrackStore::Count() const {
  return std::clamp(trackCount, 0, static_cast<int32_t>(points.size()));
}

int32_t TrackStore::NextSlot() const {
  const int32_t count = std::max(trackCount, 0);
  return Capped() ? std::min(count, kCapacity - 1) : count;
}

// From 3000 slots, asking for slot 3000 grows the array to 4500. Growing may move it, so
// references and spans into points taken before do not survive.
void TrackStore::Reach(int32_t slot) {
  const size_t need = static_cast<size_t>(slot) + 1;
  if (points.size() >= need) return;
  // Reserved first: a plain resize would double the room, and a million points would hold
  // 64 MB where 48 do.
  const size_t grown = std::max(need, points.size() + points.size() / 2);
  points.reserve(grown);
  points.resize(grown);
}

void TrackStore::MarkWritten(int32_t slot, bool recorded) {
  const auto from =
      std::lower_bound(segments.begin(), segments.end(), slot,
                       [](const TrackSegment& s, int32_t index) { return s.first < index; });
  // A capped store writes its last slot again and again; a mark left by the point replaced would
  // otherwise stay.
  segments.erase(from, segments.end());
  bool begins = penUp;
  const bool route = penUp && penUpRoute;
  // Only recorded points are judged by time: 60 s after the one before still continues the
  // segment, 61 s begins a new one.
  if (!begins && recorded && slot > 0) {
    begins = SecondsBetween(points[static_cast<size_t>(slot - 1)].time,
                            points[static_cast<size_t>(slot)].time) > kPenUpGapSeconds;
  }
  // Point 0 begins a segment anyway, so a mark there is kept only to say it is a route.
  if (begins && (slot > 0 || route)) segments.push_back(TrackSegment{slot, route});
  penUp = false;
  penUpRoute = false;
}

bool TrackStore::RecordFix(ReceiverState& receiver) {
  if (Capped()) {
    if (trackCount >= kCapacity) trackCount = kCapacity - 1;
    if (trackCount < 0) trackCount = 0;
    const bool stored = receiver.TakeSnapshot(points[static_cast<size_t>(trackCount)]);
    if (stored) MarkWritten(trackCount, true);
    if (stored) ++trackCount;
    // A fix in slot 2998 makes the count 2999. The next goes into slot 2999 and makes it 3000, set
    // back to 2999 here, so the fix after it lands in the same slot.
    if (trackCount > kCapacity - 2) trackCount = kCapacity - 1;
    return stored;
  }
  if (trackCount < 0) trackCount = 0;
  if (trackCount == INT32_MAX) return false;
  // The receiver writes straight into the slot, so it has to exist first. When nothing is stored,
  // the count, the marks and a waiting pen-up stay as they were.
  Reach(trackCount);
  const bool stored = receiver.TakeSnapshot(points[static_cast<size_t>(trackCount)]);
  if (stored) {
    MarkWritten(trackCount, true);
    ++trackCount;
  }
  return stored;
}

void TrackStore::AppendPoint(const TrackPoint& p, bool recorded) {
  if (Capped() && trackCount >= kCapacity) trackCount = kCapacity - 1;
  if (trackCount < 0) trackCount = 0;
  if (trackCount == INT32_MAX) return;
  Reach(trackCount);
  TrackPoint& slot = points[static_cast<size_t>(trackCount)];
  slot.time = p.time;
  slot.latitude = p.latitude;
  slot.longitude = p.longitude;
  slot.altitude = p.altitude;
  MarkWritten(trackCount, recorded);
  ++trackCount;
}

void TrackStore::TrimFront(int32_t n) {
  // Callers stay inside the track; a count outside it changes nothing rather than
  // moving memory that is not there.
  const int32_t count = Count();
  if (n <= 0 || n > count) return;
  std::copy(points.begin() + n, points.begin() + count, points.begin());
  trackCount = count - n;
  // The segment holding the new first point now begins at 0.
  std::vector<TrackSegment> kept;
  bool firstRoute = false;
  for (const TrackSegment& s : segments) {
    // The marks are ascending, so the last one at or before n decides whether the new first
    // segment is a route. With n = 100, a route mark at 0, a plain one at 100 and a route mark at
    // 250 leave only a route mark at 150.
    if (s.first <= n) {
      firstRoute = s.route;
    } else {
      kept.push_back(TrackSegment{s.first - n, s.route});
    }
  }
  if (firstRoute) kept.insert(kept.begin(), TrackSegment{0, true});
  segments = std::move(kept);
}

void TrackStore::Truncate(int32_t n) {
  if (n < 0 || n > Count()) return;
  trackCount = n;
  std::erase_if(segments, [n](const TrackSegment& s) { return s.first >= n; });
}

void TrackStore::Assign(std::span<const TrackPoint> newPoints,
                        std::vector<TrackSegment> newSegments) {
  size_t skip = 0;
  if (capped && newPoints.size() > static_cast<size_t>(kCapacity)) {
    skip = newPoints.size() - kCapacity;
  }
  const size_t n = std::min<size_t>(newPoints.size() - skip, INT32_MAX);
  if (points.size() < n) {
    points.reserve(n);
    points.resize(n);
  }
  std::copy_n(newPoints.begin() + static_cast<ptrdiff_t>(skip), n, points.begin());
  trackCount = static_cast<int32_t>(n);
  segments.clear();
  bool firstRoute = false;
  for (const TrackSegment& s : newSegments) {
    const int64_t first = int64_t{s.first} - static_cast<int64_t>(skip);
    // With 3500 points and 500 skipped, a mark at 200 becomes -300 and speaks only for the first
    // segment, while one at 800 becomes 300.
    if (first <= 0) {
      firstRoute = s.route;
    } else if (first < trackCount && (segments.empty() || segments.back().first < first)) {
      segments.push_back(TrackSegment{static_cast<int32_t>(first), s.route});
    }
  }
  if (firstRoute) segments.insert(segments.begin(), TrackSegment{0, true});
  penUp = false;
  penUpRoute = false;
}

// Only notes the break: however often it is called before the next point, one segment begins, and
// the last call decides whether it is a route.
void TrackStore::BreakSegment(bool route) {
  penUp = true;
  penUpRoute = route;
}

// Each mark closes the range under way and opens the next: 10 points with marks at 4 and 7 give
// [0, 4), [4, 7) and [7, 10). A mark at 0 would close an empty range, so it only sets the route.
std::vector<TrackSegmentRange> SegmentRanges(int32_t count, std::span<const TrackSegment> marks) {
  std::vector<TrackSegmentRange> ranges;
  if (count <= 0) return ranges;
  TrackSegmentRange current{0, count, false};
  for (const TrackSegment& s : marks) {
    if (s.first >= count) break;
    if (s.first <= current.first) {
      if (s.first == current.first) current.route = s.route;
      continue;
    }
    current.end = s.first;
    ranges.push_back(current);
    current = TrackSegmentRange{s.first, count, s.route};
  }
  ranges.push_back(current);
  return ranges;
}

int32_t TrackStore::NextSegmentStart(int32_t index) const {
  const auto next = std::upper_bound(segments.begin(), segments.end(), index,
                                     [](int32_t i, const TrackSegment& s) { return i < s.first; });
  return next == segments.end() ? INT32_MAX : next->first;
}

bool TrackStore::StartsSegment(int32_t index) const {
  // Point 0 gives false although the first segment begins there. The search relies on the marks
  // being ascending.
  return index > 0 && std::binary_search(segments.begin(), segments.end(), TrackSegment{index},
                                         [](const TrackSegment& a, const TrackSegment& b) {
                                           return a.first < b.first;
                                         });
}

double TrackStore::TrackBounds(int32_t size, int32_t first, int32_t last, double& minLatitude,
                               double& minLongitude) const {
  double minLat = 99999999.9, minLon = 99999999.9;
  double maxLat = -99999999.9, maxLon = -99999999.9;
  const int32_t end = std::min(Count(), last);
  for (int32_t i = std::max(first, 0); i < end; ++i) {
    const TrackPoint& p = points[static_cast<size_t>(i)];
    minLat = std::min(minLat, p.latitude);
    maxLat = std::max(maxLat, p.latitude);
    minLon = std::min(minLon, p.longitude);
    maxLon = std::max(maxLon, p.longitude);
  }
  minLatitude = minLat;
  minLongitude = minLon;
  if (minLon > 999999.9) return 0.0;  // no point examined
  // One scale serves both axes: sides of 300 and 200 fitted into 600 pixels give a scale of 2, so
  // the shorter one takes 400.
  const double span = std::max(maxLat - minLat, maxLon - minLon);
  return size / (span > 0.0 ? span : 1.0);
}

// An altitude that is NaN loses the comparison, so it changes neither this result nor that of
// MinAltitude.
double TrackStore::MaxAltitude() const {
  double highest = -1000.0;
  for (int32_t i = 0; i < Count(); ++i) {
    highest = std::max(highest, points[static_cast<size_t>(i)].altitude);
  }
  return highest;
}

double TrackStore::MinAltitude() const {
  double lowest = 10000.0;
  for (int32_t i = 0; i < Count(); ++i) {
    lowest = std::min(lowest, points[static_cast<size_t>(i)].altitude);
  }
  return lowest;
}
