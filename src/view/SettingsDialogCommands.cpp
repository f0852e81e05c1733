// The commands of the track range dialog and the general settings dialog.
#include "base/CommandIds.h"
#include "base/Text.h"
#include "data/LandmarkExchange.h"
#include "dialogs/GeneralSettingsDialog.h"
#include "dialogs/TrackRangeDialog.h"
#include "view/CMyKurevoView.h"
#include "view/ViewTimers.h"

namespace {

std::u16string RangeMenuText(int32_t start, int32_t cursor, int32_t count) {
  return u"範囲" + FormatInt(start) + u"-" + FormatInt(cursor) + u"/" + FormatInt(count);
}

}  // namespace

void CMyKurevoView::AddTrackRangeCommands() {
  commands_.Add(
      command::kTrackRange,
      [this] {
        TrackStore& track = document_.track;
        TrackRangeDialog dialog(trackStart, trackCursor, track.trackCount);
        if (!dialogs_.Run(dialog)) return;
        const TrackRangeDialog::Outcome outcome = dialog.ApplyTo(track);
        if (!outcome.valid) {
          ui_.MessageBox(TrackRangeDialog::kInvalidRangeMessage, kMessageCaption,
                         MessageButtons::Ok, MessageIcon::None);
          return;
        }
        document_.JournalTrackChanged();
        trackStart = outcome.start;
        trackCursor = outcome.end;
        Refresh(true);
      },
      [this](CommandState& state) {
        // The range can be cut only while no recording changes the track.
        state.enabled = receiver == nullptr && document_.track.trackCount != 0;
        state.text = state.enabled
                         ? RangeMenuText(trackStart, trackCursor, document_.track.trackCount)
                         : u"範囲無効";
      });
}

void CMyKurevoView::AddGeneralSettingsCommands() {
  commands_.Add(command::kGeneralSettings, [this] {
    GeneralSettingsDialog dialog(settings_, sound_, folders_);
    dialog.Open();
    dialogs_.Run(dialog);  // what follows runs whatever the result
    LoadViewSettings();
    // The track timer runs again with the period the dialog may have changed.
    if (receiver) ui_.SetTimer(view_timer::kTrack, TrackPeriodMs());
    catalogue.SetFolder(mapFolder);
  });
}
