/*
 * Keeps one marked moment and its on/off flag, moves both between memory and the settings, and
 * words them for a menu item and for announcements. Menu commands enter through OnCommand, which
 * changes the state through Toggle or Add; the text methods only read it. The moment is held as a
 * single calendar time and is split into local date fields only for storing and display.
 */
#include "data/SetTime.h"

#include <charconv>
#include <ctime>
#include <limits>
#include <optional>

#include "settings/Settings.h"

namespace {

// to_chars writes no terminating zero, so the loop ends at result.ptr. The longest int64_t takes
// 20 characters with its sign, so 24 are enough.
void AppendInt(std::u16string& out, int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  for (const char* p = digits; p != result.ptr; ++p) out += static_cast<char16_t>(*p);
}

CalendarTime DefaultTime() {
  using namespace setting;
  return CalendarTimeFromLocal(kBaseTimeYear.intDefault, kBaseTimeMonth.intDefault,
                               kBaseTimeDay.intDefault, kBaseTimeHour.intDefault,
                               kBaseTimeMinute.intDefault, kBaseTimeSecond.intDefault)
      .value_or(0);
}

}  // namespace

SetTime::SetTime() : setTime(DefaultTime()) {}

void SetTime::Load(const SettingsStore& store) {
  using namespace setting;
  // Any stored value other than 1 reads as off, so the flag is 0 or 1 from here on.
  setTimeActive = ReadInt(store, kBaseTime) == 1 ? 1 : 0;
  const int32_t second = ReadInt(store, kBaseTimeSecond);
  const int32_t minute = ReadInt(store, kBaseTimeMinute);
  const int32_t hour = ReadInt(store, kBaseTimeHour);
  const int32_t day = ReadInt(store, kBaseTimeDay);
  const int32_t month = ReadInt(store, kBaseTimeMonth);
  const int32_t year = ReadInt(store, kBaseTimeYear);
  // One unusable field discards the whole stored date, not just that field; the on/off flag read
  // above stays.
  setTime = CalendarTimeFromLocal(year, month, day, hour, minute, second).value_or(DefaultTime());
}

void SetTime::Store(SettingsStore& store) const {
  using namespace setting;
  // std::tm counts years from 1900 and months from 0, while Load expects calendar numbers: January
  // 2002 is tm_year 102 and tm_mon 0, stored as 2002 and 1.
  const std::tm t = LocalBrokenDown(setTime);
  WriteInt(store, kBaseTime, setTimeActive == 1 ? 1 : 0);
  WriteInt(store, kBaseTimeYear, t.tm_year + 1900);
  WriteInt(store, kBaseTimeMonth, t.tm_mon + 1);
  WriteInt(store, kBaseTimeDay, t.tm_mday);
  WriteInt(store, kBaseTimeHour, t.tm_hour);
  WriteInt(store, kBaseTimeMinute, t.tm_min);
  WriteInt(store, kBaseTimeSecond, t.tm_sec);
}

void SetTime::Toggle(const Clock& clock) {
  if (setTimeActive == 1) {
    setTimeActive = 0;
  } else {
    setTimeActive = 1;
    setTime = clock.Now();
  }
}

void SetTime::Add(int32_t seconds) {
  if (setTimeActive != 1) return;
  setTime = ShiftedCalendarTime(setTime, seconds);
}

// An add command counts as handled even while the set time is off, when Add changes nothing.
bool SetTime::OnCommand(int id, const Clock& clock) {
  if (id == command::kToggleSetTime) {
    Toggle(clock);
    return true;
  }
  for (const auto& command : kAddCommands) {
    if (command.id == id) {
      Add(command.seconds);
      return true;
    }
  }
  return false;
}

std::u16string SetTime::ToggleText() const {
  if (setTimeActive != 1) return u"時間差セット";
  const std::tm t = LocalBrokenDown(setTime);
  std::u16string text;
  AppendInt(text, t.tm_mon + 1);
  text += u"月";
  AppendInt(text, t.tm_mday);
  text += u"日";
  AppendInt(text, t.tm_hour);
  text += u"時";
  AppendInt(text, t.tm_min);
  text += u"分";
  return text;
}

std::u16string SetTime::DurationText(uint32_t seconds) {
  std::u16string text;
  // 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds, "1時間2分5秒". Hours are not folded
  // into days, and 0 seconds give an empty text.
  const uint32_t hours = seconds / 3600;
  const uint32_t minutes = (seconds / 60) % 60;
  const uint32_t rest = seconds % 60;
  if (hours > 0) {
    AppendInt(text, hours);
    text += u"時間";
  }
  if (minutes > 0) {
    AppendInt(text, minutes);
    text += u"分";
  }
  if (rest > 0) {
    AppendInt(text, rest);
    text += u"秒";
  }
  return text;
}

std::u16string SetTime::AnnouncementPart(CalendarTime now) const {
  if (setTimeActive != 1) return {};
  std::u16string text = u" ";
  // The exact set moment counts as passed. Both branches hand ElapsedSeconds the earlier time
  // first.
  if (now >= setTime) {
    text += u"設定時刻から";
    text += DurationText(ElapsedSeconds(setTime, now));
    text += u"経過しました";
  } else {
    text += u"残り";
    text += DurationText(ElapsedSeconds(now, setTime));
    text += u"です";
  }
  return text;
}
