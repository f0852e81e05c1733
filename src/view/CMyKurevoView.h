#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alarms/LandmarkAlarms.h"
#include "alarms/SpeechWorker.h"
#include "data/CMyKurevoDoc.h"
#include "geo/AffineFit.h"
#include "gps/ReceiverWorker.h"
#include "maps/DibSurface.h"
#include "render/DrawingContext.h"
#include "render/KeptOverlay.h"
#include "render/MapRenderer.h"
#include "render/MapRendererCache.h"
#include "view/CommandTable.h"
#include "view/MapLoads.h"
#include "view/ScrollState.h"
#include "view/ViewServices.h"
#include "view/ViewState.h"
#include "view/ViewTimers.h"

class CoordinateCommands;
class RulerCommands;
class DisplayCommands;
class GpxViewCommands;
class LandmarkCommands;
class MapCommands;
class NavigationCommands;
class ReceiverCommands;
class ReferencePointCommands;
class SettingsDialogCommands;

// The map view: the one window of the program. It holds the view's state record (in the
// groups of ViewState.h), draws the frames, takes the widget's input and timers and runs the
// sampling cycle; its menu commands are groups of their own that register into commands().
// The widget forwards paint, size and menu events to it and mirrors its scroll state.
class CMyKurevoView {
 public:
  CMyKurevoView(CMyKurevoDoc& document, const ViewServices& services);
  // Stops the receiver first, then releases the surfaces, the speech worker, the catalogue
  // and the pictures.
  ~CMyKurevoView();
  CMyKurevoView(const CMyKurevoView&) = delete;
  CMyKurevoView& operator=(const CMyKurevoView&) = delete;

  // Copies the general options of the settings store; at construction and after the
  // general settings dialog.
  void LoadViewSettings();
  // Timer view_timer::kTrack's period with the present settings.
  int32_t TrackPeriodMs() const { return view_timer::TrackPeriodMs(options.fiveSecondTrack); }

  // The view's initial update: the document-changed handler, the client size and the field
  // resets; the first time also the back buffer with its font; then a full redraw.
  void OnInitialUpdate();
  // The document announced a change.
  void OnUpdate();
  // The client area has a new size: the back buffer follows it.
  void OnSize(Extent client);

  // Draws the current frame into the back buffer and invalidates the window.
  void Refresh(bool clear);
  void ClearBackBuffer();
  // What the paint handler copies to the window: the top-left part of the back buffer of the
  // given size (empty while there is none), its pixel (x, y) going to the client pixel
  // (x - offset.x, y - offset.y): offset is how far the view scrolled since the frame was
  // drawn. The frame has then reached the screen.
  struct PaintSource {
    ImageView image;
    Extent size;
    Point offset;
  };
  PaintSource PaintWindow();

  // The scroll range from the document extent and the zoom.
  void UpdateScrollRange();
  // The scroll state's link with the widget. The core calls ViewWindow::ScrollStateChanged
  // whenever it changes the range or the position (scroll()); the widget then sets its
  // scroll bars from scroll().total(), page(), line() and position() and shows the back
  // buffer again. The user's own scrolling comes back through one of these two, never by
  // setting scroll() directly: the view limits the position, redraws the frame there and
  // reports the result through ScrollStateChanged (the widget must not take that report as
  // another request of the user: setting a scroll bar to the value it has is quiet).
  //   OnScrollBy: a step (arrows of the scroll bar, a page, the wheel) by (dx, dy) zoomed
  //               pixels; with doScroll false only the frame is redrawn.
  //   OnScrollTo: a scroll bar dragged to a position, in zoomed pixels.
  // Neither writes LAST/SCROLL: only centring does.
  void OnScrollBy(int32_t dx, int32_t dy, bool doScroll);
  void OnScrollTo(Point position);
  // Centres the view on an unzoomed map pixel, stores the scroll position as it was asked
  // for (LAST/SCROLL) and redraws.
  void CenterOn(int32_t x, int32_t y);
  // Centres on track point index when a map is loaded and the point converts; never on the
  // first point.
  void CenterOnPoint(int32_t index);
  // Sets the scroll position in zoomed pixels, limited to the scroll range; does not redraw.
  void ScrollTo(Point position);
  // Conversions between map pixels and zoomed pixels at the current zoom.
  int32_t ToZoomed(int32_t v) const;
  int32_t ToUnzoomed(int32_t v) const;
  // The scroll position in map pixels.
  Point UnzoomedScrollPosition() const;
  // In map mode, how far a map smaller than the client area is moved right and down to stand
  // in its middle (client pixels; 0 on an axis the zoomed map fills).
  Point MapOffset() const;
  // The map pixel under a client point at the current scroll position and zoom.
  Point MapPixelAt(Point client) const;
  // The map pixel under pen.pointedPosition (the last tap-and-hold or double tap).
  Point TappedMapPixel() const { return MapPixelAt(pen.pointedPosition); }
  const Clock& clock() const { return clock_; }
  // The running receiver's fix (seconds of arc); false while it is stopped or has none.
  bool CurrentFix(double& latitude, double& longitude);
  // The position (seconds of arc) the map commands start from: the running
  // receiver's fix when it has one, else the tapped map pixel through the calibration, else
  // (0, 0).
  void FixOrTappedPosition(double& latitude, double& longitude);

