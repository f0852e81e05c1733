#include "view/ReferencePointCommands.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/CommandIds.h"
#include "base/Text.h"
#include "data/LandmarkExchange.h"
#include "dialogs/ReferencePointDialog.h"
#include "maps/OziMapWriter.h"
#include "view/CMyKurevoView.h"

ReferencePointCommands::ReferencePointCommands(CMyKurevoView& view, CommandTable& table, Ui& ui,
                                               DialogHost& dialogs)
    : view_(view), ui_(ui), dialogs_(dialogs) {
  Add(table);
}

std::optional<ReferencePoint> ReferencePointCommands::AskReference() {
  const Point tapped = view_.TappedMapPixel();
  // The running receiver's fix first; else the place under the tap on the present
  // calibration; else nothing better than 0.
  double latitude = 0.0, longitude = 0.0;
  view_.FixOrTappedPosition(latitude, longitude);
  ReferencePointDialog dialog;
  dialog.latitude = latitude;
  dialog.longitude = longitude;
  dialog.pixelX = tapped.x;
  dialog.pixelY = tapped.y;
  dialog.coordinateFormat = view_.options.coordinateFormat;
  dialog.jprSystem = view_.options.jprSystem;
  // The points of a map fitted with more than two, each with its distance from the fit.
  std::vector<FitPoint> points;
  std::vector<double> residuals;
  if (view_.ReferenceResiduals(points, residuals)) {
    for (size_t i = 0; i < points.size(); ++i) {
      dialog.fittedPoints.push_back({.x = static_cast<int32_t>(points[i].x),
                                     .y = static_cast<int32_t>(points[i].y),
                                     .residualMetres = residuals[i]});
    }
  }
  dialog.Open();
  // The pixel is one of the map shown, and OK writes to its calibration file: the sampling
  // cycle must not load another map meanwhile.
  CMyKurevoView::MapChoiceHold hold(view_);
  if (!dialogs_.Run(dialog)) return std::nullopt;
  return ReferencePoint{.latitude = dialog.latitude,
                        .longitude = dialog.longitude,
                        .y = dialog.pixelY,
                        .x = dialog.pixelX};
}

void ReferencePointCommands::SetReferenceFromDialog(ReferencePoint& point) {
  const std::optional<ReferencePoint> value = AskReference();
  if (!value || !SetReference(point, *value)) return;
  view_.CenterOn(value->x, value->y);
  view_.Refresh(false);
}

void ReferencePointCommands::AddReferenceFromDialog() {
  ViewMap& map = view_.map;
  if (map.morePoints.size() + 2 >= OziMapWriter::kMaxPoints) {
    ui_.MessageBox(u"基点は 30 点までです", kMessageCaption, MessageButtons::Ok,
                   MessageIcon::Warning);
    return;
  }
  const std::optional<ReferencePoint> value = AskReference();
  if (!value) return;
  map.morePoints.push_back(*value);
  std::vector<double> residuals;
  std::string error;
  if (!view_.FitReferencePoints(true, &residuals, &error)) {
    map.morePoints.pop_back();  // the points as they were, and their fit
    view_.FitReferencePoints(false);
    ui_.MessageBox(Utf16FromUtf8(error), kMessageCaption, MessageButtons::Ok, MessageIcon::Warning);
    return;
  }
  // Each point's distance from the fit, so that a mistyped one shows.
  std::u16string text = u"基点の残差（m）";
  for (size_t i = 0; i < residuals.size(); ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%zu: %.1f", i + 1, residuals[i]);
    text += u"\n" + Utf16FromUtf8(number);
  }
  ui_.MessageBox(text, kMessageCaption, MessageButtons::Ok, MessageIcon::Information);
  view_.Refresh(false);
}

