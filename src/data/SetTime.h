#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/CalendarTime.h"
#include "base/Clock.h"
#include "base/CommandIds.h"
#include "settings/SettingsStore.h"

// The set time of timed outings: a moment the user marks (now, or a few minutes ahead), so
// that every landmark announcement says how much time remains until it or has passed since
// it. It belongs to the document for the whole run and lives in BASE/TIME... between runs.
//
// UI thread only.
class SetTime {
 public:
  struct AddCommand {
    int id;
    const char16_t* text;
    int32_t seconds;
  };
  // The sub-menu "未来をセット", in its menu order.
  static constexpr std::array<AddCommand, 5> kAddCommands{{
      {command::kAddOneMinute, u"1分を加算", 60},
      {command::kAddFiveMinutes, u"5分を加算", 300},
      {command::kAddTenMinutes, u"10分を加算", 600},
      {command::kAddThirtyMinutes, u"30分を加算", 1800},
      {command::kAddOneHour, u"1時間を加算", 3600},
  }};

  // Off, at 1 January 2002 00:00:00 local time (the settings' defaults).
  SetTime();

  // Reads TIME (1 = on) and the local date and time TIME_S, TIME_M, TIME_H, TIME_DD, TIME_MM,
  // TIME_YY. A date that the local-time conversion cannot make into a calendar time reads as
  // the default date.
  void Load(const SettingsStore& store);
  // Writes TIME, TIME_YY, TIME_MM, TIME_DD, TIME_H, TIME_M, TIME_S (local time).
  void Store(SettingsStore& store) const;

  // "時間差セット": switching on takes the present time; switching off keeps setTime.
  void Toggle(const Clock& clock);
  // Moves setTime later by seconds, only while on; it stops at the last calendar time.
  void Add(int32_t seconds);
  // Handles command::kToggleSetTime and the kAddCommands ids; false for any other id.
  bool OnCommand(int id, const Clock& clock);

  // The text of the toggle item: "時間差セット" while off, the set time as
  // "%d月%d日%d時%d分" (local month, day, hour, minute) while on; checked while on.
  std::u16string ToggleText() const;
  bool ToggleChecked() const { return setTimeActive == 1; }

  // The set time's piece of a pass announcement: empty while off; otherwise a space, then
  // "残り" + time + "です" while now is earlier than setTime, or else
  // "設定時刻から" + time + "経過しました". now is the device clock at the pass.
  std::u16string AnnouncementPart(CalendarTime now) const;
  std::u16string AnnouncementPart(const Clock& clock) const {
    return AnnouncementPart(clock.Now());
  }

  // A span of seconds as "%d時間" (total hours), "%d分", "%d秒", each left out when 0.
  static std::u16string DurationText(uint32_t seconds);

  CalendarTime setTime;       // whole seconds, as TrackPoint::time
  uint8_t setTimeActive = 0;  // 1 while switched on
};
