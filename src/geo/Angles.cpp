#include "geo/Angles.h"

#include <cmath>
#include <limits>

int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

double SplitDms(double arcsec, int32_t& degrees, int32_t& minutes, double& seconds) {
  // Multiplied by the reciprocals, not divided: the last digit of the result depends on it.
  constexpr double kPerDegree = 1.0 / 3600.0;
  constexpr double kPerMinute = 1.0 / 60.0;
  degrees = TruncToInt32(arcsec * kPerDegree);
  minutes = TruncToInt32(arcsec * kPerMinute) % 60;
  const int32_t whole = TruncToInt32(arcsec);
  const double rest = (arcsec - whole) + (whole % 60);
  // Half-up for positive values; a negative one is moved up by 0.5 before the truncation too.
  seconds = TruncToInt32(rest * 1000.0 + 0.5) * 0.001;
  return seconds;
}

double JoinDms(int32_t degrees, int32_t minutes, double seconds) {
  // int32 arithmetic as the fields hold it; unsigned so that absurd input wraps, not traps.
  const uint32_t whole =
      (static_cast<uint32_t>(degrees) * 60u + static_cast<uint32_t>(minutes)) * 60u;
  return static_cast<double>(static_cast<int32_t>(whole)) + seconds;
}
