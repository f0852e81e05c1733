#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "alarms/SoundPlayer.h"
#include "alarms/SpeechOutput.h"
#include "alarms/SpeechWorker.h"
#include "base/Clock.h"
#include "base/DeviceFolders.h"
#include "base/Ui.h"
#include "data/CMyKurevoDoc.h"
#include "dialogs/DialogHost.h"
#include "settings/SettingsStore.h"
#include "geo/Calibration.h"
#include "gps/ReceiverWorker.h"
#include "maps/DibSurface.h"
#include "maps/MapCatalog.h"
#include "view/CommandTable.h"
#include "view/DrawingContext.h"
#include "view/MapRenderer.h"
#include "view/Picture.h"
#include "view/ScrollState.h"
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
};

// The map view: the one window of the program. This is its state record and the part of its
// behaviour that draws; the widget forwards paint, size and menu events to it and mirrors
// its scroll state.
class CMyKurevoView {
 public:
  // Menu commands handled here.
  static constexpr int kShowTrack = 32772;       // "軌跡表示"
  static constexpr int kShowDateTime = 32799;    // "時刻表示"
  static constexpr int kShowSatellites = 32800;  // "衛星位置表示"
  static constexpr int kShowTrackTimes = 32809;  // "軌跡時刻表示"
  static constexpr int kAppExit = 57665;         // the application's exit command

  CMyKurevoView(CMyKurevoDoc& document, const ViewServices& services);
  // Stops the receiver first, then releases the surfaces, the speech worker, the catalogue
  // and the pictures.
  ~CMyKurevoView();
  CMyKurevoView(const CMyKurevoView&) = delete;
  CMyKurevoView& operator=(const CMyKurevoView&) = delete;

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
  // The platform's scroll request: the frame is redrawn, then scrolled by (dx, dy).
  void OnScrollBy(int32_t dx, int32_t dy, bool doScroll);

  // Input from the widget, in client pixels. Keys are the device's virtual-key codes
  // (0x25..0x28 arrows, 0x0D the action button) with their repeat count.
  void OnKeyDown(int virtualKey, int repeatCount);
  void OnPenDown(Point client);
  void OnPenUp(Point client);
  void OnDoubleTap(Point client);
  // The tap-and-hold gesture (right button or long press).
  void OnTapAndHold(Point client);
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

  // Conversions between map pixels and zoomed pixels at the current zoom.
  int32_t ToZoomed(int32_t v) const;
  int32_t ToUnzoomed(int32_t v) const;
  // The scroll position in map pixels.
  Point UnzoomedScrollPosition() const;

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
  int32_t penUpTime = 0;
  int32_t penDownTime = 0;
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

  // The track markers (resources 140 and 139).
  Picture startMarker;
  Picture endMarker;
  // Alternates with every receiver message over the map. There is one view in a run of the
  // program, so the view holds the run's phase.
  bool blinkPhase = false;

 private:
  void AddCommands();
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
  ScrollState scroll_;
  CommandTable commands_;
  std::shared_ptr<const Font> viewFont_;
  bool firstUpdateDone_ = false;
  // Draws into backBuffer's memory: declared after it, so it goes first.
  std::unique_ptr<DrawingContext> backBufferDc_;
};
