/*
 * Checks two parsers that read a number from the front of a text and stop at the first character
 * that cannot belong to it. Tables pair each input with the result expected under the rules of the
 * C locale, whatever locale is set. The rows cover field ends, missing digits, signs and the
 * limits of the range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "base/CNumber.h"

namespace {

TEST(CNumberTest, AtolLikeTheCLocale) {
  struct Case {
    const char* name;
    const char* text;
    long expected;
  } cases[] = {
      {"plain", "123519", 123519},
      {"stops at a comma", "08,0.9", 8},
      {"stops at a point", "12.9", 12},
      {"empty field", ",", 0},
      {"end of text", "", 0},
      {"leading white space and plus", " \t+42x", 42},
      {"negative", "-3", -3},
      {"sign alone", "-,", 0},
      {"leading zeros", "0004", 4},
      {"no digits", "A,3", 0},
      {"largest", "9223372036854775807", LONG_MAX},
      {"overflow saturates", "99999999999999999999", LONG_MAX},
      {"smallest", "-9223372036854775808", LONG_MIN},
      {"underflow saturates", "-99999999999999999999", LONG_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(CAtol(c.text), c.expected) << c.name;
}

TEST(CNumberTest, AtofLikeTheCLocale) {
  struct Case {
    const char* name;
    const char* text;
    double expected;
  } cases[] = {
      {"ddmm.mmmm", "3540.1234,N", 3540.1234},
      {"point is the separator whatever the locale", "10.5", 10.5},
      {"comma ends the number", "10,5", 10.0},
      {"empty field", ",", 0.0},
      {"star ends the number", "545.4*47", 545.4},
      {"leading point", ".25", 0.25},
      {"trailing point", "7.,", 7.0},
      {"point alone", ".", 0.0},
      {"negative", "-12.25,M", -12.25},
      {"plus and spaces", "  +1.5", 1.5},
      {"exponent", "1.5e3,", 1500.0},
      {"exponent without digits is not one", "2e,", 2.0},
      {"exponent sign without digits", "2e-x", 2.0},
      {"E as a hemisphere after a number", "13945.5000E", 13945.5},
      {"hexadecimal", "0x1.8p1", 3.0},
      {"0x alone", "0x,", 0.0},
      {"underflow", "1e-400", 0.0},
      {"carriage return ends it", "3.5\r\n", 3.5},
  };
  // Compared exactly: the parser has to give the very double that the compiler makes of the same
  // literal.
  for (const auto& c : cases) EXPECT_EQ(CAtof(c.text), c.expected) << c.name;
  // Too large a number becomes HUGE_VAL with the sign of the text, while one too small, such as
  // 1e-400 above, becomes 0.
  EXPECT_EQ(CAtof("1e400"), HUGE_VAL);
  EXPECT_EQ(CAtof("-1e400"), -HUGE_VAL);
  EXPECT_GT(CAtof("1000000e-310"), 0.0);  // subnormal, still representable
  EXPECT_EQ(CAtof("-inf"), -HUGE_VAL);
  EXPECT_EQ(CAtof("Infinity"), HUGE_VAL);
  // NaN is unequal to everything, itself included, so it cannot be a row of the table.
  EXPECT_TRUE(std::isnan(CAtof("nan")));
}

}  // namespace
