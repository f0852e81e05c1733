#pragma once

#include <cstdint>

// atol and atof as they behave in the "C" locale, whatever locale the user runs in: leading
// white space, an optional sign, then as much of a number as the text holds; the first byte
// that cannot continue the number ends it (a NUL always does). Nothing valid gives 0.
//
// Text from outside is read in place: both stop at the NUL that ends the held text, so they
// never read past it.

// atol: decimal digits; a value beyond the range of long gives LONG_MAX or LONG_MIN.
long CAtol(const char* s);
// atof: decimal with fraction and exponent, hexadecimal ("0x1.8p3"), "inf", "infinity",
// "nan". Overflow gives +-HUGE_VAL, underflow +-0.0.
double CAtof(const char* s);
