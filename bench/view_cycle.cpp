// The view's one-second sampling cycle and its map loading at the sizes the program must
// cope with: one SampleTick (120 landmarks, 120 catalogue entries, 3000 track points, a
// 6000 x 4000 map) in a 1920 x 1080 window at 25 % and 100 %, and LoadMapBitmap of that map.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "alarms/SilentOutputs.h"
#include "base/CommandIds.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "base/Ui.h"
#include "data/CMyKurevoDoc.h"
#include "platform/QtDrawingContext.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/BmpWriter.h"
#include "support/FakeClock.h"
#include "view/CMyKurevoView.h"
#include "view/ViewTimers.h"

namespace {

constexpr Extent kClient{1920, 1080};
// Positions are in seconds of arc: 35 x 3600 + 40 x 60 = 128400, and 139 x 3600 + 45 x 60 =
// 503100.
constexpr double kTop = 128400.0;  // one map pixel per second of arc from 35°40' N 139°45' E
constexpr double kLeft = 503100.0;

// A folder of its own for the maps, removed at the end.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/pkurevo-bench-XXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
    if (::mkdtemp(pattern)) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class NoUi final : public HeadlessUi {
 public:
  // Answers at once, so a message raised by the view cannot hold up a run.
  MessageResult MessageBox(const std::u16string&, const std::u16string&, MessageButtons,
                           MessageIcon) override {
    return MessageResult::Ok;
  }
};

Calibration CalibrationAt(double latitude, double longitude, int32_t width, int32_t height) {
  Calibration c = Calibration::Unset();
  c.ref1 = ReferencePoint{latitude, longitude, 0, 0};
  // The pixel pair is vertical first. For the 6000 x 4000 map this point is 124400, 509100 at
  // 4000, 6000, which makes one pixel one second of arc both ways.
  c.ref2 = ReferencePoint{latitude - height, longitude + width, height, width};
  c.Recompute();
  return c;
}

void WriteMap(const std::string& path, int32_t width, int32_t height, uint32_t seed) {
  bmpwriter::Image image{width, height, {}};
  image.pixels.resize(static_cast<size_t>(width) * height);
  std::mt19937 random(seed);
  for (uint32_t& p : image.pixels) p = random() & 0xffffff;
  WriteFileAtomically(path, bmpwriter::Write(image, {}));
  const auto fix = CalibrationAt(kTop, kLeft, width, height).ToBytes();
  WriteFileAtomically(path + ".fix", fix);
}

// The map folder: the big map and 119 small maps elsewhere, so that every tick compares all
// 120 entries and keeps the map it shows.
struct Scene {
  Scene()
      : folders{temp.path(), temp.path()},
        document(folders, settings, ui),
        view(document, Services()) {
    mapPath = temp.File("big.bmp");
    WriteMap(mapPath, 6000, 4000, 7);
    for (int i = 0; i < 119; ++i) {
      const std::string small = temp.File("small" + std::to_string(100 + i) + ".bmp");
      WriteMap(small, 8, 8, static_cast<uint32_t>(i));
      // Replaces the calibration WriteMap has just written, which would put each small map on the
      // big one's corner. The first now starts at 118400, south of the big map's lower edge at
      // 124400, and with 8 seconds of height and steps of 100 no two overlap.
      const auto fix = CalibrationAt(kTop - 10000 - 100 * i, kLeft, 8, 8).ToBytes();
      WriteFileAtomically(small + ".fix", fix);
    }
    for (int32_t i = 0; i < TrackStore::kCapacity; ++i) {
      TrackPoint p;
      p.time = 1100000000 + 10 * i;
      // Rows run from 200 to 3197, so the whole track lies on the map; it starts over every 1000
      // points, with the i % 7 term shifting the columns a little.
      p.latitude = kTop - 200 - (i % 1000) * 3;
      p.longitude = kLeft + 300 + (i % 1000) * 5 + (i % 7) * 3;
      p.altitude = 30.0 + i % 20;
      document.track.AppendPoint(p);
    }
    for (int32_t i = 0; i < kLandmarkSlots; ++i) {
      Landmark& l = document.landmarks[static_cast<size_t>(i)];
      l.latitude = kTop - 100 - (i / 12) * 300;
      l.longitude = kLeft + 100 + (i % 12) * 450;
      l.range = 20.0;
      l.visible = 1;
      l.displayBits = 3;
      l.type = 1;
      l.text = u"目印";
      l.name = u"目印" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    }
    document.landmarkCount = kLandmarkSlots;
    // The settings have to be in the store before LoadViewSettings reads them.
    WriteText(settings, setting::kBmpFolder, Utf16FromUtf8(temp.path()));
    WriteText(settings, setting::kBmpLast, Utf16FromUtf8(mapPath));
    WriteInt(settings, setting::kAutoChoiceBmp, 1);
    view.LoadViewSettings();
    view.OnInitialUpdate();
    view.map.mapPath = Utf16FromUtf8(mapPath);
    view.LoadMapBitmap();
    // The scan finishes without help from this thread. Waiting here keeps it out of the timed
    // loops and lets the first tick meet a full catalogue.
    while (view.map.catalogue.completedScans() == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (view.map.catalogue.count() != 120)
      std::fprintf(stderr, "catalogue: %d\n", view.map.catalogue.count());
    // Has to come before the fix is filled in, because the lines below go through view.receiver.
    view.commands().Execute(command::kStartReceiver);
    // A fix in the middle of the map, in no landmark's range.
    ReceiverState& r = view.receiver->state;
    // The fix is 127250, 504910 in seconds, which is row 1150 and column 1810 of the map. The
    // nearest landmark rows are 1000 and 1300, each 150 seconds away.
    r.latDeg = 35;
    r.latMin = 20;  // 127200
    r.latSec = 50.0;
    r.lonDeg = 140;
    r.lonMin = 15;  // 504900
    r.lonSec = 10.0;
    r.course = 45.0;
    r.rmcValid = true;
    r.fixMode = 3;
  }
  ViewServices Services() {
    ViewServices services{settings, ui, dialogs, drawing, window, clock, sound, speech, folders};
    // No channel is supplied, so the receiver state stays under the benchmark's control.
    services.receiverChannel = [] { return nullptr; };
    return services;
  }

  // Members are built in this order and destroyed in reverse: temp comes first because folders
  // takes its path, and view follows everything Services() hands it. The folder is therefore
  // removed only after the view is gone.
  Folder temp;
  DeviceFolders folders;
  MemorySettingsStore settings;
  NoUi ui;
  CancellingDialogHost dialogs;
  CMyKurevoDoc document;
  QtDrawingContextFactory drawing;
  FixedSizeWindow window{kClient};
  FakeClock clock{1100000000, 32400};
  SilentSoundPlayer sound;
  SilentSpeechOutput speech;
  CMyKurevoView view;
  std::string mapPath;
};

Scene& TheScene() {
  // Qt keeps using argc and argv after the constructor returns, so they are static.
  static int argc = 1;
  static char name[] = "bench_view_cycle";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);  // lives as long as the process
  }
  // Built on the first call, after the application exists, and shared by both benchmarks; its
  // setup is never timed.
  static Scene scene;
  return scene;
}

void SampleTick(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.view.display.zoomPercent = static_cast<int32_t>(state.range(0));
  scene.view.UpdateScrollRange();
  for (auto _ : state) {
    scene.view.OnTimer(view_timer::kSample);
    scene.view.PaintWindow();
    benchmark::DoNotOptimize(scene.view.backBuffer.bits());
  }
  // With automatic map choice on, a tick could change maps, and the times would then include a
  // load.
  if (scene.view.map.mapPath != Utf16FromUtf8(scene.mapPath)) state.SkipWithError("map changed");
}
BENCHMARK(SampleTick)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

void LoadMapBitmap(benchmark::State& state) {
  Scene& scene = TheScene();
  // The scene is shared, so the zoom SampleTick left behind is reset.
  scene.view.display.zoomPercent = 100;
  for (auto _ : state) {
    scene.view.LoadMapBitmap();
    benchmark::DoNotOptimize(scene.view.map.mapSurface.bits());
  }
  if (scene.view.map.mapSurface.width() != 6000) state.SkipWithError("map not loaded");
}
BENCHMARK(LoadMapBitmap)->Unit(benchmark::kMillisecond);

}  // namespace
