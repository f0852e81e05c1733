// The centring operations that the sampling cycle, the navigation and the dialogs call.
#include "settings/Settings.h"
#include "view/CMyKurevoView.h"

void CMyKurevoView::ScrollTo(Point position) {
  scroll_.SetPosition(position, window_.ClientSize());
  window_.ScrollStateChanged();
}

void CMyKurevoView::CenterOn(int32_t x, int32_t y) {
  ScrollToCentre(x, y);
  Refresh(false);
}

void CMyKurevoView::ScrollToCentre(int32_t x, int32_t y) {
  const Extent client = window_.ClientSize();
  const Point requested{ToZoomed(x) - client.width / 2, ToZoomed(y) - client.height / 2};
  ScrollTo(requested);
  // The position as asked for, before the scroll range limited it.
  WriteInt(settings_, setting::kLastScroll, PackScrollPosition(requested.x, requested.y));
  events_.Centred(x, y);
}

void CMyKurevoView::CenterOnPoint(int32_t index) {
  // The first point of the track is never centred on.
  if (!mapSurface.IsValid() || index <= 0 || index >= document_.track.trackCount) return;
  const TrackPoint& point = document_.track.points[index];
  int32_t x = 0, y = 0;
  if (calibration.PositionToPixel(point.latitude, point.longitude, x, y)) CenterOn(x, y);
}
