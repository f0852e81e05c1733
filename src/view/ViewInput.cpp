// Keys, pen strokes and taps on the map.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/CommandIds.h"
#include "render/ViewMath.h"
#include "render/WindowGeoref.h"
#include "view/CMyKurevoView.h"
#include "view/LandmarkCommands.h"
#include "view/ViewTimers.h"
#include "view/VirtualKeys.h"

namespace {

// A client point plus the scroll position, kept inside int32 whatever the widget reports.
Point Offset(Point a, int64_t dx, int64_t dy) {
  return Point{ClampToInt32(a.x + dx), ClampToInt32(a.y + dy)};
}

// 1 January 2001, 00:00:00 local time: a pen press so long ago that the pen-up ending the
// gesture never counts as a short drag.
CalendarTime LongAgo() { return CalendarTimeFromLocal(2001, 1, 1, 0, 0, 0).value_or(0); }

}  // namespace

void CMyKurevoView::OnKeyDown(int virtualKey, int repeatCount) {
  if (virtualKey == virtual_key::kEscape) {
    if (ruler.active) window_.PostCommand(command::kMeasureDistance);
    return;
  }
  if (virtualKey == virtual_key::kReturn) {
    if (switches.actionKey) window_.PostCommand(command::kActionMenu);
    return;
  }
  if (virtualKey < virtual_key::kLeft || virtualKey > virtual_key::kDown || !map.mapMode) return;
  if (switches.arrowKeysScrollMap == 1) {
    // A count below 1 is no key press the platform makes: it steps as a single press, never
    // backwards; an absurd count still gives a step inside int32.
    const int64_t step = (std::max<int64_t>(repeatCount, 1) + 1) * 3;
    ScrollByKey(virtualKey, ClampToInt32(step));
  } else {
    WalkTrack(virtualKey);
  }
}

void CMyKurevoView::ScrollByKey(int virtualKey, int32_t stepPixels) {
  int64_t dx = 0, dy = 0;
  switch (virtualKey) {
    case virtual_key::kLeft:
      dx = -stepPixels;
      break;
    case virtual_key::kUp:
      dy = -stepPixels;
      break;
    case virtual_key::kRight:
      dx = stepPixels;
      break;
    case virtual_key::kDown:
      dy = stepPixels;
      break;
  }
  ScrollTo(Offset(scroll_.position(), dx, dy));
  // Redrawn 70 ms after the first key of a run: the repeats in between scroll the picture
  // shown without a frame each. A held key repeats faster than that on a desktop; arming the
  // timer again with every repeat would put the frame off until the key is let go.
  if (!keyRedrawArmed_ || !ui_.TimerRunning(view_timer::kScroll)) {
    keyRedrawArmed_ = true;
    ui_.SetTimer(view_timer::kScroll, 70);
  }
}

void CMyKurevoView::OnKeyUp(int virtualKey) {
  // The keys have paused for certain: the frame the scrolling waits for is drawn now. The
  // timer still runs, and draws it once more.
  if (virtualKey < virtual_key::kLeft || virtualKey > virtual_key::kDown) return;
  if (keyRedrawArmed_ && map.mapMode) Refresh(false);
}

void CMyKurevoView::WalkTrack(int virtualKey) {
  // One step per frame that reached the screen.
  if (!display.framePainted) return;
  const int32_t count = document_.track.trackCount;
  switch (virtualKey) {
    case virtual_key::kLeft:  // the shown range moves one point back
      if (cursor.trackStart > 0) {
        --cursor.trackStart;
        --cursor.trackCursor;
        CenterOnPoint(cursor.trackStart);
      }
      break;
    case virtual_key::kUp:  // the range grows by one older point
      if (cursor.trackStart > 0) {
        --cursor.trackStart;
        CenterOnPoint(cursor.trackCursor - 1);
      }
      break;
    case virtual_key::kRight:  // the range moves one point on; at the end it re-centres on the last
      if (cursor.trackCursor < count) {
        ++cursor.trackCursor;
        ++cursor.trackStart;
      }
      CenterOnPoint(cursor.trackCursor - 1);
      break;
    case virtual_key::kDown:  // the range loses its oldest point, keeping at least two
      if (cursor.trackCursor > cursor.trackStart + 2) {
        ++cursor.trackStart;
        CenterOnPoint(cursor.trackCursor - 1);
      }
      break;
  }
  display.framePainted = false;
  Refresh(true);
}

