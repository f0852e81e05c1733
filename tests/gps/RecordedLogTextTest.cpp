/*
 * Runs recorded receiver logs through RecordedLogText, which turns a whole log into text with CR
 * LF line ends, and through RecordedLogSource, which hands the same text out in cycles of limited
 * size. The whole-log function is first checked against literal results and then serves as the
 * reference for the source. A source is opened once, then NextCycle, Available and Read are
 * repeated in that order until Consumed. Paths that cannot be read must give the same error text
 * as ReadWholeFile.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/FileIo.h"
#include "gps/ReceiverReplay.h"
#include "gps/RecordedLogSource.h"
#include "support/TempDir.h"

TEST(RecordedLogText, PutsACarriageReturnBeforeEachLoneLineFeedOnly) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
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
    // The vector is built from iterators, not from c_str(), so the bytes after an embedded NUL
    // reach the function too.
    const std::vector<uint8_t> bytes(c.in.begin(), c.in.end());
    EXPECT_EQ(RecordedLogText(bytes), c.out) << c.name;
  }
}

// The log read from its file a part at a time delivers the same bytes as the whole log's
// text, also where a line end falls on the boundary between two reads (64 KiB).
TEST(RecordedLogSource, DeliversTheTextOfTheWholeLog) {
  TempDir dir;
  constexpr size_t kPart = 64 * 1024;
  struct Case {
    const char* name;
    std::string in;
  };
  // One byte short of a part, so the next character appended is the last byte of the first read
  // and the one after it opens the second.
  const std::string filler(kPart - 1, 'x');
  const Case cases[] = {
      {"empty", ""},
      {"LF first", "\n$A\n"},
      {"CR last of a part, LF first of the next", filler + "\r\n$B\n"},
      {"lone LF first of a part", filler + "x\n$B\r\n"},
      {"LF last of a part, LF first of the next", filler + "\n\n$C"},
      {"lone CR at the boundary", filler + "\r$D\n"},
      {"several parts of LF lines",
       [] {
         // A line is 13 bytes and 65536 = 13 * 5041 + 3, so the first three part boundaries fall
         // 3, 6 and 9 bytes into a line.
         std::string s;
         while (s.size() < 3 * kPart) s += "$GPGGA,1,2,3\n";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("log.nmea");
    WriteFileText(path, c.in);
    // 48 bytes need many cycles for one part; 70000 exceeds a part, so one cycle may have to span
    // two reads.
    for (int32_t perCycle : {48, 70000}) {
      RecordedLogSource source(perCycle);
      ASSERT_TRUE(source.Open(path)) << c.name;
      std::string delivered;
      while (!source.Consumed()) {
        source.NextCycle();
        std::vector<uint8_t> bytes(static_cast<size_t>(source.Available()));
        ASSERT_LE(bytes.size(), static_cast<size_t>(perCycle));
        source.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
        delivered.append(bytes.begin(), bytes.end());
      }
      EXPECT_EQ(delivered, RecordedLogText(std::vector<uint8_t>(c.in.begin(), c.in.end())))
          << c.name << ", " << perCycle << " bytes a cycle";
      EXPECT_TRUE(source.error().empty());
    }
  }
}

TEST(RecordedLogSource, WhatCannotBeReadIsTurnedAwayAsAWholeReadTurnsItAway) {
  TempDir dir;
  for (const std::string& path : {dir.File("missing.nmea"), dir.path()}) {
    std::string error, wholeError;
    RecordedLogSource source(48);
    EXPECT_FALSE(source.Open(path, &error));
    // A source that failed to open counts as consumed, so a loop like the one in the test above
    // ends without reading.
    EXPECT_TRUE(source.Consumed());
    EXPECT_FALSE(ReadWholeFile(path, size_t{1} << 30, &wholeError));
    EXPECT_EQ(error, wholeError);
  }
}
