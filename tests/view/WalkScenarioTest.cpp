// The view walked along the demo log in simulated time: the real landmark alarms, speech
// worker, map catalogue and map loading on the demo maps and landmarks made at build time,
// with timers on a simulated time line and a scripted Ui.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/CommandIds.h"
#include "base/TimerQueue.h"
#include "data/LandmarkFile.h"
#include "gps/ReceiverReplay.h"
#include "render/ViewMath.h"
#include "settings/Settings.h"
#include "support/CycleHarness.h"
#include "support/TimedUi.h"
#include "view/CycleSimulation.h"
#include "view/ViewTimers.h"

namespace {

const std::string kDemo = PK_BINARY_DIR "/share/pkurevo/demo/";

class WalkScenario : public ::testing::Test, protected CycleHarness {
 protected:
  // What happened, with the simulated time of each event.
  struct TimedEvents final : ViewEvents {
    struct Event {
      std::string kind;
      int64_t ms;
      int32_t x = 0, y = 0, index = 0;
      std::u16string text = {};
    };
    void Announced(const std::u16string& text) override {
      log.push_back({"announce", timers->now(), 0, 0, 0, text});
      // The worker speaks the newest text only; in simulated time the next pass comes
      // within milliseconds, so each one is awaited (generously) before the walk goes on.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (speech->Texts().size() < Count("announce") &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    void PointStored(int32_t index) override {
      log.push_back({"point", timers->now(), 0, 0, index});
    }
    void MapChosen(const std::u16string& path) override {
      log.push_back({"map", timers->now(), 0, 0, 0, path});
      FixSnapshot fix;
      if (receiver && receiver->TakeSnapshot(fix)) chosenAt.push_back(fix);
    }
    void Centred(int32_t x, int32_t y) override { log.push_back({"center", timers->now(), x, y}); }
    size_t Count(const std::string& kind) const {
      size_t n = 0;
      for (const Event& e : log) n += e.kind == kind;
      return n;
    }
    std::vector<Event> log;
    std::vector<FixSnapshot> chosenAt;  // the position at each map choice
    ReceiverState* receiver = nullptr;
    const TimerQueue* timers = nullptr;
    SpokenTexts* speech = nullptr;
  };

  void SetUp() override {
    const auto bytes = ReadWholeFile(kDemo + "walk.nmea");
    ASSERT_TRUE(bytes) << "the demo data is made by the build";
    ASSERT_TRUE(SplitEpochs(RecordedLogText(*bytes), epochs));
    ASSERT_EQ(
        ReadLandmarkFileAt(kDemo + "Kurevo_LM.mm4", document.landmarkCount, document.landmarks),
        LandmarkReadResult::Read);
    WriteText(settings, setting::kBmpLast, Utf16FromUtf8(kDemo + "demo-area.bmp"));
    WriteText(settings, setting::kBmpFolder, Utf16FromUtf8(kDemo));
    WriteInt(settings, setting::kRestoreBmp, 1);
    WriteInt(settings, setting::kStartGps, 1);
    WriteInt(settings, setting::kAutoChoiceBmp, 1);
    timed.timers = &timers;
    timed.speech = &speech;
  }
  void TearDown() override { view.reset(); }

  void Start() {
    ViewServices services{settings, driven, dialogs, drawing,  window,
                          clock,    sound,  speech,  Folders()};
    services.receiverChannel = [] { return nullptr; };
    services.events = &timed;
    services.power = &power;
    view = std::make_unique<CMyKurevoView>(document, services);
    view->OnInitialUpdate();
    ASSERT_TRUE(view->map.mapSurface.IsValid());
    ASSERT_TRUE(WaitForCatalogue(*view));
    ASSERT_EQ(view->map.catalogue.count(), 2);
    simulation = std::make_unique<CycleSimulation>(*view, timers, epochs);
    RunPosted();  // the receiver start of STARTGPS
    ASSERT_NE(view->receiver, nullptr);
    timed.receiver = &view->receiver->state;
  }
  void RunPosted() {
    while (!window.posted.empty()) {
      const int id = window.posted.front();
      window.posted.erase(window.posted.begin());
      view->commands().Execute(id);
    }
  }
  void Walk(int64_t untilMs) {
    simulation->RunUntil(untilMs, [this] { RunPosted(); });
  }

