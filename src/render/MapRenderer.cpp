#include "render/MapRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/Text.h"
#include "base/UiText.h"
#include "base/UtcInstant.h"
#include "geo/LocalOffset.h"
#include "render/Arrow.h"
#include "render/BlockCopy.h"
#include "render/KeptOverlay.h"
#include "render/Resampler.h"
#include "render/StatusPanels.h"
#include "render/ViewMath.h"

namespace {

constexpr Colour kBlack = Rgb(0, 0, 0);
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kBlue = Rgb(0, 0, 255);
constexpr Colour kGreen = Rgb(0, 255, 0);

Point Unzoomed(const MapFrame& frame) {
  const Point drawn = DrawnScrollPosition(frame);
  return Point{ToUnzoomed(drawn.x, frame.zoomPercent), ToUnzoomed(drawn.y, frame.zoomPercent)};
}

// The client pixels [first, end) of one axis that lie wholly off a map of the given size,
// before and after it, when the client's span shows the map's span [sourceStart, sourceEnd).
struct OffMap {
  int32_t before, after;
};
OffMap OffMapSpan(int32_t mapSize, int32_t sourceStart, int32_t sourceEnd, int32_t clientSpan) {
  const int64_t span = std::max<int64_t>(1, int64_t{sourceEnd} - sourceStart);
  const auto client = [&](int64_t mapCoordinate, bool up) {
    const int64_t scaled = (mapCoordinate - sourceStart) * clientSpan;
    int64_t c = scaled / span;
    if (up && c * span < scaled) ++c;
    if (!up && c * span > scaled) --c;
    return static_cast<int32_t>(std::clamp<int64_t>(c, 0, clientSpan));
  };
  return OffMap{client(0, false), client(mapSize, true)};
}

// The area beside a centred map, on the axes where it is centred.
void FillBesideMap(MapFrame& frame, Point u, const Rect* scaledSource) {
  const int32_t w = frame.clientWidth, h = frame.clientHeight;
  const Rect source = scaledSource ? *scaledSource : Rect{u.x, u.y, u.x + w, u.y + h};
  if (frame.mapOffset.x > 0) {
    const OffMap x = OffMapSpan(frame.MapWidth(), source.left, source.right, w);
    frame.dc.FillRect(Rect{0, 0, x.before, h}, kBesideMapColour);
    frame.dc.FillRect(Rect{x.after, 0, w, h}, kBesideMapColour);
  }
  if (frame.mapOffset.y > 0) {
    const OffMap y = OffMapSpan(frame.MapHeight(), source.top, source.bottom, h);
    frame.dc.FillRect(Rect{0, 0, w, y.before}, kBesideMapColour);
    frame.dc.FillRect(Rect{0, y.after, w, h}, kBesideMapColour);
  }
}

// The client pixel of a map pixel. Reference pixels and converted positions may lie anywhere
// in int32; limited as real pixels are, the marks drawn around them cannot overflow.
Point ClientOf(const MapFrame& frame, Point unzoomed, int32_t x, int32_t y) {
  return Point{
      ClampToPixel(ToZoomed(ClampToInt32(static_cast<int64_t>(x) - unzoomed.x), frame.zoomPercent)),
      ClampToPixel(
          ToZoomed(ClampToInt32(static_cast<int64_t>(y) - unzoomed.y), frame.zoomPercent))};
}

// The client pixel of a position, or false when the calibration cannot convert it.
bool ClientOfPosition(MapFrame& frame, Point unzoomed, double latitude, double longitude,
                      Point& client) {
  int32_t x = 0, y = 0;
  if (!frame.Geo().PositionToPixel(latitude, longitude, x, y)) return false;
  client = ClientOf(frame, unzoomed, x, y);
  return true;
}

// The client pixel of a track point, through the view's cache when it has one.
bool ClientOfTrackPoint(MapFrame& frame, Point unzoomed, int32_t index, const TrackPoint& point,
                        Point& client) {
  if (frame.cache == nullptr) {
    return ClientOfPosition(frame, unzoomed, point.latitude, point.longitude, client);
  }
  Point pixel;
  if (!frame.cache->MapPixel(frame.Geo(), frame.calibration, index, point, pixel)) return false;
  client = ClientOf(frame, unzoomed, pixel.x, pixel.y);
  return true;
}

// "%02d:%02d " of a track point's local time.
std::u16string TimeLabelOf(MapFrame& frame, int32_t index, CalendarTime localTime) {
  if (frame.cache != nullptr) return frame.cache->TimeLabel(index, localTime);
  const std::tm local = LocalBrokenDown(localTime);
  return FormatInt(local.tm_hour, 2, true) + u":" + FormatInt(local.tm_min, 2, true) + u" ";
}

int32_t Distance(int32_t a, int32_t b) {
  return ClampToInt32(std::llabs(static_cast<long long>(a) - b));
}

StatusPanelView PanelsOf(MapFrame& frame) {
  return StatusPanelView{frame.dc,         frame.client,           frame.receiver,
                         frame.statusMode, frame.track.trackCount, frame.framePainted,
                         frame.blinkPhase, frame.satelliteIcon,    frame.satelliteIconDim,
                         frame.clock};
}

void DrawReferenceMark(MapFrame& frame, Point unzoomed, const ReferencePoint& ref,
                       const char16_t* label) {
  DrawingContext& dc = frame.dc;
  const Point p = ClientOf(frame, unzoomed, ref.x, ref.y);
  dc.MoveTo(p.x - 3, p.y - 3);
  dc.LineTo(p.x + 4, p.y + 4);
  dc.MoveTo(p.x + 3, p.y - 3);
  dc.LineTo(p.x - 4, p.y + 4);
  dc.TextOut(p.x + 3, p.y, label);
}

std::u16string LandmarkLabel(const Landmark& landmark) {
  if (landmark.announced != 0 && (landmark.displayBits & landmark_display::kPassTime) != 0) {
    // The pass time is a device clock time: shown as it is.
    const std::tm pass = LocalBrokenDown(landmark.lastPass);
    return landmark.name + u" " + FormatInt(pass.tm_hour, 2, true) + u":" +
           FormatInt(pass.tm_min, 2, true);
  }
  return landmark.name;
}

// A start or end marker at a track point: the framed box (white transparent) and its label
// in the view font, centred in the box, so that it reads like every other text of the view.
void DrawMarker(DrawingContext& dc, const Picture& marker, Point at, std::u16string_view label) {
  const int32_t left = at.x - 1, top = at.y - 1;
  dc.TransparentImage(left, top, 33, 16, marker.View(), kWhite);
  const Rect box = picture::kMarkerLabelBox;
  const Extent e = dc.TextExtent(label);
  const Colour text = dc.SetTextColour(picture::kMarkerInk);
  const Background background = dc.SetBackground(Background::Transparent);
  dc.TextOut(left + box.left + (box.right - box.left - e.width) / 2,
             top + box.top + (box.bottom - box.top - e.height) / 2, label);
  dc.SetBackground(background);
  dc.SetTextColour(text);
}

// The stopped track's frame over the kept layer: false, with nothing drawn, when the layer
// cannot give it.
bool DrawStoppedTrackFromLayer(MapFrame& frame);

}  // namespace

