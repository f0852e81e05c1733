// Commands 32798 (track range), 32812 (general settings) and the track information on a
// headless view: the menu state, the dialogs worked by scripted users, and what the view does
// after them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "base/CommandIds.h"
#include "base/Text.h"
#include "dialogs/GeneralSettingsDialog.h"
#include "dialogs/TrackInfoDialog.h"
#include "dialogs/TrackRangeDialog.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/FakeViewWindow.h"
#include "support/RecordingDrawingContext.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "view/CMyKurevoView.h"

namespace {

// Takes each sound request and drops it; none of the tests here listens for sounds.
class NoSound final : public SoundPlayer {
 public:
  void Play(std::u16string_view) override {}
};

// Accepts every text and reports that it is already finished, so code that waits for speech to end
// would never be held up.
class Mute final : public SpeechOutput {
 public:
  bool Start(std::u16string_view) override { return true; }
  bool IsSpeaking() override { return false; }
  void Cancel() override {}
};

// A view over an in-memory settings store, scripted dialogs and a temporary folder. It begins
// without a receiver, and a test that needs a track, a receiver or a map adds it itself. The
// member order matters: temp, settings and ui come before document because its construction uses
// them, and view comes last so that it is destroyed while everything handed to it still exists.
class SettingsDialogCommands : public ::testing::Test {
 protected:
  SettingsDialogCommands() : document(Folders(), settings, ui) {
    ::mkdir(temp.File("sounds").c_str(), 0755);
    // The general settings test expects to find this name already chosen in the dialog.
    WriteFileText(temp.File("sounds/Alarm1.wav"), "RIFF");
    view = std::make_unique<CMyKurevoView>(
        document,
        ViewServices{settings, ui, dialogs, drawing, window, clock, sound, speech, Folders()});
  }
  DeviceFolders Folders() const { return DeviceFolders{temp.path(), temp.File("sounds")}; }
  // Stamps each point with its own index as the time, so that after a cut the time still tells
  // which point it was. Positions are left alone. A count of 0 gives an empty track.
  void GiveTrack(int32_t count) {
    for (int32_t i = 0; i < count; ++i) document.track.points[static_cast<size_t>(i)].time = i;
    document.track.trackCount = count;
    view->OnUpdate();  // the range follows the new track
  }
  // Puts a worker in place without starting it; its factory yields only nullptr. For the commands
  // tested here the mere presence of the object counts as a running receiver.
  void StartReceiver() {
    view->receiver = std::make_unique<ReceiverWorker>(settings, [] { return nullptr; });
  }