  std::vector<ReplayEpoch> epochs;
  TimerQueue timers;
  TimedUi driven{timers};
  SimulatedClock clock{timers, 1715475600, 32400};  // 2024-05-12 10:00 in Tokyo
  TimedEvents timed;
  std::unique_ptr<CMyKurevoView> view;
  std::unique_ptr<CycleSimulation> simulation;
};

TEST_F(WalkScenario, TwentyMinutesOfTheDemoWalk) {
  Start();
  Walk(20 * 60 * 1000);
  const std::vector<TimedEvents::Event>& log = timed.log;

  // The track grows every 10 s from the first fix (6 s) on, and by one point per pass.
  std::vector<int64_t> periodic;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind != "point") continue;
    const bool pass = i + 1 < log.size() && log[i + 1].kind == "announce";
    if (!pass) periodic.push_back(log[i].ms);
  }
  ASSERT_EQ(periodic.size(), 120u);
  for (size_t i = 0; i < periodic.size(); ++i) EXPECT_EQ(periodic[i], 10000 * (int64_t(i) + 1));
  EXPECT_EQ(timed.Count("announce"), 3u);
  EXPECT_EQ(document.track.trackCount, 123);

  // The speech worker got the announcements, in order.
  std::vector<std::u16string> announced;
  for (const auto& e : log) {
    if (e.kind == "announce") announced.push_back(e.text);
  }
  EXPECT_EQ(speech.Texts(), announced);
  EXPECT_EQ(announced[0], u"公園の入口です。");

  // The view follows every tenth position: ten seconds between centrings, except the one a
  // new map's load makes on the last track point.
  std::vector<int64_t> follows;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind == "center" && !(i > 0 && log[i - 1].kind == "map")) {
      follows.push_back(log[i].ms);
    }
  }
  ASSERT_GE(follows.size(), 100u);
  EXPECT_EQ(follows[0], 6000);  // the first fix (6 s), sampled at once
  for (size_t i = 1; i < follows.size(); ++i) EXPECT_EQ(follows[i] - follows[i - 1], 10000) << i;

  // The detailed map is chosen where it covers the walk, the whole area's map again where it
  // no longer does; BMP/LAST names the map of the moment.
  std::vector<std::u16string> chosen;
  for (const auto& e : log) {
    if (e.kind == "map") chosen.push_back(e.text);
  }
  const std::u16string area = Utf16FromUtf8(kDemo + "demo-area.bmp");
  const std::u16string detailed = Utf16FromUtf8(kDemo + "demo-centre.bmp");
  ASSERT_EQ(chosen, (std::vector<std::u16string>{detailed, area}));
  ASSERT_EQ(timed.chosenAt.size(), 2u);
  CatalogEntry centre;
  for (const CatalogEntry& e : view->map.catalogue.Entries()) {
    if (e.Path() == detailed) centre = e;
  }
  EXPECT_TRUE(centre.Contains(timed.chosenAt[0].latitude, timed.chosenAt[0].longitude));
  EXPECT_FALSE(centre.Contains(timed.chosenAt[1].latitude, timed.chosenAt[1].longitude));
  EXPECT_EQ(view->map.mapPath, area);
  EXPECT_EQ(ReadText(settings, setting::kBmpLast), area);

  // LAST/SCROLL holds the last centring: its pixel in the middle of the client area.
  const TimedEvents::Event* last = nullptr;
  for (const auto& e : log) {
    if (e.kind == "center") last = &e;
  }
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(ReadInt(settings, setting::kLastScroll),
            PackScrollPosition(last->x - window.size.width / 2, last->y - window.size.height / 2));
  // The machine was kept on at every recording step.
  EXPECT_EQ(std::count(power.calls.begin(), power.calls.end(), "awake"), 120);
}