Point DrawnScrollPosition(const MapFrame& frame) {
  return Point{ClampToInt32(static_cast<int64_t>(frame.scrollPosition.x) - frame.mapOffset.x),
               ClampToInt32(static_cast<int64_t>(frame.scrollPosition.y) - frame.mapOffset.y)};
}

bool ZoomSourceRect(int32_t zoomPercent, Point u, int32_t width, int32_t height, Rect& source) {
  // Source size per 240 x 260 client pixels, as the device's screen was measured.
  int32_t across = 0, down = 0;
  switch (zoomPercent) {
    case 25:
      across = 960, down = 1040;
      break;
    case 50:
      across = 480, down = 520;
      break;
    case 200:
      across = 120, down = 130;
      break;
    case 300:
      across = 80, down = 87;  // not a third vertically: kept as the frames always had it
      break;
    default:
      return false;
  }
  source = Rect{u.x, u.y, ClampToInt32(u.x + static_cast<int64_t>(width) * across / 240),
                ClampToInt32(u.y + static_cast<int64_t>(height) * down / 260)};
  return true;
}

void ClearBackBuffer(MapFrame& frame) {
  frame.dc.FillRect(Rect{0, 0, frame.clientWidth + 1, frame.clientHeight + 1}, kWhite);
}

void DrawMapLayer(MapFrame& frame) {
  if (!frame.mapSurface.IsValid()) return;
  const Point u = Unzoomed(frame);
  const int32_t w = frame.clientWidth;
  const int32_t h = frame.clientHeight;
  Rect source;
  const bool scaled =
      frame.zoomPercent != 100 && ZoomSourceRect(frame.zoomPercent, u, w, h, source);
  if (frame.zoomPercent == 100 || scaled) {
    // The map (black beyond its edges) covers the client area: only the row and column
    // past it are left to clear.
    frame.dc.FillRect(Rect{w, 0, w + 1, h + 1}, kWhite);
    frame.dc.FillRect(Rect{0, h, w, h + 1}, kWhite);
    frame.dc.Flush();
    if (frame.mapWindow) {
      // Only the window shown is read, at the level its zoom needs.
      if (!scaled)
        source = Rect{u.x, u.y, ClampToInt32(int64_t{u.x} + w), ClampToInt32(int64_t{u.y} + h)};
      frame.mapWindow->Draw(frame.backBuffer.View(), Rect{0, 0, w, h}, source);
    } else if (scaled) {
      ResampleFrom(frame.backBuffer, frame.mapSurface, Rect{0, 0, w, h}, source);
    } else {
      BlockCopy(frame.backBuffer.View(), frame.mapSurface.View(), u.x, u.y, w, h);
    }
    if (frame.mapOffset.x > 0 || frame.mapOffset.y > 0) {
      FillBesideMap(frame, u, scaled ? &source : nullptr);
    }
  } else {
    ClearBackBuffer(frame);
  }

  // The reference point marks belong to the device's two points: none on a map that has only
  // a georeference of its own.
  if (frame.georeference != nullptr && !frame.calibration.IsValid()) return;
  DrawingContext& dc = frame.dc;
  Pen pen = dc.SelectPen(Pen{1, kGreen});
  dc.SetBackground(Background::Transparent);
  Colour text = dc.SetTextColour(kGreen);
  DrawReferenceMark(frame, u, frame.calibration.ref1, u"①");
  DrawReferenceMark(frame, u, frame.calibration.ref2, u"②");
  dc.SetTextColour(text);
  dc.SelectPen(pen);
}

