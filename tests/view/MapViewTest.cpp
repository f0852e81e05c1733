// The view's state record, its settings, its initial update, redraws and the display
// commands, with recording drawing calls and a window that notes its invalidations.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "base/CommandIds.h"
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

// A running speech worker plays sounds from its own thread while the test body looks at the
// result, so both sides take the lock.
class PlayedSounds final : public SoundPlayer {
 public:
  void Play(std::u16string_view path) override {
    std::lock_guard<std::mutex> guard(lock);
    played.emplace_back(path);
  }
  // Returns a copy made under the lock, so a caller can test or index it while Play goes on
  // appending.
  std::vector<std::u16string> Played() {
    std::lock_guard<std::mutex> guard(lock);
    return played;
  }
  std::mutex lock;
  std::vector<std::u16string> played;
};

// Accepts every text and is never busy, so code that waits for speech to end has nothing to wait
// for.
class Mute final : public SpeechOutput {
 public:
  bool Start(std::u16string_view) override { return true; }
  bool IsSpeaking() override { return false; }
  void Cancel() override {}
};

class MapView : public ::testing::Test {
 protected:
  MapView() : document(Folders(), settings, ui) {}

  DeviceFolders Folders() const { return DeviceFolders{temp.path(), temp.path()}; }
  // Each call builds a new view on the same fixture objects. Settings written before the call are
  // what the constructor reads; those written later reach the view only through LoadViewSettings.
  // The caller owns the view, and as a local of the test body it is gone before the fixture
  // members it works on.
  std::unique_ptr<CMyKurevoView> MakeView() {
    return std::make_unique<CMyKurevoView>(
        document,
        ViewServices{settings, ui, dialogs, drawing, window, clock, sound, speech, Folders()});
  }
  size_t Count(DrawCall::Kind kind) const {
    size_t n = 0;
    for (const DrawCall& c : drawing.calls) n += c.kind == kind;
    return n;
  }
  // Looks for an exact match, trailing spaces included, among the recorded calls. No test here
  // empties that list, so a text from an earlier redraw still counts; a test of a later redraw has
  // to look for a text that was not drawn before.
  bool HasText(const std::u16string& text) const {
    for (const DrawCall& c : drawing.calls) {
      if (c.kind == DrawCall::Kind::Text && c.text == text) return true;
    }
    return false;
  }

  // Members are built in the order of declaration. The constructor hands temp (through Folders()),
  // settings and ui to document, so these three must stay above it.
  TempDir temp;
  MemorySettingsStore settings;
  ScriptedUi ui;
  ScriptedDialogs dialogs;
  CMyKurevoDoc document;
  RecordingDrawingFactory drawing;
  FakeWindow window;
  FakeClock clock{0, 32400};
  PlayedSounds sound;
  Mute speech;
};

