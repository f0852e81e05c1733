// One full redraw of the view into a 1920 x 1080 back buffer with the Qt drawing calls: map
// mode at 25 % and 100 % (a 6000 x 4000 map, 120 landmarks with flags, ranges and names, and
// a stopped track of 100 or of 3000 points with their marks and labels, still or scrolling,
// and the frames after a change to its landmarks or its steps), status mode with 12 satellites, the
// full-track frame's overlay apart from its map, and the floor a frame at 100 % is measured
// against: the block copy of the client area out of the map alone.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <memory>
#include <random>

#include "alarms/SilentOutputs.h"
#include "base/Ui.h"
#include "data/CMyKurevoDoc.h"
#include "platform/QtDrawingContext.h"
#include "render/BlockCopy.h"
#include "render/MapRenderer.h"
#include "settings/MemorySettingsStore.h"
#include "support/FakeClock.h"
#include "view/CMyKurevoView.h"

namespace {

constexpr Extent kClient{1920, 1080};

class NoUi final : public HeadlessUi {
 public:
  MessageResult MessageBox(const std::u16string&, const std::u16string&, MessageButtons,
                           MessageIcon) override {
    return MessageResult::Ok;
  }
};
struct Scene {
  explicit Scene(Extent client = kClient)
      : window(client),
        document(DeviceFolders{"/nonexistent", "/nonexistent"}, settings, ui),
        view(document, ViewServices{settings, ui, dialogs, drawing, window, clock, sound, speech,
                                    DeviceFolders{"/nonexistent", "/nonexistent"}}) {
    view.map.mapSurface.Create(6000, 4000);
    std::mt19937 random(7);
    for (int32_t y = 0; y < 4000; ++y) {
      uint8_t* row = view.map.mapSurface.Row(y);
      for (int32_t i = 0; i < 6000 * 3; ++i) row[i] = static_cast<uint8_t>(random());
    }
    // One map pixel per second of arc from 35°40' N 139°45' E.
    view.map.calibration.ref1 = ReferencePoint{128400.0, 503100.0, 0, 0};
    view.map.calibration.ref2 = ReferencePoint{124400.0, 509100.0, 4000, 6000};
    view.map.calibration.Recompute();
    SetTrack(100);
    for (int32_t i = 0; i < kLandmarkSlots; ++i) {
      Landmark& l = document.landmarks[static_cast<size_t>(i)];
      l.latitude = 128400.0 - 100 - (i / 12) * 90;
      l.longitude = 503100.0 + 100 + (i % 12) * 150;
      l.range = 20.0;
      l.visible = 1;
      l.displayBits = 3;
      l.passCount = static_cast<uint16_t>(i % 2);
      l.name = u"目印" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    }
    document.landmarkCount = kLandmarkSlots;
    view.display.trackTimeLabels = true;
    view.OnInitialUpdate();
  }

  // A walk to the south-east, a point every 10 s; from the 100th point on it winds back and
  // forth through the frame, as a long walk in one neighbourhood does.
  void SetTrack(int32_t count) {
    document.track.trackCount = 0;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t lap = i % 200 < 100 ? i % 100 : 99 - i % 100;
      TrackPoint p;
      p.time = 1100000000 + 10 * i;
      p.latitude = 128400.0 - 200 - 8 * lap - (i / 100) * 3;
      p.longitude = 503100.0 + 300 + 15 * lap + (i % 7) * 3 + (i / 100) * 5;
      p.altitude = 30.0 + i % 20;
      document.track.AppendPoint(p);
    }
    view.cursor.trackStart = 0;
    view.cursor.trackCursor = document.track.trackCount;
  }

  FixedSizeWindow window;
  MemorySettingsStore settings;
  NoUi ui;
  CancellingDialogHost dialogs;
  CMyKurevoDoc document;
  QtDrawingContextFactory drawing;
  FakeClock clock{0, 32400};
  SilentSoundPlayer sound;
  SilentSpeechOutput speech;
  CMyKurevoView view;
};

void StartQt() {
  static int argc = 1;
  static char name[] = "bench_view_refresh";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);  // lives as long as the process
  }
}

Scene& TheScene() {
  StartQt();
  static Scene scene;
  return scene;
}

// Map mode at the benchmark's zoom, scrolled to the top left, with a track of trackPoints.
void ShowMap(Scene& scene, int32_t trackPoints, int32_t zoomPercent) {
  scene.SetTrack(trackPoints);
  scene.view.map.mapMode = true;
  scene.view.display.zoomPercent = zoomPercent;
  scene.view.UpdateScrollRange();
  scene.view.scroll().SetPosition(Point{0, 0}, scene.window.ClientSize());
}

