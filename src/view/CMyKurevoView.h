#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alarms/LandmarkAlarms.h"
#include "alarms/ShellOpener.h"
#include "alarms/SoundPlayer.h"
#include "alarms/SpeechOutput.h"
#include "alarms/SpeechWorker.h"
#include "alarms/SystemSound.h"
#include "alarms/VoiceRecorder.h"
#include "base/Clock.h"
#include "base/CommandIds.h"
#include "base/DeviceFolders.h"
#include "base/PowerControl.h"
#include "base/Ui.h"
#include "data/CMyKurevoDoc.h"
#include "dialogs/DialogHost.h"
#include "geo/Calibration.h"
#include "gps/ReceiverWorker.h"
#include "maps/DibSurface.h"
#include "maps/MapCatalog.h"
#include "maps/SurfaceAllocator.h"
#include "render/DrawingContext.h"
#include "render/KeptOverlay.h"
#include "render/MapRenderer.h"
#include "render/Picture.h"
#include "settings/SettingsStore.h"
#include "view/CommandTable.h"
#include "view/ScrollState.h"
#include "view/ViewEvents.h"
#include "view/ViewTimers.h"
#include "view/ViewWindow.h"

// What the view is built on. Everything must outlive the view.
struct ViewServices {
  SettingsStore& settings;
  Ui& ui;
  DialogHost& dialogs;
  DrawingContextFactory& drawing;  // the platform's drawing on surface memory
  ViewWindow& window;
  const Clock& clock;
  SoundPlayer& sound;     // for the speech worker's thread
  SpeechOutput& speech;   // the same
  DeviceFolders folders;  // where the map catalogue finds device paths
  // Where the receiver's sentences come from; empty: the serial port that COMM/PORT names.
  ReceiverWorker::ChannelFactory receiverChannel = {};
  // The machine's power; none: nothing is kept awake or scheduled.
  PowerControl* power = nullptr;
  // Makes the map's surface; none: DibSurface::Create.
  SurfaceAllocator* mapSurfaces = nullptr;
  // Told what the periodic work did; none: nobody is.
  ViewEvents* events = nullptr;
  // The landmark passes, menus and the editor: what opens file references, what plays
  // sound files on the user-interface thread, the voice recorder and the desktop's sound setting.
  // Left null (headless runs), nothing opens, plays or records and the sound setting is unknown.
  ShellOpener* shell = nullptr;
  SoundPlayer* uiSound = nullptr;
  VoiceRecorder* recorder = nullptr;
  SystemSound* systemSound = nullptr;
};

class LandmarkEditor;

// The map view: the one window of the program. This is its state record and the part of its
// behaviour that draws; the widget forwards paint, size and menu events to it and mirrors
// its scroll state.
class CMyKurevoView {
 public:
  CMyKurevoView(CMyKurevoDoc& document, const ViewServices& services);
  // Stops the receiver first, then releases the surfaces, the speech worker, the catalogue
  // and the pictures.
  ~CMyKurevoView();
  CMyKurevoView(const CMyKurevoView&) = delete;
  CMyKurevoView& operator=(const CMyKurevoView&) = delete;

  // Timer view_timer::kTrack's period with the present settings.
  int32_t TrackPeriodMs() const { return view_timer::TrackPeriodMs(fiveSecondTrack); }

  // Copies the general options of the settings store; at construction and after the
  // general settings dialog.
  void LoadViewSettings();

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
  // What the paint handler copies to the window at (0, 0): the top-left part of the back
  // buffer of the given size (empty while there is none). The frame has then reached the
  // screen.
  struct PaintSource {
    ImageView image;
    Extent size;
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

  // Input from the widget, in client pixels. Keys are the device's virtual-key codes
  // (VirtualKeys.h) with their repeat count: 1 for a single
  // press, more when the widget folds held-down repeats into one event. The widget does its
  // own default handling of every key and pen event after these.
  void OnKeyDown(int virtualKey, int repeatCount);
  // Pen press and release: the release posts command::kPenStroke, which decides whether the
  // stroke moves the map (after view_timer::kStroke).
  void OnPenDown(Point client);
  void OnPenUp(Point client);
  // Centres on the tapped map pixel.
  void OnDoubleTap(Point client);
  // The tap-and-hold gesture (right button or long press).
  void OnTapAndHold(Point client);
  // The landmark menu of a tap-and-hold at the tapped map position (seconds of arc): its
  // items, texts and states. Sets tappedLandmark.
  std::vector<MenuItem> BuildLandmarkMenu(double latitude, double longitude);
  // The first landmark whose square holds the position, -1 when none.
  int32_t HitTestLandmark(double latitude, double longitude) const;
  // A view timer set through Ui::SetTimer has expired.
  void OnTimer(int id);