void CMyKurevoView::OnPenDown(Point client) {
  pen.penDownPoint = client;
  pen.penDownTime = clock_.Now();
}

void CMyKurevoView::OnPenUp(Point client) {
  pen.penUpPoint = client;
  pen.penUpTime = clock_.Now();
  // A tap while the ruler is on adds its point; a stroke still moves the map.
  if (ruler.active && map.mapMode && backBufferDc_ &&
      std::llabs(int64_t{client.x} - pen.penDownPoint.x) <= 10 &&
      std::llabs(int64_t{client.y} - pen.penDownPoint.y) <= 10) {
    RulerPoint point;
    MapFrame frame = Frame();
    if (PositionOfWindowPixel(WindowGeoref::Of(frame), client, point.latitude, point.longitude)) {
      ruler.points.push_back(point);
      Refresh(true);
    }
  }
  window_.PostCommand(command::kPenStroke);
}

void CMyKurevoView::OnStrokeTimer() {
  ui_.KillTimer(view_timer::kStroke);
  // The map follows the pen: a stroke to the right moves the picture to the right.
  const Point at = scroll_.position();
  ScrollTo(Offset(at, static_cast<int64_t>(pen.penDownPoint.x) - pen.penUpPoint.x,
                  static_cast<int64_t>(pen.penDownPoint.y) - pen.penUpPoint.y));
  Refresh(false);
}

void CMyKurevoView::OnDoubleTap(Point client) {
  pen.pointedPosition = client;
  const Point tapped = TappedMapPixel();
  CenterOn(tapped.x, tapped.y);
}

Point CMyKurevoView::MapPixelAt(Point client) const {
  const Point offset = MapOffset();
  const Point at =
      Offset(scroll_.position(), int64_t{client.x} - offset.x, int64_t{client.y} - offset.y);
  return Point{ToUnzoomed(at.x), ToUnzoomed(at.y)};
}

bool CMyKurevoView::CurrentFix(double& latitude, double& longitude) {
  FixSnapshot fix;
  if (!TakeFix(fix)) return false;
  latitude = fix.latitude;
  longitude = fix.longitude;
  return true;
}

void CMyKurevoView::FixOrTappedPosition(double& latitude, double& longitude) {
  FixSnapshot fix;
  if (TakeFix(fix)) {
    latitude = fix.latitude;
    longitude = fix.longitude;
    return;
  }
  const Point tapped = TappedMapPixel();
  if (!map.Geo().PixelToPosition(tapped.x, tapped.y, latitude, longitude)) {
    latitude = longitude = 0.0;
  }
}

void CMyKurevoView::OnTapAndHold(Point client) {
  if (!map.mapMode || !map.mapSurface.IsValid()) return;
  pen.penDownTime = LongAgo();
  // The widget reports the gesture in client coordinates already.
  pen.pointedPosition = client;
  if (switches.basePointMode) {
    ui_.ShowPopupMenu(PopupMenu::ReferencePoint, client.x, client.y);
    return;
  }
  const Point tapped = MapPixelAt(client);
  double latitude = 0.0, longitude = 0.0;
  if (!map.Geo().PixelToPosition(tapped.x, tapped.y, latitude, longitude)) {
    latitude = longitude = 0.0;
  }
  const std::vector<MenuItem> menu = landmarkCommands_->BuildLandmarkMenu(latitude, longitude);
  if (int chosen = ui_.TrackPopupMenu(menu, client.x, client.y); chosen != 0) {
    commands_.Execute(chosen);
  }
}

void CMyKurevoView::OnScrollTo(Point position) {
  ScrollTo(position);
  Refresh(false);
}
