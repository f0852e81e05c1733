/*
 * Moves each landmark between armed (announced 0) and waiting (announced 1) as positions come in.
 * CheckLandmarks reads the clock once, hands waiting landmarks to CheckRearm and gives the first
 * armed one around the position to HandlePass, which counts the pass and has ComposeMessage build
 * the text. Landmarks are changed in place in the document; a change of pass state sets both the
 * document's modified flag and passStateChanged_, which the caller collects for the landmark file.
 */
#include "alarms/LandmarkAlarms.h"

#include <algorithm>
#include <charconv>

#include "settings/Settings.h"

namespace {

constexpr uint8_t kRearmNever = 255;
constexpr uint8_t kRearmDefault = 10;  // what 0 stands for

// Announcement types (the landmark's type byte).
constexpr uint8_t kTypeTextOnly = 1;
constexpr uint8_t kTypeTextAndInterval = 2;
constexpr uint8_t kTypeTextAndCount = 3;
constexpr uint8_t kTypeTextAndSetTime = 4;
constexpr uint8_t kTypeSoundFile = 5;
constexpr uint8_t kTypeOpenJpeg = 6;
constexpr uint8_t kTypeOpenAny = 8;

void AppendNumber(std::u16string& out, uint64_t value) {
  char digits[24];
  // The largest 64-bit value has 20 digits, so the conversion always fits. No terminating zero is
  // written: result.ptr marks the end.
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  for (const char* p = digits; p != result.ptr; ++p) out += static_cast<char16_t>(*p);
}

std::u16string PassNumberPart(uint16_t passCount) {
  std::u16string part;
  AppendNumber(part, passCount);
  part += u"回目です ";
  return part;
}

}  // namespace

LandmarkAlarms::LandmarkAlarms(CMyKurevoDoc& document, const Clock& clock,
                               const SettingsStore& settings, ShellOpener& shell)
    : document(document), clock(clock), settings(settings), shell(shell) {}

bool LandmarkAlarms::Contains(const Landmark& landmark, double latitude, double longitude) {
  // range is half the side of the square, in the unit of the coordinates: latitude 100 with range
  // 5 accepts 95 to 105. A NaN coordinate fails the comparisons and counts as outside.
  return latitude >= landmark.latitude - landmark.range &&
         latitude <= landmark.latitude + landmark.range &&
         longitude >= landmark.longitude - landmark.range &&
         longitude <= landmark.longitude + landmark.range;
}

bool LandmarkAlarms::CheckLandmarks(double latitude, double longitude, std::u16string& message,
                                    bool noSecondMessage) {
  message.clear();
  const CalendarTime now = clock.Now();
  // Keeps the loop within kLandmarkSlots even if the document's count is larger; a negative count
  // checks nothing.
  const int32_t count = std::min(document.landmarkCount, kLandmarkSlots);
  for (int32_t slot = 0; slot < count; ++slot) {
    Landmark& landmark = document.landmarks[static_cast<size_t>(slot)];
    // A landmark re-armed here is not tested against the position in the same call, so it can be
    // passed at the next check at the earliest. Where squares overlap, the lowest armed slot wins.
    if (landmark.announced == 1) {
      CheckRearm(landmark, now);
    } else if (landmark.announced == 0 && Contains(landmark, latitude, longitude)) {
      // At most one pass per call: the landmarks after it wait for the next position.
      return HandlePass(landmark, now, message, noSecondMessage);
    }
  }
  return false;
}

void LandmarkAlarms::CheckRearm(Landmark& landmark, CalendarTime now) {
  if (landmark.rearmMinutes == kRearmNever) return;
  // The default is written back into the landmark, so it counts as a change to be saved even
  // though nothing was re-armed.
  if (landmark.rearmMinutes == 0) {
    landmark.rearmMinutes = kRearmDefault;
    document.SetModifiedFlag();
    passStateChanged_ = true;
  }
  // The minutes component of the elapsed time (0..59), not the total minutes: a waiting
  // time of 59 or more never runs out, and a check missed in the minutes after the waiting
  // time waits for the next hour's.
  const uint32_t minutes = (ElapsedSeconds(landmark.lastPass, now) / 60) % 60;
  // Strictly greater: with 10 waiting minutes, 659 seconds give 10 and the landmark stays waiting,
  // while 660 seconds give 11 and re-arm it.
  if (minutes > landmark.rearmMinutes) {
    landmark.announced = 0;
    document.SetModifiedFlag();
    passStateChanged_ = true;
  }
}

