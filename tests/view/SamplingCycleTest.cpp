// The one-second sampling cycle and the track recording, driven by hand through the view's
// timer handler with a receiver state the test fills.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/CommandIds.h"
#include "base/Cp932.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "data/LandmarkFile.h"
#include "dialogs/ReferencePointDialog.h"
#include "geo/Calibration.h"
#include "settings/Settings.h"
#include "support/CycleHarness.h"
#include "view/ViewTimers.h"

namespace {

constexpr double kTop = 128400.0;  // the map's top-left corner, one pixel per second of arc
constexpr double kLeft = 502800.0;

class SamplingCycle : public ::testing::Test, protected CycleHarness {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { view.reset(); }

  void Start() {
    view = MakeCycleView();
    view->OnInitialUpdate();
    view->commands().Execute(command::kStartReceiver);
  }
  void LoadMap() {
    view->map.mapPath = WriteMap("map.bmp", 400, 300, CalibrationAt(kTop, kLeft, 400, 300));
    view->LoadMapBitmap();
    ASSERT_TRUE(view->map.mapSurface.IsValid());
    ASSERT_TRUE(view->map.calibration.IsValid());
  }
  ReceiverState& state() { return view->receiver->state; }
  // A fix at map pixel (x, y).
  void FixAtPixel(int32_t x, int32_t y) { SetFix(state(), kTop - y, kLeft + x, 1000); }
  void Tick() { view->OnTimer(view_timer::kSample); }
  void AddLandmark(double latitude, double longitude, const std::u16string& text) {
    Landmark& l = document.landmarks[static_cast<size_t>(document.landmarkCount++)];
    l.latitude = latitude;
    l.longitude = longitude;
    l.range = 10;
    l.text = text;
    l.name = u"目印";
    l.type = 1;
    l.visible = 1;
  }

