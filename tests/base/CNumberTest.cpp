/*
 * Pins down how CAtol and CAtof read a number at the start of a text: leading white space and a
 * sign are accepted, the first character that cannot continue the number ends it, and text holding
 * no number gives zero. Two tables compare chosen inputs with exact results. A third test compares
 * CAtof with strtod, bit for bit, on generated decimals.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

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
  // Compared exactly, without a tolerance. An E counts as an exponent only when digits follow, so
  // "13945.5000E" ends before it; "0x1.8p1" is 1.5 times 2, or 3.
  for (const auto& c : cases) EXPECT_EQ(CAtof(c.text), c.expected) << c.name;
  // Overflow gives infinity with the sign kept, whereas the underflow in the table gives zero.
  EXPECT_EQ(CAtof("1e400"), HUGE_VAL);
  EXPECT_EQ(CAtof("-1e400"), -HUGE_VAL);
  EXPECT_GT(CAtof("1000000e-310"), 0.0);  // subnormal, still representable
  EXPECT_EQ(CAtof("-inf"), -HUGE_VAL);
  EXPECT_EQ(CAtof("Infinity"), HUGE_VAL);
  EXPECT_TRUE(std::isnan(CAtof("nan")));
}

// Short decimals are read without the full conversion: every length on both sides of where
// that stops must give the bits strtod gives (the tests run in the "C" locale).
TEST(CNumberTest, AtofOfDecimalsOfEveryLengthIsTheFullConversion) {
  // The fixed seed produces the same texts in every run, so a failure can be repeated.
  std::mt19937 random(11);
  for (int whole = 0; whole <= 18; ++whole) {
    for (int fraction = 0; fraction <= 18; ++fraction) {
      for (int round = 0; round < 40; ++round) {
        std::string text = round % 3 == 0 ? "-" : "";
        for (int i = 0; i < whole; ++i) text += static_cast<char>('0' + random() % 10);
        // Without a fraction, even rounds still end in a point, so both "12" and "12." are
        // covered.
        if (fraction > 0 || round % 2 == 0) text += '.';
        for (int i = 0; i < fraction; ++i) text += static_cast<char>('0' + random() % 10);
        text += round % 4 == 0 ? "*5B" : ",N";
        const double expected = std::strtod(text.c_str(), nullptr);
        const double got = CAtof(text.c_str());
        // Compares bits because == treats 0.0 and -0.0 as equal. With no digits at all, round 0
        // builds "-.*5B": strtod converts nothing and returns plain 0.0, so the minus must not
        // show.
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
      }
    }
  }
  // Here there are digits, so the minus sign has to survive on the zero.
  EXPECT_TRUE(std::signbit(CAtof("-0.000")));
}

}  // namespace
