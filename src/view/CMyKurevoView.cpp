/*
 * Builds the map view, carries it through start-up, resizing, scrolling and painting, and composes
 * its frames in an off-screen buffer. State changes update the fields first, then Refresh draws
 * either the map with its layers or the status panels into that buffer and invalidates the window;
 * PaintWindow later hands the finished pixels to the widget. Scroll changes go through scroll_ and
 * are reported to the window, which mirrors them. The drawing context points into the back
 * buffer's memory, so it has to be dropped before the buffer is recreated or released. Sizes and
 * timers matter only after the first initial update, which also starts the workers.
 */
#include "view/CMyKurevoView.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "alarms/SilentOutputs.h"
#include "base/CommandIds.h"
#include "base/Text.h"
#include "dialogs/LandmarkEditor.h"
#include "render/StatusPanels.h"
#include "render/ViewMath.h"
#include "settings/Settings.h"
#include "view/CoordinateCommands.h"
#include "view/DisplayCommands.h"
#include "view/GpxViewCommands.h"
#include "view/LandmarkCommands.h"
#include "view/MapCommands.h"
#include "view/NavigationCommands.h"
#include "view/ReceiverCommands.h"
#include "view/ReferencePointCommands.h"
#include "view/RulerCommands.h"
#include "view/SettingsDialogCommands.h"

namespace {

// The stand-ins for landmark services a headless view is built without. They hold no state.
class NullShellOpener final : public ShellOpener {
 public:
  void Open(std::u16string_view) override {}
};
// The static object is made on the first call and lives until the program exits, so a view or
// command group can keep the reference for its whole life. Views built without a shell share this
// one.
ShellOpener& NoShellOpener() {
  static NullShellOpener none;
  return none;
}
SoundPlayer& NoSound() {
  static SilentSoundPlayer none;
  return none;
}
VoiceRecorder& NoRecorder() {
  static NoVoiceRecorder none;
  return none;
}
SystemSound& NoSystemSound() {
  static UnknownSystemSound none;
  return none;
}

}  // namespace

// Optional services arrive as pointers, and a null one is replaced by a fallback. Some fallbacks
// are members of this very object, such as noPower_ and inlineLoads_, so the references would
// dangle if the view were ever copied or moved; the class deletes both.
CMyKurevoView::CMyKurevoView(CMyKurevoDoc& document, const ViewServices& services)
    : map(services.folders),
      icons(ViewIcons::Load()),
      speechWorker(services.sound, services.speech),
      document_(document),
      settings_(services.settings),
      ui_(services.ui),
      drawing_(services.drawing),
      window_(services.window),
      clock_(services.clock),
      folders_(services.folders),
      power_(services.power ? *services.power : noPower_),
      mapSurfaces_(services.mapSurfaces ? *services.mapSurfaces : defaultSurfaces_),
      events_(services.events ? *services.events : noEvents_),
      alarms_(document, services.clock, services.settings,
              services.shell ? *services.shell : NoShellOpener()),
      mapLoads_(services.mapLoads ? *services.mapLoads : inlineLoads_) {
  // The fields' own starting values are set above; the speech worker's and the catalogue's
  // threads start at the first initial update.
  LoadViewSettings();
  // These three switches are read here and not in LoadViewSettings, so a later call of that method
  // leaves them as they are. The tests differ: for the action key each nonzero value means on,
  // while the next two count only the value 1, so a stored 2 leaves them false.
  switches.actionKey = ReadInt(settings_, setting::kKeyAction) != 0;
  switches.fileExecution = ReadInt(settings_, setting::kSetaExec) == 1;
  switches.soundOff = ReadInt(settings_, setting::kSetaSound) == 1;
  // Comes last because the command groups receive *this and references to members, which have to
  // be constructed and loaded by then.
  AddCommands(services);
}