void DrawOverlay(MapFrame& frame) {
  const bool map = frame.mapSurface.IsValid();
  // A stopped track over a map: its landmarks and steps from the kept layer where it can.
  if (map && frame.receiver == nullptr && frame.track.trackCount >= 1 &&
      DrawStoppedTrackFromLayer(frame)) {
    return;
  }
  if (map) DrawLandmarkLayer(frame);
  if (frame.receiver != nullptr) {
    StatusPanelView panels = PanelsOf(frame);
    if (DrawReceiverMessage(panels)) {
      if (map) DrawTrackLayerOver(frame, false);
      return;
    }
  }
  if (frame.track.trackCount < 1) {
    frame.dc.SetBackground(Background::Opaque);
    frame.dc.TextOut(0, 0, UiText(u"軌跡データがありません。　　"));
    return;
  }
  if (map) {
    // Nothing was drawn over the landmarks: the track layer's own pass over them would set
    // every pixel to what it already holds.
    DrawTrackLayerOver(frame, true);
    return;
  }
  DrawTrackOnly(frame);
}

bool LandmarkOnMap(const Landmark& landmark) {
  return landmark.visible != 0 && ((landmark.displayBits & landmark_display::kOnlyAnnounced) == 0 ||
                                   landmark.announced != 0);
}

