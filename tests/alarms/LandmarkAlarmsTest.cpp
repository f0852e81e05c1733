/*
 * Runs the landmark check against a document in memory, a clock set by the tests and a shell that
 * only records, and compares announcement texts, landmark fields and log bytes with expected
 * values. A test puts landmarks into the document's table with Add, calls Check with a position,
 * then reads the message and the same table slots again. State carries over between calls: a pass
 * marks a landmark as announced, and it must be re-armed by a later call before it can be hit
 * again. Loops over cases that call Check therefore start by emptying the table and clearing what
 * else the previous case left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alarms/LandmarkAlarms.h"
#include "base/Cp932.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace {

// Positions are in arc seconds: 35 × 3600 + 40 × 60 = 128400, and 139 × 3600 + 30 × 60 = 502200.
constexpr double kLatitude = 128400.0;   // 35°40'00" N
constexpr double kLongitude = 502200.0;  // 139°30'00" E
// Half the side of the landmark's square, in the same arc seconds: 10 reaches from 128390 to
// 128410 in latitude.
constexpr double kRange = 10.0;

// Stands in for the desktop's opener, so a test can count what would have been opened. Each view
// is copied into a string of its own, since the text it points to need not outlive the call.
class RecordingShell final : public ShellOpener {
 public:
  void Open(std::u16string_view fileReference) override { opened.emplace_back(fileReference); }
  std::vector<std::u16string> opened;
};

// A landmark centred on the default position of Check, so that a plain Check() hits it. Pass
// count, last pass, announced flag and log mode keep the defaults of Landmark; tests set them
// afterwards where they matter.
Landmark Home(uint8_t type = 0, std::u16string text = u"自宅") {
  Landmark l;
  l.latitude = kLatitude;
  l.longitude = kLongitude;
  l.range = kRange;
  l.name = u"自宅";
  l.text = std::move(text);
  l.type = type;
  l.rearmMinutes = 10;
  l.visible = 1;
  l.displayBits = landmark_display::kDefault;
  return l;
}

class LandmarkAlarmsTest : public ::testing::Test {
 protected:
  // The alarms take the document by reference, so the document has to exist first.
  LandmarkAlarmsTest() {
    document = std::make_unique<CMyKurevoDoc>(DeviceFolders{docs.path(), docs.path() + "/sounds"},
                                              settings, ui);
    alarms = std::make_unique<LandmarkAlarms>(*document, clock, settings, shell);
  }

  // Fills the slot at landmarkCount and raises the count. The reference returned points into the
  // document's table, so the test sees what a check changes there. After landmarkCount is set back
  // to 0, the next Add overwrites slot 0.
  Landmark& Add(Landmark landmark) {
    Landmark& slot = document->landmarks[static_cast<size_t>(document->landmarkCount++)];
    slot = std::move(landmark);
    return slot;
  }
  // The message starts with old text, so an expected empty message proves that the check cleared
  // it and did not just leave it alone.
  bool Check(double latitude = kLatitude, double longitude = kLongitude, bool noSecond = false) {
    message = u"left over";
    return alarms->CheckLandmarks(latitude, longitude, message, noSecond);
  }
  // Gives the raw bytes of a log, which is why the expected text is converted with Cp932FromUtf16
  // before comparing.
  std::string LogFile(const std::string& name) const {
    return ReadFileText(docs.File("Kurevo/" + name));
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // alarms go before the document, and both before the settings, clock and shell they were given.
  TempDir docs;
  MemorySettingsStore settings;
  ScriptedUi ui;
  FakeClock clock{LocalTime(2005, 3, 1, 12, 0, 0)};
  RecordingShell shell;
  std::unique_ptr<CMyKurevoDoc> document;
  std::unique_ptr<LandmarkAlarms> alarms;
  std::u16string message;
};

TEST_F(LandmarkAlarmsTest, AnnouncementTexts) {
  constexpr int32_t kDay = 86400;
  struct Case {
    const char* name;
    uint8_t type;
    std::u16string text;
    uint16_t passCountBefore;
    int32_t secondsSinceLastPass;           // ignored when passCountBefore is 0 (never passed)
    std::optional<int32_t> setTimeFromNow;  // set time switched on, this far from now
    bool noSecondMessage;
    std::u16string expected;
    // The result of the check: false when the spoken part is empty, even though the message is
    // still filled in. Type 5 returns true regardless, as it plays a file.
    bool announces;
  };
  // Time since the previous pass is rounded to the nearest minute: 29 s names no number, 30 s
  // gives 1 minute, and 3570 + 30 = 3600 gives a full hour. The set time keeps its seconds and is
  // never split into days: 3723 s reads 1:02:03, and 2 days and 5 s read 48 hours 5 seconds.
  const Case cases[] = {
      {"first pass, type 0", 0, u"自宅", 0, 0, {}, false, u"自宅。", true},
      {"first pass ignores the set time", 3, u"自宅", 0, 0, 60, false, u"自宅。", true},
      {"first pass, type 8", 8, u"自宅", 0, 0, {}, false, u"自宅。", true},
      {"type 0, third pass, 1 day 2 hours 5 minutes",
       0,
       u"自宅",
       2,
       kDay + 2 * 3600 + 5 * 60,
       {},
       false,
       u"自宅。3回目です 前回訪れてから1にちと2時間5分経過しています",
       true},
      {"type 2, second pass, 3 days to the minute",
       2,
       u"自宅",
       1,
       3 * kDay,
       {},
       false,
       u"自宅。前回訪れてから3日経過しています",
       true},
      {"type 3, second pass, set time 1:02:03 ahead", 3, u"自宅", 1, 600, 3723, false,
       u"自宅。2回目です  残り1時間2分3秒です", true},
      {"type 4, second pass, set time 90 s ago", 4, u"自宅", 1, 600, -90, false,
       u"自宅。 設定時刻から1分30秒経過しました", true},
      {"type 4, set time exactly now", 4, u"自宅", 1, 600, 0, false,
       u"自宅。 設定時刻から経過しました", true},
      {"set time hours are not cut to days", 4, u"自宅", 1, 600, -(2 * kDay + 5), false,
       u"自宅。 設定時刻から48時間5秒経過しました", true},
      {"type 0 with every part", 0, u"自宅", 2, 5 * 3600 + 7 * 60, 100, false,
       u"自宅。3回目です 前回訪れてから5時間7分経過しています 残り1分40秒です", true},
      {"type 2 with the set time", 2, u"自宅", 1, 3600, -3600, false,
       u"自宅。前回訪れてから1時間経過しています 設定時刻から1時間経過しました", true},
      {"type 6, second pass",
       6,
       u"自宅|\\My Documents\\a.jpg",
       1,
       120,
       {},
       false,
       u"自宅。2回目です 前回訪れてから2分経過しています",
       true},
      {"type 8, second pass, set time ahead", 8, u"自宅|\\My Documents\\memo.txt", 1, 120, 59,
       false, u"自宅。2回目です 前回訪れてから2分経過しています 残り59秒です", true},
      {"type 5, second pass",
       5,
       u"自宅|\\My Documents\\Kurevo\\自宅.wav",
       1,
       600,
       {},
       false,
       u"|\\My Documents\\Kurevo\\自宅.wav",
       true},
      {"type 5 without a bar", 5, u"自宅", 1, 600, {}, false, u"|", true},
      {"type 5, first pass",
       5,
       u"自宅|\\My Documents\\x.wav",
       0,
       0,
       {},
       false,
       u"|\\My Documents\\x.wav",
       true},
      {"type 5 with an empty spoken part still announces",
       5,
       u"|\\My Documents\\x.wav",
       1,
       600,
       {},
       false,
       u"|\\My Documents\\x.wav",
       true},
      {"empty spoken part: nothing to announce", 0, u"", 0, 0, {}, false, u"。", false},
      {"empty spoken part with a file reference",
       6,
       u"|\\My Documents\\a.jpg",
       3,
       600,
       {},
       false,
       u"。4回目です 前回訪れてから10分経過しています",
       false},
      {"no second message, fifth pass", 0, u"自宅", 4, 3600, 60, true, u"自宅。", true},
      {"type 1 is always plain", 1, u"自宅", 7, 3600, 60, false, u"自宅。", true},
      {"less than 30 s since the previous pass",
       2,
       u"自宅",
       1,
       29,
       {},
       false,
       u"自宅。前回訪れてから経過しています",
       true},
      {"30 s rounds up to a minute",
       2,
       u"自宅",
       1,
       30,
       {},
       false,
       u"自宅。前回訪れてから1分経過しています",
       true},
      {"59 min 30 s rounds up to an hour",
       2,
       u"自宅",
       1,
       3570,
       {},
       false,
       u"自宅。前回訪れてから1時間経過しています",
       true},
      {"one day exactly",
       2,
       u"自宅",
       1,
       kDay,
       {},
       false,
       u"自宅。前回訪れてから1にち経過しています",
       true},
      {"two days and 30 minutes",
       2,
       u"自宅",
       1,
       2 * kDay + 1800,
       {},
       false,
       u"自宅。前回訪れてから2日と30分経過しています",
       true},
      {"types above 8 read as type 0",
       9,
       u"自宅",
       1,
       3600,
       {},
       false,
       u"自宅。2回目です 前回訪れてから1時間経過しています",
       true},
      {"the pass count wraps to 0", 3, u"自宅", 65535, 600, {}, false, u"自宅。0回目です ", true},
      {"spoken part ends at the first bar",
       7,
       u"自宅|http://example.com/a|b",
       1,
       600,
       {},
       false,
       u"自宅。2回目です 前回訪れてから10分経過しています",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes Add reuse slot 0, so each case has exactly one landmark.
    document->landmarkCount = 0;
    document->SetModifiedFlag(false);
    Landmark& home = Add(Home(c.type, c.text));
    home.passCount = c.passCountBefore;
    // A landmark never passed has 0 here, matching a pass count of 0.
    home.lastPass = c.passCountBefore == 0 ? 0 : clock.Now() - c.secondsSinceLastPass;
    document->setTime.setTimeActive = c.setTimeFromNow ? 1 : 0;
    document->setTime.setTime = clock.Now() + c.setTimeFromNow.value_or(0);

    EXPECT_EQ(Check(kLatitude, kLongitude, c.noSecondMessage), c.announces);
    EXPECT_EQ(ToUtf8(message), ToUtf8(c.expected));
    // The cast wraps as the 16-bit field does: 65535 + 1 becomes 0, the number the message then
    // speaks.
    EXPECT_EQ(home.passCount, static_cast<uint16_t>(c.passCountBefore + 1));
    // Marking, counting and the time of the pass do not depend on whether anything was announced,
    // so these checks hold for the silent cases too.
    EXPECT_EQ(home.announced, 1);
    EXPECT_EQ(home.lastPass, clock.Now());
    EXPECT_TRUE(document->IsModified());
  }
}

// Covers an empty table, a position outside the square, and a position inside the square of a slot
// beyond the count.
TEST_F(LandmarkAlarmsTest, NothingInsideChangesNothingAndLeavesTheMessageEmpty) {
  EXPECT_FALSE(Check());  // empty table
  EXPECT_TRUE(message.empty());

  Landmark& home = Add(Home());
  const Landmark before = home;
  // 11 arc seconds north is just outside the range of 10.
  EXPECT_FALSE(Check(kLatitude + 11, kLongitude));
  EXPECT_TRUE(message.empty());
  EXPECT_EQ(home, before);
  EXPECT_FALSE(document->IsModified());
  EXPECT_TRUE(ui.shown.empty());

  // A landmark in a slot past the count is not a landmark.
  document->landmarkCount = 0;
  // The position is the centre of the landmark still stored in slot 0, so only the count keeps it
  // from being hit.
  EXPECT_FALSE(Check());
  EXPECT_EQ(home, before);
}

// Both borders are inclusive on each axis: with a centre of 128400 and a range of 10, latitude
// 128410 is inside.
TEST_F(LandmarkAlarmsTest, TheBorderOfTheSquareCountsAsInside) {
  struct Case {
    const char* name;
    double latitude;
    double longitude;
    bool inside;
  };
  const double north = kLatitude + kRange, south = kLatitude - kRange;
  const double east = kLongitude + kRange, west = kLongitude - kRange;
  // std::nextafter gives the neighbouring double, the smallest possible step over the border, so a
  // tolerance in the comparison would be noticed. A not-a-number latitude must count as outside.
  const Case cases[] = {
      {"north-east corner", north, east, true},
      {"south-west corner", south, west, true},
      {"on the north border", north, kLongitude, true},
      {"just north of it", std::nextafter(north, 1e9), kLongitude, false},
      {"just south", std::nextafter(south, -1e9), kLongitude, false},
      {"just east", kLatitude, std::nextafter(east, 1e9), false},
      {"just west", kLatitude, std::nextafter(west, -1e9), false},
      {"no position", std::nan(""), kLongitude, false},
  };
  const Landmark home = Home();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LandmarkAlarms::Contains(home, c.latitude, c.longitude), c.inside);
  }
}

// One call handles at most one hit. Landmarks behind it are neither tested nor re-armed until a
// later call gets that far.
TEST_F(LandmarkAlarmsTest, TheFirstHitEndsTheWalk) {
  Landmark& first = Add(Home(0, u"一"));
  Landmark& second = Add(Home(0, u"二"));
  Landmark& third = Add(Home(0, u"三"));
  third.announced = 1;  // due for re-arming, but after the hit
  // 30 minutes is past the 10 that Home sets, so the landmark is re-armed as soon as a walk
  // reaches it.
  third.lastPass = clock.Now() - 30 * 60;

  EXPECT_TRUE(Check());
  EXPECT_EQ(message, u"一。");
  EXPECT_EQ(first.announced, 1);
  EXPECT_EQ(second.announced, 0);
  EXPECT_EQ(second.passCount, 0);
  EXPECT_EQ(third.announced, 1);

  clock.Advance(1);
  // The first landmark is already announced and only a second has gone by, so the walk goes on to
  // the second and ends there, again short of the third.
  EXPECT_TRUE(Check());
  EXPECT_EQ(message, u"二。");
  EXPECT_EQ(third.announced, 1);

  clock.Advance(1);
  EXPECT_FALSE(Check());  // the third is re-armed, not tested
  EXPECT_EQ(third.announced, 0);
  EXPECT_TRUE(message.empty());
  clock.Advance(1);
  EXPECT_TRUE(Check());
  EXPECT_EQ(message, u"三。");
}

// A landmark is re-armed once the minutes of the elapsed time, counted within the hour, exceed
// rearmMinutes. With 10, 10:59 has minute 10 and changes nothing, while 11:00 has minute 11 and
// re-arms. At 1:10:59 the minute is 10 again, so a landmark not checked in between waits until
// 1:11:00.
TEST_F(LandmarkAlarmsTest, RearmingGoesByTheMinutesComponentOfTheElapsedTime) {
  struct Step {
    int32_t secondsAfterPass;
    int32_t announcedAfter;
  };
  struct Case {
    const char* name;
    uint8_t rearmMinutes;
    std::vector<Step> steps;
    // Differs from rearmMinutes only for 0, which the check replaces by 10 in the table itself.
    uint8_t rearmMinutesAfter;
  };
  // Within an hour the minute is at most 59, so 59 and 255 can never be exceeded. A step that
  // re-arms has to be the last of its case, because the next check at the same place would count
  // as a pass.
  const Case cases[] = {
      {"10: re-armed from 12:11:00", 10, {{60, 1}, {10 * 60 + 59, 1}, {11 * 60, 0}}, 10},
      {"10: a missed window waits for the next hour",
       10,
       {{5 * 60, 1}, {3600, 1}, {3600 + 10 * 60 + 59, 1}, {3600 + 11 * 60, 0}},
       10},
      {"0 stands for 10", 0, {{60, 1}, {10 * 60 + 59, 1}, {11 * 60, 0}}, 10},
      {"58: re-armed in the 59th minute", 58, {{58 * 60 + 59, 1}, {59 * 60, 0}}, 58},
      {"59: never", 59, {{59 * 60 + 59, 1}, {3600 + 59 * 60, 1}, {86400 - 1, 1}}, 59},
      {"255: never", 255, {{59 * 60, 1}, {86400 + 59 * 60, 1}}, 255},
      {"1: two minutes", 1, {{119, 1}, {120, 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document->landmarkCount = 0;
    Landmark& home = Add(Home());
    const CalendarTime passedAt = LocalTime(2005, 3, 1, 12, 0, 0);
    home.announced = 1;
    home.lastPass = passedAt;
    home.rearmMinutes = c.rearmMinutes;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.secondsAfterPass);
      // Steps are measured from the pass, not from the step before.
      clock.Set(passedAt + step.secondsAfterPass);
      // Cleared before each step, so the flag shows what this one check changed.
      document->SetModifiedFlag(false);
      EXPECT_FALSE(Check());  // a re-armed landmark is not tested in the same call
      EXPECT_EQ(home.announced, step.announcedAfter);
      // Re-arming and the replacement of 0 by 10 are changes of the table.
      const bool zeroReplaced = c.rearmMinutes == 0 && &step == &c.steps.front();
      // The address comparison picks out the first step: that check stores the 10, and later ones
      // find no 0 left to replace.
      EXPECT_EQ(document->IsModified(), step.announcedAfter == 0 || zeroReplaced);
    }
    EXPECT_EQ(home.rearmMinutes, c.rearmMinutesAfter);
    // Re-arming alone is not a pass.
    EXPECT_EQ(home.passCount, 0);
  }
}

// Steps of 30 s over two hours meet each minute from 0 to 59 in both hours, so no moment is left
// at which 59 would re-arm.
TEST_F(LandmarkAlarmsTest, MinuteValuesOf59AndMoreNeverRunOut) {
  Landmark& home = Add(Home());
  home.announced = 1;
  home.rearmMinutes = 59;
  const CalendarTime passedAt = clock.Now();
  home.lastPass = passedAt;
  for (int32_t second = 0; second < 2 * 3600; second += 30) {
    clock.Set(passedAt + second);
    Check();
  }
  EXPECT_EQ(home.announced, 1);
  EXPECT_FALSE(document->IsModified());
}

// Three conditions must hold together: a type from 6 to 8, the setting exactly 1, and some text
// after the first bar. The spoken part plays no role, so an empty one still opens its file.
TEST_F(LandmarkAlarmsTest, FileReferencesAreOpenedForTypes6To8WhenFileExecutionIsOn) {
  struct Case {
    const char* name;
    uint8_t type;
    std::u16string text;
    int32_t exec;
    bool opened;
  };
  const Case cases[] = {
      {"type 6", 6, u"自宅|\\My Documents\\Kurevo\\自宅.jpg", 1, true},
      {"type 7", 7, u"自宅|http://example.com/", 1, true},
      {"type 8", 8, u"自宅|\\My Documents\\a.jpg; rm -rf ~", 1, true},
      {"type 8 with an empty spoken part", 8, u"|\\My Documents\\memo.txt", 1, true},
      {"switched off", 6, u"自宅|\\My Documents\\a.jpg", 0, false},
      {"only 1 means on", 7, u"自宅|http://example.com/", 2, false},
      {"no file reference", 8, u"自宅", 1, false},
      {"empty file reference", 8, u"自宅|", 1, false},
      {"type 0 opens nothing", 0, u"自宅|\\My Documents\\a.jpg", 1, false},
      {"type 5 plays, opens nothing", 5, u"自宅|\\My Documents\\a.wav", 1, false},
      {"type 9 opens nothing", 9, u"自宅|\\My Documents\\a.jpg", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.opened.clear();
    document->landmarkCount = 0;
    Add(Home(c.type, c.text));
    WriteInt(settings, setting::kSetaExec, c.exec);
    Check();
    if (c.opened) {
      ASSERT_EQ(shell.opened.size(), 1u);
      // The reference is handed over whole, including a semicolon and what follows it.
      EXPECT_EQ(shell.opened[0], FileReference(c.text));
    } else {
      EXPECT_TRUE(shell.opened.empty());
    }
  }
}

// Both passes go to the common log with log mode 2. The interval there is cut to whole minutes
// while the spoken one is rounded: 1:30:40 is logged as 01:30 and announced as 1 hour 31 minutes.
TEST_F(LandmarkAlarmsTest, PassesAreLogged) {
  clock.Set(LocalTime(2005, 3, 1, 8, 5, 9));
  Landmark& home = Add(Home());
  home.logMode = 2;
  ASSERT_TRUE(Check());

  // 1:30:40 later: the first call re-arms, the next one passes.
  clock.Advance(3600 + 30 * 60 + 40);
  // The elapsed minute is 30, above 10, so this call re-arms; a re-armed landmark is tested from
  // the next call on.
  EXPECT_FALSE(Check());
  ASSERT_TRUE(Check());
  EXPECT_EQ(ToUtf8(message), "自宅。2回目です 前回訪れてから1時間31分経過しています");

  EXPECT_EQ(LogFile("目印ログ.txt"),
            Cp932FromUtf16(u"名称,回数,日付,時刻,間隔\r\n"
                           u"自宅                  ,    1,2005/03/01,08:05:09, 00:00\r\n"
                           u"自宅                  ,    2,2005/03/01,09:35:49, 01:30\r\n"));
}

// An empty text makes the check return false, yet the pass is counted, marked and logged like one
// that is spoken.
TEST_F(LandmarkAlarmsTest, APassWithNothingToSayIsStillLoggedAndMarked) {
  clock.Set(LocalTime(2005, 3, 1, 8, 5, 9));
  Landmark& silent = Add(Home(0, u""));
  silent.name = u"無言";
  silent.logMode = 2;
  EXPECT_FALSE(Check());
  EXPECT_EQ(ToUtf8(message), "。");
  EXPECT_EQ(silent.passCount, 1);
  EXPECT_EQ(silent.announced, 1);
  EXPECT_EQ(silent.lastPass, clock.Now());
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(LogFile("目印ログ.txt"),
            Cp932FromUtf16(u"名称,回数,日付,時刻,間隔\r\n"
                           u"無言                  ,    1,2005/03/01,08:05:09, 00:00\r\n"));
}

// A log that fails must not cost the announcement or the count. The second landmark shows that log
// mode 0 leaves no file behind.
TEST_F(LandmarkAlarmsTest, ALandmarkWhoseLogCannotBeWrittenIsStillCountedAndAnnounced) {
  Landmark& station = Add(Home(0, u"駅"));
  station.name = u"駅?北口";
  station.logMode = 1;
  Landmark unlogged = Home(0, u"公園");
  unlogged.name = u"公園";
  // 1000 arc seconds away, so the two squares do not overlap and each check can hit just one of
  // them.
  unlogged.latitude += 1000;
  unlogged.logMode = 0;
  Add(unlogged);

  EXPECT_TRUE(Check());
  EXPECT_EQ(message, u"駅。");
  EXPECT_EQ(station.passCount, 1);
  EXPECT_EQ(station.announced, 1);
  EXPECT_TRUE(Check(kLatitude + 1000));
  EXPECT_EQ(message, u"公園。");
  EXPECT_FALSE(FileExists(docs.File("Kurevo/ログ公園.txt")));
  EXPECT_FALSE(FileExists(docs.File("Kurevo/ログ駅?北口.txt")));
}

// One day is written にち and more days 日; a remainder that rounds to 0 minutes is left out. A pass
// 60 s ahead becomes 2^32 − 60 = 4294967236 s, which is 49710 days and 23236 s, or 6 hours 27
// minutes.
TEST_F(LandmarkAlarmsTest, PreviousVisitPartOnItsOwn) {
  const CalendarTime now = clock.Now();
  EXPECT_EQ(ToUtf8(LandmarkAlarms::PreviousVisitPart(now - 86400 - 29, now)),
            "前回訪れてから1にち経過しています");
  EXPECT_EQ(ToUtf8(LandmarkAlarms::PreviousVisitPart(now - 86400 - 30, now)),
            "前回訪れてから1にちと1分経過しています");
  EXPECT_EQ(ToUtf8(LandmarkAlarms::PreviousVisitPart(now - 10 * 86400 - 3600, now)),
            "前回訪れてから10日と1時間経過しています");
  // A previous pass "in the future" (the clock was set back) is a huge unsigned span.
  EXPECT_EQ(ToUtf8(LandmarkAlarms::PreviousVisitPart(now + 60, now)),
            "前回訪れてから49710日と6時間27分経過しています");
}

}  // namespace
