#pragma once

#include <cstdint>

// Positions are seconds of arc (35°40′00″ N is 128400.0). Edit fields and displays show them
// as degrees, minutes and seconds, all three carrying the sign of the value.

// Splits an angle in seconds of arc. The seconds are rounded to 0.001 and never carried into
// the minutes (59.9996″ shows as 60.000). Returns the seconds as well.
double SplitDms(double arcsec, int32_t& degrees, int32_t& minutes, double& seconds);

// Joins the parts as they are: a negative angle needs all three parts negative.
double JoinDms(int32_t degrees, int32_t minutes, double seconds);

// Truncation toward zero into an int32 that stays defined for any input: NaN gives 0 and
// values beyond the int32 range saturate. Equal to a plain cast for every value in range.
int32_t TruncToInt32(double value);