  // Input from the widget, in client pixels (ViewInput.cpp). Keys are the device's
  // virtual-key codes (VirtualKeys.h) with their repeat count: 1 for a single press, more
  // when the widget folds held-down repeats into one event. The widget does its own default
  // handling of every key and pen event after these.
  void OnKeyDown(int virtualKey, int repeatCount);
  // A key let go (not a repeat's): an arrow key that scrolled the map draws its frame.
  void OnKeyUp(int virtualKey);
  // Pen press and release: the release posts command::kPenStroke, which decides whether the
  // stroke moves the map (after view_timer::kStroke).
  void OnPenDown(Point client);
  void OnPenUp(Point client);
  // Centres on the tapped map pixel.
  void OnDoubleTap(Point client);
  // The tap-and-hold gesture (right button or long press): the reference point menu in
  // reference point mode, else the landmark menu of the tapped place.
  void OnTapAndHold(Point client);
  // Timer view_timer::kStroke: the map follows the last pen stroke.
  void OnStrokeTimer();

  // A view timer set through Ui::SetTimer has expired (SamplingCycle.cpp).
  void OnTimer(int id);
  // Timer view_timer::kSample: the landmark alarms, following the position, the automatic map
  // choice and a redraw, once a second while a map is loaded and the receiver has a fix.
  void SampleTick();
  // Timer view_timer::kTrack: records the fix as a track point, then keeps the machine on or
  // schedules the program's restart.
  void TrackTick();
  // Switches to the most detailed catalogued map holding the position (seconds of arc).
  void ChooseMapAutomatically(double latitude, double longitude);
  // Keeps the automatic map choice from changing the map while it lives: a dialog about the
  // map shown (a pixel of it, its calibration file) holds one while it is open. The first
  // tick after the last hold ends chooses again. A load that ends in the background
  // meanwhile puts its map in place only after the event the last hold ended in.
  class MapChoiceHold {
   public:
    explicit MapChoiceHold(CMyKurevoView& view) : view_(view) { ++view_.mapChoiceHolds_; }
    ~MapChoiceHold() { view_.EndMapChoiceHold(); }
    MapChoiceHold(const MapChoiceHold&) = delete;
    MapChoiceHold& operator=(const MapChoiceHold&) = delete;

   private:
    CMyKurevoView& view_;
  };
  // The power step of TrackTick.
  void PowerStep();
  // Timer view_timer::kScroll: the scroll position of the previous run once, then a redraw.
  void OnScrollTimer();

  // Loads the picture map.mapPath names with its calibration file and shows it in map mode
  // (MapLoading.cpp). A picture that cannot be read is reported and the previous map stays.
  // With the loads in the background (ViewServices::mapLoads) the map shown stays until the
  // new one is complete; everything that follows a load (the scroll range, the
  // calibration, map mode, the centring, the redraw, then `then`) happens when it is in
  // place. A newer load overtakes one still under way, whose `then` never runs.
  void LoadMapBitmap();
  void LoadMapBitmap(std::function<void()> then);
  // A load under way, or waiting for a dialog, is dropped (the map is discarded meanwhile).
  void CancelMapLoad();
  // Whether a load was asked for and its map is not in place yet.
  bool MapLoadPending() const { return mapLoading_; }
  // What reads a map path into a loaded map; other map kinds put their own in.
  MapOpener mapOpener = OpenMap;
  // Writes map.calibration to map.calibrationPath (replacing the file whole) while a map is
  // loaded; with no map, or no calibration path, nothing is written. A failed write is not
  // reported.
  void SaveCalibrationFile();
  // With more than the two reference points: fits all of them (least squares), converts the
  // map through the fit from now on and, when save, writes them beside the picture. False,
  // with error set, when the points do not fit (the map then converts through its two
  // points); false with no error without further points. residualMetres: per point.
  // The two points of the calibration and the further ones, for a map that has further ones;
  // else empty.
  std::vector<FitPoint> AllReferencePoints() const;
  // Those points and each one's distance from their fit, in metres, without changing how the
  // map converts; false when there are no further points or they do not fit.
  bool ReferenceResiduals(std::vector<FitPoint>& points, std::vector<double>& residualMetres) const;
  bool FitReferencePoints(bool save, std::vector<double>* residualMetres = nullptr,
                          std::string* error = nullptr);
  // A map or calibration path as the view holds it (a path of this machine, or a device path
  // from the device's settings) as a path of this machine.
  std::string LocalPath(const std::u16string& path) const;

  const CommandTable& commands() const { return commands_; }
  LandmarkCommands& landmarkCommands() { return *landmarkCommands_; }
  MapCommands& mapCommands() { return *mapCommands_; }
  ScrollState& scroll() { return scroll_; }
  const ScrollState& scroll() const { return scroll_; }
  DrawingContext* backBufferDc() { return backBufferDc_.get(); }
  CMyKurevoDoc& document() { return document_; }
  // The receiver's state while it runs; null while it is stopped.
  ReceiverState* ReceiverStateOrNull() { return receiver ? &receiver->state : nullptr; }

