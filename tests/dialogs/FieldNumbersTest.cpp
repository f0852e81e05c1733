// Typed numbers of the edit fields: what the data exchange takes and what it refuses.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "base/Text.h"
#include "dialogs/FieldNumbers.h"

namespace {

TEST(FieldNumbers, Integers) {
  struct Case {
    const char16_t* text;
    std::optional<int32_t> expected;
  };
  const Case cases[] = {
      {u"10", 10},
      {u"-3", -3},
      {u"+7", 7},
      {u"  42\t", 42},
      {u"007", 7},
      {u"2147483647", 2147483647},
      {u"-2147483648", std::numeric_limits<int32_t>::min()},
      {u"", std::nullopt},
      {u"   ", std::nullopt},
      {u"2147483648", std::nullopt},  // beyond 32 bits: refused, not wrapped
      {u"12a", std::nullopt},
      {u"1 2", std::nullopt},
      {u"1.5", std::nullopt},
      {u"+-1", std::nullopt},
      {u"-", std::nullopt},
      {u"１２", std::nullopt},  // full-width digits are no number to the data exchange
      {u"0x10", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseFieldInt(c.text), c.expected) << ToUtf8(c.text);
  }
}

TEST(FieldNumbers, RealsInTheCNotationWhateverTheLocale) {
  // A locale with a decimal comma must not change what the fields read.
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  struct Case {
    const char16_t* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {u"50.07", 50.07},        {u" -0.5 ", -0.5},        {u"+75", 75.0},
      {u".25", 0.25},           {u"1e2", 100.0},          {u"3.", 3.0},
      {u"50,07", std::nullopt}, {u"", std::nullopt},      {u"inf", std::nullopt},
      {u"nan", std::nullopt},   {u"1e999", std::nullopt}, {u"abc", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseFieldDouble(c.text), c.expected) << ToUtf8(c.text);
  }
  if (previous) std::setlocale(LC_NUMERIC, "C");
}

TEST(FieldNumbers, FormatsAsThePlatformShowsThem) {
  EXPECT_EQ(FormatFieldInt(-12), u"-12");
  EXPECT_EQ(FormatFieldDouble(50.07), u"50.07");
  EXPECT_EQ(FormatFieldDouble(0.0), u"0");
  EXPECT_EQ(FormatFieldDouble(11.310000000000002), u"11.31");  // 15 significant digits
  EXPECT_EQ(FormatFieldDouble(1e20), u"1e+20");
}

}  // namespace
