// A replayed walk across 2038-01-19 03:14:08 UTC, the first second a signed 32-bit count
// cannot hold: the real receiver state, view, sampling cycle, landmark alarms, pass log and
// track file on simulated time, in UTC so that fix and pass times both cross it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/CommandIds.h"
#include "base/Cp932.h"
#include "base/TimerQueue.h"
#include "data/LandmarkFile.h"
#include "data/PassLog.h"
#include "data/TrackFile.h"
#include "gps/ReceiverReplay.h"
#include "settings/Settings.h"
#include "support/CycleHarness.h"
#include "support/ScopedTimeZone.h"
#include "support/TimedUi.h"
#include "view/CycleSimulation.h"

namespace {

// 2038-01-19 03:13:00 UTC, the log's first fix; 68 s later the signed count ends.
constexpr CalendarTime kStart = 2147483580u;
constexpr CalendarTime kFirstUnsigned = 2147483648u;

// The time zone comes first: it is set before the view's threads start and put back after
// they end.
struct UtcZone {
  ScopedTimeZone zone{"UTC0"};
};

class Walk2038 : public ::testing::Test, private UtcZone, protected CycleHarness {
 protected:
  void SetUp() override {
    const auto bytes = ReadWholeFile(PK_SOURCE_DIR "/tests/fixtures/view/walk-2038.nmea");
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(SplitEpochs(RecordedLogText(*bytes), epochs));
    ASSERT_EQ(epochs.front().fixTime, kStart);
    // A map around the walk, restored at start.
    const std::u16string map =
        WriteMap("walk.bmp", 200, 100, CalibrationAt(128460.0, 502150.0, 200, 100));
    WriteText(settings, setting::kBmpLast, map);
    WriteInt(settings, setting::kRestoreBmp, 1);
    // A landmark 20 s north of the start, passed on the way out and again on the way back.
    Landmark& bridge = document.landmarks[0];
    bridge.name = u"橋";
    bridge.text = u"橋です";
    bridge.latitude = 128420.0;
    bridge.longitude = 502200.0;
    bridge.range = 1.5;
    bridge.logMode = 2;       // the common pass log
    bridge.rearmMinutes = 1;  // armed again two minutes after a pass
    bridge.visible = 1;
    bridge.displayBits = landmark_display::kDefault | landmark_display::kPassTime;
    document.landmarkCount = 1;
  }
  void TearDown() override { view.reset(); }

  std::vector<ReplayEpoch> epochs;
  TimerQueue timers;
  TimedUi timedUi{timers};
  SimulatedClock simulatedClock{timers, kStart, 0};
  std::unique_ptr<CMyKurevoView> view;
};

TEST_F(Walk2038, TimesStayRightAcrossTheEndOfTheSignedCount) {
  ViewServices services{settings,       timedUi, dialogs, drawing,  window,
                        simulatedClock, sound,   speech,  Folders()};
  services.receiverChannel = [] { return nullptr; };
  services.events = &events;
  services.power = &power;
  view = std::make_unique<CMyKurevoView>(document, services);
  view->OnInitialUpdate();
  ASSERT_TRUE(view->map.mapSurface.IsValid());
  view->commands().Execute(command::kStartReceiver);
  ASSERT_NE(view->receiver, nullptr);

  // Every epoch reaches the receiver at its own second: a snapshot's time is the log's.
  CycleSimulation simulation(*view, timers, epochs);
  int64_t checked = 0, wrong = 0;
  simulation.RunToEnd([&] {
    while (!window.posted.empty()) {
      const int id = window.posted.front();
      window.posted.erase(window.posted.begin());
      view->commands().Execute(id);
    }
    FixSnapshot fix;
    if (!view->receiver->state.TakeSnapshot(fix)) return;
    ++checked;
    wrong += fix.time != ShiftedCalendarTime(kStart, std::min<int64_t>(timers.now() / 1000, 180));
  });
  EXPECT_GT(checked, 180);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(simulation.epochsDelivered(), epochs.size());

  // Two passes, 140 s apart, the second after the end of the signed count.
  const Landmark& bridge = document.landmarks[0];
  EXPECT_EQ(bridge.passCount, 2);
  EXPECT_EQ(bridge.lastPass, kStart + 159);
  EXPECT_GT(bridge.lastPass, kFirstUnsigned);
  // The second announcement says how long ago the first pass was, across the boundary.
  const std::u16string second = u"橋です。2回目です 前回訪れてから2分経過しています";
  std::vector<std::string> announced;
  for (const std::string& e : events.log) {
    if (e.rfind("announce", 0) == 0) announced.push_back(e);
  }
  EXPECT_EQ(announced,
            (std::vector<std::string>{"announce 橋です。", "announce " + Utf8FromUtf16(second)}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((speech.Texts().empty() || speech.Texts().back() != second) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(speech.Texts().empty());
  EXPECT_EQ(speech.Texts().back(), second);

  // The pass log has the passes' UTC dates and times and the interval 00:02.
  const auto log = ReadWholeFile(temp.File(std::string(kLogFolderName) + "/目印ログ.txt"));
  ASSERT_TRUE(log);
  const std::u16string name = u"橋" + std::u16string(19, u' ');  // a column of 20
  EXPECT_EQ(Utf16FromCp932(std::string(log->begin(), log->end())),
            u"名称,回数,日付,時刻,間隔\r\n" + name + u",    1,2038/01/19,03:13:19, 00:00\r\n" +
                name + u",    2,2038/01/19,03:15:39, 00:02\r\n");

  // The track: a point every 10 s and one at each pass, saved and read back from the bytes.
  std::vector<CalendarTime> expected;
  for (CalendarTime s = 10; s <= 180; s += 10) {
    if (s == 20 || s == 160) expected.push_back(kStart + s - 1);  // the passes at 19 and 159 s
    expected.push_back(kStart + s);
  }
  ASSERT_EQ(document.track.trackCount, static_cast<int32_t>(expected.size()));
  const std::string trackPath = temp.File("walk.mmm");
  ASSERT_TRUE(document.OnSaveDocument(trackPath));
  const auto bytes = ReadWholeFile(trackPath);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), kTrackFileSize);
  std::vector<CalendarTime> stored;
  for (size_t i = 0; i < expected.size(); ++i) {
    const uint8_t* record = bytes->data() + 4 + 32 * i;
    stored.push_back(CalendarTime{record[0]} | CalendarTime{record[1]} << 8 |
                     CalendarTime{record[2]} << 16 | CalendarTime{record[3]} << 24);
  }
  EXPECT_EQ(stored, expected);
  auto reread = std::make_unique<TrackStore>();
  ASSERT_TRUE(OpenTrackFile(trackPath, *reread));
  EXPECT_EQ(reread->points[expected.size() - 1].time, kStart + 180);

  // The landmark file keeps the pass time's 32 bits.
  document.WriteLandmarkFile(document.landmarkCount);
  int32_t count = 0;
  LandmarkSlots slots;
  ASSERT_EQ(ReadLandmarkFileAt(temp.File(kLandmarkFileName), count, slots),
            LandmarkReadResult::Read);
  EXPECT_EQ(slots[0].lastPass, kStart + 159);
}

}  // namespace