CMyKurevoView::~CMyKurevoView() {
  receiver.reset();  // stops the receiver worker's thread
  // The context goes before the surface, since it draws into the surface's memory.
  backBufferDc_.reset();
  backBuffer.Release();
  map.mapSurface.Release();
  speechWorker.Stop();
  map.catalogue.Stop();
}

// Each group registers its handlers into commands_, which is declared before the groups and
// therefore outlives them when the view is destroyed. A new group needs its pointer declared after
// commands_ for the same reason.
void CMyKurevoView::AddCommands(const ViewServices& services) {
  displayCommands_ = std::make_unique<DisplayCommands>(*this, commands_);
  navigationCommands_ =
      std::make_unique<NavigationCommands>(*this, commands_, settings_, ui_, window_);
  // The landmark services, or their headless stand-ins.
  const LandmarkEditorServices editor{ui_,
                                      services.dialogs,
                                      services.shell ? *services.shell : NoShellOpener(),
                                      services.uiSound ? *services.uiSound : NoSound(),
                                      services.recorder ? *services.recorder : NoRecorder(),
                                      &speechWorker,
                                      folders_};
  landmarkCommands_ = std::make_unique<LandmarkCommands>(
      *this, commands_, settings_, editor,
      services.systemSound ? *services.systemSound : NoSystemSound());
  referencePointCommands_ =
      std::make_unique<ReferencePointCommands>(*this, commands_, ui_, services.dialogs);
  receiverCommands_ = std::make_unique<ReceiverCommands>(*this, commands_, settings_, ui_,
                                                         services.receiverChannel);
  mapCommands_ = std::make_unique<MapCommands>(*this, commands_, settings_, ui_);
  settingsDialogCommands_ = std::make_unique<SettingsDialogCommands>(
      *this, commands_, settings_, ui_, services.dialogs, services.sound, folders_);
  gpxViewCommands_ = std::make_unique<GpxViewCommands>(*this, commands_, ui_);
  coordinateCommands_ = std::make_unique<CoordinateCommands>(*this, commands_, settings_);
  rulerCommands_ = std::make_unique<RulerCommands>(*this, commands_, ui_);
}

// Runs again after the general settings dialog, so it only copies values: nothing is redrawn, no
// map is loaded and the catalogue is not told of a new folder. map.mapPath is overwritten too, so
// a later call replaces the path the view holds with the stored one.
void CMyKurevoView::LoadViewSettings() {
  options.preSoundName = ReadText(settings_, setting::kWavePre);
  options.autoChooseMap = ReadInt(settings_, setting::kAutoChoiceBmp);
  options.noSecondMessage = ReadInt(settings_, setting::kNoSecondMsg);
  options.restoreMap = ReadInt(settings_, setting::kRestoreBmp);
  options.startReceiver = ReadInt(settings_, setting::kStartGps);
  map.mapPath = ReadText(settings_, setting::kBmpLast);
  // The setting holds a bare file name, completed here to a device path: "a.wav" becomes
  // "\Windows\a.wav".
  speechWorker.SetPreSound(u"\\Windows\\" + options.preSoundName);
  map.mapFolder = ReadText(settings_, setting::kBmpFolder);
  options.restartIndex = ReadInt(settings_, setting::kPowerOn);
  options.suspendAllowed = ReadInt(settings_, setting::kPowerSuspend);
  options.fiveSecondTrack = ReadInt(settings_, setting::kGpsTrace5);
  options.coordinateFormat = ReadInt(settings_, setting::kCoordinateFormat);
  options.jprSystem = ReadInt(settings_, setting::kJprSystem);
  document_.ReadTrackMode();
}

