// The receiver's calendar conversion at the ends of the unsigned 32-bit range: past the
// signed count's last second (2038-01-19 03:14:07 UTC) and up to 2106, in the zone the
// conversion runs in.
#include <gtest/gtest.h>

#include "base/CalendarTime.h"
#include "gps/ReceiverState.h"
#include "support/ScopedTimeZone.h"

namespace {

// Each row converts calendar fields to a count of seconds and, where the result was not held at a
// limit, back again. Tokyo is nine hours ahead, so the same fields give a count 9 * 3600 = 32400
// lower. 4294967295 is both the valid second 06:28:15 and the value later times are held at. Month
// 99 of 2099 carries into March 2107, and 214748 hours are 773092800 seconds, which also lead past
// the end.
TEST(ReceiverCalendarTime, AroundTheEndsOfTheRange) {
  struct Case {
    const char* name;
    const char* zone;
    int year, month, day, hour, minute, second;
    CalendarTime expected;
    // False where the result is held at 0 or at the latest time, since the original fields cannot
    // be recovered from that.
    bool inRange;  // the fields come back from the local-time conversion
  };
  const Case cases[] = {
      {"last second of the signed count", "UTC0", 2038, 1, 19, 3, 14, 7, 2147483647u, true},
      {"first second past it", "UTC0", 2038, 1, 19, 3, 14, 8, 2147483648u, true},
      {"a day later", "UTC0", 2038, 1, 20, 3, 14, 8, 2147483648u + 86400, true},
      {"the same fields in Tokyo are nine hours earlier", "Asia/Tokyo", 2038, 1, 19, 3, 14, 8,
       2147483648u - 32400, true},
      {"Tokyo crosses at 12:14:08", "Asia/Tokyo", 2038, 1, 19, 12, 14, 8, 2147483648u, true},
      {"the receiver's last year", "UTC0", 2099, 12, 31, 23, 59, 59, 4102444799u, true},
      {"one second before the last", "UTC0", 2106, 2, 7, 6, 28, 14, 4294967294u, true},
      {"the last calendar time", "UTC0", 2106, 2, 7, 6, 28, 15, 4294967295u, true},
      {"past the last: held there", "UTC0", 2106, 2, 7, 6, 28, 16, kLatestCalendarTime, false},
      {"a garbage month carried past 2106", "UTC0", 2099, 99, 1, 0, 0, 0, kLatestCalendarTime,
       false},
      {"a garbage hour carried past 2106", "UTC0", 2099, 1, 1, 214748, 0, 0, kLatestCalendarTime,
       false},
      {"1970 itself", "UTC0", 1970, 1, 1, 0, 0, 0, 0, true},
      {"before 1970: held at 0", "UTC0", 1969, 12, 31, 23, 59, 59, 0, false},
      {"before 1970 in Tokyo", "Asia/Tokyo", 1970, 1, 1, 8, 59, 59, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before either conversion, because both work in local time and must use the same zone.
    ScopedTimeZone zone(c.zone);
    const CalendarTime t = ReceiverCalendarTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(t, c.expected);
    if (!c.inRange) continue;
    const std::tm parts = LocalBrokenDown(t);
    // std::tm counts years from 1900 and months from 0.
    EXPECT_EQ(parts.tm_year + 1900, c.year);
    EXPECT_EQ(parts.tm_mon + 1, c.month);
    EXPECT_EQ(parts.tm_mday, c.day);
    EXPECT_EQ(parts.tm_hour, c.hour);
    EXPECT_EQ(parts.tm_min, c.minute);
    EXPECT_EQ(parts.tm_sec, c.second);
  }
}

}  // namespace
