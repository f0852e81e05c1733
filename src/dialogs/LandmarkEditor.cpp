/*
 * Edits the landmark table: lists its first count_ slots, loads one into a working copy, and
 * stores that copy on registering. A value can stand in three places: the slot, the working
 * members and the controls. LoadRow and ShowData carry values towards the controls, ReadControls
 * and TakeControlsQuietly bring typed ones back, and OnRegister writes the working copy into a
 * slot. Open comes first and chooses between editing existing rows and adding one new landmark,
 * plain or copied from a template. Positions are held in WGS arcseconds and converted where the
 * Tokyo datum is shown or typed.
 */
#include "dialogs/LandmarkEditor.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "alarms/ShellOpener.h"
#include "alarms/SoundPlayer.h"
#include "alarms/SpeechWorker.h"
#include "alarms/VoiceRecorder.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "base/Ui.h"
#include "data/LandmarkExchange.h"
#include "data/PassLog.h"
#include "dialogs/DetailSettingsDialog.h"
#include "dialogs/DialogHost.h"
#include "dialogs/FieldNumbers.h"
#include "dialogs/FileBrowserDialog.h"
#include "geo/Angles.h"
#include "geo/Coordinates.h"
#include "geo/Datum.h"
#include "geo/Geodesic.h"

namespace {

constexpr char16_t kTableFull[] = u"120個以上は登録できません";
constexpr char16_t kNameMissing[] = u"名前を指定してください";
constexpr char16_t kFileMissing[] = u"ファイルが見つかりません。ファイル指定を解除します。";
constexpr char16_t kFileMissingMark[] = u" ★ファイルがありません";
constexpr char16_t kRecordQuestion[] = u"録音しますか？";
constexpr char16_t kRecordNameRefused[] = u"この名前では録音できません。";
constexpr char16_t kLeaveQuestion[] = u"登録しないで終了します。";
constexpr char16_t kRegisterEditsQuestion[] = u" の変更を登録しますか";
constexpr char16_t kSoundFolder[] = u"\\My Documents\\Kurevo\\";

bool StartsWith(const std::u16string& text, std::u16string_view prefix) {
  // compare clips the count to the text's length, so a text shorter than the prefix is simply
  // unequal and needs no check of its own.
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::u16string& text, std::u16string_view suffix) {
  // The length is tested first because the subtraction below is unsigned and would wrap for a text
  // shorter than the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return text;
}

std::u16string Dms(double arcsec) {
  int32_t degrees = 0, minutes = 0;
  double seconds = 0;
  // The three parts come back through the references: 127800 arcseconds are 35 degrees, 30 minutes
  // and 0 seconds.
  SplitDms(arcsec, degrees, minutes, seconds);
  return FormatInt(degrees) + u":" + FormatInt(minutes) + u":" + FormatFixed(seconds, 5, 3);
}

// A name that makes the recording's file name leave the sound folder, or that no file name
// can hold.
bool IsRecordableName(const std::u16string& name) {
  for (char16_t c : name) {
    if (c == u'/' || c == u'\\' || c == u'\0') return false;
  }
  return true;
}

}  // namespace

// The count is clamped to the number of slots, because the table loops and row checks rely on
// count_ to stay inside the table.
LandmarkEditor::LandmarkEditor(LandmarkSlots& table, int32_t count,
                               const LandmarkEditorServices& services)
    : table_(table), count_(std::clamp(count, 0, kLandmarkSlots)), services_(services) {
  controls.latitudeLabel = u"緯度";
  controls.longitudeLabel = u"経度";
}

std::u16string LandmarkEditor::RowText(int32_t index, const Landmark& landmark) {
  std::u16string row = FormatInt(index + 1, 3, true) + u"." + landmark.name;
  // Without a pass there is no time to show, so the row ends before lastPass is converted.
  if (landmark.passCount == 0) return row + u" ";
  const std::tm t = LocalBrokenDown(landmark.lastPass);
  // tm_mon counts from 0, so January is 0 in the structure and month 1 in the row.
  return row + u"：" + FormatInt(landmark.passCount) + u"回" + FormatInt(t.tm_mon + 1, 2, true) +
         u"/" + FormatInt(t.tm_mday, 2, true) + u" " + FormatInt(t.tm_hour, 2, true) + u":" +
         FormatInt(t.tm_min, 2, true) + u":" + FormatInt(t.tm_sec, 2, true);
}

