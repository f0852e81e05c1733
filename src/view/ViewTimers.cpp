// The view's timers: what each id does when it expires.
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

void CMyKurevoView::OnTimer(int id) {
  switch (id) {
    case kStatusTimer:
      // The status panels show the receiver's values as they change; the map redraws with
      // the sampling cycle.
      if (!mapMode) Refresh(false);
      break;
    case kTrackTimer:
      TrackTick();
      break;
    case kSampleTimer:
      SampleTick();
      break;
    case kScrollTimer:
      OnScrollTimer();
      break;
    case kStrokeTimer:
      OnStrokeTimer();
      break;
    default:
      break;
  }
}

void CMyKurevoView::OnScrollTimer() {
  ui_.KillTimer(kScrollTimer);
  if (scrollRestorePending) {
    scrollRestorePending = false;
    int32_t x = 0, y = 0;
    UnpackScrollPosition(ReadInt(settings_, setting::kLastScroll), x, y);
    ScrollTo(Point{x, y});
  }
  Refresh(false);
}