void DrawFrames(benchmark::State& state, Scene& scene) {
  for (auto _ : state) {
    scene.view.Refresh(true);
    scene.view.PaintWindow();
    benchmark::DoNotOptimize(scene.view.backBuffer.bits());
  }
}

void DrawMapFrames(benchmark::State& state, int32_t trackPoints) {
  Scene& scene = TheScene();
  ShowMap(scene, trackPoints, static_cast<int32_t>(state.range(0)));
  DrawFrames(state, scene);
  scene.SetTrack(100);
}

void MapMode(benchmark::State& state) { DrawMapFrames(state, 100); }
BENCHMARK(MapMode)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

// The same frames with the UTM grid over the map (its lines worked out through PROJ each
// frame), against MapMode above.
void MapModeWithUtmGrid(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.view.display.grid = true;
  scene.view.options.coordinateFormat = 3;
  DrawMapFrames(state, 100);
  scene.view.display.grid = false;
  scene.view.options.coordinateFormat = 0;
}
BENCHMARK(MapModeWithUtmGrid)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

void MapModeFullTrack(benchmark::State& state) { DrawMapFrames(state, TrackStore::kCapacity); }
BENCHMARK(MapModeFullTrack)->Arg(100)->Unit(benchmark::kMillisecond);

// The same frame while it scrolls, a few pixels each frame as a drag moves it.
void MapModeFullTrackScrolling(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.SetTrack(TrackStore::kCapacity);
  scene.view.map.mapMode = true;
  scene.view.display.zoomPercent = static_cast<int32_t>(state.range(0));
  scene.view.UpdateScrollRange();
  int32_t step = 0;
  for (auto _ : state) {
    const int32_t t = step++ % 64;
    const int32_t along = t < 32 ? t : 63 - t;
    scene.view.scroll().SetPosition(Point{7 * along, 3 * along}, kClient);
    scene.view.Refresh(true);
    scene.view.PaintWindow();
    benchmark::DoNotOptimize(scene.view.backBuffer.bits());
  }
  scene.SetTrack(100);
}
BENCHMARK(MapModeFullTrackScrolling)->Arg(100)->Unit(benchmark::kMillisecond);

// A change to what the layer shows (a landmark renamed), then the two frames that follow it:
// the one drawn without a layer and the one that makes the layer.
void MapModeFullTrackChanged(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.SetTrack(TrackStore::kCapacity);
  scene.view.map.mapMode = true;
  scene.view.display.zoomPercent = 100;
  scene.view.UpdateScrollRange();
  scene.view.scroll().SetPosition(Point{0, 0}, kClient);
  std::u16string& name = scene.document.landmarks[5].name;
  const std::u16string before = name;
  for (auto _ : state) {
    name = name == before ? before + u"'" : before;
    scene.view.Refresh(true);
    scene.view.Refresh(true);
    scene.view.PaintWindow();
    benchmark::DoNotOptimize(scene.view.backBuffer.bits());
  }
  name = before;
  scene.SetTrack(100);
}
BENCHMARK(MapModeFullTrackChanged)->Unit(benchmark::kMillisecond);

// The same after a change to the track's steps: its time labels switched (cut/0), its last
// point cut off and back (cut/1, as a cut and its undo), or one point more cut each time
// (cut/2: 3000 points down to 2000, then all of them back once).
void ChangeSteps(Scene& scene, int64_t change) {
  int32_t& cursor = scene.view.cursor.trackCursor;
  if (change == 0) {
    scene.view.display.trackTimeLabels = !scene.view.display.trackTimeLabels;
  } else if (change == 1) {
    cursor = cursor == TrackStore::kCapacity ? TrackStore::kCapacity - 1 : TrackStore::kCapacity;
  } else {
    cursor = cursor <= TrackStore::kCapacity - 1000 ? TrackStore::kCapacity : cursor - 1;
  }
}

void StartStepsChanges(Scene& scene) {
  scene.SetTrack(TrackStore::kCapacity);
  scene.view.map.mapMode = true;
  scene.view.display.zoomPercent = 100;
  scene.view.UpdateScrollRange();
  scene.view.scroll().SetPosition(Point{0, 0}, kClient);
}