void DrawLandmarkLayer(MapFrame& frame) {
  DrawingContext& dc = frame.dc;
  const Point u = Unzoomed(frame);
  Colour text = dc.SetTextColour(kRed);
  dc.SetBackground(Background::Transparent);
  Brush brush = dc.SelectBrush(Brush::Hollow());
  Pen pen = dc.SelectPen(Pen{1, Rgb(128, 128, 255)});
  for (const Landmark& landmark : frame.landmarks) {
    if (!LandmarkOnMap(landmark)) continue;
    Point p;
    if (!ClientOfPosition(frame, u, landmark.latitude, landmark.longitude, p)) continue;
    // The corner of the range square; a range that does not convert draws as none.
    Point corner = p;
    ClientOfPosition(frame, u, landmark.latitude + landmark.range,
                     landmark.longitude + landmark.range, corner);

    if ((landmark.displayBits & landmark_display::kFlag) != 0) {
      const Picture& flag = landmark.passCount != 0 ? frame.flagIconPassed : frame.flagIcon;
      dc.TransparentImage(p.x - 2, p.y - 13, frame.flagIconSize.width, frame.flagIconSize.height,
                          flag.View(), kBlack);
    }
    if ((landmark.displayBits & landmark_display::kRange) != 0) {
      const int32_t dx = Distance(corner.x, p.x);
      const int32_t dy = Distance(corner.y, p.y);
      dc.Rectangle(Rect{p.x - dx, p.y - dy, p.x + dx + 1, p.y + dy + 1});
      dc.MoveTo(p.x - dx, p.y - dy);
      dc.LineTo(p.x + dx + 1, p.y + dy + 1);
      dc.MoveTo(p.x + dx, p.y - dy);
      dc.LineTo(p.x - dx - 1, p.y + dy + 1);
    }
    if ((landmark.displayBits & landmark_display::kHideName) == 0) {
      const std::u16string label = LandmarkLabel(landmark);
      const int32_t half = dc.TextExtent(label).height / 2;
      // A red name with a white outline.
      dc.OutlinedTextOut(p.x + 3, p.y - half, label, kWhite);
    }
  }
  dc.SelectBrush(brush);
  dc.SetTextColour(text);
  dc.SelectPen(pen);
}

void DrawTrackLayer(MapFrame& frame) { DrawTrackLayerOver(frame, false); }

namespace {

// The track's steps from trackStart to trackCursor with their marks (none while running) and
// time labels, and the date label of the last point at the top left when withDateLabel.
TrackSteps DrawTrackSteps(MapFrame& frame, bool running, bool withDateLabel,
                          StepChoice* choice = nullptr) {
  DrawingContext& dc = frame.dc;
  const Point u = Unzoomed(frame);
  TrackStore& track = frame.track;
  const int32_t count = track.Count();
  TrackSteps steps;
  bool runStart = true;
  bool leftOut = false;  // the last step was not drawn: the position is not its point
  const int32_t first = std::max({frame.trackStart, 0, choice ? choice->Begin() : 0});
  const int32_t end =
      std::min(frame.trackCursor, std::min(count, choice ? choice->Until() : count));
  int32_t nextBreak = track.NextSegmentStart(first);
  for (int32_t i = first; i < end; ++i) {
    const TrackPoint& point = track.points[static_cast<size_t>(i)];
    if (i == nextBreak) {
      runStart = true;  // pen up: no line across the gap between segments
      nextBreak = track.NextSegmentStart(i);
    }
    Point p;
    if (!ClientOfTrackPoint(frame, u, i, point, p)) {
      runStart = true;  // a point off the calibration breaks the line
      continue;
    }
    const bool draws = choice == nullptr || choice->Draws(i);
    if (!draws) {
      leftOut = true;
    } else if (runStart) {
      dc.MoveTo(p.x, p.y);
    } else {
      if (leftOut) dc.MoveTo(steps.last.x, steps.last.y);
      if (running) {
        dc.LineTo(p.x, p.y);
      } else {
        dc.LineToWithMark(p.x, p.y, Rect{p.x - 2, p.y - 2, p.x + 3, p.y + 3});
      }
    }
    if (draws) leftOut = false;
    steps.anyDrawn = true;
    steps.last = p;
    const bool dateLabel = i == frame.trackCursor - 1 && frame.dateTimeLabel;
    if (!running && dateLabel) {
      steps.dateLabelDue = true;
      if (withDateLabel && draws) DrawDateLabel(frame, point);
    } else if (!running &&
               StepTimeLabelled(i, frame.trackCursor, frame.trackTimeLabels, frame.dateTimeLabel)) {
      if (draws) {
        // Local time only for the points that are labelled: its conversion costs more than
        // drawing the point.
        CalendarTime time = DeviceTimeOfInstant(point.time);
        AddLocalOffset(time, frame.clock);
        dc.SetBackground(Background::Opaque);
        dc.TextOut(p.x, p.y, TimeLabelOf(frame, i, time));
      }
      steps.labelled = true;
    }
    if (draws && choice != nullptr) choice->Drawn(i);
    runStart = false;
  }
  return steps;
}

}  // namespace

