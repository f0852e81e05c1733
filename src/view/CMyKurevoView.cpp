#include "view/CMyKurevoView.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "alarms/SilentOutputs.h"
#include "base/CommandIds.h"
#include "base/Text.h"
#include "render/StatusPanels.h"
#include "render/ViewMath.h"
#include "settings/Settings.h"

namespace {

// The stand-ins for landmark services a headless view is built without. They hold no state.
class NullShellOpener final : public ShellOpener {
 public:
  void Open(std::u16string_view) override {}
};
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

CMyKurevoView::CMyKurevoView(CMyKurevoDoc& document, const ViewServices& services)
    : catalogue(services.folders),
      speechWorker(services.sound, services.speech),
      document_(document),
      settings_(services.settings),
      ui_(services.ui),
      dialogs_(services.dialogs),
      drawing_(services.drawing),
      window_(services.window),
      clock_(services.clock),
      sound_(services.sound),
      folders_(services.folders),
      receiverChannel_(services.receiverChannel),
      power_(services.power ? *services.power : noPower_),
      mapSurfaces_(services.mapSurfaces ? *services.mapSurfaces : defaultSurfaces_),
      events_(services.events ? *services.events : noEvents_),
      alarms_(document, services.clock, services.settings,
              services.shell ? *services.shell : NoShellOpener()),
      shell_(services.shell ? *services.shell : NoShellOpener()),
      uiSound_(services.uiSound ? *services.uiSound : NoSound()),
      recorder_(services.recorder ? *services.recorder : NoRecorder()),
      systemSound_(services.systemSound ? *services.systemSound : NoSystemSound()) {
  // The fields' own starting values are set above; the speech worker's and the catalogue's
  // threads start at the first initial update.
  LoadViewSettings();
  satelliteIcon = LoadPictureResource(picture::kSatellite);
  satelliteIconDim = LoadPictureResource(picture::kSatelliteDim);
  flagIcon = LoadPictureResource(picture::kFlag);
  flagIconPassed = LoadPictureResource(picture::kFlagPassed);
  startMarker = LoadPictureResource(picture::kStartMarker);
  endMarker = LoadPictureResource(picture::kEndMarker);
  flagIconSize = Extent{flagIcon.width(), flagIcon.height()};
  actionKey = ReadInt(settings_, setting::kKeyAction) != 0;
  fileExecution = ReadInt(settings_, setting::kSetaExec) == 1;
  soundOff = ReadInt(settings_, setting::kSetaSound) == 1;
  AddCommands();
}

CMyKurevoView::~CMyKurevoView() {
  receiver.reset();  // stops the receiver worker's thread
  backBufferDc_.reset();
  backBuffer.Release();
  mapSurface.Release();
  speechWorker.Stop();
  catalogue.Stop();
}

void CMyKurevoView::LoadViewSettings() {
  preSoundName = ReadText(settings_, setting::kWavePre);
  autoChooseMap = ReadInt(settings_, setting::kAutoChoiceBmp);
  noSecondMessage = ReadInt(settings_, setting::kNoSecondMsg);
  restoreMap = ReadInt(settings_, setting::kRestoreBmp);
  startReceiver = ReadInt(settings_, setting::kStartGps);
  mapPath = ReadText(settings_, setting::kBmpLast);
  speechWorker.SetPreSound(u"\\Windows\\" + preSoundName);
  mapFolder = ReadText(settings_, setting::kBmpFolder);
  restartIndex = ReadInt(settings_, setting::kPowerOn);
  suspendAllowed = ReadInt(settings_, setting::kPowerSuspend);
  fiveSecondTrack = ReadInt(settings_, setting::kGpsTrace5);
}

void CMyKurevoView::OnInitialUpdate() {
  OnUpdate();
  const Extent client = window_.ClientSize();
  clientWidth = client.width;
  clientHeight = client.height;
  clipboardLandmark = -1;
  UpdateScrollRange();
  trackStart = 0;
  trackCursor = document_.track.trackCount;
  if (!firstUpdateDone_) {
    firstUpdateDone_ = true;
    FirstUpdate();
  }
  Refresh(true);
  framePainted = true;
}

void CMyKurevoView::FirstUpdate() {
  // A window not laid out yet has no client area: its buffer comes with the first size.
  const Extent client = window_.ClientSize();
  if (!backBuffer.IsValid() && client.width > 0 && client.height > 0 &&
      !backBuffer.Create(client.width, client.height)) {
    ReportBackBufferFailure(client);
    return;
  }
  viewFont_ = drawing_.CreateFont(u"MS ゴシック", 8);
  if (backBuffer.IsValid()) {
    AttachBackBuffer();
    ClearBackBuffer();
  }
  StartRun();
}

void CMyKurevoView::ReportBackBufferFailure(Extent size) {
  // A surface of a real size fails only for want of memory.
  const char* reason = std::strerror(size.width > 0 && size.height > 0 ? ENOMEM : EINVAL);
  ui_.MessageBox(Utf16FromUtf8(reason), u"DIB生成", MessageButtons::Ok, MessageIcon::Information);
  window_.PostCommand(command::kAppExit);
}

void CMyKurevoView::AttachBackBuffer() {
  backBufferDc_.reset();
  backBufferDc_ = drawing_.Attach(backBuffer.View());
  if (viewFont_) backBufferDc_->SelectFont(viewFont_);
  keptOverlay_.SetFont(viewFont_);
}

void CMyKurevoView::OnUpdate() {
  clipboardLandmark = -1;
  UpdateScrollRange();
  trackStart = 0;
  framePainted = true;
  trackCursor = document_.track.trackCount;
  Refresh(true);
}

void CMyKurevoView::OnSize(Extent client) {
  // Before the first initial update there is nothing to follow the size yet.
  if (!firstUpdateDone_) return;
  if (client.width == clientWidth && client.height == clientHeight && backBuffer.IsValid()) {
    return;
  }
  clientWidth = client.width;
  clientHeight = client.height;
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
  Refresh(true);
}

MapFrame CMyKurevoView::Frame() {
  return MapFrame{*backBufferDc_,
                  backBuffer,
                  mapSurface,
                  calibration,
                  clientWidth,
                  clientHeight,
                  window_.ClientSize(),
                  zoomPercent,
                  scroll_.position(),
                  document_.track,
                  std::span<const Landmark>(
                      document_.landmarks.data(),
                      static_cast<size_t>(std::clamp(document_.landmarkCount, 0, kLandmarkSlots))),
                  ReceiverStateOrNull(),
                  trackStart,
                  trackCursor,
                  dateTimeLabel,
                  trackTimeLabels,
                  framePainted,
                  blinkPhase,
                  statusMode,
                  flagIcon,
                  flagIconPassed,
                  flagIconSize,
                  startMarker,
                  endMarker,
                  satelliteIcon,
                  satelliteIconDim,
                  clock_,
                  &mapRendererCache_,
                  &keptOverlay_};
}

void CMyKurevoView::Refresh(bool clear) {
  if (!backBufferDc_) return;
  // The map layer clears what its map does not cover.
  if (clear && !(mapMode && mapSurface.IsValid())) ClearBackBuffer();
  if (mapMode) {
    MapFrame frame = Frame();
    DrawMapLayer(frame);
    DrawOverlay(frame);
    window_.Invalidate(false);
    return;
  }
  documentExtent = Extent{clientWidth, clientWidth};
  UpdateScrollRange();
  ClearBackBuffer();
  StatusPanelView panels{*backBufferDc_,
                         window_.ClientSize(),
                         ReceiverStateOrNull(),
                         statusMode,
                         document_.track.trackCount,
                         framePainted,
                         blinkPhase,
                         satelliteIcon,
                         satelliteIconDim,
                         clock_};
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
    if (backBufferDc_) backBufferDc_->Flush();
    const Extent client = window_.ClientSize();
    source.image = static_cast<const DibSurface&>(backBuffer).View();
    source.size = Extent{std::min(client.width, backBuffer.width()),
                         std::min(client.height, backBuffer.height())};
  }
  framePainted = true;
  return source;
}