  // The state record.
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  DibSurface backBuffer;
  ViewMap map;
  TrackCursor cursor;
  // The track point the pointer is over in the track's profile, marked on the map.
  std::optional<int32_t> markedTrackPoint;
  PenState pen;
  DisplayOptions display;
  ViewIcons icons;
  ViewOptions options;
  ViewSwitches switches;
  LandmarkSelection selection;
  RulerState ruler;
  RunState run;
  SpeechWorker speechWorker;
  std::unique_ptr<ReceiverWorker> receiver;

 private:
  // Makes the command groups, each registering its handlers into commands_.
  void AddCommands(const ViewServices& services);
  // The first initial update of the run creates the back buffer and its font.
  void FirstUpdate();
  // The first initial update's steps after the back buffer: workers, last map, receiver
  // start, catalogue scan and view_timer::kScroll.
  void StartRun();
  // LoadMapBitmap; lastOfTheRun: the last map restored at start-up, whose failure asks
  // whether to forget it.
  void LoadMapBitmap(bool lastOfTheRun, std::function<void()> then);
  // A load's result with what the view needs to put it in place.
  struct PendingMapLoad {
    LoadedMap loaded;
    std::u16string mapPath;  // map.mapPath when it was asked for
    bool lastOfTheRun = false;
    bool background = false;  // read beside the map shown
    std::function<void()> then;
  };
  // Puts the result in place with the messages a load gives, then runs `then`.
  void FinishMapLoad(PendingMapLoad pending);
  void PlaceLoadedMap(PendingMapLoad& pending);
  void EndMapChoiceHold();
  void AskAboutTheLastMap(const std::string& path);
  void PlaceGeoMap(MapLoads& loads, LoadedMap& loaded);
  // Makes the back buffer's drawing context and selects the view's font into it.
  void AttachBackBuffer();
  // The back buffer could not be made: the program cannot show anything and ends.
  void ReportBackBufferFailure(Extent size);
  MapFrame Frame();
  // CenterOn without its redraw, for callers that redraw right after anyway.
  void ScrollToCentre(int32_t x, int32_t y);
  // Keys in map mode: scroll the map, or walk along the track.
  void ScrollByKey(int virtualKey, int32_t stepPixels);
  void WalkTrack(int virtualKey);
  // The fix of the running receiver; false while it is stopped or has none.
  bool TakeFix(FixSnapshot& fix);

  CMyKurevoDoc& document_;
  SettingsStore& settings_;
  Ui& ui_;
  DrawingContextFactory& drawing_;
  ViewWindow& window_;
  const Clock& clock_;
  const DeviceFolders folders_;
  NoPowerControl noPower_;
  PowerControl& power_;
  SurfaceAllocator defaultSurfaces_;
  SurfaceAllocator& mapSurfaces_;
  ViewEvents noEvents_;
  ViewEvents& events_;
  LandmarkAlarms alarms_;
  ScrollState scroll_;
  std::shared_ptr<const Font> viewFont_;
  MapRendererCache mapRendererCache_;
  KeptOverlay keptOverlay_{drawing_};
  bool firstUpdateDone_ = false;
  // The scroll position the back buffer's map frame was drawn at.
  Point frameScroll_;
  // Timer view_timer::kScroll runs for the redraw after a key's scrolling.
  bool keyRedrawArmed_ = false;
  // The map pixel a centring asked for before the window had a client area.
  std::optional<Point> pendingCentre_;
  // LoadMapBitmap is under way (in the background, or its messages run the event loop, and
  // with it the timers).
  bool mapLoading_ = false;
  int mapChoiceHolds_ = 0;
  InlineMapLoads inlineLoads_;
  MapLoads& mapLoads_;
  WaitedMapLoads startLoads_{ui_};  // the last map of the run
  uint64_t mapLoadGeneration_ = 0;  // raised by every load asked for: older results drop
  std::optional<PendingMapLoad> deferredLoad_;  // ended while a dialog held the map
  // Draws into backBuffer's memory: declared after it, so it goes first.
  std::unique_ptr<DrawingContext> backBufferDc_;

  CommandTable commands_;
  std::unique_ptr<DisplayCommands> displayCommands_;
  std::unique_ptr<NavigationCommands> navigationCommands_;
  std::unique_ptr<LandmarkCommands> landmarkCommands_;
  std::unique_ptr<ReferencePointCommands> referencePointCommands_;
  std::unique_ptr<ReceiverCommands> receiverCommands_;
  std::unique_ptr<MapCommands> mapCommands_;
  std::unique_ptr<SettingsDialogCommands> settingsDialogCommands_;
  std::unique_ptr<GpxViewCommands> gpxViewCommands_;
  std::unique_ptr<CoordinateCommands> coordinateCommands_;
  std::unique_ptr<RulerCommands> rulerCommands_;
};
