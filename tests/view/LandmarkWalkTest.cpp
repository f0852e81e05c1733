// A landmark made by tap-and-hold on the demo map, then the demo walk through it in
// simulated time: the real landmark alarms and speech worker announce it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/CommandIds.h"
#include "base/TimerQueue.h"
#include "data/LandmarkFile.h"
#include "dialogs/LandmarkEditor.h"
#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"
#include "settings/Settings.h"
#include "support/CycleHarness.h"
#include "support/TimedUi.h"
#include "view/CycleSimulation.h"

namespace {

// PK_BINARY_DIR is a string literal from the build that joins with the path behind it. The closing
// slash lets file names be appended directly.
const std::string kDemo = PK_BINARY_DIR "/share/pkurevo/demo/";

// Joins the view, the log and a timer queue that both the user interface and the clock draw on, so
// minutes of walking pass without waiting. The view is released in TearDown while everything it
// refers to still exists.
class LandmarkWalk : public ::testing::Test, protected CycleHarness {
 protected:
  void SetUp() override {
    const auto bytes = ReadWholeFile(kDemo + "walk.nmea");
    ASSERT_TRUE(bytes) << "the demo data is made by the build";
    ASSERT_TRUE(SplitEpochs(RecordedLogText(*bytes), epochs));
    // Stored as settings, so the view restores the demo map on its first update just as it would
    // at a normal start.
    WriteText(settings, setting::kBmpLast, Utf16FromUtf8(kDemo + "demo-area.bmp"));
    WriteText(settings, setting::kBmpFolder, Utf16FromUtf8(kDemo));
    WriteInt(settings, setting::kRestoreBmp, 1);
  }
  void TearDown() override { view.reset(); }

  // Where the walk is at an epoch, as the receiver reads it.
  FixSnapshot PositionAt(size_t epoch) const {
    ReceiverState state;
    // Feeds every epoch up to and including the wanted one into the same state, since the receiver
    // builds its state up from sentence to sentence. The snapshot is then the position after that
    // epoch.
    for (size_t i = 0; i <= epoch; ++i) {
      MemoryByteSource source(epochs[i].text);
      ReplayReceiver(state, source);
    }
    FixSnapshot fix;
    EXPECT_TRUE(state.TakeSnapshot(fix));
    return fix;
  }

  std::vector<ReplayEpoch> epochs;
  TimerQueue timers;
  TimedUi timedUi{timers};
  // 1715475600 is 01:00 UTC, and the offset of 32400 seconds adds nine hours.
  SimulatedClock simulatedClock{timers, 1715475600, 32400};  // 2024-05-12 10:00 in Tokyo
  std::unique_ptr<CMyKurevoView> view;
};

TEST_F(LandmarkWalk, ALandmarkMadeOnTheMapIsAnnouncedOnTheWalk) {
  ViewServices services{settings,       timedUi, dialogs, drawing,  window,
                        simulatedClock, sound,   speech,  Folders()};
  // No channel to a device: the test supplies the received data itself, through the simulation.
  services.receiverChannel = [] { return nullptr; };
  services.events = &events;
  services.power = &power;
  view = std::make_unique<CMyKurevoView>(document, services);
  view->OnInitialUpdate();
  ASSERT_TRUE(view->map.mapSurface.IsValid());
  ASSERT_TRUE(view->map.mapMode);
  ASSERT_EQ(document.landmarkCount, 0);

  // Five minutes into the walk: its map pixel brought into the window, then held.
  constexpr size_t kEpoch = 300;
  const FixSnapshot there = PositionAt(kEpoch);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(view->map.calibration.PositionToPixel(there.latitude, there.longitude, x, y));
  view->CenterOn(x, y);
  // The map pixel is zoomed first and then shifted by the scroll position, which gives the client
  // point that a finger would hold. Centring may be limited at the map's edge, so the point is
  // computed and not assumed to be the middle.
  const Point held{view->ToZoomed(x) - view->scroll().position().x,
                   view->ToZoomed(y) - view->scroll().position().y};
  ASSERT_GE(held.x, 0);
  ASSERT_LT(held.x, window.size.width);
  dialogs.landmarkEditor = [](LandmarkEditor& editor) {
    EXPECT_EQ(editor.controls.name, u"目印1");
    editor.controls.name = u"角の店";
    editor.controls.text = u"角の店の前です";
    editor.OnRegister();
    return editor.result() == LandmarkEditor::kResultOk;
  };
  timedUi.menuAnswers = {command::kNewLandmark};
  view->OnTapAndHold(held);
  ASSERT_EQ(timedUi.trackedMenus.size(), 1u);
  std::vector<std::u16string> texts;
  for (const MenuItem& item : timedUi.trackedMenus[0]) texts.push_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"貼り付け", u"コピー", u"新規目印", u"地図の検索",
                                                u"", u"距離を測る"}));
  ASSERT_EQ(document.landmarkCount, 1);
  // A reference into the slot, so the counters checked after the walk are the live ones.
  const Landmark& made = document.landmarks[0];
  EXPECT_NEAR(made.latitude, there.latitude, 0.2);  // a tenth of a second per map pixel
  EXPECT_NEAR(made.longitude, there.longitude, 0.2);
  EXPECT_EQ(made.range, 1.2);
  // Stored in the landmark file at once.
  int32_t stored = 0;
  LandmarkSlots slots;
  ASSERT_EQ(ReadLandmarkFileAt(temp.File(kLandmarkFileName), stored, slots),
            LandmarkReadResult::Read);
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(slots[0].name, u"角の店");

  // The walk: the receiver started, seven minutes of the log.
  view->commands().Execute(command::kStartReceiver);
  ASSERT_NE(view->receiver, nullptr);
  CycleSimulation simulation(*view, timers, epochs);
  // The callback plays the message loop. A command is taken off the list before it runs, so it
  // cannot run twice, and commands posted meanwhile are handled in the same loop. The walk of 420
  // seconds goes past the landmark at 300.
  simulation.RunUntil(7 * 60 * 1000, [this] {
    while (!window.posted.empty()) {
      const int id = window.posted.front();
      window.posted.erase(window.posted.begin());
      view->commands().Execute(id);
    }
  });
  EXPECT_EQ(events.Count("announce"), 1u);
  EXPECT_EQ(made.passCount, 1);
  EXPECT_EQ(made.announced, 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The speech worker runs on a real thread that simulated time does not drive, so this wait uses
  // the real clock and gives up after 30 seconds.
  while (speech.Texts().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(speech.Texts(), (std::vector<std::u16string>{u"角の店の前です。"}));
}

}  // namespace