std::u16string LandmarkEditor::LatitudeLabel(double value) { return u"緯度 " + Dms(value); }

std::u16string LandmarkEditor::LongitudeLabel(double value) { return u"経度 " + Dms(value); }

void LandmarkEditor::Open() {
  // These bytes have no control in the editor itself, so they are reset before a row or the
  // template may replace them; a plain new landmark keeps these defaults.
  displayBits = landmark_display::kDefault;
  logMode = 0;
  type = 0;
  rearmMinutes = 0;
  reserved = 0;
  FillList();
  if (editMode) {
    controls.registerText = u"変更";
    ShowData();
    // FillList has just cleared the selection, so the initial row is set after it. An index
    // outside the list leaves the editor open with nothing selected.
    if (initialRow >= 0 && initialRow < count_) {
      controls.selectedRow = initialRow;
      LoadRow(initialRow);
    }
    return;
  }
  // A new landmark has no row to delete; OnDelete tests this same flag.
  controls.deleteEnabled = false;
  if (copyMode) {
    // The settings are copied but not the pass history: OnRegister starts the new slot with a
    // count of 0.
    range = templateLandmark.range;
    visible = templateLandmark.visible;
    text = templateLandmark.text;
    longitude = templateLandmark.longitude;
    latitude = templateLandmark.latitude;
    logMode = templateLandmark.logMode;
    type = templateLandmark.type;
    rearmMinutes = templateLandmark.rearmMinutes;
    displayBits = templateLandmark.displayBits;
    reserved = templateLandmark.reserved;
    name = u"コピー～" + templateLandmark.name;
  } else {
    // Latitude and longitude are not set here, so the values already in the members are used. With
    // 4 landmarks in the table the proposed name is "目印5".
    range = 1.2;
    visible = 1;
    name = u"目印" + FormatInt(count_ + 1);
  }
  RefreshLabels();
}

void LandmarkEditor::FillList() {
  controls.rows.clear();
  for (int32_t i = 0; i < count_; ++i) {
    std::u16string row = RowText(i, table_[i]);
    // rows keeps the table's order whatever the sorting, so a row number is also a slot number;
    // only controls.order is rearranged.
    if (hasHere) row += DistanceColumn(hereLatitude, hereLongitude, table_[i]);
    controls.rows.push_back(std::move(row));
  }
  // Refilling drops the selection. Code that wants a row selected has to set it afterwards, as
  // Open and OnSelectionChanged do.
  controls.selectedRow = -1;
  SortList();
}

void LandmarkEditor::SortList() {
  controls.order.clear();
  for (int32_t i = 0; i < count_; ++i) controls.order.push_back(i);
  if (!controls.sortByDistance || !hasHere) return;
  std::vector<double> metres;
  for (int32_t i = 0; i < count_; ++i) {
    metres.push_back(
        GeodesicInverse(hereLatitude, hereLongitude, table_[i].latitude, table_[i].longitude)
            .metres);
  }
  // Slot numbers are sorted, not landmarks: distances of 500, 20 and 90 metres give the order 1,
  // 2, 0. Equal distances keep the table's order.
  std::stable_sort(controls.order.begin(), controls.order.end(),
                   [&metres](int a, int b) { return metres[a] < metres[b]; });
}

void LandmarkEditor::OnSortByDistance(bool sorted) {
  // Without a present position there is nothing to measure from, so the tick does not stay set.
  controls.sortByDistance = sorted && hasHere;
  SortList();
}

std::u16string LandmarkEditor::DistanceColumn(double fromLatitude, double fromLongitude,
                                              const Landmark& landmark) {
  const GeodesicLeg leg =
      GeodesicInverse(fromLatitude, fromLongitude, landmark.latitude, landmark.longitude);
  // Where one stands there is no direction to give.
  if (leg.metres < 0.5) return u"  " + DistanceText(leg.metres);
  double bearing = std::round(leg.bearingDeg);
  // Rounding can reach the full circle: 359.6 becomes 360 and is shown as 0.
  if (bearing >= 360.0) bearing -= 360.0;
  return u"  " + DistanceText(leg.metres) + u" " + FormatFixed(bearing, 0, 0) + u"°";
}

