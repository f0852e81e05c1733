#include "base/CNumber.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether s starts with word, ignoring case (word is lower case).
bool StartsWithWord(const char* s, const char* word) {
  for (; *word; ++s, ++word) {
    if (Lower(*s) != *word) return false;
  }
  return true;
}

// End of a digit run with an optional point and a second run; digits counts both runs.
const char* ScanMantissa(const char* p, bool hex, int& digits) {
  auto isDigit = hex ? IsHexDigit : IsDigit;
  digits = 0;
  while (isDigit(*p)) ++p, ++digits;
  if (*p == '.') {
    const char* q = p + 1;
    int fraction = 0;
    while (isDigit(*q)) ++q, ++fraction;
    if (digits + fraction > 0) {
      digits += fraction;
      p = q;
    }
  }
  return p;
}

// Skips an exponent ("e-5", "p+3") when digits follow its letter; otherwise leaves p.
const char* ScanExponent(const char* p, char letter) {
  if (Lower(*p) != letter) return p;
  const char* q = p + 1;
  if (*q == '+' || *q == '-') ++q;
  if (!IsDigit(*q)) return p;
  while (IsDigit(*q)) ++q;
  return q;
}

// Rough power of ten of a decimal that did not fit a double: positive means too large.
bool DecimalIsHuge(const char* first, const char* last) {
  long position = 0;  // digits before the point, minus leading zeros
  bool seenNonZero = false, seenPoint = false;
  const char* p = first;
  for (; p < last && Lower(*p) != 'e'; ++p) {
    if (*p == '.') {
      seenPoint = true;
    } else if (!seenNonZero && *p == '0') {
      if (seenPoint) --position;
    } else {
      seenNonZero = true;
      if (!seenPoint) ++position;
    }
  }
  long exponent = 0;
  if (p < last) {
    ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    for (; p < last; ++p) exponent = exponent > 100000 ? exponent : exponent * 10 + (*p - '0');
    if (negative) exponent = -exponent;
  }
  return position + exponent > 0;
}

}  // namespace

long CAtol(const char* s) {
  while (IsSpace(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  // Accumulate towards the sign so that LONG_MIN itself is reachable.
  long value = 0;
  for (; IsDigit(*s); ++s) {
    int digit = *s - '0';
    if (negative) {
      if (value < (LONG_MIN + digit) / 10) return LONG_MIN;
      value = value * 10 - digit;
    } else {
      if (value > (LONG_MAX - digit) / 10) return LONG_MAX;
      value = value * 10 + digit;
    }
  }
  return value;
}

double CAtof(const char* s) {
  while (IsSpace(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  const double sign = negative ? -1.0 : 1.0;

  // Most text holds plain decimals of a few digits ("4807.038", "545.4"): with at most 15
  // digits the digits as an integer and the power of ten are both exact doubles, so one
  // division rounds as the full conversion does.
  if (IsDigit(*s) && !(s[0] == '0' && Lower(s[1]) == 'x')) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = s;
    int64_t digits = 0;
    int count = 0;
    for (; IsDigit(*p) && count <= 15; ++p, ++count) digits = digits * 10 + (*p - '0');
    int fraction = 0;
    if (*p == '.' && count <= 15) {
      for (++p; IsDigit(*p) && count <= 15; ++p, ++count, ++fraction) {
        digits = digits * 10 + (*p - '0');
      }
    }
    if (count <= 15 && !IsDigit(*p) && Lower(*p) != 'e') {
      return sign * (static_cast<double>(digits) / kPowers[fraction]);
    }
  }

  if (StartsWithWord(s, "inf")) return sign * HUGE_VAL;
  if (StartsWithWord(s, "nan")) return negative ? -NAN : NAN;

  double value = 0.0;
  int digits = 0;
  if (s[0] == '0' && Lower(s[1]) == 'x') {
    const char* first = s + 2;
    const char* last = ScanMantissa(first, true, digits);
    if (digits > 0) {
      last = ScanExponent(last, 'p');
      auto result = std::from_chars(first, last, value, std::chars_format::hex);
      if (result.ec == std::errc::result_out_of_range) {
        // A hexadecimal exponent decides alone: only a large one can overflow.
        const char* p = first;
        while (p < last && Lower(*p) != 'p') ++p;
        value = (p < last && p[1] != '-') ? HUGE_VAL : 0.0;
      }
      return sign * value;
    }
    return 0.0 * sign;  // "0x" alone is the number 0
  }

  const char* last = ScanMantissa(s, false, digits);
  if (digits == 0) return 0.0;
  last = ScanExponent(last, 'e');
  auto result = std::from_chars(s, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    value = DecimalIsHuge(s, last) ? HUGE_VAL : 0.0;
  }
  return sign * value;
}