void CMyKurevoView::OnInitialUpdate() {
  // On the very first call there is no drawing context yet, so the redraw inside OnUpdate does
  // nothing. The client size is stored only afterwards, which is why the scroll range is computed
  // a second time below.
  OnUpdate();
  const Extent client = window_.ClientSize();
  clientWidth = client.width;
  clientHeight = client.height;
  selection.clipboardLandmark = -1;
  UpdateScrollRange();
  cursor.trackStart = 0;
  cursor.trackCursor = document_.track.trackCount;
  if (!firstUpdateDone_) {
    // Set before the call, because start-up can show messages that run the event loop. A size
    // event arriving then is handled by OnSize instead of being ignored, and a nested initial
    // update does not start everything twice.
    firstUpdateDone_ = true;
    FirstUpdate();
  }
  Refresh(true);
  display.framePainted = true;
}

void CMyKurevoView::FirstUpdate() {
  // A window not laid out yet has no client area: its buffer comes with the first size.
  const Extent client = window_.ClientSize();
  if (!backBuffer.IsValid() && client.width > 0 && client.height > 0 &&
      !backBuffer.Create(client.width, client.height)) {
    // Returning here skips StartRun, so no worker, map load or timer starts in a program that is
    // about to end.
    ReportBackBufferFailure(client);
    return;
  }
  // The font is made even without a buffer, and before AttachBackBuffer, which selects it into the
  // new context.
  viewFont_ = drawing_.CreateFont(u"MS ゴシック", 8);
  if (backBuffer.IsValid()) {
    AttachBackBuffer();
    ClearBackBuffer();
  }
  StartRun();
}

void CMyKurevoView::StartRun() {
  speechWorker.Start();
  // Before any map was ever loaded there is nothing to restore, and nothing to complain of.
  if (options.restoreMap != 0 && !map.mapPath.empty()) LoadMapBitmap(true, nullptr);
  if (options.startReceiver != 0) window_.PostCommand(command::kStartReceiver);
  // The progress object is handed over and watched before the catalogue's thread starts and gets
  // its folder, so the scan can be followed from its beginning.
  map.catalogue.SetProgress(map.catalogueScan);
  ui_.WatchProgress(map.catalogueScan);
  ui_.WatchProgress(map.mapLoading);
  map.catalogue.Start();
  map.catalogue.SetFolder(map.mapFolder);
  ui_.SetTimer(view_timer::kScroll, 3000);
}

// The exit command is posted, not carried out here, so control comes back to the caller, which has
// to return at once. While the message box is open events may still arrive; Refresh copes with
// them because there is no drawing context.
void CMyKurevoView::ReportBackBufferFailure(Extent size) {
  // A surface of a real size fails only for want of memory.
  const char* reason = std::strerror(size.width > 0 && size.height > 0 ? ENOMEM : EINVAL);
  ui_.MessageBox(Utf16FromUtf8(reason), u"DIB生成", MessageButtons::Ok, MessageIcon::Information);
  window_.PostCommand(command::kAppExit);
}

void CMyKurevoView::AttachBackBuffer() {
  // Dropped explicitly first: a plain assignment would build the new context while the old one
  // still existed. The caller must make sure that backBuffer is valid.
  backBufferDc_.reset();
  backBufferDc_ = drawing_.Attach(backBuffer.View());
  if (viewFont_) backBufferDc_->SelectFont(viewFont_);
  keptOverlay_.SetFont(viewFont_);
}

void CMyKurevoView::OnUpdate() {
  selection.clipboardLandmark = -1;
  UpdateScrollRange();
  cursor.trackStart = 0;
  display.framePainted = true;
  // Puts the cursor at the end of the track, so a place reached by walking along it is lost with
  // each document change.
  cursor.trackCursor = document_.track.trackCount;
  Refresh(true);
}