void LandmarkEditor::ShowData() {
  controls.name = name;
  controls.text = text;
  controls.visible = visible != 0;
  controls.range = FormatFieldDouble(range);
}

bool LandmarkEditor::ReadControls() {
  // The range is parsed before anything is assigned, so a refused number leaves the working
  // members as they were.
  std::optional<double> typedRange = ParseFieldDouble(controls.range);
  if (!typedRange) {
    Refuse(kEnterNumberMessage, Controls::Field::Range);
    return false;
  }
  name = controls.name;
  text = controls.text;
  visible = controls.visible ? 1 : 0;
  range = *typedRange;
  return true;
}

void LandmarkEditor::Refuse(const char16_t* message, Controls::Field field) {
  services_.ui.MessageBox(message, kMessageCaption, MessageButtons::Ok, MessageIcon::Warning);
  controls.focus = field;
}

void LandmarkEditor::RefreshLabels() {
  // The members stay in WGS and only these local copies are converted, so switching the tick back
  // and forth adds no rounding error to the position.
  double shownLatitude = latitude, shownLongitude = longitude;
  if (controls.tokyo) {
    double height = 0;
    // Longitude goes before latitude here, the other way round from GeodesicInverse and
    // FormatPosition.
    WgsToTokyo(longitude, latitude, 0.0, shownLongitude, shownLatitude, height);
  }
  latitudeLabel = LatitudeLabel(shownLatitude);
  longitudeLabel = LongitudeLabel(shownLongitude);
  controls.latitudeLabel = latitudeLabel;
  controls.longitudeLabel = longitudeLabel;
  if (ShowsCoordinate()) {
    controls.coordinate = FormatPosition(CoordinateFormatFromInt(coordinateFormat), shownLatitude,
                                         shownLongitude, jprSystem, controls.tokyo);
  }
  // This overwrites name, text, visibility and range in the controls with the members, so typed
  // values that must survive have to be taken before RefreshLabels runs.
  ShowData();
}

void LandmarkEditor::OnCoordinateEntered() {
  if (!ShowsCoordinate()) return;
  const ParsedPosition parsed = ParsePosition(CoordinateFormatFromInt(coordinateFormat),
                                              controls.coordinate, jprSystem, controls.tokyo);
  if (!parsed.ok) {
    Refuse(parsed.message.c_str(), Controls::Field::Coordinate);
    return;
  }
  // Without this, RefreshLabels below would put the older values back over what was typed in the
  // other fields. The quiet form is used so that an unfinished range does not stop the position
  // from being taken.
  TakeControlsQuietly();
  // The parser gives degrees and the members hold arcseconds: 35.5 degrees become 127800.
  latitude = parsed.latitudeDeg * 3600.0;
  longitude = parsed.longitudeDeg * 3600.0;
  if (controls.tokyo) {
    double height = 0.0;
    // The typed position is in the datum shown, so it goes back to WGS before RefreshLabels
    // converts it for display again.
    TokyoToWgs(longitude, latitude, 0.0, longitude, latitude, height);
  }
  RefreshLabels();
}

void LandmarkEditor::LoadRow(int row) {
  // The row is not checked here; callers pass one from 0 to count_ - 1.
  const Landmark& landmark = table_[static_cast<size_t>(row)];
  visible = landmark.visible;
  range = landmark.range;
  text = landmark.text;
  name = landmark.name;
  latitude = landmark.latitude;
  longitude = landmark.longitude;
  logMode = landmark.logMode;
  type = landmark.type;
  rearmMinutes = landmark.rearmMinutes;
  displayBits = landmark.displayBits;
  reserved = landmark.reserved;
  RefreshLabels();
}