TEST_F(MapView, NewViewWithEmptySettings) {
  auto view = MakeView();
  EXPECT_EQ(view->options.preSoundName, u"Alarm1.wav");
  EXPECT_EQ(view->map.mapFolder, u"\\My Documents\\");
  EXPECT_EQ(view->map.mapPath, u"");
  EXPECT_EQ(view->options.autoChooseMap, 0);
  EXPECT_EQ(view->options.noSecondMessage, 0);
  EXPECT_EQ(view->options.restoreMap, 0);
  EXPECT_EQ(view->options.startReceiver, 0);
  EXPECT_EQ(view->options.restartIndex, 0);
  EXPECT_EQ(view->options.suspendAllowed, 0);
  EXPECT_EQ(view->options.fiveSecondTrack, 0);
  // Landmark 0 would be a valid index, so -1 marks that no landmark is selected.
  EXPECT_EQ(view->selection.clipboardLandmark, -1);
  EXPECT_EQ(view->selection.tappedLandmark, -1);
  EXPECT_FALSE(view->switches.basePointMode || view->display.trackTimeLabels ||
               view->display.dateTimeLabel);
  EXPECT_FALSE(view->map.mapMode);
  EXPECT_EQ(view->receiver, nullptr);
  EXPECT_EQ(view->map.calibration.ref1.x, -1);
  EXPECT_EQ(view->map.calibration.ref2.y, -1);
  EXPECT_EQ(view->switches.arrowKeysScrollMap, 1);
  EXPECT_EQ(view->display.statusMode, 0);
  EXPECT_TRUE(view->display.framePainted);
  EXPECT_EQ(view->display.zoomPercent, 100);
  EXPECT_EQ(view->icons.flagIconSize, (Extent{8, 16}));
  EXPECT_EQ(view->icons.satelliteIcon.width(), 16);
  EXPECT_FALSE(view->switches.actionKey || view->switches.fileExecution || view->switches.soundOff);
  EXPECT_FALSE(view->speechWorker.IsStarted());
  EXPECT_FALSE(view->map.catalogue.IsStarted());
  // Nothing is drawn before the first initial update.
  view->Refresh(true);
  EXPECT_TRUE(drawing.calls.empty());
  EXPECT_TRUE(window.invalidations.empty());
}

