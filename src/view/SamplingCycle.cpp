// The periodic work while the receiver runs: the one-second sampling cycle (timer 888) and
// the track recording (timer 777).
#include <algorithm>

#include "settings/Settings.h"
#include "view/CMyKurevoView.h"
#include "view/ViewTimers.h"

void CMyKurevoView::SampleTick() {
  // Stopped while the tick runs, so ticks never pile up behind a slow one (or a message box
  // of the automatic map choice).
  ui_.KillTimer(view_timer::kSample);
  FixSnapshot fix;
  if (mapSurface.IsValid() && TakeFix(fix)) {
    std::u16string message;
    const bool announce =
        alarms_.CheckLandmarks(fix.latitude, fix.longitude, message, noSecondMessage != 0);
    // Pass counts, times and re-arming go to the landmark file at once (replaced atomically),
    // so a kill or a power cut after a pass loses none. A failed write leaves the table
    // marked changed, for the next write or the close to try again.
    if (alarms_.TakePassStateChanged() && !document_.WriteLandmarkFile(document_.landmarkCount)) {
      document_.SetModifiedFlag();
    }
    if (announce) {
      TrackPoint point;
      point.time = fix.time;
      point.latitude = fix.latitude;
      point.longitude = fix.longitude;
      point.altitude = fix.altitude;
      const int32_t slot = std::min(document_.track.trackCount, TrackStore::kCapacity - 1);
      document_.track.AppendPoint(point);
      // On disk before anyone is told of it.
      document_.JournalPointStored(slot);
      events_.PointStored(slot);
      trackStart = 0;
      trackCursor = document_.track.trackCount;
      if (!soundOff) {
        speechWorker.Speak(message);
        events_.Announced(message);
      }
    }
    int32_t x = 0, y = 0;
    if (calibration.PositionToPixel(fix.latitude, fix.longitude, x, y)) {
      // No lower bound: a position left of or above the map is followed too.
      if (x < documentExtent.width && y < documentExtent.height) {
        ++followCounter;
        if (followCounter >= 10) {
          // CenterOn, whose frame the redraw below would draw again at once.
          ScrollToCentre(x, y);
          followCounter = 0;
        }
      }
      Refresh(false);
    }
    if (autoChooseMap != 0) ChooseMapAutomatically(fix.latitude, fix.longitude);
  }
  ui_.SetTimer(view_timer::kSample, 1000);
}

void CMyKurevoView::ChooseMapAutomatically(double latitude, double longitude) {
  // A tick while a load waits on its message (the user's own, say): loading another map now
  // would decode the first into the second's surface under the second's calibration. The
  // next tick chooses again.
  if (mapLoading_) return;
  // The most detailed map holding the position; of two equally detailed ones the first.
  // The count is read for every entry: the scan may add entries meanwhile.
  CatalogEntry best;
  double bestResolution = 0.0;
  bool found = false;
  CatalogEntry entry;
  for (int32_t i = 0; i < catalogue.count(); ++i) {
    if (!catalogue.CopyEntry(i, entry)) break;  // a rescan began
    if (entry.Contains(latitude, longitude) && bestResolution < entry.resolution) {
      best = entry;
      bestResolution = entry.resolution;
      found = true;
    }
  }
  if (!found) return;
  const std::u16string path = best.Path();
  if (path == mapPath) return;  // shown already
  mapPath = path;
  events_.MapChosen(mapPath);
  // A map that cannot be loaded stays named, so the next tick finds it equal and does not
  // try again.
  LoadMapBitmap();
  WriteText(settings_, setting::kBmpLast, mapPath);
  Refresh(true);
}

void CMyKurevoView::TrackTick() {
  TrackStore& track = document_.track;
  if (receiver) {
    const int32_t slot = std::min(track.trackCount, TrackStore::kCapacity - 1);
    const int32_t countBefore = track.trackCount;
    const bool stored = track.RecordFix(receiver->state);
    // A full track loses its appended last point even without a fix (3000 -> 2999).
    if (stored || track.trackCount != countBefore) document_.JournalPointStored(slot);
    if (stored) {
      events_.PointStored(slot);
      trackStart = 0;
      trackCursor = track.trackCount;
      Refresh(!mapSurface.IsValid());
    }
  }
  PowerStep();
}
