#pragma once

#include <cstdint>
#include <span>

#include "base/Clock.h"
#include "data/Landmark.h"
#include "data/TrackStore.h"
#include "geo/Calibration.h"
#include "geo/CalibrationGeoreference.h"
#include "geo/Georeference.h"
#include "gps/ReceiverState.h"
#include "maps/DibSurface.h"
#include "maps/MapWindowSource.h"
#include "render/DrawingContext.h"
#include "render/GridLayer.h"
#include "render/MapRendererCache.h"
#include "render/Picture.h"
#include "render/RulerLayer.h"

// The map mode frame: the map at the zoom with the reference point marks, the landmarks,
// the track with its labels, the current position and the start and end markers, or the
// track's shape alone when no map is loaded.
//
// Coordinates: map pixels (the picture's, unzoomed), zoomed pixels (map pixels × zoom / 100;
// the scroll position is in these) and client pixels (the back buffer's). A map pixel p is
// drawn at the client pixel ToZoomed(p - U), U being the scroll position less the map offset,
// unzoomed: a map smaller than the client area stands in its middle (mapOffset).
//
class KeptOverlay;

// What the map layers read and change of the view, handed in by the view for each frame.
struct MapFrame {
  DrawingContext& dc;
  DibSurface& backBuffer;
  const DibSurface& mapSurface;  // not valid while no map is loaded
  Calibration& calibration;      // a failed conversion marks it invalid, as it should
  int32_t clientWidth;
  int32_t clientHeight;
  Extent client;  // the client rectangle at the moment of drawing
  int32_t zoomPercent;
  Point scrollPosition;  // zoomed pixels
  TrackStore& track;
  std::span<const Landmark> landmarks;  // the document's landmarkCount slots
  ReceiverState* receiver;              // null while the receiver is stopped
  int32_t& trackStart;
  int32_t& trackCursor;
  bool dateTimeLabel;
  bool trackTimeLabels;
  bool& framePainted;
  bool& blinkPhase;
  int32_t statusMode;
  const Picture& flagIcon;
  const Picture& flagIconPassed;
  Extent flagIconSize;
  const Picture& startMarker;
  const Picture& endMarker;
  const Picture& satelliteIcon;
  const Picture& satelliteIconDim;
  const Clock& clock;
  // What the view keeps of the track layer's work between frames; none: all worked out anew.
  MapRendererCache* cache = nullptr;
  // The stopped track's landmarks and steps drawn once and copied at each redraw; none: drawn
  // every time.
  KeptOverlay* keptOverlay = nullptr;
  // The client pixels a map smaller than the client area is moved right and down by, to
  // stand in its middle; 0 on an axis it fills. Beside it on that axis the frame shows
  // kBesideMapColour.
  Point mapOffset{};
  // "グリッド表示": the grid drawn over the map layer, and the plane rectangular system it
  // uses (0: the one of the window's centre).
  GridKind grid = GridKind::None;
  int32_t jprSystem = 0;
  // "距離を測る": the ruler's points, drawn over everything; none while it is off.
  std::span<const RulerPoint> ruler{};
  // The map's own georeference; none: the calibration's (the device's two points).
  Georeference* georeference = nullptr;
  // A map read window by window; mapSurface then only says that a map is loaded.
  MapWindowSource* mapWindow = nullptr;
  CalibrationGeoreference deviceGeoreference{calibration};

  // What every conversion of the frame goes through.
  Georeference& Geo() { return georeference ? *georeference : deviceGeoreference; }
  // The map's size in its pixels.
  int32_t MapWidth() const { return mapWindow ? mapWindow->width() : mapSurface.width(); }
  int32_t MapHeight() const { return mapWindow ? mapWindow->height() : mapSurface.height(); }
};

// Around a map smaller than the window: a neutral grey, apart from the white of the panels
// and the black of the picture's scroll margins.
inline constexpr Colour kBesideMapColour = Rgb(160, 160, 160);

// The scroll position the map is drawn from: the view's, less the map offset.
Point DrawnScrollPosition(const MapFrame& frame);

// What drawing a track's steps did, in the frame's client pixels.
struct TrackSteps {
  bool anyDrawn = false;
  Point last;                 // the last point drawn, where the drawing position is left
  bool labelled = false;      // a time label was drawn
  bool dateLabelDue = false;  // the last point, drawn, has the date label
};

// Fills the back buffer white: (0, 0, clientWidth + 1, clientHeight + 1).
void ClearBackBuffer(MapFrame& frame);
// The map at the zoom and the two reference point marks; nothing without a map.
void DrawMapLayer(MapFrame& frame);
// Everything over the map layer in map mode.
void DrawOverlay(MapFrame& frame);
void DrawLandmarkLayer(MapFrame& frame);
// Whether the landmark layer draws a landmark: visible, and announced if it is shown only then.
bool LandmarkOnMap(const Landmark& landmark);
// Only with a map: landmarks, track, labels, current position, markers.
void DrawTrackLayer(MapFrame& frame);
// The same, leaving out the landmarks when they were the last thing drawn (landmarksOnTop):
// every step of the landmark layer sets its pixels whatever lies under them, so drawing it
// again over itself changes nothing.
void DrawTrackLayerOver(MapFrame& frame, bool landmarksOnTop);
// The layer a stopped track's frame over a map keeps: the landmark layer, then the track's
// steps, marks and time labels, leaving out the date label (drawn at the client's corner, not
// on the map) and the start and end markers.
TrackSteps DrawLayerContent(MapFrame& frame);
// Which of a layer's steps a drawing of it makes, asked before each step (a point and the
// line to it, its mark and its time label) and told after each one drawn: a layer redrawn
// only where it changed. A step is drawn the same whichever steps before it were left out.
class StepChoice {
 public:
  virtual ~StepChoice() = default;
  virtual bool Draws(int32_t index) = 0;
  virtual void Drawn(int32_t index) = 0;
  // The steps looked at, begin .. until: the others are passed over unconverted, and what the
  // drawing returns is then of those alone. The step at begin starts the line there, so it
  // is one not drawn (it is then as in the whole drawing).
  virtual int32_t Begin() const { return 0; }
  virtual int32_t Until() const { return INT32_MAX; }
};
// The same without the landmark layer: the steps, marks and time labels alone; with a choice,
// only the steps it chooses (what the drawing returns is of every step all the same).
TrackSteps DrawLayerSteps(MapFrame& frame, StepChoice* choice = nullptr);
// Whether a stopped track's step index has its time label beside its point: every sixth
// with the time labels on, but for the last point's while the date label stands for it.
bool StepTimeLabelled(int32_t index, int32_t cursor, bool timeLabels, bool dateLabel);
// The date label of a track point at the client's top left.
void DrawDateLabel(MapFrame& frame, const TrackPoint& point);
// The start and end markers of a stopped track of more than five points.
void DrawTrackEnds(MapFrame& frame);

// Without a map: the track's shape in a 200 x 200 square and the altitude bars below.
void DrawTrackOnly(MapFrame& frame);

// The map source rectangle that fills a width x height client area at the zoom, from the
// unzoomed scroll position; false for the zoom of 100 % (a plain copy) and unknown zooms.
bool ZoomSourceRect(int32_t zoomPercent, Point unzoomed, int32_t width, int32_t height,
                    Rect& source);

// A ring round one track point, over everything: the point the pointer is over in the
// track's profile.
void DrawTrackPointMark(MapFrame& frame, const TrackPoint& point);
