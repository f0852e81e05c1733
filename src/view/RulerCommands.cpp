#include "view/RulerCommands.h"

#include "base/CommandIds.h"
#include "base/Text.h"
#include "base/Ui.h"
#include "base/UtcInstant.h"
#include "data/CMyKurevoDoc.h"
#include "render/WindowGeoref.h"
#include "view/CMyKurevoView.h"

namespace {

constexpr char16_t kCaption[] = u"pKurevo";
constexpr char16_t kTableFull[] = u"目印がいっぱいです。測った点の一部だけを登録しました。";

}  // namespace

RulerCommands::RulerCommands(CMyKurevoView& view, CommandTable& table, Ui& ui)
    : view_(view), ui_(ui) {
  table.Add(
      command::kMeasureDistance,
      [this] {
        RulerState& ruler = view_.ruler;
        if (ruler.active) {
          ruler.active = false;
          ruler.points.clear();
          view_.Refresh(true);
          return;
        }
        // The first point is where the menu was opened.
        RulerPoint start;
        const Point tapped = view_.TappedMapPixel();
        if (!view_.map.calibration.PixelToPosition(tapped.x, tapped.y, start.latitude,
                                                   start.longitude)) {
          return;
        }
        ruler.active = true;
        ruler.points.assign(1, start);
        view_.Refresh(true);
      },
      [this](CommandState& state) {
        state.checked = view_.ruler.active;
        state.enabled = view_.map.mapMode && view_.map.calibration.IsValid();
      });
  table.Add(
      command::kRulerToLandmarks, [this] { ToLandmarks(); },
      [this](CommandState& state) { state.enabled = view_.ruler.points.size() >= 1; });
  table.Add(
      command::kRulerToTrack, [this] { ToTrack(); },
      [this](CommandState& state) { state.enabled = view_.ruler.points.size() >= 2; });
}

void RulerCommands::ToLandmarks() {
  CMyKurevoDoc& document = view_.document();
  const int32_t before = document.landmarkCount;
  int32_t number = 1;
  for (const RulerPoint& point : view_.ruler.points) {
    if (document.landmarkCount >= kLandmarkSlots) {
      ui_.MessageBox(kTableFull, kCaption, MessageButtons::Ok, MessageIcon::Warning);
      break;
    }
    Landmark& landmark = document.landmarks[static_cast<size_t>(document.landmarkCount++)];
    landmark = Landmark{};
    landmark.name = u"測点" + FormatInt(number++);
    landmark.latitude = point.latitude;
    landmark.longitude = point.longitude;
    landmark.range = 1.2;
    landmark.visible = 1;
    landmark.displayBits = landmark_display::kDefault;
  }
  if (document.landmarkCount != before) document.WriteLandmarkFile(document.landmarkCount);
  view_.Refresh(true);
}

void RulerCommands::ToTrack() {
  // The points follow the track in the order they were tapped, stamped with the time they
  // were kept: a track point needs a time, and the taps had none of their own. They are a
  // segment of their own: no line joins them to the track before or to the next fix.
  CMyKurevoDoc& document = view_.document();
  const CalendarTime now = view_.clock().Now();
  document.track.BreakSegment();
  for (const RulerPoint& point : view_.ruler.points) {
    TrackPoint p;
    p.time = InstantOfDeviceTime(now);
    p.latitude = point.latitude;
    p.longitude = point.longitude;
    document.track.AppendPoint(p);
  }
  document.track.BreakSegment();
  view_.Refresh(true);
}
