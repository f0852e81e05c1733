// Keys, pen strokes and taps on the map, the zoom steps and the navigation commands.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/CommandIds.h"
#include "base/Text.h"
#include "render/ViewMath.h"
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"
#include "view/ViewTimers.h"
#include "view/VirtualKeys.h"

namespace {

// A client point plus the scroll position, kept inside int32 whatever the widget reports.
Point Offset(Point a, int64_t dx, int64_t dy) {
  return Point{ClampToInt32(a.x + dx), ClampToInt32(a.y + dy)};
}

// "200% 拡大中" and the like.
std::u16string ZoomText(int32_t zoomPercent, const char* what) {
  return Utf16FromUtf8(std::to_string(zoomPercent) + "% " + what);
}

// In: 300 back to 100, below 100 up to 100, 100 to 200, 200 to 300.
int32_t ZoomedIn(int32_t zoom) {
  if (zoom == 300 || zoom < 100) return 100;
  return zoom == 100 ? 200 : 300;
}

// Out: 25 back to 100, above 100 down to 100, 50 to 25, 100 to 50.
int32_t ZoomedOut(int32_t zoom) {
  if (zoom == 25 || zoom > 100) return 100;
  return zoom == 50 ? 25 : 50;
}

}  // namespace

void CMyKurevoView::OnKeyDown(int virtualKey, int repeatCount) {
  if (virtualKey == virtual_key::kReturn) {
    if (actionKey) window_.PostCommand(command::kActionMenu);
    return;
  }
  if (virtualKey < virtual_key::kLeft || virtualKey > virtual_key::kDown || !mapMode) return;
  if (arrowKeysScrollMap == 1) {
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
  // Redrawn once the keys pause: repeats within 70 ms scroll without a frame in between.
  ui_.SetTimer(view_timer::kScroll, 70);
}

void CMyKurevoView::WalkTrack(int virtualKey) {
  // One step per frame that reached the screen.
  if (!framePainted) return;
  const int32_t count = document_.track.trackCount;
  switch (virtualKey) {
    case virtual_key::kLeft:  // the shown range moves one point back
      if (trackStart > 0) {
        --trackStart;
        --trackCursor;
        CenterOnPoint(trackStart);
      }
      break;
    case virtual_key::kUp:  // the range grows by one older point
      if (trackStart > 0) {
        --trackStart;
        CenterOnPoint(trackCursor - 1);
      }
      break;
    case virtual_key::kRight:  // the range moves one point on; at the end it re-centres on the last
      if (trackCursor < count) {
        ++trackCursor;
        ++trackStart;
      }
      CenterOnPoint(trackCursor - 1);
      break;
    case virtual_key::kDown:  // the range loses its oldest point, keeping at least two
      if (trackCursor > trackStart + 2) {
        ++trackStart;
        CenterOnPoint(trackCursor - 1);
      }
      break;
  }
  framePainted = false;
  Refresh(true);
}

void CMyKurevoView::OnPenDown(Point client) {
  penDownPoint = client;
  penDownTime = clock_.Now();
}

void CMyKurevoView::OnPenUp(Point client) {
  penUpPoint = client;
  penUpTime = clock_.Now();
  window_.PostCommand(command::kPenStroke);
}

void CMyKurevoView::OnStrokeTimer() {
  ui_.KillTimer(view_timer::kStroke);
  // The map follows the pen: a stroke to the right moves the picture to the right.
  const Point at = scroll_.position();
  ScrollTo(Offset(at, static_cast<int64_t>(penDownPoint.x) - penUpPoint.x,
                  static_cast<int64_t>(penDownPoint.y) - penUpPoint.y));
  Refresh(false);
}

void CMyKurevoView::OnDoubleTap(Point client) {
  pointedPosition = client;
  const Point tapped = TappedMapPixel();
  CenterOn(tapped.x, tapped.y);
}

Point CMyKurevoView::TappedMapPixel() const {
  const Point at = Offset(scroll_.position(), pointedPosition.x, pointedPosition.y);
  return Point{ToUnzoomed(at.x), ToUnzoomed(at.y)};
}

void CMyKurevoView::OnScrollTo(Point position) {
  ScrollTo(position);
  Refresh(false);
}

void CMyKurevoView::ZoomIn() {
  const Extent client = window_.ClientSize();
  const Point middle = Offset(scroll_.position(), client.width / 2, client.height / 2);
  const Point centre{ToUnzoomed(middle.x), ToUnzoomed(middle.y)};
  zoomPercent = ZoomedIn(zoomPercent);
  UpdateScrollRange();
  ScrollTo(
      Offset(Point{ToZoomed(centre.x), ToZoomed(centre.y)}, -client.width / 2, -client.height / 2));
  Refresh(true);
}

void CMyKurevoView::ZoomOut() {
  const Extent client = window_.ClientSize();
  const Point middle = Offset(scroll_.position(), client.width / 2, client.height / 2);
  const Point centre{ToUnzoomed(middle.x), ToUnzoomed(middle.y)};
  zoomPercent = ZoomedOut(zoomPercent);
  UpdateScrollRange();
  ScrollTo(
      Offset(Point{ToZoomed(centre.x), ToZoomed(centre.y)}, -client.width / 2, -client.height / 2));
  Refresh(true);
}

void CMyKurevoView::AddNavigationCommands() {
  commands_.Add(
      command::kZoomIn, [this] { ZoomIn(); },
      [this](CommandState& state) {
        state.checked = zoomPercent > 100;
        state.text = state.checked ? ZoomText(zoomPercent, "拡大中") : u"拡大";
      });
  commands_.Add(
      command::kZoomOut, [this] { ZoomOut(); },
      [this](CommandState& state) {
        state.checked = zoomPercent < 100;
        state.text = state.checked ? ZoomText(zoomPercent, "縮小中") : u"縮小";
      });
  commands_.Add(
      command::kFirstFivePoints,
      [this] {
        if (!mapMode || receiver || document_.track.trackCount <= 8) return;
        trackStart = 0;
        trackCursor = 5;
        CenterOnPoint(4);
      },
      [this](CommandState& state) { state.enabled = mapMode && !receiver; });
  commands_.Add(command::kPenStroke, [this] {
    const int64_t dx = std::llabs(static_cast<int64_t>(penUpPoint.x) - penDownPoint.x);
    const int64_t dy = std::llabs(static_cast<int64_t>(penUpPoint.y) - penDownPoint.y);
    // A slow stroke (two clock seconds or more) and a tap of 10 pixels or less stay put.
    const bool quick = SecondsBetween(penDownTime, penUpTime) < 2;
    if ((dx > 10 || dy > 10) && quick) ui_.SetTimer(view_timer::kStroke, 200);
  });
  commands_.Add(
      command::kArrowKeyMode, [this] { arrowKeysScrollMap = 1 - arrowKeysScrollMap; },
      [this](CommandState& state) {
        state.text = arrowKeysScrollMap == 1 ? u"方向キー：地図" : u"方向キー：軌跡";
      });
  commands_.Add(
      command::kActionKey,
      [this] {
        actionKey = !actionKey;
        WriteInt(settings_, setting::kKeyAction, actionKey ? 1 : 0);
      },
      [this](CommandState& state) { state.checked = actionKey; });
  commands_.Add(command::kActionMenu, [this] { ui_.ShowPopupMenu(PopupMenu::Commands, 10, 40); });
}
