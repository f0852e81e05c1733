/*
 * Checks the set time: an on/off flag and a calendar time that are loaded from and stored into
 * settings, changed by menu commands and announced as time left or time passed. Settings live in
 * an in-memory store and the present comes from a clock the tests move by hand, so expected texts
 * can be written out exactly. Switching on copies the clock's time into the set time, adding moves
 * it forward only while on, and the announcement follows from the difference between the set time
 * and now.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/CommandIds.h"
#include "base/Text.h"
#include "data/SetTime.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"

namespace {

TEST(SetTime, FirstRunIsOffAtNewYear2002) {
  MemorySettingsStore store;
  SetTime t;
  // Switched on beforehand so that Load has to write 0 for a missing setting; skipping missing
  // values would leave the 1.
  t.setTimeActive = 1;
  t.Load(store);
  EXPECT_EQ(t.setTimeActive, 0);
  EXPECT_EQ(t.setTime, LocalTime(2002, 1, 1));
  EXPECT_EQ(SetTime().setTime, LocalTime(2002, 1, 1));
  EXPECT_EQ(store.size(), 0u);  // reading writes nothing
  EXPECT_EQ(ToUtf8(t.ToggleText()), "時間差セット");
  EXPECT_FALSE(t.ToggleChecked());
}

TEST(SetTime, StoreAndLoadKeepTheLocalDateAndTime) {
  MemorySettingsStore store;
  SetTime t;
  t.setTimeActive = 1;
  t.setTime = LocalTime(2026, 12, 31, 23, 59, 58);
  // The time is stored as six local calendar fields, and Load has to put them back together. All
  // six values differ here, so a swapped pair would show.
  t.Store(store);
  EXPECT_EQ(ReadInt(store, setting::kBaseTime), 1);
  EXPECT_EQ(ReadInt(store, setting::kBaseTimeYear), 2026);
  EXPECT_EQ(ReadInt(store, setting::kBaseTimeMonth), 12);
  EXPECT_EQ(ReadInt(store, setting::kBaseTimeDay), 31);
  EXPECT_EQ(ReadInt(store, setting::kBaseTimeHour), 23);
  EXPECT_EQ(ReadInt(store, setting::kBaseTimeMinute), 59);
  EXPECT_EQ(ReadInt(store, setting::kBaseTimeSecond), 58);

  SetTime back;
  back.Load(store);
  EXPECT_EQ(back.setTimeActive, 1);
  EXPECT_EQ(back.setTime, t.setTime);

  t.setTimeActive = 0;
  t.Store(store);
  EXPECT_EQ(ReadInt(store, setting::kBaseTime), 0);
}

TEST(SetTime, SettingsAsStoredByHand) {
  struct {
    const char* name;
    int32_t time, year, month, day, hour, minute, second;
    uint8_t active;
    CalendarTime expected;
  } cases[] = {
      {"on", 1, 2024, 2, 29, 6, 30, 15, 1, LocalTime(2024, 2, 29, 6, 30, 15)},
      {"only 1 means on", 2, 2024, 2, 29, 6, 30, 15, 0, LocalTime(2024, 2, 29, 6, 30, 15)},
      {"month 13 rolls over as mktime does", 0, 2024, 13, 1, 0, 0, 0, 0, LocalTime(2025, 1, 1)},
      {"past 2038", 1, 2040, 7, 1, 12, 0, 0, 1, LocalTime(2040, 7, 1, 12)},
      {"a year beyond 32-bit time reads as the default", 1, 100000, 1, 1, 0, 0, 0, 1,
       LocalTime(2002, 1, 1)},
      {"an absurd year", 1, std::numeric_limits<int32_t>::min(), 1, 1, 0, 0, 0, 1,
       LocalTime(2002, 1, 1)},
  };
  // The flag and the date are judged apart: year 100000 falls back to 1 January 2002 while the
  // flag stays 1, and a stored 2 reads as off with its date kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettingsStore store;
    WriteInt(store, setting::kBaseTime, c.time);
    WriteInt(store, setting::kBaseTimeYear, c.year);
    WriteInt(store, setting::kBaseTimeMonth, c.month);
    WriteInt(store, setting::kBaseTimeDay, c.day);
    WriteInt(store, setting::kBaseTimeHour, c.hour);
    WriteInt(store, setting::kBaseTimeMinute, c.minute);
    WriteInt(store, setting::kBaseTimeSecond, c.second);
    SetTime t;
    t.Load(store);
    EXPECT_EQ(t.setTimeActive, c.active);
    EXPECT_EQ(t.setTime, c.expected);
  }
}

TEST(SetTime, ToggleAndAddThroughTheMenu) {
  FakeClock clock(LocalTime(2026, 5, 3, 14, 5, 30));
  SetTime t;
  ASSERT_TRUE(t.OnCommand(command::kToggleSetTime, clock));
  EXPECT_EQ(t.setTime, clock.Now());
  EXPECT_TRUE(t.ToggleChecked());
  EXPECT_EQ(ToUtf8(t.ToggleText()), "5月3日14時5分");
  // Three steps of 600 seconds take 14:05:30 to 14:35:30; the text drops the seconds.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.OnCommand(command::kAddTenMinutes, clock));
  EXPECT_EQ(ToUtf8(t.ToggleText()), "5月3日14時35分");

  // Every adding command by its id, in menu order 1, 5, 10, 30, 60 minutes.
  const CalendarTime start = t.setTime;
  int32_t expected = start;
  // Literal ids pin the numbers, which do not rise with the minutes: 32864 adds one minute, 32861
  // five. The steps accumulate, ending 6360 seconds past start.
  const int ids[] = {32864, 32861, 32860, 32862, 32863};
  const int32_t seconds[] = {60, 300, 600, 1800, 3600};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(SetTime::kAddCommands[i].id, ids[i]);
    ASSERT_TRUE(t.OnCommand(ids[i], clock));
    expected += seconds[i];
    EXPECT_EQ(t.setTime, expected) << ids[i];
  }
  EXPECT_EQ(ToUtf8(SetTime::kAddCommands[4].text), "1時間を加算");
  EXPECT_FALSE(t.OnCommand(32858, clock));
}

TEST(SetTime, AddingDoesNothingWhileOff) {
  FakeClock clock(LocalTime(2026, 5, 3, 14, 5, 30));
  SetTime t;
  const CalendarTime before = t.setTime;
  // True means the command was recognised, not that it changed anything.
  for (const auto& command : SetTime::kAddCommands) EXPECT_TRUE(t.OnCommand(command.id, clock));
  EXPECT_EQ(t.setTime, before);
}

TEST(SetTime, SwitchingOffKeepsAndOnAgainTakesThePresent) {
  FakeClock clock(LocalTime(2026, 5, 3, 14, 5, 30));
  SetTime t;
  t.Toggle(clock);
  t.Add(600);
  const CalendarTime set = t.setTime;
  clock.Advance(100);
  t.Toggle(clock);
  EXPECT_EQ(t.setTimeActive, 0);
  EXPECT_EQ(t.setTime, set);
  EXPECT_EQ(ToUtf8(t.ToggleText()), "時間差セット");
  clock.Advance(100);
  // The clock is now 200 seconds past the start and the kept time 600 past it, so taking the
  // present moves the set time back by 400 seconds.
  t.Toggle(clock);
  EXPECT_EQ(t.setTime, clock.Now());
}

TEST(SetTime, AnnouncementPart) {
  const CalendarTime set = LocalTime(2026, 5, 3, 14, 0, 0);
  struct {
    const char* name;
    CalendarTime now;
    const char* expected;
  } cases[] = {
      {"90 seconds before", set - 90, " 残り1分30秒です"},
      {"exactly at the set time", set, " 設定時刻から経過しました"},
      {"1:02:03 ahead", set - 3723, " 残り1時間2分3秒です"},
      {"90 seconds past", set + 90, " 設定時刻から1分30秒経過しました"},
      {"whole hours only", set + 7200, " 設定時刻から2時間経過しました"},
      {"hours are not reduced to days", set - 90000, " 残り25時間です"},
      {"one second past", set + 1, " 設定時刻から1秒経過しました"},
  };
  SetTime t;
  t.setTimeActive = 1;
  t.setTime = set;
  // A zero unit is left out, so 7200 seconds give only the hours, and a difference of zero leaves
  // no duration in the sentence at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToUtf8(t.AnnouncementPart(c.now)), c.expected);
  }
  FakeClock clock(set - 90);
  EXPECT_EQ(ToUtf8(t.AnnouncementPart(clock)), " 残り1分30秒です");
  t.setTimeActive = 0;
  EXPECT_EQ(t.AnnouncementPart(set - 90), u"");
}

TEST(SetTime, AnnouncementAcrossTheWholeTimeRange) {
  // The difference is unsigned 32-bit: no overflow between the far ends of the time range.
  SetTime t;
  t.setTimeActive = 1;
  t.setTime = 0;
  EXPECT_EQ(ToUtf8(t.AnnouncementPart(kLatestCalendarTime)),
            " 設定時刻から1193046時間28分15秒経過しました");
  EXPECT_EQ(ToUtf8(SetTime::DurationText(0)), "");
  // A set time before 2038-01-19 03:14:08 UTC is in the past for a pass after it, and the
  // other way round.
  t.setTime = 2147483000u;
  // The two times lie on either side of 2147483648, where a signed 32-bit reading turns negative.
  // Their difference is 1000 seconds both ways.
  EXPECT_EQ(ToUtf8(t.AnnouncementPart(2147484000u)), " 設定時刻から16分40秒経過しました");
  t.setTime = 2147484000u;
  EXPECT_EQ(ToUtf8(t.AnnouncementPart(2147483000u)), " 残り16分40秒です");
  // Adding stops at the last calendar time instead of wrapping back to 1970.
  t.setTime = kLatestCalendarTime - 100;
  // Wrapping would give 3499 here, a time in the first hour of 1970 UTC.
  t.Add(3600);
  EXPECT_EQ(t.setTime, kLatestCalendarTime);
}

}  // namespace