void LandmarkEditor::TakeControlsQuietly() {
  name = controls.name;
  text = controls.text;
  visible = controls.visible ? 1 : 0;
  // Unlike ReadControls, this gives no message: an unreadable range keeps the last good one while
  // the other fields are still taken.
  if (std::optional<double> typedRange = ParseFieldDouble(controls.range)) range = *typedRange;
}

bool LandmarkEditor::RowEdited(int row) const {
  const Landmark& slot = table_[static_cast<size_t>(row)];
  // Ranges as the field shows them: a range read back from its text need not be the same
  // double.
  const std::u16string slotRange = FormatFieldDouble(slot.range);
  // The palette that the empty text field offered on its focus is no edit of the user's.
  const auto textEdited = [&](const std::u16string& shown) {
    if (shown == slot.text) return false;
    // For a slot that has a text, every difference is an edit. For an empty one the palette is
    // excused after either the stored name or the name now typed.
    return !slot.text.empty() ||
           (shown != slot.name + kWordPalette && shown != controls.name + kWordPalette);
  };
  // Both sides are compared with the slot: the controls hold typing not yet taken, while the
  // members hold changes made by buttons, such as an arrow or the details dialog.
  return controls.name != slot.name || textEdited(controls.text) ||
         controls.visible != (slot.visible != 0) || controls.range != slotRange ||
         name != slot.name || textEdited(text) || visible != slot.visible ||
         FormatFieldDouble(range) != slotRange || latitude != slot.latitude ||
         longitude != slot.longitude || logMode != slot.logMode || type != slot.type ||
         rearmMinutes != slot.rearmMinutes || displayBits != slot.displayBits ||
         reserved != slot.reserved;
}

void LandmarkEditor::OnSelectionChanged(int row) {
  const int newRow = row >= 0 && row < count_ ? row : -1;
  const int oldRow = controls.selectedRow;
  // Leaving a row would load the next one over its edits (a recording among them).
  if (editMode && oldRow >= 0 && oldRow < count_ && newRow != oldRow && RowEdited(oldRow)) {
    const std::u16string question =
        table_[static_cast<size_t>(oldRow)].name + kRegisterEditsQuestion;
    switch (services_.ui.MessageBox(question, kMessageCaption, MessageButtons::YesNoCancel,
                                    MessageIcon::Question)) {
      case MessageResult::Yes:
        // OnRegister stores into controls.selectedRow, which must therefore still be the old row
        // at this point. If it refuses, that row stays selected with its edits; if it succeeds,
        // FillList has cleared the selection and the new row is set below.
        if (!OnRegister()) return;
        break;
      case MessageResult::No:
        break;
      default:
        // Any answer but Yes or No abandons the change of row and keeps the edits.
        return;
    }
  }
  controls.selectedRow = newRow;
  if (controls.selectedRow >= 0) LoadRow(controls.selectedRow);
}

void LandmarkEditor::OnArrow(Arrow arrow) {
  switch (arrow) {
    case Arrow::Right:
      longitude += kArrowStepArcsec;
      break;
    case Arrow::Left:
      longitude -= kArrowStepArcsec;
      break;
    case Arrow::Up:
      latitude += kArrowStepArcsec;
      break;
    case Arrow::Down:
      latitude -= kArrowStepArcsec;
      break;
  }
  RefreshLabels();
}

void LandmarkEditor::OnTokyoClicked(bool ticked) {
  controls.tokyo = ticked;
  RefreshLabels();
}

void LandmarkEditor::CheckFile() {
  // Only types above 4 make use of the file reference, as in OnPlay, so the others need no file.
  if (type <= 4) return;
  const std::u16string reference = FileReference(text);
  // A web address cannot be looked up among the files, so it passes without a test.
  if (StartsWith(reference, u"http")) return;
  if (!reference.empty() && FileExists(services_.folders.Translate(reference))) return;
  services_.ui.MessageBox(kFileMissing, kMessageCaption, MessageButtons::Ok, MessageIcon::Warning);
  // Type 0 makes a later check return at once, so registering again does not append a second mark
  // while the type stays 0.
  type = 0;
  text += kFileMissingMark;
}