TEST_F(MapView, SwitchesFromTheirSettings) {
  struct Case {
    const char* name;
    int32_t action, exec, sound;
    bool actionKey, fileExecution, soundOff;
  };
  // The value 2 tells the two rules apart: the action key is on for 1 and 2, while file execution
  // and sound off are on for 1 but not for 2.
  const Case cases[] = {
      {"all 1", 1, 1, 1, true, true, true},
      {"all 2: only the action key counts any value", 2, 2, 2, true, false, false},
      {"all 0", 0, 0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteInt(settings, setting::kKeyAction, c.action);
    WriteInt(settings, setting::kSetaExec, c.exec);
    WriteInt(settings, setting::kSetaSound, c.sound);
    // The switches are read during construction and not by LoadViewSettings, so each case needs a
    // view of its own, made after the three writes.
    auto view = MakeView();
    EXPECT_EQ(view->switches.actionKey, c.actionKey);
    EXPECT_EQ(view->switches.fileExecution, c.fileExecution);
    EXPECT_EQ(view->switches.soundOff, c.soundOff);
  }
}

TEST_F(MapView, LoadViewSettingsCopiesTheOptionsAndHandsOverTheLeadSound) {
  // The view is built while the store is still empty, so the values checked below can only come
  // from the explicit LoadViewSettings call.
  auto view = MakeView();
  // The worker is started before the settings change, so the new lead sound has to reach a worker
  // that is already running.
  ASSERT_TRUE(view->speechWorker.Start());
  WriteText(settings, setting::kWavePre, u"Chime.wav");
  WriteInt(settings, setting::kAutoChoiceBmp, 1);
  // The different numbers 1, 2, 3, 4 and 7 would reveal two options swapped in the copy, and they
  // show that the values are kept as they are and not reduced to 0 or 1.
  WriteInt(settings, setting::kNoSecondMsg, 2);
  WriteInt(settings, setting::kRestoreBmp, 3);
  WriteInt(settings, setting::kStartGps, 4);
  WriteText(settings, setting::kBmpLast, u"\\My Documents\\a.bmp");
  WriteText(settings, setting::kBmpFolder, u"\\My Documents\\maps\\");
  WriteInt(settings, setting::kPowerOn, 7);
  WriteInt(settings, setting::kPowerSuspend, 1);
  WriteInt(settings, setting::kGpsTrace5, 1);
  view->LoadViewSettings();
  EXPECT_EQ(view->options.preSoundName, u"Chime.wav");
  EXPECT_EQ(view->options.autoChooseMap, 1);
  EXPECT_EQ(view->options.noSecondMessage, 2);
  EXPECT_EQ(view->options.restoreMap, 3);
  EXPECT_EQ(view->options.startReceiver, 4);
  EXPECT_EQ(view->map.mapPath, u"\\My Documents\\a.bmp");
  EXPECT_EQ(view->map.mapFolder, u"\\My Documents\\maps\\");
  EXPECT_EQ(view->options.restartIndex, 7);
  EXPECT_EQ(view->options.suspendAllowed, 1);
  EXPECT_EQ(view->options.fiveSecondTrack, 1);
  // A sound-only announcement plays just the lead sound: the new one at once.
  view->speechWorker.Speak(u"|");
  // The sound is played on the worker's thread at some later moment, so the test polls every 5 ms.
  // The limit of ten seconds turns a sound that never comes into a failure instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (sound.Played().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(sound.Played().empty());
  // The setting holds the bare file name; the folder is put in front by the time the sound is
  // played.
  EXPECT_EQ(sound.Played()[0], u"\\Windows\\Chime.wav");
}

// Notes every read, in order.
class ReadLog final : public SettingsStore {
 public:
  int32_t ReadSettingInt(const std::string& section, const std::string& entry,
                         int32_t def) const override {
    reads.push_back(section + "/" + entry);
    return store.ReadSettingInt(section, entry, def);
  }
  std::u16string ReadSettingText(const std::string& section, const std::string& entry,
                                 const std::u16string& def) const override {
    reads.push_back(section + "/" + entry);
    return store.ReadSettingText(section, entry, def);
  }
  bool WriteSettingInt(const std::string& section, const std::string& entry,
                       int32_t value) override {
    return store.WriteSettingInt(section, entry, value);
  }
  bool WriteSettingText(const std::string& section, const std::string& entry,
                        const std::u16string& value) override {
    return store.WriteSettingText(section, entry, value);
  }
  MemorySettingsStore store;
  // Mutable because the read methods that append to it are const in the interface.
  mutable std::vector<std::string> reads;
};

TEST_F(MapView, ConstructionReadsTheSettingsInTheirOrder) {
  // The fixture's document was built on the fixture's own settings, so its reads stay out of this
  // log. Declared before the view, the log also outlives it.
  ReadLog log;
  auto view = std::make_unique<CMyKurevoView>(
      document, ViewServices{log, ui, dialogs, drawing, window, clock, sound, speech, Folders()});
  const std::vector<std::string> loadViewSettings = {
      "WAVE/PRE", "PROP/AUTOCHOICEBMP", "PROP/NOSECONDMSG", "PROP/RESTOREBMP", "PROP/STARTGPS",
      "BMP/LAST", "BMP/FOLDER", "POWER/ON", "POWER/SUSPEND", "GPS/TRACE_5",
      // After the device's own: the form positions are shown in.
      "COORD/FORMAT", "COORD/JPRSYSTEM"};
  // Construction makes the same twelve reads as LoadViewSettings and then reads the three
  // switches, fifteen in all. The second check, after the log is cleared, shows that a reload
  // leaves the switches out.
  std::vector<std::string> expected = loadViewSettings;
  for (const char* s : {"KEY/ACTION", "SETA/EXEC", "SETA/SOUND"}) expected.push_back(s);
  EXPECT_EQ(log.reads, expected);
  log.reads.clear();
  view->LoadViewSettings();
  EXPECT_EQ(log.reads, loadViewSettings);
}

TEST_F(MapView, InitialUpdateMakesTheBackBufferAndItsFontOnce) {
  auto view = MakeView();
  // Two points make the expected cursor 2, the number of points, and the values set next differ
  // from what the update must leave behind.
  document.track.AppendPoint(TrackPoint{});
  document.track.AppendPoint(TrackPoint{});
  view->selection.clipboardLandmark = 3;
  view->cursor.trackStart = 1;
  view->OnInitialUpdate();
  EXPECT_EQ(view->clientWidth, 240);
  EXPECT_EQ(view->clientHeight, 268);
  EXPECT_EQ(view->selection.clipboardLandmark, -1);
  EXPECT_EQ(view->cursor.trackStart, 0);
  EXPECT_EQ(view->cursor.trackCursor, 2);
  EXPECT_TRUE(view->display.framePainted);
  ASSERT_TRUE(view->backBuffer.IsValid());
  EXPECT_EQ(view->backBuffer.width(), 240);
  EXPECT_EQ(view->backBuffer.height(), 268);
  ASSERT_EQ(drawing.attached.size(), 1u);
  // The drawing context has to work on the buffer's own memory, hence the comparison of addresses
  // and not just of sizes.
  EXPECT_EQ(drawing.attached[0].bits, view->backBuffer.bits());
  EXPECT_EQ(drawing.fontsCreated, 1);
  ASSERT_NE(drawing.last->font(), nullptr);
  // The cast gives null for a font of another type, so the assertion after it must come before the
  // fields are read.
  auto* font = dynamic_cast<const RecordingDrawingFactory::RecordedFont*>(drawing.last->font());
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->face, u"MS ゴシック");
  EXPECT_EQ(font->points, 8);
  // Status mode with the receiver stopped: the notice, and the window erased.
  EXPECT_TRUE(HasText(u"開始していません"));
  ASSERT_FALSE(window.invalidations.empty());
  EXPECT_TRUE(window.invalidations.back());
  // Without the map shown, the extent takes the client width of 240 both ways; the height of 268
  // plays no part.
  EXPECT_EQ(view->map.documentExtent, (Extent{240, 240}));
  EXPECT_EQ(view->scroll().total(), (Extent{240, 240}));
  EXPECT_EQ(view->scroll().page(), (Extent{100, 100}));
  EXPECT_EQ(view->scroll().line(), (Extent{1, 1}));

  // A new document runs it again: no second buffer or font.
  const uint8_t* bits = view->backBuffer.bits();
  view->OnInitialUpdate();
  EXPECT_EQ(view->backBuffer.bits(), bits);
  EXPECT_EQ(drawing.attached.size(), 1u);
  EXPECT_EQ(drawing.fontsCreated, 1);
}