bool LandmarkAlarms::HandlePass(Landmark& landmark, CalendarTime now, std::u16string& message,
                                bool noSecondMessage) {
  ++landmark.passCount;  // 16-bit, wraps
  document.AppendPassLog(landmark, now);

  const std::u16string spoken = SpokenPart(landmark.text);
  const std::u16string file = FileReference(landmark.text);
  // Has to stand between the new passCount and the new lastPass: the text names the number of this
  // pass but measures the time from the one before. Setting lastPass earlier would make that time
  // zero.
  message = ComposeMessage(landmark, now, document.setTime, noSecondMessage);

  if (landmark.type == kTypeSoundFile) {
    // Without a file reference this leaves "|" alone, which SpeechWorker answers with the lead
    // sound only.
    message = u"|" + file;
  } else if (landmark.type >= kTypeOpenJpeg && landmark.type <= kTypeOpenAny) {
    // The file-execution switch is read at this moment: it may change from the menu.
    if (ReadInt(settings, setting::kSetaExec) == 1 && !file.empty()) shell.Open(file);
  }

  landmark.announced = 1;
  landmark.lastPass = now;
  document.SetModifiedFlag();
  passStateChanged_ = true;
  // The pass is counted, logged and marked even when this is false. message then still holds the
  // bare "。", so the caller has to go by the result and not by whether message is empty.
  return !spoken.empty() || landmark.type == kTypeSoundFile;
}

std::u16string LandmarkAlarms::ComposeMessage(const Landmark& landmark, CalendarTime now,
                                              const SetTime& setTime, bool noSecondMessage) {
  std::u16string message = SpokenPart(landmark.text) + u"。";
  if (noSecondMessage || landmark.passCount == 1 || landmark.type == kTypeTextOnly) {
    return message;
  }
  // Type 2 gets the time since the last visit, type 3 the pass number, type 4 neither, and the
  // other types that come this far get both.
  const bool passNumber =
      landmark.type != kTypeTextAndInterval && landmark.type != kTypeTextAndSetTime;
  const bool previousVisit =
      landmark.type != kTypeTextAndCount && landmark.type != kTypeTextAndSetTime;
  if (passNumber) message += PassNumberPart(landmark.passCount);
  if (previousVisit) message += PreviousVisitPart(landmark.lastPass, now);
  message += setTime.AnnouncementPart(now);  // empty while the set time is off
  return message;
}

std::u16string LandmarkAlarms::PreviousVisitPart(CalendarTime lastPass, CalendarTime now) {
  std::u16string part = u"前回訪れてから";
  // An elapsed time of 93570 seconds becomes 93600: 1 day, 26 - 24 = 2 hours and 1560 - 1560 = 0
  // minutes, spoken as "1にちと2時間". Parts that are zero are left out, so below 30 seconds no number
  // is spoken at all.
  const uint32_t s = ElapsedSeconds(lastPass, now) + 30;  // to the nearest minute
  const uint32_t days = s / 86400;
  const uint32_t hours = s / 3600 - 24 * days;
  const uint32_t minutes = s / 60 - 60 * (s / 3600);
  if (days > 0) {
    AppendNumber(part, days);
    part += days == 1 ? u"にち" : u"日";
    if (hours != 0 || minutes != 0) part += u"と";
  }
  if (hours > 0) {
    AppendNumber(part, hours);
    part += u"時間";
  }
  if (minutes > 0) {
    AppendNumber(part, minutes);
    part += u"分";
  }
  part += u"経過しています";
  return part;
}
