/*
 * Converts recorded receiver bytes to text and checks each kind of line end: a lone LF gains a CR,
 * while CR LF, a lone CR and NUL bytes pass unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gps/ReceiverReplay.h"

TEST(RecordedLogText, PutsACarriageReturnBeforeEachLoneLineFeedOnly) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // The input with a NUL is built with an explicit length, because a plain literal would end at
  // the NUL.
  const Case cases[] = {
      {"empty", "", ""},
      {"no line end", "$GPGGA,1", "$GPGGA,1"},
      {"LF lines", "$A\n$B\n", "$A\r\n$B\r\n"},
      {"CR LF kept", "$A\r\n$B\r\n", "$A\r\n$B\r\n"},
      {"mixed, tail without end", "$A\r\n$B\n$C", "$A\r\n$B\r\n$C"},
      {"LF first and LF after LF", "\n\n$A", "\r\n\r\n$A"},
      {"lone CR untouched", "$A\r$B\n", "$A\r$B\r\n"},
      {"NUL bytes pass", std::string("a\0b\n", 4), std::string("a\0b\r\n", 5)},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes(c.in.begin(), c.in.end());
    EXPECT_EQ(RecordedLogText(bytes), c.out) << c.name;
  }
}