void MapModeFullTrackStepsChanged(benchmark::State& state) {
  Scene& scene = TheScene();
  StartStepsChanges(scene);
  for (auto _ : state) {
    ChangeSteps(scene, state.range(0));
    scene.view.Refresh(true);
    scene.view.Refresh(true);
    scene.view.PaintWindow();
    benchmark::DoNotOptimize(scene.view.backBuffer.bits());
  }
  scene.view.display.trackTimeLabels = true;
  scene.SetTrack(100);
}
BENCHMARK(MapModeFullTrackStepsChanged)
    ->ArgName("cut")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// The first frame after each of those changes alone (its floor is one block copy); cut/3: a
// point amid the track moved each time among 64 places, as the track editor moves one (the
// track held still first, as a loaded track does before it is edited).
void MapModeFullTrackStepsFirstFrame(benchmark::State& state) {
  Scene& scene = TheScene();
  StartStepsChanges(scene);
  TrackPoint& middle = scene.document.track.points[TrackStore::kCapacity / 2 - 50];
  const double longitude = middle.longitude;
  int32_t moves = 0;
  if (state.range(0) == 3) {
    for (int i = 0; i < 3; ++i) scene.view.Refresh(true);
  }
  for (auto _ : state) {
    if (state.range(0) == 3) {
      middle.longitude = longitude + 0.25 * (++moves % 64);
    } else {
      ChangeSteps(scene, state.range(0));
    }
    scene.view.Refresh(true);
    benchmark::DoNotOptimize(scene.view.backBuffer.bits());
  }
  middle.longitude = longitude;
  scene.view.display.trackTimeLabels = true;
  scene.SetTrack(100);
}
BENCHMARK(MapModeFullTrackStepsFirstFrame)
    ->ArgName("cut")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