  TempDir temp;
  MemorySettingsStore settings;
  ScriptedUi ui;
  ScriptedDialogs dialogs;
  CMyKurevoDoc document;
  RecordingDrawingFactory drawing;
  FakeWindow window;
  FakeClock clock{0, 32400};
  NoSound sound;
  Mute speech;
  std::unique_ptr<CMyKurevoView> view;
};

TEST_F(SettingsDialogCommands, TrackRangeMenuShowsTheRangeWhileItCanBeCut) {
  GiveTrack(100);
  CommandState state = view->commands().State(command::kTrackRange);
  EXPECT_TRUE(state.enabled);
  EXPECT_EQ(state.text, u"範囲0-100/100");
  // The cursor is changed directly, with no update in between: the menu text is made from the
  // current values on each query.
  view->cursor.trackStart = 7;
  view->cursor.trackCursor = 42;
  EXPECT_EQ(view->commands().State(command::kTrackRange).text, u"範囲7-42/100");

  StartReceiver();
  state = view->commands().State(command::kTrackRange);
  EXPECT_FALSE(state.enabled);
  EXPECT_EQ(state.text, u"範囲無効");

  // The receiver goes first, so that the empty track alone is the reason for the disabled entry
  // below.
  view->receiver.reset();
  GiveTrack(0);
  state = view->commands().State(command::kTrackRange);
  EXPECT_FALSE(state.enabled);
  EXPECT_EQ(state.text, u"範囲無効");
}

TEST_F(SettingsDialogCommands, TrackRangeDialogOpensWithTheRangeAndCutsTheTrack) {
  GiveTrack(100);
  view->cursor.trackStart = 5;
  dialogs.trackRange = [](TrackRangeDialog& d) {
    EXPECT_EQ(d.start, 5);
    EXPECT_EQ(d.end, 100);
    EXPECT_EQ(d.CountText(), u"件数:100");
    // The false result goes with fields that were accepted: the cut below runs from 10 to 50.
    EXPECT_FALSE(d.TakeFields(u"10", u"50"));
    d.deleteBefore = d.deleteAfter = true;
    return true;
  };
  window.invalidations.clear();
  EXPECT_TRUE(view->commands().Execute(command::kTrackRange));
  // The former points 10..49 are now 0..39; the end keeps its number.
  EXPECT_EQ(document.track.trackCount, 40);
  // Times equal the former indices, so 10 and 49 show that the start is kept and the end, 50, is
  // exclusive: 50 - 10 = 40 points.
  EXPECT_EQ(document.track.points[0].time, 10);
  EXPECT_EQ(document.track.points[39].time, 49);
  EXPECT_EQ(view->cursor.trackStart, 0);
  EXPECT_EQ(view->cursor.trackCursor, 50);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(dialogs.trackRangeRuns, 1);
}

TEST_F(SettingsDialogCommands, RefusedOrCancelledRangeChangesNothing) {
  GiveTrack(100);
  view->cursor.trackStart = 3;
  view->cursor.trackCursor = 90;
  dialogs.trackRange = [](TrackRangeDialog& d) {
    d.start = 10;
    d.end = 12;
    // Ticked so that a range wrongly let through would shorten the track and show up in the count.
    d.deleteAfter = true;
    return true;
  };
  view->commands().Execute(command::kTrackRange);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"無効な範囲を指定しました");
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(document.track.trackCount, 100);
  EXPECT_EQ(view->cursor.trackStart, 3);
  EXPECT_EQ(view->cursor.trackCursor, 90);

  dialogs.trackRange = [](TrackRangeDialog& d) {
    d.start = 10;
    d.end = 13;
    d.deleteAfter = true;
    // Despite the edited fields and the tick, a false result leads to neither a cut nor a message;
    // the count of shown messages stays at the one from the refusal.
    return false;  // cancelled
  };
  view->commands().Execute(command::kTrackRange);
  EXPECT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(document.track.trackCount, 100);
  EXPECT_EQ(view->cursor.trackCursor, 90);

  // The end beyond the track is limited to it.
  dialogs.trackRange = [](TrackRangeDialog& d) {
    // With neither delete box ticked only the cursor moves: 10 is taken as it is and 500 becomes
    // 100, the track's count.
    d.start = 10;
    d.end = 500;
    return true;
  };
  view->commands().Execute(command::kTrackRange);
  EXPECT_EQ(view->cursor.trackStart, 10);
  EXPECT_EQ(view->cursor.trackCursor, 100);
}

TEST_F(SettingsDialogCommands, GeneralSettingsCancelledStillReloadsAndRescans) {
  view->map.catalogue.Start();
  const uint64_t scans = view->map.catalogue.completedScans();
  // Changed behind the view's back: the reload after the dialog picks it up.
  WriteText(settings, setting::kBmpFolder, Utf16FromUtf8(temp.path()));
  WriteInt(settings, setting::kGpsTrace5, 1);
  // Counted after the two writes above, so that any further entry would have to come from the
  // command itself.
  const size_t stored = settings.size();
  dialogs.generalSettings = [](GeneralSettingsDialog& d) {
    EXPECT_EQ(d.SoundText(), u"Alarm1.wav");  // opened before it is shown
    // An edit that must get lost: confirmed, this index would be stored under kPowerOn, which has
    // to read 0 afterwards.
    d.restartIndex = 9;
    return false;
  };
  view->commands().Execute(command::kGeneralSettings);
  EXPECT_EQ(dialogs.generalSettingsRuns, 1);
  EXPECT_EQ(settings.size(), stored);  // cancel writes nothing
  EXPECT_EQ(ReadInt(settings, setting::kPowerOn), 0);
  EXPECT_EQ(view->map.mapFolder, Utf16FromUtf8(temp.path()));
  EXPECT_EQ(view->options.fiveSecondTrack, 1);
  EXPECT_EQ(view->map.catalogue.folder(), Utf16FromUtf8(temp.path()) + u"\\");
  EXPECT_FALSE(ui.TimerRunning(777));  // the receiver is stopped
  // The rescan finishes on its own time, so its counter is polled. The deadline only keeps a scan
  // that never completes from hanging the test; the expectation after the loop then fails.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (view->map.catalogue.completedScans() == scans &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(view->map.catalogue.completedScans(), scans);
}

