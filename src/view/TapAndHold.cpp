// The tap-and-hold menus over the map: the reference point menu in reference point mode,
// else the landmark menu made for the landmark under the tapped point.
#include <algorithm>

#include "base/CommandIds.h"
#include "render/ViewMath.h"
#include "view/CMyKurevoView.h"

namespace {

// 1 January 2001, 00:00:00 local time: a pen press so long ago that the pen-up ending the
// gesture never counts as a short drag.
CalendarTime LongAgo() { return CalendarTimeFromLocal(2001, 1, 1, 0, 0, 0).value_or(0); }

MenuItem Item(int id, std::u16string text, bool enabled = true, bool checked = false) {
  return MenuItem{id, std::move(text), enabled, checked, {}};
}

}  // namespace

int32_t CMyKurevoView::HitTestLandmark(double latitude, double longitude) const {
  const int32_t count = std::clamp(document_.landmarkCount, 0, kLandmarkSlots);
  for (int32_t i = 0; i < count; ++i) {
    const Landmark& l = document_.landmarks[static_cast<size_t>(i)];
    // The square's edges belong to it, as they do for a pass.
    if (latitude >= l.latitude - l.range && latitude <= l.latitude + l.range &&
        longitude >= l.longitude - l.range && longitude <= l.longitude + l.range) {
      return i;
    }
  }
  return -1;
}

std::vector<MenuItem> CMyKurevoView::BuildLandmarkMenu(double latitude, double longitude) {
  const bool canPaste = clipboardLandmark >= 0;
  std::vector<MenuItem> items;
  const int32_t hit = HitTestLandmark(latitude, longitude);
  if (hit >= 0) {
    tappedLandmark = hit;
    const Landmark& landmark = document_.landmarks[static_cast<size_t>(hit)];
    using namespace landmark_display;
    items.push_back(Item(command::kEditTappedLandmark, landmark.name + u"の編集"));
    items.push_back(
        Item(command::kToggleFlag, u"旗を表示", true, (landmark.displayBits & kFlag) != 0));
    items.push_back(
        Item(command::kToggleRange, u"範囲を表示", true, (landmark.displayBits & kRange) != 0));
    items.push_back(Item(command::kToggleHideName, u"名前を非表示", true,
                         (landmark.displayBits & kHideName) != 0));
    if (landmark.type <= 5) {
      items.push_back(Item(command::kPlayLandmark, u"音声合成"));
    } else if (landmark.type == 6) {
      items.push_back(Item(command::kPlayLandmark, u"画像表示"));
    } else if (landmark.type == 7) {
      items.push_back(Item(command::kPlayLandmark, u"WEBを開く"));
    } else if (landmark.type == 8) {
      items.push_back(Item(command::kPlayLandmark, landmark.text + u"を開く"));
    }
    items.push_back(MenuItem{});  // separator
    items.push_back(Item(command::kPasteLandmark, u"貼り付け", canPaste));
    items.push_back(Item(command::kCopyLandmark, u"コピー"));
  } else {
    tappedLandmark = -1;
    items.push_back(Item(command::kPasteLandmark, u"貼り付け", canPaste));
    items.push_back(Item(command::kCopyLandmark, u"コピー", false));
  }
  items.push_back(Item(command::kNewLandmark, u"新規目印"));
  items.push_back(Item(command::kSearchMap, u"地図の検索"));
  return items;
}

void CMyKurevoView::OnTapAndHold(Point client) {
  if (!mapMode || !mapSurface.IsValid()) return;
  penDownTime = LongAgo();
  // The widget reports the gesture in client coordinates already.
  pointedPosition = client;
  if (basePointMode) {
    ui_.ShowPopupMenu(PopupMenu::ReferencePoint, client.x, client.y);
    return;
  }
  const Point scroll = scroll_.position();
  const int32_t x = ToUnzoomed(ClampToInt32(static_cast<int64_t>(scroll.x) + client.x));
  const int32_t y = ToUnzoomed(ClampToInt32(static_cast<int64_t>(scroll.y) + client.y));
  double latitude = 0.0, longitude = 0.0;
  if (!calibration.PixelToPosition(x, y, latitude, longitude)) latitude = longitude = 0.0;
  const std::vector<MenuItem> menu = BuildLandmarkMenu(latitude, longitude);
  if (int chosen = ui_.TrackPopupMenu(menu, client.x, client.y); chosen != 0) {
    commands_.Execute(chosen);
  }
}
