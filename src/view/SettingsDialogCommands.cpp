/*
 * Registers three menu commands in the constructor and runs their dialogs against the view's
 * document, cursor and settings. Each handler captures this, and each state callback reads the
 * view afresh when called, so menu text and enabling follow the current track and receiver.
 * Cutting the track goes through one routine, reached from the menu with the cursor's range or
 * from the track information dialog with a range handed over by it. Both ways in require that no
 * receiver is present.
 */
#include "view/SettingsDialogCommands.h"

#include "base/CommandIds.h"
#include "base/Text.h"
#include "data/LandmarkExchange.h"
#include "data/TrackStatistics.h"
#include "dialogs/GeneralSettingsDialog.h"
#include "dialogs/TrackInfoDialog.h"
#include "dialogs/TrackRangeDialog.h"
#include "view/CMyKurevoView.h"
#include "view/ViewTimers.h"

namespace {

// The cursor value is one past the last point shown, so points 0 to 119 of 300 read "範囲0-120/300".
std::u16string RangeMenuText(int32_t start, int32_t cursor, int32_t count) {
  return u"範囲" + FormatInt(start) + u"-" + FormatInt(cursor) + u"/" + FormatInt(count);
}

}  // namespace

SettingsDialogCommands::SettingsDialogCommands(CMyKurevoView& view, CommandTable& table,
                                               SettingsStore& settings, Ui& ui, DialogHost& dialogs,
                                               SoundPlayer& sound, DeviceFolders folders)
    : view_(view),
      settings_(settings),
      ui_(ui),
      dialogs_(dialogs),
      sound_(sound),
      folders_(std::move(folders)) {
  table.Add(
      command::kTrackRange, [this] { TrackRange(); },
      [this](CommandState& state) {
        // The range can be cut only while no recording changes the track.
        const int32_t count = view_.document().track.trackCount;
        state.enabled = view_.receiver == nullptr && count != 0;
        state.text = state.enabled
                         ? RangeMenuText(view_.cursor.trackStart, view_.cursor.trackCursor, count)
                         : u"範囲無効";
      });
  table.Add(command::kGeneralSettings, [this] { GeneralSettings(); });
  table.Add(
      command::kTrackInfo, [this] { TrackInfo(); },
      [this](CommandState& state) { state.enabled = view_.document().track.trackCount != 0; });
}

void SettingsDialogCommands::TrackRange() {
  TrackRangeFrom(view_.cursor.trackStart, view_.cursor.trackCursor);
}

// start and end only seed the dialog; the range that counts is the one in the outcome of ApplyTo.
// Cancelling or an invalid range returns before the journal call, leaving the cursor as it was.
void SettingsDialogCommands::TrackRangeFrom(int32_t start, int32_t end) {
  TrackStore& track = view_.document().track;
  TrackCursor& cursor = view_.cursor;
  TrackRangeDialog dialog(start, end, track.trackCount);
  if (!dialogs_.Run(dialog)) return;
  const TrackRangeDialog::Outcome outcome = dialog.ApplyTo(track);
  if (!outcome.valid) {
    ui_.MessageBox(TrackRangeDialog::kInvalidRangeMessage, kMessageCaption, MessageButtons::Ok,
                   MessageIcon::None);
    return;
  }
  view_.document().JournalTrackChanged();
  cursor.trackStart = outcome.start;
  cursor.trackCursor = outcome.end;
  view_.Refresh(true);
}

void SettingsDialogCommands::GeneralSettings() {
  GeneralSettingsDialog dialog(settings_, sound_, folders_);
  dialog.Open();
  dialogs_.Run(dialog);  // what follows runs whatever the result
  // Comes before the timer and catalogue steps, which take their period and folder from the view.
  view_.LoadViewSettings();
  // The track timer runs again with the period the dialog may have changed.
  if (view_.receiver) ui_.SetTimer(view_timer::kTrack, view_.TrackPeriodMs());
  view_.map.catalogue.SetFolder(view_.map.mapFolder);
}

void SettingsDialogCommands::TrackInfo() {
  // A copy: the recorder may add points while the dialog is open.
  const TrackLine line = TrackLineOf(view_.document().track);
  const std::vector<TrackPoint> points(line.points.begin(), line.points.end());
  const std::vector<size_t> starts = line.segmentStarts;
  TrackInfoDialog dialog(points, starts, settings_, view_.clock());
  dialog.rangeDialogAvailable = view_.receiver == nullptr;
  // count is the size of the copied points, captured by value. With 50 points, index 49 sets the
  // mark, while 50 or no index clears it.
  dialog.onPointer = [this, count = points.size()](std::optional<size_t> index) {
    view_.markedTrackPoint = index && *index < count
                                 ? std::optional<int32_t>(static_cast<int32_t>(*index))
                                 : std::nullopt;
    view_.Refresh(false);
  };
  const bool handed = dialogs_.Run(dialog) && dialog.rangeHanded;
  // The mark lasts only as long as the dialog, so it is gone before a range dialog opens.
  view_.markedTrackPoint.reset();
  view_.Refresh(false);
  // The receiver is tested again because rangeDialogAvailable was set before the dialog ran.
  if (handed && view_.receiver == nullptr) TrackRangeFrom(dialog.rangeStart, dialog.rangeEnd);
}