TEST_F(SettingsDialogCommands, GeneralSettingsRestartTheTrackTimerWithTheNewPeriod) {
  StartReceiver();
  struct Case {
    bool fiveSeconds;
    int periodMs;
  };
  // Both periods run on the same view, so the second pass has to replace the 5000 ms timer left by
  // the first.
  for (const Case c : {Case{true, 5000}, Case{false, 10000}}) {
    dialogs.generalSettings = [&](GeneralSettingsDialog& d) {
      d.fiveSecondTrack = c.fiveSeconds;
      d.restartIndex = 9;  // "1時間後再起動"
      // Stands for the OK button. The cancelled case above leaves this call out and nothing is
      // stored.
      d.Confirm();
      return true;
    };
    view->commands().Execute(command::kGeneralSettings);
    // Asserted before the lookup, so that indexing by 777 only meets an existing entry.
    ASSERT_TRUE(ui.TimerRunning(777));
    EXPECT_EQ(ui.timers[777], c.periodMs);
    EXPECT_EQ(view->options.fiveSecondTrack, c.fiveSeconds ? 1 : 0);
    EXPECT_EQ(view->options.restartIndex, 9);
    EXPECT_EQ(ReadInt(settings, setting::kPowerOn), 9);
  }
}

// The track's mode follows the setting as soon as the dialog closes with OK.
TEST_F(SettingsDialogCommands, GeneralSettingsSwitchTheTrackBetweenEveryPointAnd3000) {
  EXPECT_FALSE(document.track.capped);  // every point by default
  // Capped comes first because the track starts uncapped; that way each pass has to change the
  // mode.
  for (const bool capped : {true, false}) {
    dialogs.generalSettings = [&](GeneralSettingsDialog& d) {
      d.track3000 = capped;
      d.Confirm();
      return true;
    };
    view->commands().Execute(command::kGeneralSettings);
    EXPECT_EQ(document.track.capped, capped);
    EXPECT_EQ(ReadInt(settings, setting::kTrack3000), capped ? 1 : 0);
  }
}

}  // namespace

namespace {

// "軌跡の情報...": what the track tells, the pointer's point marked on the map, and a range
// dragged on the profile handed to the track range dialog.
TEST_F(SettingsDialogCommands, TrackInfoShowsTheTrackAndHandsItsRangeToTheRangeDialog) {
  EXPECT_FALSE(view->commands().State(command::kTrackInfo).enabled);
  GiveTrack(100);
  for (int32_t i = 0; i < 100; ++i) {
    // Half a second of arc between neighbours makes 99 * 0.5 = 49.5 seconds from first to last. At
    // about 31 m per second of latitude that is roughly 1,530 m, hence the lower bound of 1400
    // below.
    document.track.points[static_cast<size_t>(i)].latitude = 126000.0 + 0.5 * i;
    document.track.points[static_cast<size_t>(i)].time = 1700000000 + 10 * i;
  }
  EXPECT_TRUE(view->commands().State(command::kTrackInfo).enabled);
  std::vector<std::optional<int32_t>> marked;
  dialogs.trackInfo = [&](TrackInfoDialog& d) {
    EXPECT_EQ(d.whole().points, 100u);
    EXPECT_GT(d.whole().distanceM, 1400.0);
    d.Pointer(42);
    // Read while the dialog is still open: the mark has to follow the pointer at once, not when
    // the command ends.
    marked.push_back(view->markedTrackPoint);
    d.Pointer(std::nullopt);
    marked.push_back(view->markedTrackPoint);
    // Selected backwards on purpose. The range dialog gets the ends in order, and its end is
    // exclusive: 20 to 60 inclusive becomes start 20, end 61.
    d.Select(60, 20);
    EXPECT_TRUE(d.CanHandRange());
    d.HandRange();
    return true;
  };
  dialogs.trackRange = [](TrackRangeDialog& d) {
    EXPECT_EQ(d.start, 20);
    EXPECT_EQ(d.end, 61);
    return true;
  };
  EXPECT_TRUE(view->commands().Execute(command::kTrackInfo));
  EXPECT_EQ(marked, (std::vector<std::optional<int32_t>>{42, std::nullopt}));
  EXPECT_FALSE(view->markedTrackPoint);
  EXPECT_EQ(dialogs.trackRangeRuns, 1);
  EXPECT_EQ(view->cursor.trackStart, 20);
  EXPECT_EQ(view->cursor.trackCursor, 61);
  EXPECT_EQ(document.track.trackCount, 100);  // nothing ticked, nothing cut

  // Closed without handing a range, or while recording: the range dialog stays shut.
  dialogs.trackInfo = [](TrackInfoDialog& d) {
    d.Select(0, 50);
    return false;
  };
  EXPECT_TRUE(view->commands().Execute(command::kTrackInfo));
  StartReceiver();
  dialogs.trackInfo = [](TrackInfoDialog& d) {
    d.Select(0, 50);
    EXPECT_FALSE(d.CanHandRange());
    // Called in spite of the refusal. The flag is returned as the dialog's result, so if it were
    // set here the range dialog would run again and its count would no longer be 1.
    d.HandRange();
    return d.rangeHanded;
  };
  EXPECT_TRUE(view->commands().Execute(command::kTrackInfo));
  EXPECT_EQ(dialogs.trackRangeRuns, 1);
  EXPECT_EQ(dialogs.trackInfoRuns, 3);
}

}  // namespace