TEST_F(MapView, BackBufferThatCannotBeMadeEndsTheProgram) {
  auto view = MakeView();
  // Set only after the view is built, so that construction is not subject to the limit and the
  // back buffer is what fails.
  DibSurface::SetMemoryLimit(1000);
  view->OnInitialUpdate();
  // The limit is static and would carry over into later tests. It is put back before the first
  // check, so a failing assertion cannot leave it in force.
  DibSurface::SetMemoryLimit(0);
  EXPECT_FALSE(view->backBuffer.IsValid());
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].caption, u"DIB生成");
  EXPECT_FALSE(ui.shown[0].text.empty());
  EXPECT_EQ(ui.shown[0].icon, MessageIcon::Information);
  // The exit is posted to the window as a command, exactly once, and OnInitialUpdate still returns
  // normally.
  EXPECT_EQ(window.posted, (std::vector<int>{command::kAppExit}));
  EXPECT_TRUE(drawing.calls.empty());
}

TEST_F(MapView, WindowWithoutAreaGetsItsBufferWithTheFirstSize) {
  auto view = MakeView();
  // An empty client area is not treated as a failure to make the buffer: no message and no exit,
  // just a wait for OnSize.
  window.size = Extent{0, 0};
  view->OnInitialUpdate();
  EXPECT_FALSE(view->backBuffer.IsValid());
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_TRUE(window.posted.empty());
  window.size = Extent{320, 200};
  view->OnSize(window.size);
  ASSERT_TRUE(view->backBuffer.IsValid());
  EXPECT_EQ(view->backBuffer.width(), 320);
  EXPECT_NE(drawing.last->font(), nullptr);
  EXPECT_EQ(drawing.fontsCreated, 1);
  EXPECT_TRUE(HasText(u"開始していません"));
}

