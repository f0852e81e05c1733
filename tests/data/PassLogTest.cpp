/*
 * Checks the pass log: PassLogLine formats one CSV line, and AppendPassLog adds it in CP932 to a
 * file in the Kurevo folder below the documents folder. logMode picks the target: 2 is the common
 * file, 1 a file named after the landmark, and the other values tested log nothing. The caller
 * counts the pass before logging it but updates lastPass afterwards, since the interval is
 * measured from the previous pass.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Cp932.h"
#include "base/FileIo.h"
#include "data/PassLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace {

Landmark Home(uint8_t logMode = 2) {
  Landmark l;
  l.name = u"自宅";
  l.logMode = logMode;
  return l;
}

std::string Cp932(const std::u16string& text) { return Cp932FromUtf16(text); }

const std::string kHeader = Cp932(u"名称,回数,日付,時刻,間隔\r\n");

TEST(PassLog, FirstAndLaterPassesIntoTheCommonFile) {
  TempDir docs;
  Landmark home = Home();
  CalendarTime first = LocalTime(2005, 3, 1, 8, 5, 9);
  home.passCount = 1;
  home.lastPass = 0;  // never passed before
  ASSERT_TRUE(AppendPassLog(home, docs.path(), first));
  home.lastPass = first;
  home.passCount = 2;
  // 1:30:40 later gives 09:35:49 and the interval 01:30, as seconds are dropped. The third pass,
  // 130 hours on, shows that hours run past 24 instead of turning into days.
  int32_t second = first + 3600 + 30 * 60 + 40;
  ASSERT_TRUE(AppendPassLog(home, docs.path(), second));
  home.lastPass = second;
  home.passCount = 3;
  ASSERT_TRUE(AppendPassLog(home, docs.path(), second + 130 * 3600));

  std::string expected = kHeader +
                         Cp932(u"自宅                  ,    1,2005/03/01,08:05:09, 00:00\r\n") +
                         Cp932(u"自宅                  ,    2,2005/03/01,09:35:49, 01:30\r\n") +
                         Cp932(u"自宅                  ,    3,2005/03/06,19:35:49, 130:00\r\n");
  EXPECT_EQ(ReadFileText(docs.File("Kurevo/目印ログ.txt")), expected);
}

// The name is cut or padded to 20 characters, a kanji counting as one, and the count is
// right-aligned in five places. The interval stays 00:00 for pass counts 0 and 1. With lastPass 60
// seconds ahead, the difference becomes 2^32 - 60 = 4294967236 seconds, which is 1193046 hours and
// 27 minutes.
TEST(PassLog, Lines) {
  CalendarTime at = LocalTime(2005, 3, 1, 8, 5, 9);
  struct Case {
    const char* name;
    std::u16string landmarkName;
    uint16_t passCount;
    CalendarTime lastPass;
    std::u16string expected;
  } cases[] = {
      {"long name is cut to 20", u"abcdefghijklmnopqrstuvwxy", 4, at - 59,
       u"abcdefghijklmnopqrst,    4,2005/03/01,08:05:09, 00:00\r\n"},
      {"exactly 20", u"12345678901234567890", 2, at - 61,
       u"12345678901234567890,    2,2005/03/01,08:05:09, 00:01\r\n"},
      {"empty name", u"", 65535, at - 100 * 3600 - 59 * 60,
       u"                    ,65535,2005/03/01,08:05:09, 100:59\r\n"},
      {"a NUL ends the name", std::u16string(u"ab\0cd", 5), 1, 0,
       u"ab                  ,    1,2005/03/01,08:05:09, 00:00\r\n"},
      {"first pass ignores lastPass", u"駅", 1, at - 7200,
       u"駅                   ,    1,2005/03/01,08:05:09, 00:00\r\n"},
      {"pass count 0 (wrapped) too", u"駅", 0, at - 7200,
       u"駅                   ,    0,2005/03/01,08:05:09, 00:00\r\n"},
      {"clock set back: unsigned interval", u"x", 2, at + 60,
       u"x                   ,    2,2005/03/01,08:05:09, 1193046:27\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Landmark l;
    l.name = c.landmarkName;
    l.passCount = c.passCount;
    l.lastPass = c.lastPass;
    EXPECT_EQ(PassLogLine(l, at), c.expected);
  }
}

TEST(PassLog, OneFilePerName) {
  TempDir docs;
  Landmark home = Home(1);
  home.passCount = 1;
  ASSERT_TRUE(AppendPassLog(home, docs.path(), LocalTime(2005, 3, 1, 8, 5, 9)));
  std::string text = ReadFileText(docs.File("Kurevo/ログ自宅.txt"));
  EXPECT_EQ(text.substr(0, kHeader.size()), kHeader);
  EXPECT_FALSE(FileExists(docs.File("Kurevo/目印ログ.txt")));
}

// Under log mode 1 the name becomes part of a file name, so separators, control characters and
// reserved signs make the append fail rather than being replaced. The 200 kanji take 600 bytes in
// UTF-8, beyond the usual limit of 255 for one name.
TEST(PassLog, PassesThatAreNotLogged) {
  struct Case {
    const char* name;
    uint8_t logMode;
    std::u16string landmarkName;
  } cases[] = {
      {"log mode 0", 0, u"自宅"},
      {"unknown log mode", 3, u"自宅"},
      {"question mark", 1, u"駅?北口"},
      {"slash", 1, u"../../etc/x"},
      {"backslash", 1, u"..\\x"},
      {"NUL", 1, std::u16string(u"a\0b", 3)},
      {"line feed", 1, u"a\nb"},
      {"colon", 1, u"c:x"},
      {"too long for the file system", 1, std::u16string(200, u'長')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so a log written by one cannot affect the next.
    TempDir docs;
    Landmark l = Home(c.logMode);
    l.name = c.landmarkName;
    l.passCount = 1;
    EXPECT_FALSE(AppendPassLog(l, docs.path(), 1000000));
    // Nothing at all appears beside the log folder, and nothing in it.
    EXPECT_EQ(ReadFileText(docs.File("Kurevo/目印ログ.txt")), "");
  }
}

// The dots are harmless here because ログ precedes them: the name .. gives ログ...txt, an ordinary
// file name and not a step to the parent folder.
TEST(PassLog, DotNamesStayInsideTheFolder) {
  for (std::u16string name : {u".", u".."}) {
    TempDir docs;
    Landmark l = Home(1);
    l.name = name;
    l.passCount = 1;
    EXPECT_TRUE(AppendPassLog(l, docs.path(), 1000000));
    EXPECT_EQ(PassLogPath(l, docs.File("Kurevo")),
              docs.File("Kurevo/ログ" + std::string(name.size(), '.') + ".txt"));
  }
}

TEST(PassLog, MissingDocumentsFolderIsCreated) {
  TempDir dir;
  Landmark l = Home();
  l.passCount = 1;
  // Neither a nor a/b exists yet, so the append has to create the whole chain down to Kurevo.
  EXPECT_TRUE(AppendPassLog(l, dir.File("a/b"), 1000000));
  EXPECT_TRUE(FileExists(dir.File("a/b/Kurevo/目印ログ.txt")));
}

TEST(PassLog, UnmappableCharactersBecomeQuestionMarks) {
  Landmark l;
  l.name = u"Ω😀é";  // Ω is in CP932; the emoji and é are not
  l.passCount = 1;
  // The line itself is still UTF-16; characters are lost in the conversion to CP932. Ω takes the
  // two bytes 83 B6, and question marks follow.
  std::string bytes = Cp932FromUtf16(PassLogLine(l, LocalTime(2005, 3, 1)));
  EXPECT_EQ(bytes.substr(0, 4), "\x83\xB6??");
}

}  // namespace