void ReferencePointCommands::Refit() {
  if (view_.map.morePoints.empty()) return;
  std::string error;
  if (!view_.FitReferencePoints(true, nullptr, &error) && !error.empty()) {
    ui_.MessageBox(Utf16FromUtf8(error), kMessageCaption, MessageButtons::Ok, MessageIcon::Warning);
  }
}

void ReferencePointCommands::SetReferenceFromTrack(ReferencePoint& point, int32_t trackIndex) {
  const Point tapped = view_.TappedMapPixel();
  const TrackPoint& from = view_.document().track.points[static_cast<size_t>(trackIndex)];
  if (!SetReference(point, ReferencePoint{.latitude = from.latitude,
                                          .longitude = from.longitude,
                                          .y = tapped.y,
                                          .x = tapped.x})) {
    return;
  }
  view_.Refresh(false);
}

bool ReferencePointCommands::SetReference(ReferencePoint& point, const ReferencePoint& value) {
  point = value;
  // With the other point never set the new values wait in memory for it.
  if (!view_.map.calibration.Recompute()) return false;
  view_.SaveCalibrationFile();
  Refit();
  return true;
}

void ReferencePointCommands::NudgeReference(int32_t& coordinate, int32_t step) {
  // A pixel at the end of the int32 range stays there rather than wrapping to the far side.
  if ((step > 0 && coordinate == INT32_MAX) || (step < 0 && coordinate == INT32_MIN)) return;
  coordinate += step;
  if (view_.map.calibration.Recompute()) {
    view_.SaveCalibrationFile();
    Refit();
  }
  view_.Refresh(false);
}

void ReferencePointCommands::Add(CommandTable& table) {
  table.Add(
      command::kBasePointMode,
      [this] { view_.switches.basePointMode = !view_.switches.basePointMode; },
      [this](CommandState& state) {
        state.checked = view_.switches.basePointMode;
        state.text = view_.switches.basePointMode ? u"基点設定中" : u"基点設定";
      });

  // The tap-and-hold menu's commands act on the map shown; a map with its own georeference
  // takes no reference points.
  const auto onMap = [this](CommandState& state) {
    state.enabled =
        view_.map.mapMode && view_.map.mapSurface.IsValid() && !view_.map.ownGeoreferenceFile;
  };
  table.Add(
      command::kHereToRef1, [this] { SetReferenceFromDialog(view_.map.calibration.ref1); }, onMap);
  table.Add(
      command::kHereToRef2, [this] { SetReferenceFromDialog(view_.map.calibration.ref2); }, onMap);
  // Further points once the two are set.
  table.Add(
      command::kHereToMoreRef, [this] { AddReferenceFromDialog(); },
      [this, onMap](CommandState& state) {
        onMap(state);
        state.enabled = state.enabled && view_.map.calibration.IsValid();
      });
  table.Add(
      command::kStartToRef1,
      [this] {
        if (view_.document().track.trackCount <= 0) {
          ui_.MessageBox(u"軌跡データがありません", kMessageCaption, MessageButtons::Ok,
                         MessageIcon::None);
          return;
        }
        SetReferenceFromTrack(view_.map.calibration.ref1, 0);
      },
      onMap);
  table.Add(
      command::kEndToRef2,
      [this] {
        if (view_.document().track.trackCount < 5) {
          ui_.MessageBox(u"軌跡データが少なすぎます", kMessageCaption, MessageButtons::Ok,
                         MessageIcon::None);
          return;
        }
        SetReferenceFromTrack(view_.map.calibration.ref2, view_.document().track.trackCount - 1);
      },
      onMap);

  // The nudges move a reference pixel of a calibrated map by one.
  const auto calibrated = [this](CommandState& state) {
    state.enabled = view_.map.calibration.IsValid() && view_.map.mapSurface.IsValid() &&
                    !view_.map.ownGeoreferenceFile;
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
    table.Add(
        nudge.id,
        [this, nudge] {
          NudgeReference(view_.map.calibration.*nudge.point.*nudge.coordinate, nudge.step);
        },
        calibrated);
  }
}
