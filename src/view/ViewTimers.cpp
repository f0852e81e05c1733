// The view's timers: what each id does when it expires.
#include "view/ViewTimers.h"

#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

void CMyKurevoView::OnTimer(int id) {
  switch (id) {
    case view_timer::kStatus:
      // The status panels show the receiver's values as they change; the map redraws with
      // the sampling cycle.
      if (!mapMode) Refresh(false);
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
  if (scrollRestorePending) {
    scrollRestorePending = false;
    int32_t x = 0, y = 0;
    UnpackScrollPosition(ReadInt(settings_, setting::kLastScroll), x, y);
    ScrollTo(Point{x, y});
  }
  Refresh(false);
}