TEST_F(MapView, ResizeRecreatesTheBackBuffer) {
  auto view = MakeView();
  view->OnSize(Extent{400, 300});  // before the first update: nothing to follow
  EXPECT_FALSE(view->backBuffer.IsValid());
  view->OnInitialUpdate();
  window.size = Extent{400, 300};
  view->OnSize(window.size);
  EXPECT_EQ(view->clientWidth, 400);
  EXPECT_EQ(view->clientHeight, 300);
  EXPECT_EQ(view->backBuffer.width(), 400);
  EXPECT_EQ(view->backBuffer.height(), 300);
  // A new buffer means new memory, so the context is attached a second time. The font is selected
  // again but not created again.
  ASSERT_EQ(drawing.attached.size(), 2u);
  EXPECT_EQ(drawing.attached[1].bits, view->backBuffer.bits());
  EXPECT_NE(drawing.last->font(), nullptr);
  EXPECT_EQ(drawing.fontsCreated, 1);
  CMyKurevoView::PaintSource paint = view->PaintWindow();
  EXPECT_EQ(paint.size, (Extent{400, 300}));
  // The painted size is the smaller of window and buffer in each direction: min(500, 400) = 400
  // wide and min(200, 300) = 200 high.
  window.size = Extent{500, 200};  // the window grew before the buffer followed
  view->display.framePainted = false;
  paint = view->PaintWindow();
  EXPECT_EQ(paint.size, (Extent{400, 200}));
  EXPECT_TRUE(view->display.framePainted);
}

TEST_F(MapView, ScrollRangeFollowsTheMapAndTheZoom) {
  auto view = MakeView();
  view->OnInitialUpdate();
  ASSERT_TRUE(view->map.mapSurface.Create(1000, 800));
  view->UpdateScrollRange();  // status mode: the square of the client width
  EXPECT_EQ(view->scroll().total(), (Extent{240, 240}));
  view->display.zoomPercent = 50;
  view->commands().Execute(command::kShowTrack);
  EXPECT_TRUE(view->map.mapMode);
  // The map's 1000 x 800 grows by 70 and 100 to give the document extent, which stays unzoomed.
  // The scroll total is that extent at 50 percent: 535 x 450.
  EXPECT_EQ(view->map.documentExtent, (Extent{1070, 900}));
  EXPECT_EQ(view->scroll().total(), (Extent{535, 450}));
  // The position lies inside the range, as 535 - 240 = 295 and 450 - 268 = 182. At 50 percent, 201
  // and 101 on the screen are 402 and 202 in the document.
  view->scroll().SetPosition(Point{201, 101}, window.size);
  EXPECT_EQ(view->UnzoomedScrollPosition(), (Point{402, 202}));
  // 101 * 50 / 100 is 50.5 and loses its fraction, so converting there and back gives 100, not
  // 101.
  EXPECT_EQ(view->ToZoomed(101), 50);
  EXPECT_EQ(view->ToUnzoomed(50), 100);
}