void CMyKurevoView::OnSize(Extent client) {
  // Before the first initial update there is nothing to follow the size yet.
  if (!firstUpdateDone_) return;
  // An unchanged size is skipped only while the buffer is valid; without one, the same size tries
  // again to create it.
  if (client.width == clientWidth && client.height == clientHeight && backBuffer.IsValid()) {
    return;
  }
  clientWidth = client.width;
  clientHeight = client.height;
  // Create replaces the memory this context draws into, so the context must be gone before it.
  backBufferDc_.reset();
  if (client.width > 0 && client.height > 0) {
    if (!backBuffer.Create(client.width, client.height)) {
      ReportBackBufferFailure(client);
      return;
    }
  } else {
    backBuffer.Release();  // nothing to show until the area has a size again
  }
  if (!viewFont_) viewFont_ = drawing_.CreateFont(u"MS ゴシック", 8);
  if (backBuffer.IsValid()) AttachBackBuffer();
  UpdateScrollRange();
  // The scroll range has to be current by now, because ScrollTo limits the position to it.
  // ScrollToCentre clears pendingCentre_ once the client has an area, so later resizes do not jump
  // back to this point.
  if (pendingCentre_ && client.width > 0 && client.height > 0) {
    const Point centre = *pendingCentre_;
    ScrollToCentre(centre.x, centre.y);
  }
  Refresh(true);
}

// The frame is mostly references and spans into the view's own state, so it is meant for one
// drawing pass and must not be kept. backBufferDc_ is dereferenced without a test; Refresh checks
// it beforehand.
MapFrame CMyKurevoView::Frame() {
  // The clamp keeps the span inside the landmark slots. A negative count such as -1 becomes 0
  // instead of turning into a huge size_t.
  const size_t landmarks =
      static_cast<size_t>(std::clamp(document_.landmarkCount, 0, kLandmarkSlots));
  return MapFrame{.dc = *backBufferDc_,
                  .backBuffer = backBuffer,
                  .mapSurface = map.mapSurface,
                  .calibration = map.calibration,
                  .clientWidth = clientWidth,
                  .clientHeight = clientHeight,
                  .client = window_.ClientSize(),
                  .zoomPercent = display.zoomPercent,
                  .scrollPosition = scroll_.position(),
                  .track = document_.track,
                  .landmarks = std::span<const Landmark>(document_.landmarks.data(), landmarks),
                  .receiver = ReceiverStateOrNull(),
                  .trackStart = cursor.trackStart,
                  .trackCursor = cursor.trackCursor,
                  .dateTimeLabel = display.dateTimeLabel,
                  .trackTimeLabels = display.trackTimeLabels,
                  .framePainted = display.framePainted,
                  .blinkPhase = display.blinkPhase,
                  .statusMode = display.statusMode,
                  .flagIcon = icons.flagIcon,
                  .flagIconPassed = icons.flagIconPassed,
                  .flagIconSize = icons.flagIconSize,
                  .startMarker = icons.startMarker,
                  .endMarker = icons.endMarker,
                  .satelliteIcon = icons.satelliteIcon,
                  .satelliteIconDim = icons.satelliteIconDim,
                  .clock = clock_,
                  .cache = &mapRendererCache_,
                  .keptOverlay = &keptOverlay_,
                  .mapOffset = MapOffset(),
                  .grid = display.grid ? GridKindFor(options.coordinateFormat) : GridKind::None,
                  .jprSystem = options.jprSystem,
                  .ruler = ruler.active ? std::span<const RulerPoint>(ruler.points)
                                        : std::span<const RulerPoint>(),
                  .georeference = map.georeference.get(),
                  .mapWindow = map.mapWindow.get()};
}