namespace {

// The point under the pointer in the profile is ringed on the map, and only while it is.
TEST_F(SettingsDialogCommands, ThePointersPointIsRingedOnTheMap) {
  view->map.mapSurface.Create(1000, 1000);
  Calibration c = Calibration::Unset();  // one second of arc per pixel
  // Latitude falls by 1000 seconds over 1000 rows and longitude rises by 1000 over 1000 columns,
  // so pixel offsets can be read straight from the coordinates.
  c.ref1 = ReferencePoint{128400.0, 503100.0, 0, 0};
  c.ref2 = ReferencePoint{127400.0, 504100.0, 1000, 1000};
  // Has to follow both reference points, since it works from them.
  c.Recompute();
  view->map.calibration = c;
  view->map.mapMode = true;
  view->OnInitialUpdate();
  GiveTrack(50);
  for (int32_t i = 0; i < 50; ++i) {
    // For i = 10 the latitude is 30 seconds below the corner, giving y = 30, and the longitude 30
    // + 2 * 10 = 50 seconds east of it, giving x = 50.
    document.track.points[static_cast<size_t>(i)].latitude = 128400.0 - 20 - i;
    document.track.points[static_cast<size_t>(i)].longitude = 503100.0 + 30 + 2 * i;
  }
  // Picks the rings out of the recorded drawing by shape and pen colour, so other ellipses don't
  // count. The record keeps growing, so it is cleared before each pointer move.
  const auto rings = [&] {
    std::vector<Rect> found;
    for (const DrawCall& call : drawing.calls) {
      if (call.kind == DrawCall::Kind::Ellipse && call.pen.colour == Rgb(220, 30, 30)) {
        found.push_back(call.rect);
      }
    }
    return found;
  };
  std::vector<Rect> whileOver, afterLeaving;
  dialogs.trackInfo = [&](TrackInfoDialog& d) {
    drawing.calls.clear();
    d.Pointer(10);
    // Collected right after the move, so the map must be redrawn within the Pointer call, with the
    // dialog still open.
    whileOver = rings();
    drawing.calls.clear();
    d.Pointer(std::nullopt);
    afterLeaving = rings();
    return false;
  };
  EXPECT_TRUE(view->commands().Execute(command::kTrackInfo));
  // Point 10 lies at map pixel (50, 30): a ring of 17 pixels round it.
  const Point offset = view->MapOffset();
  ASSERT_EQ(whileOver.size(), 1u);
  // The right and bottom edges are exclusive: 8 pixels before the point, the point itself and 8
  // after it make 17.
  EXPECT_EQ(whileOver[0],
            (Rect{offset.x + 50 - 8, offset.y + 30 - 8, offset.x + 50 + 9, offset.y + 30 + 9}));
  EXPECT_TRUE(afterLeaving.empty());
}

}  // namespace