TEST_F(MapView, DisplayCommands) {
  auto view = MakeView();
  view->OnInitialUpdate();
  const CommandTable& commands = view->commands();

  // 32772 "軌跡表示": map mode on and off, checked while on.
  EXPECT_FALSE(commands.State(command::kShowTrack).checked);
  commands.Execute(command::kShowTrack);
  EXPECT_TRUE(view->map.mapMode);
  EXPECT_TRUE(commands.State(command::kShowTrack).checked);
  EXPECT_TRUE(HasText(u"軌跡データがありません。　　"));
  EXPECT_FALSE(window.invalidations.back());

  // 32799 "時刻表示": toggles without redrawing; enabled only in map mode with a map.
  EXPECT_FALSE(commands.State(command::kShowDateTime).enabled);
  size_t before = drawing.calls.size();
  size_t invalidated = window.invalidations.size();
  // The command is run while its state is disabled and still takes effect: enabling governs what
  // State reports, not what Execute does.
  commands.Execute(command::kShowDateTime);
  EXPECT_TRUE(view->display.dateTimeLabel);
  EXPECT_TRUE(commands.State(command::kShowDateTime).checked);
  EXPECT_EQ(drawing.calls.size(), before);
  EXPECT_EQ(window.invalidations.size(), invalidated);
  // State is worked out at each query, so making the surface is enough to enable the command
  // without any update call.
  ASSERT_TRUE(view->map.mapSurface.Create(300, 300));
  EXPECT_TRUE(commands.State(command::kShowDateTime).enabled);

  // 32809 "軌跡時刻表示": toggles and redraws.
  commands.Execute(command::kShowTrackTimes);
  EXPECT_TRUE(view->display.trackTimeLabels);
  EXPECT_TRUE(commands.State(command::kShowTrackTimes).checked);
  EXPECT_GT(drawing.calls.size(), before);

  // 32800 "衛星位置表示" in map mode: back to the panels, the mode unchanged.
  view->display.statusMode = 1;
  EXPECT_FALSE(commands.State(command::kShowSatellites).checked);
  commands.Execute(command::kShowSatellites);
  EXPECT_FALSE(view->map.mapMode);
  EXPECT_EQ(view->display.statusMode, 1);
  EXPECT_TRUE(commands.State(command::kShowSatellites).checked);
  EXPECT_FALSE(commands.State(command::kShowDateTime).enabled);
  // Again in status mode: the modes cycle without a redraw.
  const std::u16string texts[] = {u"衛星+経緯度", u"衛星＋高度+速度", u"衛星＋GSV"};
  before = drawing.calls.size();
  // Starting from mode 1, each call goes one further and wraps after 2: 2, 0, 1, 2. The text
  // reported is that of the mode just entered, not of the next one.
  for (int32_t expected : {2, 0, 1, 2}) {
    commands.Execute(command::kShowSatellites);
    EXPECT_EQ(view->display.statusMode, expected);
    EXPECT_EQ(commands.State(command::kShowSatellites).text, texts[static_cast<size_t>(expected)]);
  }
  EXPECT_EQ(drawing.calls.size(), before);
}

TEST_F(MapView, DocumentChangeResetsTheShownRange) {
  auto view = MakeView();
  view->OnInitialUpdate();
  // With four points the cursor must end at 4, one past the last index. The other fields are first
  // given values that differ from the expected ones, so each check proves a reset.
  for (int i = 0; i < 4; ++i) document.track.AppendPoint(TrackPoint{});
  view->cursor.trackStart = 2;
  view->cursor.trackCursor = 3;
  view->selection.clipboardLandmark = 5;
  view->display.framePainted = false;
  size_t before = drawing.calls.size();
  view->OnUpdate();
  EXPECT_EQ(view->cursor.trackStart, 0);
  EXPECT_EQ(view->cursor.trackCursor, 4);
  EXPECT_EQ(view->selection.clipboardLandmark, -1);
  EXPECT_TRUE(view->display.framePainted);
  EXPECT_GT(drawing.calls.size(), before);
}

TEST_F(MapView, StatusModeWithTheReceiverRunningKeepsTheBackground) {
  auto view = MakeView();
  view->OnInitialUpdate();
  // The test never starts the worker, and its factory returns null, so no device is needed. Having
  // a receiver object is enough for the view to draw the other notice and to invalidate without
  // erasing.
  view->receiver = std::make_unique<ReceiverWorker>(settings, [] { return nullptr; });
  view->Refresh(true);
  EXPECT_FALSE(window.invalidations.back());
  EXPECT_TRUE(HasText(u"レシーバと通信できません"));
  // Drops the worker while the view and the settings it was built on still exist.
  view->receiver.reset();
}

}  // namespace