  std::unique_ptr<CMyKurevoView> view;
};

TEST_F(SamplingCycle, EveryTickReArmsItsTimer) {
  for (bool withMap : {false, true}) {
    if (withMap) LoadMap();
    ui.timers.erase(view_timer::kSample);
    Tick();
    EXPECT_EQ(ui.timers.at(view_timer::kSample), 1000);
  }
}

TEST_F(SamplingCycle, FirstPositionIsCentredThenEveryTenth) {
  LoadMap();
  events.log.clear();
  for (int i = 0; i < 21; ++i) {
    FixAtPixel(100 + i, 150);
    Tick();
  }
  EXPECT_EQ(events.log,
            (std::vector<std::string>{"center 100,150", "center 110,150", "center 120,150"}));
}

TEST_F(SamplingCycle, FollowCountSurvivesReceiverRestarts) {
  LoadMap();
  FixAtPixel(100, 150);
  Tick();  // centred at once: the count starts at 10
  for (int i = 0; i < 5; ++i) Tick();
  view->commands().Execute(command::kStartReceiver);  // stop
  view->commands().Execute(command::kStartReceiver);  // start again
  FixAtPixel(200, 150);
  events.log.clear();
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(events.log, (std::vector<std::string>{}));
  Tick();  // the tenth position since the last centring
  EXPECT_EQ(events.log, (std::vector<std::string>{"center 200,150"}));
  EXPECT_EQ(view->run.followCounter, 0);
}

TEST_F(SamplingCycle, OnlyPositionsBeforeTheExtentsFarEdgesAreFollowed) {
  LoadMap();  // extent 470 x 400
  struct Case {
    const char* name;
    Point pixel;
    bool counts;
  };
  const Case cases[] = {
      {"left of the map", {-50, 100}, true},     {"above the map", {100, -50}, true},
      {"in the right margin", {469, 100}, true}, {"right of the extent", {470, 100}, false},
      {"below the extent", {100, 400}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->run.followCounter = 9;
    events.log.clear();
    const size_t invalidations = window.invalidations.size();
    FixAtPixel(c.pixel.x, c.pixel.y);
    Tick();
    EXPECT_EQ(events.log.size(), c.counts ? 1u : 0u);
    EXPECT_EQ(view->run.followCounter, c.counts ? 0 : 9);
    EXPECT_GT(window.invalidations.size(), invalidations);  // redrawn either way
  }
}

TEST_F(SamplingCycle, TickWithoutFixDoesNothing) {
  LoadMap();
  AddLandmark(kTop - 150, kLeft + 100, u"自宅");
  FixAtPixel(100, 150);
  ClearFix(state());
  view->options.autoChooseMap = 1;
  view->map.mapPath = u"/elsewhere.bmp";
  const size_t invalidations = window.invalidations.size();
  Tick();
  EXPECT_TRUE(events.log.empty());
  EXPECT_EQ(document.landmarks[0].passCount, 0);
  EXPECT_EQ(document.track.trackCount, 0);
  EXPECT_EQ(window.invalidations.size(), invalidations);
  EXPECT_EQ(view->run.followCounter, 10);
  EXPECT_TRUE(ui.shown.empty());  // no map choice
  EXPECT_TRUE(ui.TimerRunning(view_timer::kSample));
}

TEST_F(SamplingCycle, PassesAddPointsAndAreSpokenOnlyWithAMap) {
  AddLandmark(kTop - 150, kLeft + 100, u"自宅");
  FixAtPixel(100, 150);
  Tick();  // no map: nothing at all
  EXPECT_EQ(document.landmarks[0].passCount, 0);
  EXPECT_EQ(document.track.trackCount, 0);
  EXPECT_TRUE(events.log.empty());

  LoadMap();
  events.log.clear();
  document.track.trackCount = 5;
  view->cursor.trackStart = 3;
  Tick();
  EXPECT_EQ(document.landmarks[0].passCount, 1);
  EXPECT_EQ(document.track.trackCount, 6);
  EXPECT_EQ(document.track.points[5].latitude, kTop - 150);
  EXPECT_EQ(document.track.points[5].time, 1000);
  EXPECT_EQ(view->cursor.trackStart, 0);
  EXPECT_EQ(view->cursor.trackCursor, 6);
  EXPECT_EQ(events.log, (std::vector<std::string>{"point 5", "announce 自宅。", "center 100,150"}));
}

// A pass lives in memory no longer than its tick: a kill right after it loses nothing.
TEST_F(SamplingCycle, PassStateIsInTheLandmarkFileAtOnce) {
  LoadMap();
  AddLandmark(kTop - 150, kLeft + 100, u"自宅");
  AddLandmark(kTop - 150, kLeft + 100, u"");  // passed silently on the next tick
  document.landmarks[0].rearmMinutes = 1;
  clock.Set(LocalTime(2026, 12, 22, 10, 0));
  FixAtPixel(100, 150);
  const std::string file = document.LandmarkFilePath();
  auto stored = [&] {
    int32_t count = 0;
    LandmarkSlots slots;
    EXPECT_EQ(ReadLandmarkFileAt(file, count, slots), LandmarkReadResult::Read);
    EXPECT_EQ(count, 2);
    return slots;
  };
  Tick();
  LandmarkSlots slots = stored();
  EXPECT_EQ(slots[0].passCount, 1);
  EXPECT_EQ(slots[0].announced, 1);
  EXPECT_EQ(slots[0].lastPass, clock.Now());
  EXPECT_FALSE(document.IsModified());

  Tick();  // the silent landmark: nothing to announce, but a pass all the same
  EXPECT_EQ(stored()[1].passCount, 1);

  clock.Advance(3 * 60);  // re-armed after its minute
  std::filesystem::remove(file);
  Tick();
  EXPECT_EQ(stored()[0].announced, 0);

  std::filesystem::remove(file);
  ClearFix(state());
  Tick();  // nothing changed: nothing written
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A pass on a full disk: the pass is counted and announced all the same, the failures of its
// log line and of the landmark file are told once, and the ticks after it write both once the
// disk has room again.
TEST_F(SamplingCycle, WritesAPassCouldNotMakeAreToldOnceAndTriedAgainEveryTick) {
  LoadMap();
  AddLandmark(kTop - 150, kLeft + 100, u"自宅");
  document.landmarks[0].logMode = 2;
  document.landmarks[0].rearmMinutes = 255;
  const std::string documents = document.folders().documents;
  const std::string log = documents + "/Kurevo/" + Utf8FromUtf16(u"目印ログ.txt");
  std::filesystem::create_directories(documents + "/Kurevo");
  std::filesystem::create_symlink("/dev/full", log);
  const std::string file = document.LandmarkFilePath();
  std::filesystem::create_directories(file);
  clock.Set(LocalTime(2026, 12, 22, 10, 0));
  FixAtPixel(100, 150);
  const size_t before = ui.shown.size();
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(document.landmarks[0].passCount, 1);
  EXPECT_EQ(events.Count("announce"), 1u);
  ASSERT_EQ(ui.shown.size(), before + 2);  // the log and the landmark file, once each
  EXPECT_NE(ui.shown[before].text.find(Utf16FromUtf8(log)), std::u16string::npos);
  EXPECT_NE(ui.shown[before + 1].text.find(Utf16FromUtf8(file)), std::u16string::npos);

  std::filesystem::remove(log);
  std::filesystem::remove(file);
  Tick();
  EXPECT_NE(ReadFileText(log).find(Cp932FromUtf16(u"目印")), std::string::npos)
      << ReadFileText(log);
  int32_t count = 0;
  LandmarkSlots slots;
  ASSERT_EQ(ReadLandmarkFileAt(file, count, slots), LandmarkReadResult::Read);
  EXPECT_EQ(slots[0].passCount, 1);
  EXPECT_FALSE(document.writeFailures().any());
  EXPECT_EQ(ui.shown.size(), before + 2);
}

TEST_F(SamplingCycle, SoundOffAddsThePointButSaysNothing) {
  LoadMap();
  view->switches.soundOff = true;
  AddLandmark(kTop - 150, kLeft + 100, u"自宅");
  FixAtPixel(100, 150);
  events.log.clear();
  Tick();
  EXPECT_EQ(document.track.trackCount, 1);
  EXPECT_EQ(events.Count("announce"), 0u);
  EXPECT_EQ(events.Count("point"), 1u);
}

TEST_F(SamplingCycle, UncalibratedMapStillRunsTheAlarms) {
  LoadMap();
  view->map.calibration = Calibration{};
  AddLandmark(kTop - 150, kLeft + 100, u"自宅");
  FixAtPixel(100, 150);
  events.log.clear();
  const size_t invalidations = window.invalidations.size();
  Tick();
  EXPECT_EQ(events.log, (std::vector<std::string>{"point 0", "announce 自宅。"}));
  EXPECT_EQ(window.invalidations.size(), invalidations);  // no following, no redraw
}

TEST_F(SamplingCycle, RecordingNeedsAFixButNoMap) {
  view->OnTimer(view_timer::kTrack);  // no fix yet
  EXPECT_EQ(document.track.trackCount, 0);
  FixAtPixel(10, 10);
  for (int i = 0; i < 3; ++i) view->OnTimer(view_timer::kTrack);
  EXPECT_EQ(document.track.trackCount, 3);
  EXPECT_EQ(view->cursor.trackCursor, 3);
  EXPECT_EQ(events.log, (std::vector<std::string>{"point 0", "point 1", "point 2"}));
  // The power step follows every recording step, with a fix or without.
  ClearFix(state());
  power.calls.clear();
  view->OnTimer(view_timer::kTrack);
  EXPECT_EQ(power.calls, (std::vector<std::string>{"awake", "cancel"}));
}

// The receiver went silent (unplugged, or quiet on an open line): the last fix it gave is
// history, and neither the recording step nor the sampling cycle takes it again.
TEST_F(SamplingCycle, NothingIsStoredWhileTheReceiverIsSilent) {
  LoadMap();
  FixAtPixel(10, 10);
  view->OnTimer(view_timer::kTrack);
  EXPECT_EQ(document.track.trackCount, 1);
  state().SetStatus(-1);
  for (int i = 0; i < 3; ++i) {
    view->OnTimer(view_timer::kTrack);
    view->OnTimer(view_timer::kSample);
  }
  EXPECT_EQ(document.track.trackCount, 1);
  EXPECT_EQ(events.log, (std::vector<std::string>{"point 0"}));
  state().SetStatus(0);  // talking again
  view->OnTimer(view_timer::kTrack);
  EXPECT_EQ(document.track.trackCount, 2);
}

// A position so far off that its pixel saturates near the int32 limits is still followed
// the right way: to the map's near edge, never wrapped round to the far one.
TEST_F(SamplingCycle, FarOffPositionsScrollTowardsThemWithoutWrapping) {
  LoadMap();
  struct Case {
    const char* name;
    double latitude, longitude;
    Point scroll;
  };
  const Case cases[] = {
      {"far north", kTop + 1e12, kLeft + 100, {0, 0}},
      {"far west", kTop - 100, kLeft - 1e12, {0, 0}},
      {"far north-west", kTop + 1e15, kLeft - 1e15, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->ScrollTo(Point{200, 100});  // away from the top left
    view->run.followCounter = 9;
    SetFix(state(), c.latitude, c.longitude, 1000);
    Tick();
    EXPECT_EQ(view->run.followCounter, 0);  // followed
    EXPECT_EQ(view->UnzoomedScrollPosition(), c.scroll);
  }
}

TEST_F(SamplingCycle, FullTrackStillRedrawsAndStaysAt2999) {
  WriteInt(settings, setting::kTrack3000, 1);
  document.ReadTrackMode();
  LoadMap();
  document.track.trackCount = 2999;
  FixAtPixel(10, 10);
  const size_t invalidations = window.invalidations.size();
  events.log.clear();
  view->OnTimer(view_timer::kTrack);
  EXPECT_EQ(document.track.trackCount, 2999);
  EXPECT_EQ(view->cursor.trackCursor, 2999);
  EXPECT_GT(window.invalidations.size(), invalidations);
  EXPECT_EQ(events.log, (std::vector<std::string>{"point 2999"}));
}

TEST_F(SamplingCycle, WithoutTheCapTheTrackGrowsPast3000) {
  LoadMap();
  document.track.trackCount = 3000;
  FixAtPixel(10, 10);
  events.log.clear();
  view->OnTimer(view_timer::kTrack);
  view->OnTimer(view_timer::kTrack);
  EXPECT_EQ(document.track.trackCount, 3002);
  EXPECT_EQ(view->cursor.trackCursor, 3002);
  EXPECT_EQ(events.log, (std::vector<std::string>{"point 3000", "point 3001"}));
}

// The automatic map choice over a catalogue of real files in the map folder.
class AutomaticMapChoice : public SamplingCycle {
 protected:
  void SetUp() override {
    // Listed in name order: the least detailed map comes first. They reach 300, 200 and 100
    // seconds of arc south and east of one corner.
    coarse = WriteMap("a-coarse.bmp", 300, 300, CalibrationAt(kTop, kLeft, 300, 300, 1.0));
    medium = WriteMap("b-medium.bmp", 400, 400, CalibrationAt(kTop, kLeft, 400, 400, 2.0));
    fine = WriteMap("c-fine.bmp", 350, 350, CalibrationAt(kTop, kLeft, 350, 350, 3.5));
    WriteMap("d-away.bmp", 100, 100, CalibrationAt(kTop - 1000, kLeft, 100, 100, 9.0));
    WriteText(settings, setting::kBmpFolder, Utf16FromUtf8(temp.path()));
    WriteInt(settings, setting::kAutoChoiceBmp, 1);
    Start();
    ASSERT_TRUE(WaitForCatalogue(*view));
    ASSERT_EQ(view->map.catalogue.count(), 4);
    view->map.mapPath = coarse;
    view->LoadMapBitmap();
  }
  std::u16string coarse, medium, fine;
};

TEST_F(AutomaticMapChoice, TheMostDetailedCoveringMapWins) {
  SetFix(state(), kTop - 20, kLeft + 20);
  events.log.clear();
  Tick();
  EXPECT_EQ(view->map.mapPath, fine);
  EXPECT_EQ(ReadText(settings, setting::kBmpLast), fine);
  EXPECT_EQ(view->map.mapSurface.width(), 350);
  EXPECT_EQ(events.Count("map"), 1u);

  // The same map again: nothing loaded, BMP/LAST not written again.
  WriteText(settings, setting::kBmpLast, u"untouched");
  Tick();
  EXPECT_EQ(events.Count("map"), 1u);
  EXPECT_EQ(ReadText(settings, setting::kBmpLast), u"untouched");

  // Out of the fine map, inside the medium one.
  SetFix(state(), kTop - 150, kLeft + 20);
  Tick();
  EXPECT_EQ(view->map.mapPath, medium);
}

TEST_F(AutomaticMapChoice, PositionOnNoMapKeepsTheCurrentOne) {
  SetFix(state(), kTop + 500, kLeft + 20);
  Tick();
  EXPECT_EQ(view->map.mapPath, coarse);
  EXPECT_TRUE(events.Count("map") == 0);
}

TEST_F(AutomaticMapChoice, AChosenMapThatCannotLoadIsTriedOnce) {
  WriteFileText(ToUtf8(fine), "damaged since the scan");
  SetFix(state(), kTop - 20, kLeft + 20);
  ui.shown.clear();
  Tick();
  Tick();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"読取に失敗しました");
  EXPECT_EQ(view->map.mapPath, fine);
  EXPECT_EQ(ReadText(settings, setting::kBmpLast), fine);
  EXPECT_EQ(view->map.mapSurface.width(), 300);  // the coarse map is still shown
}

// The reference point dialog is open on the coarse map when the position reaches the fine
// one: the point tapped on the coarse map goes into the coarse map's file, and the fine map
// is chosen on the tick after the dialog.
TEST_F(AutomaticMapChoice, NoMapIsChosenWhileTheReferencePointDialogIsOpen) {
  const std::string fineFix = ToUtf8(fine) + ".fix";
  const std::optional<std::vector<uint8_t>> fineBefore = ReadWholeFile(fineFix);
  ASSERT_TRUE(fineBefore);
  SetFix(state(), kTop - 20, kLeft + 20);  // on the fine map
  view->pen.pointedPosition = Point{30, 40};
  dialogs.referencePoint = [this](ReferencePointDialog& d) {
    Tick();
    Tick();
    EXPECT_EQ(view->map.mapPath, coarse);
    d.SetFieldText(ReferencePointDialog::kWgsLatSec, u"5");
    return d.Press(ReferencePointDialog::kOkButton).action ==
           ReferencePointDialog::Outcome::Action::CloseOk;
  };
  view->commands().Execute(command::kHereToRef1);
  ASSERT_EQ(dialogs.referencePointRuns, 1);
  EXPECT_EQ(view->map.mapPath, coarse);
  const std::optional<std::vector<uint8_t>> coarseFix = ReadWholeFile(ToUtf8(coarse) + ".fix");
  ASSERT_TRUE(coarseFix);
  const std::optional<Calibration> saved = Calibration::FromBytes(*coarseFix);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, view->map.calibration);
  EXPECT_NE(saved->ref1, CalibrationAt(kTop, kLeft, 300, 300, 1.0).ref1);
  EXPECT_EQ(ReadWholeFile(fineFix), fineBefore);

  Tick();
  EXPECT_EQ(view->map.mapPath, fine);
}

// The user's load of a map too large for memory waits on the size message; the sampling
// timer fires meanwhile with the position on a more detailed map. That map must wait for the
// next tick, or the first would be decoded into its surface under its calibration.
TEST_F(AutomaticMapChoice, NoMapIsChosenWhileALoadWaitsOnItsMessage) {
  class FirstRequestFails final : public SurfaceAllocator {
   public:
    bool Create(DibSurface& surface, int32_t width, int32_t height) override {
      if (!failed_) {
        failed_ = true;
        surface.Release();
        return false;
      }
      return surface.Create(width, height);
    }

   private:
    bool failed_ = false;
  } allocator;
  ViewServices services = CycleServices();
  services.mapSurfaces = &allocator;
  view = std::make_unique<CMyKurevoView>(document, services);
  view->OnInitialUpdate();
  view->commands().Execute(command::kStartReceiver);
  ASSERT_TRUE(WaitForCatalogue(*view));
  SetFix(state(), kTop - 20, kLeft + 20);  // on the fine map

  int ticks = 0;
  ui.whileShown = [&](const ScriptedUi::Shown&) { ++ticks, Tick(); };
  view->map.mapPath = coarse;
  view->LoadMapBitmap();
  ui.whileShown = nullptr;
  ASSERT_EQ(ticks, 1);  // the size message
  EXPECT_EQ(view->map.mapPath, coarse);
  EXPECT_EQ(view->map.calibrationPath, coarse + u".fix");
  EXPECT_EQ(view->map.mapSurface.width(), 290);
  EXPECT_EQ(view->map.calibration, CalibrationAt(kTop, kLeft, 300, 300, 1.0));

  Tick();
  EXPECT_EQ(view->map.mapPath, fine);
  EXPECT_EQ(view->map.mapSurface.width(), 350);
}

TEST_F(AutomaticMapChoice, OffMeansNoChoice) {
  view->options.autoChooseMap = 0;
  SetFix(state(), kTop - 20, kLeft + 20);
  Tick();
  EXPECT_EQ(view->map.mapPath, coarse);
}

}  // namespace