  // Centres the view on an unzoomed map pixel, stores the scroll position as it was asked
  // for (LAST/SCROLL) and redraws.
  void CenterOn(int32_t x, int32_t y);
  // Centres on track point index when a map is loaded and the point converts; never on the
  // first point.
  void CenterOnPoint(int32_t index);
  // Sets the scroll position in zoomed pixels, limited to the scroll range; does not redraw.
  void ScrollTo(Point position);

  // Writes calibration to calibrationPath (replacing the file whole) while a map is loaded;
  // with no map, or no calibration path, nothing is written. A failed write is not reported.
  void SaveCalibrationFile();
  // A map or calibration path as the view holds it (a path of this machine, or a device path
  // from the device's settings) as a path of this machine.
  std::string LocalPath(const std::u16string& path) const;

  // The receiver (command::kStartReceiver): started with its three timers when stopped, stopped
  // with them when running; then a full redraw.
  void StartStopReceiver();
  // command::kInitialiseReceiver: the receiver's initialisation, or a message while it is stopped.
  void InitialiseReceiverCommand();
  // Timer view_timer::kSample: the landmark alarms, following the position, the automatic map
  // choice and a redraw, once a second while a map is loaded and the receiver has a fix.
  void SampleTick();
  // Timer view_timer::kTrack: records the fix as a track point, then keeps the machine on or
  // schedules the program's restart.
  void TrackTick();
  // Switches to the most detailed catalogued map holding the position (seconds of arc).
  void ChooseMapAutomatically(double latitude, double longitude);
  // The power step of TrackTick.
  void PowerStep();
  // Timer view_timer::kScroll: the scroll position of the previous run once, then a redraw.
  void OnScrollTimer();

  // Loads the picture mapPath names with its calibration file and shows it in map mode. A
  // picture that cannot be read is reported and the previous map stays.
  void LoadMapBitmap();
  // command::kDiscardMap: the map is released; its paths and calibration stay.
  void DiscardMap();
  // command::kLoadMap: a picture chosen by the user becomes the map and BMP/LAST.
  void ChooseAndLoadMap();
  // command::kSearchMap: offers the catalogued maps holding the current or the pointed position.
  void SearchMap();

  // Conversions between map pixels and zoomed pixels at the current zoom.
  int32_t ToZoomed(int32_t v) const;
  int32_t ToUnzoomed(int32_t v) const;
  // The scroll position in map pixels.
  Point UnzoomedScrollPosition() const;

  // The zoom steps: 100 → 200 → 300 → 100 in, 100 → 50 → 25 → 100 out; the map pixel in
  // the middle of the client area stays there.
  void ZoomIn();
  void ZoomOut();
  // Timer view_timer::kStroke: the map follows the last pen stroke.
  void OnStrokeTimer();
  // The map pixel under pointedPosition (the last tap-and-hold or double tap) at the current
  // scroll position and zoom.
  Point TappedMapPixel() const;

  const CommandTable& commands() const { return commands_; }
  ScrollState& scroll() { return scroll_; }
  const ScrollState& scroll() const { return scroll_; }
  DrawingContext* backBufferDc() { return backBufferDc_.get(); }
  CMyKurevoDoc& document() { return document_; }
  // The receiver's state while it runs; null while it is stopped.
  ReceiverState* ReceiverStateOrNull() { return receiver ? &receiver->state : nullptr; }

  // The state record, in its order.
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  bool fileExecution = false;
  Point penUpPoint;
  Point penDownPoint;
  CalendarTime penUpTime = 0;
  CalendarTime penDownTime = 0;
  std::u16string preSoundName;
  int32_t autoChooseMap = 0;
  int32_t noSecondMessage = 0;
  int32_t restoreMap = 0;
  int32_t startReceiver = 0;
  int32_t restartIndex = 0;
  int32_t suspendAllowed = 0;
  int32_t trackStart = 0;
  int32_t trackCursor = 0;
  bool framePainted = true;
  int32_t statusMode = 0;
  bool soundOff = false;
  Picture satelliteIcon;
  Picture satelliteIconDim;
  bool actionKey = false;
  int32_t fiveSecondTrack = 0;
  int32_t arrowKeysScrollMap = 1;
  int32_t clipboardLandmark = -1;
  int32_t tappedLandmark = -1;
  bool basePointMode = false;
  Picture flagIcon;
  Picture flagIconPassed;
  Extent flagIconSize;
  std::u16string mapFolder;
  MapCatalog catalogue;
  std::u16string mapPath;
  bool trackTimeLabels = false;
  SpeechWorker speechWorker;
  bool dateTimeLabel = false;
  int32_t zoomPercent = 100;
  Point pointedPosition;
  std::u16string calibrationPath;
  Calibration calibration = Calibration::Unset();
  DibSurface mapSurface;
  DibSurface backBuffer;
  Extent documentExtent;
  bool mapMode = false;
  std::unique_ptr<ReceiverWorker> receiver;

