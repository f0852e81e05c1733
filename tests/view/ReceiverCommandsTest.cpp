// The receiver commands, the view's timers 998 and 4132, the first update's start of the
// run and the power step of the track timer.
#include <gtest/gtest.h>

#include "base/CommandIds.h"
#include "settings/Settings.h"
#include "support/CycleHarness.h"
#include "view/ViewTimers.h"

namespace {

// Gives each test a view that has had its first initial update, with the receiver stopped.
// Commands go through the view's command table and timers are fired by calling OnTimer, so no test
// waits for real time; the harness records timers, invalidations, posted commands and messages.
class ReceiverCommands : public ::testing::Test, protected CycleHarness {
 protected:
  void SetUp() override { Make(); }
  void TearDown() override { view.reset(); }
  void Make() {
    // The new view is built before the assignment destroys the old one. Tests that change a
    // setting call Make again, so that the view they use was built after the change.
    view = MakeCycleView();
    view->OnInitialUpdate();
  }
  // The same command starts and stops the receiver, so the effect depends on the state before the
  // call.
  void Toggle() { view->commands().Execute(command::kStartReceiver); }
  bool Checked() { return view->commands().State(command::kStartReceiver).checked; }

  std::unique_ptr<CMyKurevoView> view;
};

TEST_F(ReceiverCommands, StartAndStopWithTheThreeTimers) {
  EXPECT_FALSE(Checked());
  Toggle();
  EXPECT_TRUE(Checked());
  ASSERT_NE(view->receiver, nullptr);
  EXPECT_TRUE(view->receiver->IsStarted());
  // The harness maps a timer's id to its interval in milliseconds: 0.8, 10 and 1 seconds here.
  EXPECT_EQ(ui.timers.at(view_timer::kStatus), 800);
  EXPECT_EQ(ui.timers.at(view_timer::kTrack), 10000);
  EXPECT_EQ(ui.timers.at(view_timer::kSample), 1000);
  Toggle();
  EXPECT_FALSE(Checked());
  // Stopping destroys the worker instead of keeping an idle one, so view->receiver is null
  // whenever the receiver is off.
  EXPECT_EQ(view->receiver, nullptr);
  for (int id : {view_timer::kStatus, view_timer::kTrack, view_timer::kSample}) {
    EXPECT_FALSE(ui.TimerRunning(id)) << id;
  }
}

TEST_F(ReceiverCommands, FiveSecondTrackTimer) {
  WriteInt(settings, setting::kGpsTrace5, 1);
  Make();
  Toggle();
  EXPECT_EQ(ui.timers.at(view_timer::kTrack), 5000);
}

TEST_F(ReceiverCommands, EachToggleRedrawsInFull) {
  // Growth of this count shows that the toggle has drawn by the time Execute returns. The last
  // invalidation holds the erase flag, which differs between running and stopped.
  const size_t fills = drawing.calls.size();
  Toggle();
  EXPECT_GT(drawing.calls.size(), fills);
  EXPECT_FALSE(window.invalidations.back());  // status mode, receiver running: no erase
  Toggle();
  EXPECT_TRUE(window.invalidations.back());
}

TEST_F(ReceiverCommands, InitialisationNeedsARunningReceiver) {
  view->commands().Execute(command::kInitialiseReceiver);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"GPSレシーバを開いていません。初期化できません");
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(ui.shown[0].icon, MessageIcon::None);
  Toggle();  // no port open: nothing is sent, nothing is said
  view->commands().Execute(command::kInitialiseReceiver);
  EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(ReceiverCommands, FirstUpdateStartsTheRun) {
  // Made without the first update: the harness's own view already had it.
  WriteInt(settings, setting::kStartGps, 1);
  WriteText(settings, setting::kBmpFolder, u"\\My Documents\\maps");
  view = MakeCycleView();
  ui.timers.clear();
  view->OnInitialUpdate();
  EXPECT_TRUE(view->speechWorker.IsStarted());
  EXPECT_TRUE(view->map.catalogue.IsStarted());
  // The setting had no closing backslash; the catalogue adds it.
  EXPECT_EQ(view->map.catalogue.folder(), u"\\My Documents\\maps\\");
  EXPECT_EQ(window.posted, (std::vector<int>{command::kStartReceiver}));
  // The whole map is compared, so any further timer started by the first update would fail here.
  EXPECT_EQ(ui.timers, (std::map<int, int>{{view_timer::kScroll, 3000}}));
  // The receiver is started by the posted command, not here.
  EXPECT_EQ(view->receiver, nullptr);
  // Later initial updates (a new document) start nothing more.
  window.posted.clear();
  ui.timers.clear();
  view->OnInitialUpdate();
  EXPECT_TRUE(window.posted.empty());
  EXPECT_TRUE(ui.timers.empty());
}

TEST_F(ReceiverCommands, ScrollOfThePreviousRunIsRestoredOnce) {
  // A loaded map of 1000 x 1000 gives the scroll position a range in which 300 is allowed.
  WriteMap("map.bmp", 1000, 1000, CalibrationAt(128400, 502800, 1000, 1000));
  view->map.mapPath = Utf16FromUtf8(temp.File("map.bmp"));
  view->LoadMapBitmap();
  // The packed value carries x in the high part and y in the low part: -5 * 65536 + 300 = -327380
  // unpacks to x -5 and y 300.
  WriteInt(settings, setting::kLastScroll, -5 * 65536 + 300);
  const size_t invalidations = window.invalidations.size();
  view->OnTimer(view_timer::kScroll);
  EXPECT_FALSE(ui.TimerRunning(view_timer::kScroll));
  EXPECT_EQ(view->scroll().position(), (Point{0, 300}));  // -5 limited by the range
  EXPECT_EQ(window.invalidations.size(), invalidations + 1);
  // A key scroll's 998 later only redraws.
  view->ScrollTo(Point{40, 50});
  view->OnTimer(view_timer::kScroll);
  EXPECT_EQ(view->scroll().position(), (Point{40, 50}));
  EXPECT_EQ(window.invalidations.size(), invalidations + 2);
}

TEST_F(ReceiverCommands, StatusTimerRedrawsOnlyTheStatusPanels) {
  Toggle();
  size_t invalidations = window.invalidations.size();
  view->OnTimer(view_timer::kStatus);
  EXPECT_EQ(window.invalidations.size(), invalidations + 1);
  // In map mode the status timer must leave the picture alone. The unknown id is counted together
  // with it, so neither may invalidate.
  view->map.mapMode = true;
  invalidations = window.invalidations.size();
  view->OnTimer(view_timer::kStatus);
  view->OnTimer(12345);  // not a timer of the view
  EXPECT_EQ(window.invalidations.size(), invalidations);
}

TEST_F(ReceiverCommands, DestroyingTheViewStopsTheReceiver) {
  Toggle();
  // The raw pointer is used only before the reset, which destroys the worker it points to.
  ReceiverWorker* worker = view->receiver.get();
  ASSERT_TRUE(worker->IsStarted());
  view.reset();  // joins the worker's thread; sanitizers see a leak or a race otherwise
  SUCCEED();
}

// The power step after every recording step, by the two settings and the battery.
struct PowerCase {
  const char* name;
  int32_t suspend;
  // An index into the restart delays, not a duration: the cases show 1 as one minute, 6 as ten
  // minutes and 9 as an hour, while 0, -1 and 10 give no restart.
  int32_t restartIndex;
  std::optional<uint8_t> battery;
  std::vector<std::string> calls;  // "schedule +N": N seconds from now
};

class PowerStep : public ::testing::TestWithParam<PowerCase>, protected CycleHarness {};

TEST_P(PowerStep, FollowsTheSettingsAndTheBattery) {
  const PowerCase& c = GetParam();
  WriteInt(settings, setting::kPowerSuspend, c.suspend);
  WriteInt(settings, setting::kPowerOn, c.restartIndex);
  power.battery = c.battery;
  // A fixed clock makes the absolute restart time predictable.
  clock.Set(1'700'000'000);
  auto view = MakeCycleView();
  view->OnInitialUpdate();
  view->commands().Execute(command::kStartReceiver);
  view->OnTimer(view_timer::kTrack);
  std::vector<std::string> expected;
  for (const std::string& call : c.calls) {
    // rfind with position 0 tests for the prefix. substr(10) skips the ten characters of "schedule
    // +", so "schedule +600" becomes "schedule 1700000600".
    expected.push_back(call.rfind("schedule +", 0) == 0
                           ? "schedule " +
                                 std::to_string(1'700'000'000 + std::stoi(call.substr(10)))
                           : call);
  }
  // Compares the full list in order, so an empty expectation means that no power call at all was
  // made.
  EXPECT_EQ(power.calls, expected);
}

const std::optional<uint8_t> kUnreadable = std::nullopt;

// With suspend 0 each case cancels a pending restart, and also stays awake unless the battery is
// critical or unreadable. With suspend 1 a valid index schedules, critical cancels, and unreadable
// does nothing. The value 12 behaves as an uncritical battery in both groups. The names become
// test names, so they hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, PowerStep,
    ::testing::Values(
        PowerCase{"StayOn", 0, 6, PowerControl::kBatteryHigh, {"awake", "cancel"}},
        PowerCase{"StayOnWithoutBattery", 0, 0, PowerControl::kNoBattery, {"awake", "cancel"}},
        PowerCase{"StayOnStatusUnreadable", 0, 6, kUnreadable, {"cancel"}},
        PowerCase{"StayOnCritical", 0, 6, PowerControl::kBatteryCritical, {"cancel"}},
        PowerCase{"StayOnCriticalCharging", 0, 6, uint8_t{12}, {"awake", "cancel"}},
        PowerCase{"RestartIn10Minutes", 1, 6, PowerControl::kBatteryHigh, {"schedule +600"}},
        PowerCase{"RestartIn1Minute", 1, 1, PowerControl::kBatteryLow, {"schedule +60"}},
        PowerCase{"RestartIn1Hour", 1, 9, PowerControl::kBatteryHigh, {"schedule +3600"}},
        PowerCase{"NoRestart", 1, 0, PowerControl::kBatteryHigh, {}},
        PowerCase{"RestartIndexTooHigh", 1, 10, PowerControl::kBatteryHigh, {}},
        PowerCase{"RestartIndexNegative", 1, -1, PowerControl::kBatteryHigh, {}},
        PowerCase{"RestartStatusUnreadable", 1, 6, kUnreadable, {}},
        PowerCase{"RestartCritical", 1, 6, PowerControl::kBatteryCritical, {"cancel"}},
        PowerCase{"RestartCriticalCharging", 1, 6, uint8_t{12}, {"schedule +600"}}),
    [](const ::testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.name); });

}  // namespace