// The clear argument matters only in map mode, since the status panels start from a cleared buffer
// each time. With no drawing context nothing is drawn and the window is not invalidated.
void CMyKurevoView::Refresh(bool clear) {
  if (!backBufferDc_) return;
  // The map layer clears what its map does not cover.
  if (clear && !(map.mapMode && map.mapSurface.IsValid())) ClearBackBuffer();
  if (map.mapMode) {
    // Remembered together with the frame, so that PaintWindow can work out how far the view has
    // scrolled since this drawing.
    frameScroll_ = scroll_.position();
    MapFrame frame = Frame();
    // Drawn from back to front: each later layer lies over the earlier ones, so the ruler ends up
    // on top.
    DrawMapLayer(frame);
    DrawGridLayer(frame);
    DrawOverlay(frame);
    // The mark is an index kept apart from the track, which may have become shorter since, so it
    // is checked against the present count before use.
    if (markedTrackPoint && *markedTrackPoint >= 0 && *markedTrackPoint < document_.track.Count()) {
      DrawTrackPointMark(frame, document_.track.points[static_cast<size_t>(*markedTrackPoint)]);
    }
    DrawRulerLayer(frame);
    window_.Invalidate(false);
    return;
  }
  map.documentExtent = Extent{clientWidth, clientWidth};
  // Leaving map mode changes the scroll range, so it is set again with every panel frame; the
  // window therefore gets a ScrollStateChanged from each of these redraws.
  UpdateScrollRange();
  ClearBackBuffer();
  StatusPanelView panels{*backBufferDc_,
                         window_.ClientSize(),
                         ReceiverStateOrNull(),
                         display.statusMode,
                         document_.track.trackCount,
                         display.framePainted,
                         display.blinkPhase,
                         icons.satelliteIcon,
                         icons.satelliteIconDim,
                         clock_,
                         power_.StartFailed(),
                         options.coordinateFormat,
                         options.jprSystem,
                         receiver ? Utf16FromUtf8(receiver->TriedName()) : std::u16string()};
  DrawStatusPanels(panels);
  window_.Invalidate(receiver == nullptr);
}

void CMyKurevoView::ClearBackBuffer() {
  if (!backBufferDc_) return;
  backBufferDc_->FillRect(Rect{0, 0, clientWidth + 1, clientHeight + 1}, Rgb(255, 255, 255));
}

CMyKurevoView::PaintSource CMyKurevoView::PaintWindow() {
  PaintSource source;
  if (backBuffer.IsValid()) {
    // Drawing still pending in the context has to reach the pixels before the image is handed out.
    if (backBufferDc_) backBufferDc_->Flush();
    const Extent client = window_.ClientSize();
    source.image = static_cast<const DibSurface&>(backBuffer).View();
    // The window may already have a new size that OnSize has not handled yet. With a client 500
    // wide and a buffer 480 wide, 480 columns are copied, so nothing beyond the buffer is read.
    source.size = Extent{std::min(client.width, backBuffer.width()),
                         std::min(client.height, backBuffer.height())};
    // A map frame moves with the scrolling done since it was drawn, as the device's window
    // contents do, until the next frame catches up.
    if (map.mapMode) {
      const Point at = scroll_.position();
      // For a frame drawn at x = 100 and a view now at 130 the offset is 30, so buffer pixel 50
      // appears at client pixel 20.
      source.offset = Point{at.x - frameScroll_.x, at.y - frameScroll_.y};
    }
  }
  display.framePainted = true;
  return source;
}

void CMyKurevoView::UpdateScrollRange() {
  Extent total{clientWidth, clientWidth};
  if (map.mapSurface.IsValid() && map.mapMode) {
    // The map scrolls 70 pixels beyond its right edge and 100 beyond its bottom.
    map.documentExtent =
        Extent{ClampToInt32(int64_t{map.Width()} + 70), ClampToInt32(int64_t{map.Height()} + 100)};
    // The margins are added before zooming and so grow with it: a map 1000 wide at 200 percent
    // gives (1000 + 70) * 2 = 2140. The leading :: picks the free two-argument function over the
    // member of the same name.
    total = Extent{::ToZoomed(map.documentExtent.width, display.zoomPercent),
                   ::ToZoomed(map.documentExtent.height, display.zoomPercent)};
  }
  scroll_.SetScrollSizes(total, Extent{100, 100}, Extent{1, 1}, window_.ClientSize());
  window_.ScrollStateChanged();
}

