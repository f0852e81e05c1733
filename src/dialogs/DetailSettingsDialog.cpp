/*
 * Translates four landmark options into control states and back. Open has to run first: besides
 * filling the controls it remembers the type and log mode it was given, and OnOk falls back on
 * them when a list has no selection. OnOk checks the minutes before writing any item, so a refused
 * OK leaves all four as they were.
 */
#include "dialogs/DetailSettingsDialog.h"

#include "base/Ui.h"
#include "data/Landmark.h"
#include "data/LandmarkExchange.h"
#include "dialogs/FieldNumbers.h"

namespace {

// The data exchange's refusal of a number outside its range.
std::u16string IntegerRangeMessage(int32_t low, int32_t high) {
  return FormatFieldInt(low) + u" から " + FormatFieldInt(high) +
         u" までの整数を入力してください。";
}

}  // namespace

const std::array<const char16_t*, DetailSettingsDialog::kTypeEntries>
    DetailSettingsDialog::kTypeTexts = {u"文章、回数、時間差", u"使わない", u"文章、時間差",
                                        u"文章、回数",         u"文章",     u"音声ファイル名",
                                        u"文章、規定時間差"};
const std::array<const char16_t*, DetailSettingsDialog::kLogModeEntries>
    DetailSettingsDialog::kLogModeTexts = {u"使わない", u"名称別ファイル", u"共通ファイル"};

void DetailSettingsDialog::Open() {
  openedType_ = type;
  openedLogMode_ = logMode;
  controls.logModeSelection = logMode >= 0 && logMode < kLogModeEntries ? logMode : -1;
  // Type 7 is past the last entry and shows as no selection; OnOk then returns 7 from openedType_.
  controls.typeSelection = type >= 0 && type < kTypeEntries ? type : -1;
  if (rearmMinutes == kNeverRearm) {
    // The field keeps the number of the dialog's own member, 0 until set.
    controls.rearm = false;
    controls.minutesEnabled = false;
    controls.minutes = FormatFieldInt(0);
  } else {
    // An unchanged OK therefore returns 10, not 0.
    if (rearmMinutes == 0) rearmMinutes = 10;
    controls.rearm = true;
    controls.minutesEnabled = true;
    controls.minutes = FormatFieldInt(rearmMinutes);
  }
  using namespace landmark_display;
  controls.flag = (displayBits & kFlag) != 0;
  controls.range = (displayBits & kRange) != 0;
  controls.passTime = (displayBits & kPassTime) != 0;
  controls.onlyAnnounced = (displayBits & kOnlyAnnounced) != 0;
  controls.hideName = (displayBits & kHideName) != 0;
}

// Unticking only disables the field; its text stays and is there again when the box is ticked.
void DetailSettingsDialog::OnRearmClicked(bool ticked) {
  controls.rearm = ticked;
  controls.minutesEnabled = ticked;
}

bool DetailSettingsDialog::OnOk() {
  // A disabled field cannot be corrected, so only a ticked box asks for a valid number.
  if (controls.rearm) {
    std::optional<int32_t> minutes = ParseFieldInt(controls.minutes);
    // The limit of 254 keeps 255 free for kNeverRearm and lets the value fit the byte it is cast
    // to.
    if (!minutes || *minutes < 0 || *minutes > kMaxMinutes) {
      ui_.MessageBox(IntegerRangeMessage(0, kMaxMinutes), kMessageCaption, MessageButtons::Ok,
                     MessageIcon::Warning);
      return false;
    }
    rearmMinutes = static_cast<uint8_t>(*minutes);
  } else {
    rearmMinutes = kNeverRearm;
  }
  using namespace landmark_display;
  // The byte is rebuilt from the five ticks alone, so a bit without a tick box comes back as 0.
  displayBits = static_cast<uint8_t>((controls.flag ? kFlag : 0) | (controls.range ? kRange : 0) |
                                     (controls.passTime ? kPassTime : 0) |
                                     (controls.onlyAnnounced ? kOnlyAnnounced : 0) |
                                     (controls.hideName ? kHideName : 0));
  type = controls.typeSelection >= 0 ? controls.typeSelection : openedType_;
  logMode = controls.logModeSelection >= 0 ? controls.logModeSelection : openedLogMode_;
  return true;
}