TEST_F(WalkScenario, StoppingTheReceiverStopsTheCycle) {
  Start();
  Walk(60 * 1000);
  const int32_t points = document.track.trackCount;
  view->commands().Execute(command::kStartReceiver);  // stop
  const size_t events = timed.log.size();
  Walk(120 * 1000);
  EXPECT_EQ(timed.log.size(), events);
  EXPECT_EQ(document.track.trackCount, points);
  EXPECT_FALSE(timers.Running(view_timer::kSample));
  // Started again, the follow count goes on where it was: the next centring comes when it
  // reaches ten, not at once.
  const int32_t counted = view->run.followCounter;
  ASSERT_LT(counted, 9);
  view->commands().Execute(command::kStartReceiver);
  Walk(140 * 1000);
  const TimedEvents::Event* next = nullptr;
  for (size_t i = events; i < timed.log.size() && !next; ++i) {
    if (timed.log[i].kind == "center") next = &timed.log[i];
  }
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->ms, 120000 + (10 - counted) * 1000);
}

TEST(TimerQueueTest, TimersRepeatUntilKilledInTheOrderTheyAreDue) {
  TimerQueue timers;
  timers.Set(777, 10000);
  timers.Set(888, 1000);
  std::vector<std::pair<int, int64_t>> fired;
  while (std::optional<int> id = timers.Next(10000)) {
    fired.emplace_back(*id, timers.now());
    if (*id == 888) timers.Set(888, 1000);  // re-armed by its handler
  }
  ASSERT_EQ(fired.size(), 11u);
  EXPECT_EQ(fired[0], (std::pair<int, int64_t>{888, 1000}));
  // At 10 s both are due: 777 was due first (set at 0, 888 again at 9 s).
  EXPECT_EQ(fired[9], (std::pair<int, int64_t>{777, 10000}));
  EXPECT_EQ(fired[10], (std::pair<int, int64_t>{888, 10000}));
  timers.Kill(777);
  EXPECT_FALSE(timers.Running(777));
  EXPECT_EQ(timers.Next(10500), std::nullopt);
  EXPECT_EQ(timers.now(), 10000);
}

TEST(ReplayEpochsTest, EpochsEndWithThePositionSentence) {
  const std::string log =
      "$GPGGA,010000.00,,,,,0,00,,,M,,M,,*49\r\n"
      "$GPRMC,,V,,,,,,,,,,N*53\r\n"  // no time yet: takes the first time found
      "$GPGGA,010001.00,,,,,0,00,,,M,,M,,*48\r\n"
      "$GPRMC,010001.00,V,,,,,,,120524,,,N*7D\r\n"
      "$GPRMC,010005.00,V,,,,,,,120524,,,N*79\r\n"
      "$GPGGA,010006.00,,,,,0,00,,,M,,M,,*4F\r\n";
  std::vector<ReplayEpoch> epochs;
  ASSERT_TRUE(SplitEpochs(log, epochs));
  ASSERT_EQ(epochs.size(), 4u);
  const int32_t t = ReceiverCalendarTime(2024, 5, 12, 1, 0, 1);
  EXPECT_EQ(epochs[0].fixTime, t);
  EXPECT_EQ(epochs[1].fixTime, t);
  EXPECT_EQ(epochs[2].fixTime, t + 4);
  EXPECT_EQ(epochs[3].fixTime, t + 4);  // the tail after the last position sentence
  EXPECT_EQ(epochs[1].text,
            "$GPGGA,010001.00,,,,,0,00,,,M,,M,,*48\r\n"
            "$GPRMC,010001.00,V,,,,,,,120524,,,N*7D\r\n");
  EXPECT_FALSE(SplitEpochs("$GPGGA,010000.00,,,,,0,00,,,M,,M,,*49\r\n", epochs));
  EXPECT_EQ(epochs.size(), 4u);  // untouched
}

}  // namespace
