#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/CalendarTime.h"
#include "base/DeviceFolders.h"
#include "base/PixelTypes.h"
#include "geo/Calibration.h"
#include "geo/CalibrationGeoreference.h"
#include "geo/Georeference.h"
#include "maps/DibSurface.h"
#include "maps/MapCatalog.h"
#include "maps/MapWindowSource.h"
#include "maps/TileCache.h"
#include "render/Picture.h"
#include "render/RulerLayer.h"

// The view's state record, in groups. The fields keep the record's names; CMyKurevoView
// holds one of each, and its command groups work on them through the view.

// The map shown, its calibration, and the catalogue of the maps to choose from.
struct ViewMap {
  explicit ViewMap(const DeviceFolders& folders) : catalogue(folders) {}

  std::u16string mapPath;          // BMP/LAST: the picture shown, or to show
  std::u16string calibrationPath;  // the calibration file beside it (mapPath + ".fix")
  Calibration calibration = Calibration::Unset();
  // A map that brings its own georeference (GeoTIFF, world file, ...) has it here; a device
  // map has none and is converted through its calibration.
  std::shared_ptr<Georeference> georeference;
  DibSurface mapSurface;  // not valid while no map is loaded
  // A map too large to hold whole, read window by window through the tile cache; mapSurface
  // is then a one-pixel stand-in.
  std::shared_ptr<MapWindowSource> mapWindow;
  std::shared_ptr<TileCache> tiles = std::make_shared<TileCache>(size_t{256} << 20);
  Extent documentExtent;     // what scrolls: the map and its margins, or the client area
  bool mapMode = false;      // the map mode frame; else the status panels
  std::u16string mapFolder;  // BMP/FOLDER, where the catalogue looks
  MapCatalog catalogue;
  // What the status line shows of the catalogue's scans, and of a map being opened: a load
  // beside the window runs on mapLoading, and one stopped there is dropped when it ends.
  std::shared_ptr<ProgressTask> catalogueScan =
      std::make_shared<ProgressTask>(u"地図フォルダを調べています", true);
  std::shared_ptr<ProgressTask> mapLoading =
      std::make_shared<ProgressTask>(u"地図を開いています", true);
  CalibrationGeoreference deviceGeoreference{calibration};
  // The third and further reference points of a device picture, kept in an OziExplorer file
  // beside it (the picture's path + ".map"); with them the map converts through the affine fit
  // of all its points (georeference) instead of the two-point calibration.
  std::vector<ReferencePoint> morePoints;
  // The map is a georeferenced file of its own (GeoTIFF, KMZ...): it takes no reference points.
  bool ownGeoreferenceFile = false;

  // What every conversion of the map shown goes through.
  Georeference& Geo() { return georeference ? *georeference : deviceGeoreference; }
  // The map's size in its pixels.
  int32_t Width() const { return mapWindow ? mapWindow->width() : mapSurface.width(); }
  int32_t Height() const { return mapWindow ? mapWindow->height() : mapSurface.height(); }
};

// The part of the track shown and walked: points trackStart .. trackCursor - 1.
struct TrackCursor {
  int32_t trackStart = 0;
  int32_t trackCursor = 0;
};

// The last pen press and release, and the client point of the last tap-and-hold or double
// tap that the map commands act on.
struct PenState {
  Point penUpPoint;
  Point penDownPoint;
  CalendarTime penUpTime = 0;
  CalendarTime penDownTime = 0;
  Point pointedPosition;
};

// How the frame is drawn.
struct DisplayOptions {
  int32_t zoomPercent = 100;
  bool trackTimeLabels = false;
  bool dateTimeLabel = false;
  int32_t statusMode = 0;  // the status panels' page: 0..2
  // The last frame reached the screen (the track walk steps once per painted frame).
  bool framePainted = true;
  // Alternates with every receiver message over the map. There is one view in a run of the
  // program, so the view holds the run's phase.
  bool blinkPhase = false;
  bool grid = false;  // "グリッド表示"
};

// The pictures the frames draw (resources 142/143, 138/141, 140 and 139).
struct ViewIcons {
  static ViewIcons Load();

  Picture satelliteIcon;
  Picture satelliteIconDim;
  Picture flagIcon;
  Picture flagIconPassed;
  Extent flagIconSize;
  Picture startMarker;
  Picture endMarker;
};

// The general settings the view works with, as the settings store held them at construction
// or after the general settings dialog.
struct ViewOptions {
  std::u16string preSoundName;  // WAVE/PRE, played before every announcement
  int32_t autoChooseMap = 0;
  int32_t noSecondMessage = 0;
  int32_t restoreMap = 0;
  int32_t startReceiver = 0;
  int32_t restartIndex = 0;  // POWER/ON
  int32_t suspendAllowed = 0;
  int32_t fiveSecondTrack = 0;
  int32_t coordinateFormat = 0;  // COORD/FORMAT, "座標の表示"
  int32_t jprSystem = 0;         // COORD/JPRSYSTEM, 0: from the position
};

// The on-off items of the menus the view's behaviour follows.
struct ViewSwitches {
  bool actionKey = false;          // KEY/ACTION: the action button opens the command menu
  int32_t arrowKeysScrollMap = 1;  // 1: the arrow keys scroll the map; 0: they walk the track
  bool basePointMode = false;      // a tap-and-hold opens the reference point menu
  bool fileExecution = false;      // SETA/EXEC
  bool soundOff = false;           // SETA/SOUND
};

// "距離を測る": on from the tap-and-hold menu until Escape or the menu ends it; each tap adds
// a point.
struct RulerState {
  bool active = false;
  std::vector<RulerPoint> points;
};

// The landmarks the tap-and-hold menu acts on.
struct LandmarkSelection {
  int32_t clipboardLandmark = -1;  // "コピー"'s landmark, -1: nothing to paste
  int32_t tappedLandmark = -1;     // the landmark under the last tap-and-hold, -1: none
};

// What the run keeps from one tick to the next. There is one view in a run of the program,
// so the view holds the run's state.
struct RunState {
  // Positions followed since the last centring; 10 at program start, so the first one is
  // centred.
  int32_t followCounter = 10;
  // The scroll position of the previous run is still to be restored (view_timer::kScroll).
  bool scrollRestorePending = true;
};