bool StepTimeLabelled(int32_t index, int32_t cursor, bool timeLabels, bool dateLabel) {
  return timeLabels && index % 6 == 0 && !(dateLabel && index == cursor - 1);
}

void DrawDateLabel(MapFrame& frame, const TrackPoint& point) {
  CalendarTime time = DeviceTimeOfInstant(point.time);
  AddLocalOffset(time, frame.clock);
  const std::tm local = LocalBrokenDown(time);
  frame.dc.SetBackground(Background::Opaque);
  frame.dc.TextOut(0, 0,
                   u" " + FormatInt(local.tm_mon + 1) + u"/" + FormatInt(local.tm_mday) + u" " +
                       FormatInt(local.tm_hour, 2, true) + u":" + FormatInt(local.tm_min, 2, true) +
                       u" ");
}

void DrawTrackLayerOver(MapFrame& frame, bool landmarksOnTop) {
  DrawingContext& dc = frame.dc;
  Pen pen = dc.SelectPen(Pen{2, kBlue});
  if (!landmarksOnTop) DrawLandmarkLayer(frame);
  const Point u = Unzoomed(frame);
  Colour text = dc.SetTextColour(kRed);
  dc.SetBackground(Background::Transparent);

  TrackStore& track = frame.track;
  const bool running = frame.receiver != nullptr;
  if (frame.trackCursor > track.trackCount) frame.trackCursor = track.trackCount;
  // While the receiver runs at most the last 100 points are drawn.
  if (running && frame.trackCursor - frame.trackStart > 100) {
    frame.trackStart = frame.trackCursor - 100;
  }
  const TrackSteps steps = DrawTrackSteps(frame, running, true);

  // The current position, joined to the last point drawn, with the direction of travel.
  FixSnapshot fix;
  Point here;
  if (running && frame.receiver->fixMode.load() > 1 && frame.receiver->TakeSnapshot(fix) &&
      ClientOfPosition(frame, u, fix.latitude, fix.longitude, here)) {
    if (steps.anyDrawn) dc.LineTo(here.x, here.y);
    dc.SelectPen(Pen{2, Rgb(255, 64, 64)});
    DrawArrow(dc, frame.receiver->course.load(), here.x, here.y, 20);
  }
  dc.SelectPen(pen);
  dc.SetTextColour(text);
  if (!running) DrawTrackEnds(frame);
}

void DrawTrackEnds(MapFrame& frame) {
  TrackStore& track = frame.track;
  const int32_t count = track.Count();
  if (count <= 5) return;
  const Point u = Unzoomed(frame);
  Point start, last;
  const TrackPoint& p0 = track.points[0];
  const TrackPoint& pn = track.points[static_cast<size_t>(count - 1)];
  if (ClientOfPosition(frame, u, p0.latitude, p0.longitude, start)) {
    DrawMarker(frame.dc, frame.startMarker, start, UiText(u"開始", "mark"));
  }
  if (ClientOfPosition(frame, u, pn.latitude, pn.longitude, last)) {
    DrawMarker(frame.dc, frame.endMarker, last, UiText(u"終了", "mark"));
  }
}

