// The view's timers: the periodic work while the receiver runs (the one-second sampling
// cycle and the track recording with its power step), the scroll restore and the pen stroke.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "settings/Settings.h"
#include "view/CMyKurevoView.h"
#include "view/ViewTimers.h"

namespace {

// Minutes until the restart after an automatic power-off, by POWER/ON. Values the settings
// dialog cannot give (a hand-edited store) mean no restart.
int32_t RestartDelayMinutes(int32_t restartIndex) {
  static constexpr int32_t kMinutes[] = {0, 1, 2, 3, 4, 5, 10, 20, 30, 60};
  if (restartIndex < 0 || restartIndex > 9) return 0;
  return kMinutes[restartIndex];
}

}  // namespace

void CMyKurevoView::OnTimer(int id) {
  switch (id) {
    case view_timer::kStatus:
      // The status panels show the receiver's values as they change; the map redraws with
      // the sampling cycle.
      if (!map.mapMode) Refresh(false);
      break;
    case view_timer::kTrack:
      TrackTick();
      break;
    case view_timer::kSample:
      SampleTick();
      break;
    case view_timer::kScroll:
      OnScrollTimer();
      break;
    case view_timer::kStroke:
      OnStrokeTimer();
      break;
    default:
      break;
  }
}

void CMyKurevoView::OnScrollTimer() {
  ui_.KillTimer(view_timer::kScroll);
  keyRedrawArmed_ = false;
  if (run.scrollRestorePending) {
    run.scrollRestorePending = false;
    int32_t x = 0, y = 0;
    UnpackScrollPosition(ReadInt(settings_, setting::kLastScroll), x, y);
    ScrollTo(Point{x, y});
  }
  Refresh(false);
}

void CMyKurevoView::SampleTick() {
  // Stopped while the tick runs, so ticks never pile up behind a slow one (or a message box
  // of the automatic map choice).
  ui_.KillTimer(view_timer::kSample);
  // What a full disk or a lost folder kept from its file is tried again once a second.
  document_.RetryFailedWrites();
  FixSnapshot fix;
  if (map.mapSurface.IsValid() && TakeFix(fix)) {
    std::u16string message;
    const bool announce =
        alarms_.CheckLandmarks(fix.latitude, fix.longitude, message, options.noSecondMessage != 0);
    // Pass counts, times and re-arming go to the landmark file at once (replaced atomically),
    // so a kill or a power cut after a pass loses none. A failed write is told once and
    // leaves the table marked changed, for the next tick or the close to try again.
    if (alarms_.TakePassStateChanged() && !document_.WriteLandmarkFile(document_.landmarkCount)) {
      document_.SetModifiedFlag();
    }
    if (announce) {
      TrackPoint point;
      point.time = fix.time;
      point.latitude = fix.latitude;
      point.longitude = fix.longitude;
      point.altitude = fix.altitude;
      const int32_t slot = document_.track.NextSlot();
      document_.track.AppendPoint(point, true);
      // On disk before anyone is told of it.
      if (document_.JournalPointStored(slot)) events_.PointStored(slot);
      cursor.trackStart = 0;
      cursor.trackCursor = document_.track.trackCount;
      if (!switches.soundOff) {
        speechWorker.Speak(message);
        events_.Announced(message);
      }
    }
    int32_t x = 0, y = 0;
    if (map.Geo().PositionToPixel(fix.latitude, fix.longitude, x, y)) {
      // No lower bound: a position left of or above the map is followed too.
      if (x < map.documentExtent.width && y < map.documentExtent.height) {
        ++run.followCounter;
        if (run.followCounter >= 10) {
          // CenterOn, whose frame the redraw below would draw again at once.
          ScrollToCentre(x, y);
          run.followCounter = 0;
        }
      }
      Refresh(false);
    }
    if (options.autoChooseMap != 0) ChooseMapAutomatically(fix.latitude, fix.longitude);
  }
  ui_.SetTimer(view_timer::kSample, 1000);
}

void CMyKurevoView::ChooseMapAutomatically(double latitude, double longitude) {
  // A tick while a load waits on its message (the user's own, say): loading another map now
  // would decode the first into the second's surface under the second's calibration. The
  // next tick chooses again.
  if (mapLoading_) return;
  // A dialog about the map shown is open: its answer belongs to that map.
  if (mapChoiceHolds_ > 0) return;
  // The most detailed map holding the position; of two equally detailed ones the first.
  // The count is read for every entry: the scan may add entries meanwhile.
  CatalogEntry best;
  double bestResolution = 0.0;
  bool found = false;
  CatalogEntry entry;
  for (int32_t i = 0; i < map.catalogue.count(); ++i) {
    if (!map.catalogue.CopyEntry(i, entry)) break;  // a rescan began
    if (entry.Contains(latitude, longitude) && bestResolution < entry.resolution) {
      best = entry;
      bestResolution = entry.resolution;
      found = true;
    }
  }
  if (!found) return;
  const std::u16string path = best.Path();
  if (path == map.mapPath) return;  // shown already
  map.mapPath = path;
  events_.MapChosen(map.mapPath);
  // A map that cannot be loaded stays named, so the next tick finds it equal and does not
  // try again.
  LoadMapBitmap([this, path] {
    WriteText(settings_, setting::kBmpLast, path);
    Refresh(true);
  });
}

void CMyKurevoView::TrackTick() {
  TrackStore& track = document_.track;
  if (receiver) {
    const int32_t slot = track.NextSlot();
    const int32_t countBefore = track.trackCount;
    const bool stored = track.RecordFix(receiver->state);
    // A full track loses its appended last point even without a fix (3000 -> 2999).
    const bool journalled =
        (!stored && track.trackCount == countBefore) || document_.JournalPointStored(slot);
    if (stored) {
      if (journalled) events_.PointStored(slot);
      cursor.trackStart = 0;
      cursor.trackCursor = track.trackCount;
      Refresh(!map.mapSurface.IsValid());
    }
  }
  PowerStep();
}

bool CMyKurevoView::TakeFix(FixSnapshot& fix) {
  return receiver && receiver->state.TakeSnapshot(fix);
}

void CMyKurevoView::PowerStep() {
  if (options.suspendAllowed == 0) {
    // The machine stays on while the receiver runs, unless its battery is nearly empty.
    const std::optional<uint8_t> battery = power_.BatteryFlag();
    if (battery && *battery != PowerControl::kBatteryCritical) power_.KeepAwake();
    power_.CancelStart();
    return;
  }
  // The machine may switch itself off: the program is to start again a while after.
  const int32_t minutes = RestartDelayMinutes(options.restartIndex);
  const std::optional<uint8_t> battery = power_.BatteryFlag();
  if (!battery) return;
  if (*battery == PowerControl::kBatteryCritical) {
    // Switched off for want of power: it is not to be woken again.
    power_.CancelStart();
    return;
  }
  if (minutes != 0) power_.ScheduleStart(ShiftedCalendarTime(clock_.Now(), int64_t{minutes} * 60));
}