bool LandmarkEditor::OnRegister() {
  if (!ReadControls()) return false;
  // A landmark without a positive range can never be tapped or passed: as unusable as a
  // range that is no number.
  if (!(range > 0.0)) {
    Refuse(kEnterNumberMessage, Controls::Field::Range);
    return false;
  }
  if (!editMode) {
    // count_ is also the index of the first free slot, so this test has to come before the slot is
    // touched.
    if (count_ >= kLandmarkSlots) {
      services_.ui.MessageBox(kTableFull, kMessageCaption, MessageButtons::Ok,
                              MessageIcon::Warning);
      return false;
    }
    // The check may change type and text, so it runs before they are copied into the slot.
    CheckFile();
    Landmark& slot = table_[static_cast<size_t>(count_)];
    slot.latitude = latitude;
    slot.longitude = longitude;
    slot.visible = static_cast<uint8_t>(visible);
    slot.range = range;
    // The slot can still hold the remains of a deleted landmark, as OnDelete leaves the last one
    // in place, so the history and spare are reset along with the edited values.
    slot.passCount = 0;
    slot.announced = 0;
    slot.lastPass = kNeverPassed;
    slot.name = name;
    slot.logMode = logMode;
    slot.text = text;
    slot.type = type;
    slot.rearmMinutes = rearmMinutes;
    slot.displayBits = displayBits;
    slot.reserved = reserved;
    slot.spare.clear();
    ++count_;
    Close(kResultOk);
    return true;
  }
  const int row = controls.selectedRow;
  // With no row selected there is nothing to store, and this counts as success so that the caller
  // can go on.
  if (row < 0 || row >= count_) return true;
  if (name.empty()) {
    Refuse(kNameMissing, Controls::Field::Name);
    return false;
  }
  if (StartsWith(text, u"http://")) type = 7;
  CheckFile();
  Landmark& slot = table_[static_cast<size_t>(row)];
  // passCount, announced and lastPass are not written, so editing a landmark keeps its pass
  // history.
  slot.latitude = latitude;
  slot.longitude = longitude;
  slot.visible = static_cast<uint8_t>(visible);
  slot.range = range;
  slot.text = text;
  slot.name = name;
  slot.logMode = logMode;
  slot.type = type;
  slot.rearmMinutes = rearmMinutes;
  slot.displayBits = displayBits;
  slot.reserved = reserved;
  // The row text contains the name and perhaps the distance, so the list is built anew; this also
  // clears the selection.
  FillList();
  return true;
}

void LandmarkEditor::OnDelete() {
  const int row = controls.selectedRow;
  if (!controls.deleteEnabled || row < 0 || row >= count_) return;
  const std::u16string question = table_[static_cast<size_t>(row)].name + u" を削除しますか";
  if (services_.ui.MessageBoxWithDefault(question, kMessageCaption, MessageButtons::YesNo,
                                         MessageIcon::Question,
                                         MessageResult::No) == MessageResult::No) {
    return;
  }
  // Later landmarks move down one slot: with 5 landmarks and row 2, slots 3 and 4 go to 2 and 3,
  // and count_ becomes 4. Slot 4 keeps its old contents but lies beyond the count.
  for (int32_t i = row; i + 1 < count_; ++i) table_[i] = table_[i + 1];
  --count_;
  FillList();
}

void LandmarkEditor::OnClearHistory() {
  for (int32_t i = 0; i < count_; ++i) {
    // lastPass can stay, since RowText does not look at it when the count is 0.
    table_[i].passCount = 0;
    table_[i].announced = 0;
  }
  Close(kResultHistoryCleared);
}

void LandmarkEditor::OnTextFocus() {
  if (!controls.text.empty()) return;
  // Every field is taken, as the next arrow or "TYO" shows the data again; a range that is no
  // number yet gets no message here (its box would take the focus straight back).
  TakeControlsQuietly();
  // The offered text is the name just taken plus the palette, the very form that RowEdited does
  // not count as an edit for a slot without text.
  text = name + kWordPalette;
  controls.text = text;
}

