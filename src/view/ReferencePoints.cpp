// The reference point commands: the two points of the map's calibration set from a tapped
// pixel (through the reference point dialog or from the track's ends) and nudged pixel by
// pixel. Every change that leaves both points set is written to the calibration file.
#include <cstdint>

#include "base/CommandIds.h"
#include "data/LandmarkExchange.h"
#include "dialogs/ReferencePointDialog.h"
#include "view/CMyKurevoView.h"

void CMyKurevoView::SetReferenceFromDialog(ReferencePoint& point) {
  const Point tapped = TappedMapPixel();
  // The running receiver's fix first; else the place under the tap on the present
  // calibration; else nothing better than 0.
  double latitude = 0.0, longitude = 0.0;
  FixSnapshot fix;
  if (receiver && receiver->state.TakeSnapshot(fix)) {
    latitude = fix.latitude;
    longitude = fix.longitude;
  } else {
    calibration.PixelToPosition(tapped.x, tapped.y, latitude, longitude);
  }
  ReferencePointDialog dialog;
  dialog.latitude = latitude;
  dialog.longitude = longitude;
  dialog.pixelX = tapped.x;
  dialog.pixelY = tapped.y;
  dialog.Open();
  if (!dialogs_.Run(dialog)) return;
  point.latitude = dialog.latitude;
  point.longitude = dialog.longitude;
  point.x = dialog.pixelX;
  point.y = dialog.pixelY;
  // With the other point never set the new values wait in memory for it.
  if (!calibration.Recompute()) return;
  SaveCalibrationFile();
  CenterOn(dialog.pixelX, dialog.pixelY);
  Refresh(false);
}

void CMyKurevoView::SetReferenceFromTrack(ReferencePoint& point, int32_t trackIndex) {
  const Point tapped = TappedMapPixel();
  const TrackPoint& from = document_.track.points[static_cast<size_t>(trackIndex)];
  point.x = tapped.x;
  point.y = tapped.y;
  point.latitude = from.latitude;
  point.longitude = from.longitude;
  if (!calibration.Recompute()) return;
  SaveCalibrationFile();
  Refresh(false);
}

void CMyKurevoView::NudgeReference(int32_t& coordinate, int32_t step) {
  // A pixel at the end of the int32 range stays there rather than wrapping to the far side.
  if ((step > 0 && coordinate == INT32_MAX) || (step < 0 && coordinate == INT32_MIN)) return;
  coordinate += step;
  if (calibration.Recompute()) SaveCalibrationFile();
  Refresh(false);
}

void CMyKurevoView::AddReferencePointCommands() {
  commands_.Add(
      command::kBasePointMode, [this] { basePointMode = !basePointMode; },
      [this](CommandState& state) {
        state.checked = basePointMode;
        state.text = basePointMode ? u"基点設定中" : u"基点設定";
      });

  // The tap-and-hold menu's commands act on the map shown.
  const auto onMap = [this](CommandState& state) {
    state.enabled = mapMode && mapSurface.IsValid();
  };
  commands_.Add(
      command::kHereToRef1, [this] { SetReferenceFromDialog(calibration.ref1); }, onMap);
  commands_.Add(
      command::kHereToRef2, [this] { SetReferenceFromDialog(calibration.ref2); }, onMap);
  commands_.Add(
      command::kStartToRef1,
      [this] {
        if (document_.track.trackCount <= 0) {
          ui_.MessageBox(u"軌跡データがありません", kMessageCaption, MessageButtons::Ok,
                         MessageIcon::None);
          return;
        }
        SetReferenceFromTrack(calibration.ref1, 0);
      },
      onMap);
  commands_.Add(
      command::kEndToRef2,
      [this] {
        if (document_.track.trackCount < 5) {
          ui_.MessageBox(u"軌跡データが少なすぎます", kMessageCaption, MessageButtons::Ok,
                         MessageIcon::None);
          return;
        }
        SetReferenceFromTrack(calibration.ref2, document_.track.trackCount - 1);
      },
      onMap);

  // The nudges move a reference pixel of a calibrated map by one.
  const auto calibrated = [this](CommandState& state) {
    state.enabled = calibration.IsValid() && mapSurface.IsValid();
  };
  struct Nudge {
    int id;
    ReferencePoint Calibration::*point;
    int32_t ReferencePoint::*coordinate;
    int32_t step;
  };
  static constexpr Nudge kNudges[] = {
      {command::kRef1Up, &Calibration::ref1, &ReferencePoint::y, -1},
      {command::kRef1Down, &Calibration::ref1, &ReferencePoint::y, +1},
      {command::kRef1Left, &Calibration::ref1, &ReferencePoint::x, -1},
      {command::kRef1Right, &Calibration::ref1, &ReferencePoint::x, +1},
      {command::kRef2Up, &Calibration::ref2, &ReferencePoint::y, -1},
      {command::kRef2Down, &Calibration::ref2, &ReferencePoint::y, +1},
      {command::kRef2Left, &Calibration::ref2, &ReferencePoint::x, -1},
      {command::kRef2Right, &Calibration::ref2, &ReferencePoint::x, +1},
  };
  for (const Nudge& nudge : kNudges) {
    commands_.Add(
        nudge.id,
        [this, nudge] { NudgeReference(calibration.*nudge.point.*nudge.coordinate, nudge.step); },
        calibrated);
  }
}