// The first frame after a display that the steps' layer shows is switched (its time labels,
// display:0 and 2, or the date label, display:1 and 3) on a track just changed, so that no
// layer kept from before shows it: one more point cut each time, as cut/2 does (display:0
// and 1), or a point in the middle moved each time (display:2 and 3: no layer of the other
// display shows points like these). Only that frame is timed.
void MapModeFullTrackStepsFirstSwitch(benchmark::State& state) {
  Scene& scene = TheScene();
  StartStepsChanges(scene);
  bool& display = state.range(0) % 2 == 0 ? scene.view.display.trackTimeLabels
                                          : scene.view.display.dateTimeLabel;
  const bool before = display;
  // A point amid the track (not at its edge: the layer keeps its size), moved among 64 places.
  TrackPoint& middle = scene.document.track.points[TrackStore::kCapacity / 2 - 50];
  const double longitude = middle.longitude;
  int32_t moves = 0;
  // The track held still first, as a loaded track does before it is edited: its layer is made.
  for (int i = 0; i < 3; ++i) scene.view.Refresh(true);
  for (auto _ : state) {
    if (state.range(0) < 2) {
      ChangeSteps(scene, 2);
    } else {
      middle.longitude = longitude + 0.25 * (++moves % 64);
    }
    scene.view.Refresh(true);
    display = !display;
    const auto start = std::chrono::steady_clock::now();
    scene.view.Refresh(true);
    benchmark::DoNotOptimize(scene.view.backBuffer.bits());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  display = before;
  middle.longitude = longitude;
  scene.SetTrack(100);
}
BENCHMARK(MapModeFullTrackStepsFirstSwitch)
    ->ArgName("display")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The full-track frame's overlay measured apart, drawn as the first frame after a change is
// (with the per-point cache, without a kept layer): over the back buffer as the last frame
// left it (copy/0), and after the map's copy into it (copy/1), which is the frame without its
// reference marks and paint. Their difference less the floor is what the copy costs the
// overlay's pixel writes after it.
void FullTrackOverlay(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.SetTrack(TrackStore::kCapacity);
  CMyKurevoView& v = scene.view;
  v.map.mapMode = true;
  v.display.zoomPercent = 100;
  v.UpdateScrollRange();
  v.scroll().SetPosition(Point{0, 0}, kClient);
  v.Refresh(true);
  DrawingContext& dc = *v.backBufferDc();
  MapRendererCache cache;
  MapFrame frame{
      .dc = dc,
      .backBuffer = v.backBuffer,
      .mapSurface = v.map.mapSurface,
      .calibration = v.map.calibration,
      .clientWidth = v.clientWidth,
      .clientHeight = v.clientHeight,
      .client = kClient,
      .zoomPercent = v.display.zoomPercent,
      .scrollPosition = v.scroll().position(),
      .track = scene.document.track,
      .landmarks = std::span<const Landmark>(scene.document.landmarks.data(),
                                             static_cast<size_t>(scene.document.landmarkCount)),
      .receiver = nullptr,
      .trackStart = v.cursor.trackStart,
      .trackCursor = v.cursor.trackCursor,
      .dateTimeLabel = v.display.dateTimeLabel,
      .trackTimeLabels = v.display.trackTimeLabels,
      .framePainted = v.display.framePainted,
      .blinkPhase = v.display.blinkPhase,
      .statusMode = v.display.statusMode,
      .flagIcon = v.icons.flagIcon,
      .flagIconPassed = v.icons.flagIconPassed,
      .flagIconSize = v.icons.flagIconSize,
      .startMarker = v.icons.startMarker,
      .endMarker = v.icons.endMarker,
      .satelliteIcon = v.icons.satelliteIcon,
      .satelliteIconDim = v.icons.satelliteIconDim,
      .clock = scene.clock,
      .cache = &cache};
  const bool copy = state.range(0) != 0;
  for (auto _ : state) {
    if (copy) {
      dc.Flush();
      BlockCopy(v.backBuffer.View(), v.map.mapSurface.View(), 0, 0, kClient.width, kClient.height);
    }
    DrawOverlay(frame);
    dc.Flush();
    benchmark::DoNotOptimize(v.backBuffer.bits());
  }
  scene.SetTrack(100);
}
BENCHMARK(FullTrackOverlay)->ArgName("copy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor of a frame at 100 %: its map layer's copy alone, into the same back buffer.
void BlockCopyFloor(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    BlockCopy(scene.view.backBuffer.View(), scene.view.map.mapSurface.View(), 0, 0, kClient.width,
              kClient.height);
    benchmark::DoNotOptimize(scene.view.backBuffer.bits());
  }
}
BENCHMARK(BlockCopyFloor)->Unit(benchmark::kMillisecond);

void StatusMode(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.view.map.mapMode = false;
  scene.view.display.statusMode = 2;
  scene.view.receiver = std::make_unique<ReceiverWorker>(scene.settings, [] { return nullptr; });
  ReceiverState& r = scene.view.receiver->state;
  r.status = 0;
  r.rmcValid = true;
  r.satsInView = 12;
  r.satelliteRows = 12;
  for (size_t i = 0; i < 12; ++i) {
    r.prn[i] = static_cast<int32_t>(i + 1);
    r.elevation[i] = static_cast<int32_t>(7 * i);
    r.azimuth[i] = static_cast<int32_t>(30 * i);
    r.snr[i] = static_cast<int32_t>(5 * i);
  }
  for (auto _ : state) {
    scene.view.display.framePainted = true;  // the status lines are drawn every time
    scene.view.Refresh(true);
    scene.view.PaintWindow();
    benchmark::DoNotOptimize(scene.view.backBuffer.bits());
  }
  scene.view.receiver.reset();
}
BENCHMARK(StatusMode)->Unit(benchmark::kMillisecond);

// A whole trip's track on a 3840 x 2160 client: 100,000 stopped points winding over the whole
// map, at 25 % and at 100 %. Run on three cores (taskset -c 0-2) for the frame figure; the
// frame after one more point is what the once-a-second redraw of a running walk costs at most
// (the receiver's own frames draw only its last 100 points).
constexpr Extent kUhdClient{3840, 2160};
constexpr int32_t kTripPoints = 100000;

Scene& TheUhdScene() {
  StartQt();
  static Scene scene{kUhdClient};
  return scene;
}

void TripTrackUhd(benchmark::State& state) {
  Scene& scene = TheUhdScene();
  ShowMap(scene, kTripPoints, static_cast<int32_t>(state.range(0)));
  DrawFrames(state, scene);
}
BENCHMARK(TripTrackUhd)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void TripTrackUhdOneMorePoint(benchmark::State& state) {
  Scene& scene = TheUhdScene();
  ShowMap(scene, kTripPoints, 100);
  TrackPoint next = scene.document.track.points[static_cast<size_t>(kTripPoints - 1)];
  for (auto _ : state) {
    next.time += 1;
    scene.document.track.AppendPoint(next);
    scene.view.cursor.trackCursor = scene.document.track.trackCount;
    scene.view.Refresh(true);
    scene.view.PaintWindow();
    benchmark::DoNotOptimize(scene.view.backBuffer.bits());
  }
}
BENCHMARK(TripTrackUhdOneMorePoint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