void CMyKurevoView::OnScrollBy(int32_t dx, int32_t dy, bool doScroll) {
  // Moved first, then drawn: a frame drawn before the move would show the old place under
  // the new scroll bars until the next redraw.
  if (doScroll) {
    const Point at = scroll_.position();
    // The sum is taken in 64 bits, so a large step cannot wrap around to the opposite side;
    // ScrollTo then limits the clamped result to the scroll range.
    ScrollTo(Point{ClampToInt32(static_cast<int64_t>(at.x) + dx),
                   ClampToInt32(static_cast<int64_t>(at.y) + dy)});
  }
  Refresh(false);
}

int32_t CMyKurevoView::ToZoomed(int32_t v) const { return ::ToZoomed(v, display.zoomPercent); }

int32_t CMyKurevoView::ToUnzoomed(int32_t v) const { return ::ToUnzoomed(v, display.zoomPercent); }

Point CMyKurevoView::MapOffset() const {
  if (!map.mapMode || !map.mapSurface.IsValid()) return Point{};
  // Only where the map with its scroll margins fits the window, so the axis does not scroll:
  // elsewhere the map keeps its place at the scroll position, margins and all.
  const auto centred = [this](int32_t mapSpan, int32_t margin, int32_t clientSpan) {
    const int32_t zoomed = ToZoomed(mapSpan);
    // The margin decides whether the map is centred but not where. In a client 480 wide at 100
    // percent, a map of 200 needs 270 and is moved by (480 - 200) / 2 = 140, while a map of 450
    // needs 520 and stays at 0.
    if (ToZoomed(ClampToInt32(int64_t{mapSpan} + margin)) > clientSpan) return 0;
    return static_cast<int32_t>((int64_t{clientSpan} - zoomed) / 2);
  };
  return Point{centred(map.Width(), 70, clientWidth), centred(map.Height(), 100, clientHeight)};
}

Point CMyKurevoView::UnzoomedScrollPosition() const {
  return Point{ToUnzoomed(scroll_.position().x), ToUnzoomed(scroll_.position().y)};
}

// Does not redraw. Until the next Refresh in map mode, PaintWindow shifts the old frame by the
// distance moved.
void CMyKurevoView::ScrollTo(Point position) {
  scroll_.SetPosition(position, window_.ClientSize());
  window_.ScrollStateChanged();
}

void CMyKurevoView::CenterOn(int32_t x, int32_t y) {
  ScrollToCentre(x, y);
  Refresh(false);
}

// The point is in unzoomed map pixels. For x = 300 at 200 percent in a client 480 wide, the
// position asked for is 600 - 240 = 360. With no client area half the client counts as 0, and the
// position is still set and stored, to be replaced when OnSize repeats the centring.
void CMyKurevoView::ScrollToCentre(int32_t x, int32_t y) {
  const Extent client = window_.ClientSize();
  // A window not shown yet has no middle: the centring is done again with its first size.
  if (client.width > 0 && client.height > 0) {
    pendingCentre_.reset();
  } else {
    pendingCentre_ = Point{x, y};
  }
  // In 64 bits: a position far off the map saturates near the int32 limits, which half a
  // client would pass.
  const Point requested{ClampToInt32(int64_t{ToZoomed(x)} - client.width / 2),
                        ClampToInt32(int64_t{ToZoomed(y)} - client.height / 2)};
  ScrollTo(requested);
  // The position as asked for, before the scroll range limited it.
  WriteInt(settings_, setting::kLastScroll, PackScrollPosition(requested.x, requested.y));
  events_.Centred(x, y);
}

void CMyKurevoView::CenterOnPoint(int32_t index) {
  // The first point of the track is never centred on.
  if (!map.mapSurface.IsValid() || index <= 0 || index >= document_.track.trackCount) return;
  const TrackPoint& point = document_.track.points[index];
  int32_t x = 0, y = 0;
  // When the position cannot be converted to a pixel, the view stays where it is, without a
  // redraw.
  if (map.Geo().PositionToPixel(point.latitude, point.longitude, x, y)) CenterOn(x, y);
}