namespace {

bool DrawStoppedTrackFromLayer(MapFrame& frame) {
  if (frame.keptOverlay == nullptr) return false;
  if (frame.trackCursor > frame.track.trackCount) frame.trackCursor = frame.track.trackCount;
  DrawingContext& dc = frame.dc;
  const std::optional<TrackSteps> drawn = frame.keptOverlay->Draw(frame);
  if (!drawn) return false;
  // The live drawing's state after its steps, and what it draws after them.
  const Colour text = dc.SetTextColour(kRed);
  dc.SetBackground(Background::Transparent);
  if (drawn->anyDrawn) dc.MoveTo(drawn->last.x, drawn->last.y);
  if (drawn->labelled) dc.SetBackground(Background::Opaque);
  if (drawn->dateLabelDue) {
    DrawDateLabel(frame, frame.track.points[static_cast<size_t>(frame.trackCursor - 1)]);
  }
  dc.SetTextColour(text);
  DrawTrackEnds(frame);
  return true;
}

}  // namespace

TrackSteps DrawLayerContent(MapFrame& frame) {
  DrawLandmarkLayer(frame);
  return DrawLayerSteps(frame);
}

TrackSteps DrawLayerSteps(MapFrame& frame, StepChoice* choice) {
  DrawingContext& dc = frame.dc;
  const Pen pen = dc.SelectPen(Pen{2, kBlue});
  const Colour text = dc.SetTextColour(kRed);
  dc.SetBackground(Background::Transparent);
  const TrackSteps steps = DrawTrackSteps(frame, false, false, choice);
  dc.SelectPen(pen);
  dc.SetTextColour(text);
  return steps;
}

void DrawTrackOnly(MapFrame& frame) {
  DrawingContext& dc = frame.dc;
  TrackStore& track = frame.track;
  if (frame.trackCursor > track.trackCount) frame.trackCursor = track.trackCount;
  if (frame.trackStart > frame.trackCursor) frame.trackStart = 0;

  const int32_t bottom = frame.client.height;
  double minLatitude = 0.0, minLongitude = 0.0;
  const double scale =
      track.TrackBounds(200, frame.trackStart, frame.trackCursor, minLatitude, minLongitude);
  const double lowest = track.MinAltitude();
  const double span = track.MaxAltitude() - lowest;
  // Equal altitudes have no profile: their bars stay at the bottom edge instead of the
  // scale being infinite.
  const double altitudeScale =
      span > 0.0 && std::isfinite(span) ? (bottom - frame.clientWidth) / span : 0.0;

  const Pen blue{1, kBlue};
  Pen pen = dc.SelectPen(blue);
  const int32_t count = track.Count();
  const int32_t first = std::max(frame.trackStart, 0);
  const int32_t end = std::min(frame.trackCursor, count);
  for (int32_t i = first; i < end; ++i) {
    const TrackPoint& point = track.points[static_cast<size_t>(i)];
    const int32_t x = 10 + TruncateToPixel((point.longitude - minLongitude) * scale);
    const int32_t y = 200 - TruncateToPixel((point.latitude - minLatitude) * scale);
    if (i == first || track.StartsSegment(i)) {
      dc.MoveTo(x, y);
    } else {
      dc.LineTo(x, y);
    }
    // The altitude bar, a green that darkens along the track and repeats every 128 points.
    dc.SelectPen(Pen{5, Rgb(0, static_cast<uint8_t>(255 - i % 128), 0)});
    dc.MoveTo(x, bottom);
    dc.LineTo(x, TruncateToPixel(bottom - (point.altitude - lowest) * altitudeScale));
    dc.SelectPen(blue);
    dc.MoveTo(x, y);
  }
  dc.SelectPen(pen);
}

void DrawTrackPointMark(MapFrame& frame, const TrackPoint& point) {
  Point at;
  if (!frame.calibration.IsValid() ||
      !ClientOfPosition(frame, Unzoomed(frame), point.latitude, point.longitude, at)) {
    return;
  }
  DrawingContext& dc = frame.dc;
  const Pen pen = dc.SelectPen(Pen{3, Rgb(255, 255, 255)});
  const Brush brush = dc.SelectBrush(Brush::Hollow());
  dc.Ellipse(Rect{at.x - 8, at.y - 8, at.x + 9, at.y + 9});
  dc.SelectPen(Pen{2, Rgb(220, 30, 30)});
  dc.Ellipse(Rect{at.x - 8, at.y - 8, at.x + 9, at.y + 9});
  dc.SelectPen(pen);
  dc.SelectBrush(brush);
}
