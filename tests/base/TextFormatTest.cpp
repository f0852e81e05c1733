// The printf-like pieces print the same in every locale.
#include <gtest/gtest.h>

#include <cmath>

#include "base/Text.h"

namespace {

// The width is a minimum, so 12345 at width 3 keeps its five digits. Zero padding counts the sign:
// -5 at width 4 gives -005.
TEST(TextFormat, IntegersAndFixedReals) {
  struct Case {
    const char* name;
    std::u16string got, expected;
  };
  // Padding covers nan and -inf too: both come out five wide.
  const Case cases[] = {
      {"%d", FormatInt(-42), u"-42"},
      {"%3d", FormatInt(7, 3), u"  7"},
      {"%3d too wide", FormatInt(12345, 3), u"12345"},
      {"%02d", FormatInt(5, 2, true), u"05"},
      {"%04d negative", FormatInt(-5, 4, true), u"-005"},
      {"%5.3f", FormatFixed(7.4040000001, 5, 3), u"7.404"},
      {"%7.3f", FormatFixed(12.5, 7, 3), u" 12.500"},
      {"%6.3f rounds", FormatFixed(18.5199999, 6, 3), u"18.520"},
      {"%5.3f negative", FormatFixed(-30.0, 5, 3), u"-30.000"},
      {"nan", FormatFixed(NAN, 5, 3), u"  nan"},
      {"inf", FormatFixed(-INFINITY, 5, 3), u" -inf"},
      {"huge", FormatFixed(1e300, 1, 3).substr(0, 4), u"1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(TextFormat, SentenceBytesWidenOneToOne) {
  // A byte above 0x7F must widen as unsigned: 0xB0 becomes U+00B0, where a sign-extended char
  // would give U+FFB0.
  EXPECT_EQ(WidenBytes("$GP\xb0"), std::u16string(u"$GP\u00b0"));
}

}  // namespace