  // Positions followed since the last centring; 10 at program start, so the first one is
  // centred. There is one view in a run of the program, so the view holds the run's count.
  int32_t followCounter = 10;
  // The scroll position of the previous run is still to be restored (view_timer::kScroll).
  bool scrollRestorePending = true;

  // The track markers (resources 140 and 139).
  Picture startMarker;
  Picture endMarker;
  // Alternates with every receiver message over the map. There is one view in a run of the
  // program, so the view holds the run's phase.
  bool blinkPhase = false;

 private:
  void AddCommands();
  void AddNavigationCommands();
  void AddReferencePointCommands();
  // Keys in map mode: scroll the map, or walk along the track.
  void ScrollByKey(int virtualKey, int32_t stepPixels);
  void WalkTrack(int virtualKey);
  // The reference point commands' shared steps.
  void SetReferenceFromDialog(ReferencePoint& point);
  void SetReferenceFromTrack(ReferencePoint& point, int32_t trackIndex);
  void NudgeReference(int32_t& coordinate, int32_t step);
  void AddLandmarkCommands();
  // Runs an opened landmark editor and brings the document's count up to the editor's.
  int RunLandmarkEditor(LandmarkEditor& editor);
  // The position for a new landmark or a paste: the current fix when the receiver delivers
  // one, else the tapped map pixel through the calibration, else (0, 0).
  void NewLandmarkPosition(double& latitude, double& longitude);
  void PlayLandmark(const Landmark& landmark);
  void ChooseExchangeFile(bool save);
  void AddTrackRangeCommands();
  void AddGeneralSettingsCommands();
  void AddCycleCommands();
  // The first initial update's steps after the back buffer: workers, last map, receiver
  // start, catalogue scan and timer 998.
  void StartRun();
  // CenterOn without its redraw, for callers that redraw right after anyway.
  void ScrollToCentre(int32_t x, int32_t y);
  // The fix of the running receiver; false while it is stopped or has none.
  bool TakeFix(FixSnapshot& fix);
  // GPX export and import of the track and the landmarks (GpxViewCommands.cpp).
  void AddGpxCommands();
  // The first initial update of the run creates the back buffer and its font.
  void FirstUpdate();
  // Makes the back buffer's drawing context and selects the view's font into it.
  void AttachBackBuffer();
  // The back buffer could not be made: the program cannot show anything and ends.
  void ReportBackBufferFailure(Extent size);
  MapFrame Frame();

  CMyKurevoDoc& document_;
  SettingsStore& settings_;
  Ui& ui_;
  DialogHost& dialogs_;
  DrawingContextFactory& drawing_;
  ViewWindow& window_;
  const Clock& clock_;
  SoundPlayer& sound_;  // "♪" of the general settings
  const DeviceFolders folders_;
  ReceiverWorker::ChannelFactory receiverChannel_;
  NoPowerControl noPower_;
  PowerControl& power_;
  SurfaceAllocator defaultSurfaces_;
  SurfaceAllocator& mapSurfaces_;
  ViewEvents noEvents_;
  ViewEvents& events_;
  LandmarkAlarms alarms_;
  ScrollState scroll_;
  CommandTable commands_;
  std::shared_ptr<const Font> viewFont_;
  MapRendererCache mapRendererCache_;
  KeptOverlay keptOverlay_{drawing_};
  bool firstUpdateDone_ = false;
  // LoadMapBitmap is under way (its messages run the event loop, and with it the timers).
  bool mapLoading_ = false;
  // Draws into backBuffer's memory: declared after it, so it goes first.
  std::unique_ptr<DrawingContext> backBufferDc_;
  // The landmark services, or their headless stand-ins.
  ShellOpener& shell_;
  SoundPlayer& uiSound_;
  VoiceRecorder& recorder_;
  SystemSound& systemSound_;
};
