#pragma once

// The long track the statistics and profile benchmarks measure: a million points (a year of
// imported tracks; a three-day walk at one point every 5 seconds is some 52,000), wandering
// round Tokyo a few metres apart, a point every 5 seconds, with hills and receiver noise.
#include <cmath>
#include <cstddef>
#include <vector>

#include "data/TrackPoint.h"

inline constexpr size_t kWalkPoints = 1'000'000;

inline const std::vector<TrackPoint>& MillionPointWalk() {
  static const std::vector<TrackPoint> points = [] {
    std::vector<TrackPoint> made(kWalkPoints);
    for (size_t i = 0; i < kWalkPoints; ++i) {
      const double t = static_cast<double>(i);
      made[i].time = static_cast<CalendarTime>(1700000000 + 5 * i);
      made[i].latitude = 128400.0 + 300.0 * std::sin(t * 1e-4) + 0.2 * std::sin(t * 0.37);
      made[i].longitude = 503100.0 + 0.15 * t * 1e-2 + 0.2 * std::cos(t * 0.41);
      made[i].altitude = 300.0 + 250.0 * std::sin(t * 3e-5) + 3.0 * std::sin(t * 2.3);
    }
    return made;
  }();
  return points;
}