void CMyKurevoView::UpdateScrollRange() {
  Extent total{clientWidth, clientWidth};
  if (mapSurface.IsValid() && mapMode) {
    // The map scrolls 70 pixels beyond its right edge and 100 beyond its bottom.
    documentExtent = Extent{mapSurface.width() + 70, mapSurface.height() + 100};
    total = Extent{::ToZoomed(documentExtent.width, zoomPercent),
                   ::ToZoomed(documentExtent.height, zoomPercent)};
  }
  scroll_.SetScrollSizes(total, Extent{100, 100}, Extent{1, 1}, window_.ClientSize());
  window_.ScrollStateChanged();
}

void CMyKurevoView::OnScrollBy(int32_t dx, int32_t dy, bool doScroll) {
  // Moved first, then drawn: a frame drawn before the move would show the old place under
  // the new scroll bars until the next redraw.
  if (doScroll) {
    const Point at = scroll_.position();
    ScrollTo(Point{ClampToInt32(static_cast<int64_t>(at.x) + dx),
                   ClampToInt32(static_cast<int64_t>(at.y) + dy)});
  }
  Refresh(false);
}

int32_t CMyKurevoView::ToZoomed(int32_t v) const { return ::ToZoomed(v, zoomPercent); }

int32_t CMyKurevoView::ToUnzoomed(int32_t v) const { return ::ToUnzoomed(v, zoomPercent); }

Point CMyKurevoView::UnzoomedScrollPosition() const {
  return Point{ToUnzoomed(scroll_.position().x), ToUnzoomed(scroll_.position().y)};
}

void CMyKurevoView::AddCommands() {
  AddLandmarkCommands();
  AddTrackRangeCommands();
  AddGeneralSettingsCommands();
  AddCycleCommands();
  AddGpxCommands();
  commands_.Add(
      command::kShowTrack,
      [this] {
        if (mapMode) {
          mapMode = false;
          Refresh(true);
        } else {
          mapMode = true;
          UpdateScrollRange();
          Refresh(true);
        }
      },
      [this](CommandState& state) { state.checked = mapMode; });
  commands_.Add(
      command::kShowDateTime, [this] { dateTimeLabel = !dateTimeLabel; },
      [this](CommandState& state) {
        state.checked = dateTimeLabel;
        state.enabled = mapMode && mapSurface.IsValid();
      });
  commands_.Add(
      command::kShowTrackTimes,
      [this] {
        trackTimeLabels = !trackTimeLabels;
        Refresh(true);
      },
      [this](CommandState& state) { state.checked = trackTimeLabels; });
  commands_.Add(
      command::kShowSatellites,
      [this] {
        if (mapMode) {
          mapMode = false;
          Refresh(true);
          return;
        }
        // The next redraw shows the new mode (within 800 ms while the receiver runs).
        statusMode = statusMode + 1 > 2 ? 0 : statusMode + 1;
      },
      [this](CommandState& state) {
        static constexpr const char16_t* kTexts[] = {u"衛星+経緯度", u"衛星＋高度+速度",
                                                     u"衛星＋GSV"};
        state.text = kTexts[std::clamp(statusMode, 0, 2)];
        state.checked = !mapMode;
      });
  AddNavigationCommands();
  AddReferencePointCommands();
}