void LandmarkEditor::OnPlay() {
  if (!ReadControls()) return;
  const std::u16string reference = FileReference(text);
  // The text has two parts, handled apart: the file is opened or played according to the type, and
  // the words are spoken even when there is no file. Types below 5 leave the file alone.
  if (!reference.empty()) {
    if (type > 5) {
      services_.shell.Open(reference);
    } else if (type == 5) {
      services_.sound.Play(reference);
    }
  }
  const std::u16string spoken = SpokenPart(text);
  if (!spoken.empty() && services_.speech) services_.speech->Speak(spoken);
}

void LandmarkEditor::OnFold() {
  FileBrowserDialog browser(services_.ui);
  browser.folder = Utf16FromUtf8(services_.folders.documents);
  // The browser writes the root as an empty folder and adds "/" itself; a folder of "/" would give
  // paths beginning with "//".
  if (browser.folder == u"/") browser.folder.clear();
  browser.pattern = u"/*.*";
  browser.Open();
  if (!services_.dialogs.Run(browser) || browser.resultPath.empty()) return;
  const std::u16string chosen = services_.folders.ToDevicePath(Utf8FromUtf16(browser.resultPath));
  // The words before "|" are kept and the old reference is replaced. The device's form of the path
  // is stored, which CheckFile translates back before looking for the file.
  controls.text = SpokenPart(controls.text) + u"|" + chosen;
  // Only this copy is lowered for the comparisons: "Song.WAV" gives type 5 but keeps its spelling
  // in the text.
  const std::u16string lower = Lower(chosen);
  if (EndsWith(lower, u".wav")) {
    type = 5;
  } else if (EndsWith(lower, u".jpg")) {
    type = 6;
  } else if (StartsWith(lower, u"http://")) {
    type = 7;
  } else {
    type = 8;
  }
}

void LandmarkEditor::OnRecord() {
  if (!ReadControls()) return;
  if (!IsRecordableName(name)) {
    services_.ui.MessageBox(kRecordNameRefused, kMessageCaption, MessageButtons::Ok,
                            MessageIcon::Warning);
    return;
  }
  if (services_.ui.MessageBox(kRecordQuestion, kMessageCaption, MessageButtons::YesNo,
                              MessageIcon::Question) != MessageResult::Yes) {
    return;
  }
  MakeDirectories(services_.folders.documents + "/" + kLogFolderName);
  const std::u16string soundFile = kSoundFolder + name + u".wav";
  // A landmark named "Home" gets the reference "\My Documents\Kurevo\Home.wav", with any earlier
  // reference dropped. Text and type change in the working copy only; the slot receives them on
  // registering.
  text = SpokenPart(text) + u"|" + soundFile;
  type = 5;
  ShowData();
  services_.recorder.Record(services_.folders.Translate(soundFile));
}

void LandmarkEditor::OnDetails() {
  DetailSettingsDialog details(services_.ui);
  details.logMode = logMode;
  details.type = type;
  details.rearmMinutes = rearmMinutes;
  details.displayBits = displayBits;
  details.Open();
  if (!services_.dialogs.Run(details)) return;
  // These values also go only into the working copy, where RowEdited finds the difference until
  // OnRegister stores them.
  logMode = static_cast<uint8_t>(details.logMode);
  type = static_cast<uint8_t>(details.type);
  rearmMinutes = details.rearmMinutes;
  displayBits = details.displayBits;
}

void LandmarkEditor::OnOk() {
  if (!editMode) {
    if (services_.ui.MessageBox(kLeaveQuestion, kMessageCaption, MessageButtons::OkCancel,
                                MessageIcon::Question) != MessageResult::Ok) {
      return;
    }
    // Nothing has been written to the table on this path, although the result is the same as after
    // registering; count_ has not grown.
    Close(kResultOk);
    return;
  }
  // Without a selected row there is nowhere to store the fields, so nothing to refuse. The
  // typed name counts too: a register refused for an empty name has emptied the data's.
  const bool named = !name.empty() || !controls.name.empty();
  // A refusal keeps the editor open so that the field can be corrected. When both names are empty,
  // the row is left as stored and the editor closes.
  if (named && controls.selectedRow >= 0 && !OnRegister()) return;
  Close(kResultOk);
}
