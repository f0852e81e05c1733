// Moving around the map: centring, the zoom steps, the arrow keys (scrolling and walking the
// track), pen strokes, the double tap, the navigation commands and the widget's scrolling.
#include <gtest/gtest.h>

#include "base/CommandIds.h"
#include "settings/Settings.h"
#include "support/ViewHarness.h"
#include "view/ViewTimers.h"
#include "view/VirtualKeys.h"

namespace {

using View = CMyKurevoView;

// One map pixel per second of arc: track point i lies at map pixel (100 + 10 i, 100 + 10 i).
Calibration PixelPerSecond() {
  // The second point lies 1000 seconds further south and east and 1000 pixels further both ways,
  // which gives the one-to-one scale. Recompute comes last, once both points are set.
  Calibration c = Calibration::Unset();
  c.ref1 = ReferencePoint{128400.0, 503100.0, 0, 0};
  c.ref2 = ReferencePoint{127400.0, 504100.0, 1000, 1000};
  c.Recompute();
  return c;
}

// Each index moves 10 seconds south and 10 east, so no two points share a map pixel and a stored
// centre identifies one point: index 3 lies at (130, 130).
TrackPoint PointAt(int32_t i) {
  TrackPoint p{};
  p.time = 1000 + 10 * i;
  p.latitude = 128400.0 - (100 + 10 * i);
  p.longitude = 503100.0 + (100 + 10 * i);
  return p;
}

// LAST/SCROLL as the view stores it for a centre on map pixel (x, y) at zoom 100 in the
// 240 × 268 client area.
int32_t CentredAt(int32_t x, int32_t y) { return PackScrollPosition(x - 120, y - 134); }

// Gives each test a fresh view that has had its first update. The harness supplies the document,
// settings and clock and records timers, invalidations, posted commands and drawing calls, which
// the tests clear just before the step they check.
class Navigation : public ::testing::Test, protected ViewHarness {
 protected:
  void SetUp() override {
    view = MakeView();
    view->OnInitialUpdate();
  }

  // A 1000 × 800 map in map mode, calibrated one pixel per second, with a track of count
  // points.
  void ShowMap(int32_t trackPoints = 0) {
    // ASSERT macros return from this helper only, so a failure here is recorded but the calling
    // test still runs on.
    ASSERT_TRUE(view->map.mapSurface.Create(1000, 800));
    view->map.calibration = PixelPerSecond();
    // Points are appended to whatever the track already holds, so a test that calls ShowMap again
    // has to empty the track first.
    for (int32_t i = 0; i < trackPoints; ++i) document.track.AppendPoint(PointAt(i));
    view->OnUpdate();  // the shown range is the whole track
    view->commands().Execute(command::kShowTrack);
    ASSERT_TRUE(view->map.mapMode);
  }

  // The track point the last centring went to (from LAST/SCROLL), -1 when none since Mark.
  void Mark() { WriteInt(settings, setting::kLastScroll, 12345); }
  // Works backwards from the stored position, so it holds only at zoom 100, where CentredAt
  // applies, and only after Mark. Point 3 at (130, 130) is stored as the packed (10, -4). The mark
  // 12345 would unpack to x 0 and y 12345, far from any of the points used here.
  int32_t CentredIndex() {
    const int32_t stored = ReadInt(settings, setting::kLastScroll);
    if (stored == 12345) return -1;
    for (int32_t i = 0; i < document.track.trackCount; ++i) {
      if (stored == CentredAt(100 + 10 * i, 100 + 10 * i)) return i;
    }
    return -2;  // centred somewhere else
  }

  // Where the last frame drew the mark of reference point 1 (its label "①" at x + 3, y).
  Point LastRef1Mark() const {
    // Calls of earlier frames may still be in the list, so the search runs from the end to find
    // the newest label.
    for (auto it = drawing.calls.rbegin(); it != drawing.calls.rend(); ++it) {
      if (it->kind == DrawCall::Kind::Text && it->text == u"①") {
        return Point{it->from.x - 3, it->from.y};
      }
    }
    // No expected place is this far outside the window, so a frame without the mark fails the
    // comparison.
    return Point{-999, -999};
  }

  // As a member of the fixture the view is destroyed before the harness base that made it.
  std::unique_ptr<CMyKurevoView> view;
};

TEST_F(Navigation, CenterOnStoresThePositionAskedForAndScrollsInsideTheRange) {
  ShowMap();
  view->display.zoomPercent = 200;
  // The zoom was set directly in the field, not by a command, so the scroll range has to be
  // brought up to date by hand.
  view->UpdateScrollRange();
  window.invalidations.clear();
  view->CenterOn(500, 400);
  // At 200 % the pixel lies at (1000, 800); less half the window, (120, 134), that is (880, 666).
  EXPECT_EQ(view->scroll().position(), (Point{880, 666}));
  // The packing is written out here instead of calling PackScrollPosition, so that a change of the
  // stored format is noticed.
  EXPECT_EQ(ReadInt(settings, setting::kLastScroll), 880 * 65536 + 666);
  EXPECT_FALSE(window.invalidations.empty());

  // Near the corner the scroll range limits the position, but the request is what is stored.
  view->CenterOn(10, 10);
  // The request is (20, 20) − (120, 134) = (-100, -114), which the range limits to the corner.
  EXPECT_EQ(view->scroll().position(), (Point{0, 0}));
  EXPECT_EQ(ReadInt(settings, setting::kLastScroll), PackScrollPosition(-100, -114));
}

TEST_F(Navigation, CenterOnPointOnlyOnAConvertibleLaterPointOfALoadedMap) {
  ShowMap(5);
  struct Case {
    const char* name;
    int32_t index;
    bool validCalibration, map;
    int32_t centred;
  };
  // With five points the valid indices end at 4, and index 0 is refused although it exists. The
  // last two cases use index 3, which centres when calibration and map are both there, so only the
  // missing one can be the reason.
  const Case cases[] = {
      {"a later point", 3, true, true, 3},
      {"the last point", 4, true, true, 4},
      {"never the first point", 0, true, true, -1},
      {"past the track", 5, true, true, -1},
      {"negative index", -1, true, true, -1},
      {"calibration not valid", 3, false, true, -1},
      {"no map", 3, true, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->map.calibration = c.validCalibration ? PixelPerSecond() : Calibration{};
    if (c.map) {
      ASSERT_TRUE(view->map.mapSurface.Create(1000, 800));
    } else {
      view->map.mapSurface.Release();
    }
    // Renewed for each case, or a refused call would still show the centre of the case before it.
    Mark();
    view->CenterOnPoint(c.index);
    EXPECT_EQ(CentredIndex(), c.centred);
  }
}

TEST_F(Navigation, ZoomStepsAndTheirMenuStates) {
  struct Case {
    const char* name;
    int32_t from;
    int command;
    int32_t to;
    std::u16string inText, outText;
    bool inChecked, outChecked;
  };
  // Zooming in runs 100, 200, 300 and back to 100; zooming out runs 100, 50, 25 and back to 100. A
  // step against the present direction goes straight to 100: in from 25 skips 50, and out from 300
  // skips 200. At 100 both items have their plain text and no check mark.
  const Case cases[] = {
      {"in from 100", 100, command::kZoomIn, 200, u"200% 拡大中", u"縮小", true, false},
      {"in from 200", 200, command::kZoomIn, 300, u"300% 拡大中", u"縮小", true, false},
      {"in from 300 returns to 100", 300, command::kZoomIn, 100, u"拡大", u"縮小", false, false},
      {"in from 50", 50, command::kZoomIn, 100, u"拡大", u"縮小", false, false},
      {"in from 25", 25, command::kZoomIn, 100, u"拡大", u"縮小", false, false},
      {"out from 100", 100, command::kZoomOut, 50, u"拡大", u"50% 縮小中", false, true},
      {"out from 50", 50, command::kZoomOut, 25, u"拡大", u"25% 縮小中", false, true},
      {"out from 25 returns to 100", 25, command::kZoomOut, 100, u"拡大", u"縮小", false, false},
      {"out from 200", 200, command::kZoomOut, 100, u"拡大", u"縮小", false, false},
      {"out from 300", 300, command::kZoomOut, 100, u"拡大", u"縮小", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->display.zoomPercent = c.from;
    view->commands().Execute(c.command);
    EXPECT_EQ(view->display.zoomPercent, c.to);
    // Both states are read after the step, because one command also changes the other's item:
    // zooming out from 200 clears the text and check mark of zooming in.
    const CommandState in = view->commands().State(command::kZoomIn);
    const CommandState out = view->commands().State(command::kZoomOut);
    EXPECT_EQ(in.text, c.inText);
    EXPECT_EQ(out.text, c.outText);
    EXPECT_EQ(in.checked, c.inChecked);
    EXPECT_EQ(out.checked, c.outChecked);
  }
}

TEST_F(Navigation, ZoomKeepsTheMiddleMapPixelInTheMiddle) {
  ShowMap();
  // This start keeps the first four steps clear of the scroll limits, so the middle can be
  // followed exactly. Only the step to 25 % is limited.
  view->ScrollTo(Point{300, 200});  // the middle is map pixel (420, 334)
  view->commands().Execute(command::kZoomIn);
  // At 100 % the range is 1070 × 900, the map with 70 and 100 pixels added. These margins scale
  // with the zoom: doubled here, halved to 535 × 450 at 50 %.
  EXPECT_EQ(view->scroll().total(), (Extent{2140, 1800}));
  EXPECT_EQ(view->scroll().position(), (Point{720, 534}));  // 2 × (420, 334) − (120, 134)
  view->commands().Execute(command::kZoomIn);               // 300 %: (1260, 1002) − (120, 134)
  EXPECT_EQ(view->scroll().position(), (Point{1140, 868}));
  view->commands().Execute(command::kZoomIn);  // back to 100
  EXPECT_EQ(view->scroll().position(), (Point{300, 200}));
  view->commands().Execute(command::kZoomOut);  // 50 %: (210, 167) − (120, 134)
  EXPECT_EQ(view->scroll().total(), (Extent{535, 450}));
  EXPECT_EQ(view->scroll().position(), (Point{90, 33}));
  view->commands().Execute(command::kZoomOut);  // 25 %: (105, 83) − (120, 134), limited to 0
  EXPECT_EQ(view->scroll().position(), (Point{0, 0}));
  EXPECT_EQ(view->display.zoomPercent, 25);
}

TEST_F(Navigation, ArrowKeysScrollTheMapWithoutRedrawingUntilTimer998) {
  ShowMap();
  struct Case {
    const char* name;
    int key, repeat;
    Point moved;
  };
  // A single press moves 6 pixels and each further repeat adds 3: 2 repeats give 6 + 3 = 9, and 4
  // give 6 + 9 = 15. Counts below 1 are taken as 1.
  const Case cases[] = {
      {"left, single press", virtual_key::kLeft, 1, {-6, 0}},
      {"up, single press", virtual_key::kUp, 1, {0, -6}},
      {"right, held down", virtual_key::kRight, 2, {9, 0}},
      {"down, held down longer", virtual_key::kDown, 4, {0, 15}},
      {"no repeat count steps as a single press", virtual_key::kRight, 0, {6, 0}},
      {"negative count never steps backwards", virtual_key::kDown, -7, {0, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scroll comes before the lists are cleared, so nothing it records is counted as the key's
    // doing.
    view->ScrollTo(Point{300, 300});
    ui.timers.clear();
    drawing.calls.clear();
    window.invalidations.clear();
    view->OnKeyDown(c.key, c.repeat);
    EXPECT_EQ(view->scroll().position(), (Point{300 + c.moved.x, 300 + c.moved.y}));
    // The whole map is compared, so the key must start this one timer and no other.
    EXPECT_EQ(ui.timers, (std::map<int, int>{{view_timer::kScroll, 70}}));
    EXPECT_TRUE(drawing.calls.empty());
    EXPECT_TRUE(window.invalidations.empty());
  }
  // At the edge of the range the position stays inside it.
  view->ScrollTo(Point{2, 0});
  // The step of 6 would lead to -4.
  view->OnKeyDown(virtual_key::kLeft, 1);
  EXPECT_EQ(view->scroll().position(), (Point{0, 0}));
  // The keys pause: timer 998 draws the frame once.
  view->OnTimer(view_timer::kScroll);
  EXPECT_FALSE(window.invalidations.empty());
  EXPECT_FALSE(ui.TimerRunning(view_timer::kScroll));
}

TEST_F(Navigation, AKeyRightAfterStartUpHastensTheScrollRestore) {
  WriteInt(settings, setting::kLastScroll, PackScrollPosition(500, 300));
  auto started = MakeView();  // a new run: the restore is pending at its first update
  started->OnInitialUpdate();
  // The pending restore waits on the same timer id the arrow keys use. Indexing the map gives 0
  // for a timer that is not running, so that fails here too.
  ASSERT_EQ(ui.timers[view_timer::kScroll], 3000);
  ASSERT_TRUE(started->map.mapSurface.Create(1000, 800));
  started->commands().Execute(command::kShowTrack);
  started->OnKeyDown(virtual_key::kRight, 1);
  EXPECT_EQ(started->scroll().position(), (Point{6, 0}));
  // The key restarts that timer, cutting the wait from 3000 ms to 70; when it fires, the restore
  // is carried out.
  EXPECT_EQ(ui.timers[view_timer::kScroll], 70);
  started->OnTimer(view_timer::kScroll);
  // The range of the 1000 × 800 map allows up to (830, 632), so the stored position comes back
  // unlimited.
  EXPECT_EQ(started->scroll().position(), (Point{500, 300}));  // over the key's scrolling
}

TEST_F(Navigation, KeysThatDoNothing) {
  struct Case {
    const char* name;
    bool mapMode, actionKey;
    int key;
  };
  const Case cases[] = {
      {"arrow outside map mode", false, true, virtual_key::kRight},
      {"action button with the action key off", true, false, virtual_key::kReturn},
      {"another key", true, true, 0x41},
  };
  ShowMap(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->map.mapMode = c.mapMode;
    view->switches.actionKey = c.actionKey;
    view->ScrollTo(Point{300, 300});
    ui.timers.clear();
    window.posted.clear();
    drawing.calls.clear();
    view->OnKeyDown(c.key, 1);
    EXPECT_EQ(view->scroll().position(), (Point{300, 300}));
    EXPECT_TRUE(ui.timers.empty());
    EXPECT_TRUE(window.posted.empty());
    EXPECT_TRUE(drawing.calls.empty());
  }
  // The counterpart to the second case: with the switch on, the same key posts the menu command,
  // so the silence above was due to the switch.
  view->switches.actionKey = true;
  view->OnKeyDown(virtual_key::kReturn, 1);
  EXPECT_EQ(window.posted, (std::vector<int>{command::kActionMenu}));
}

TEST_F(Navigation, ArrowKeysWalkTheTrack) {
  struct Case {
    const char* name;
    int key;
    int32_t start, cursor;  // before
    int32_t newStart, newCursor;
    int32_t centred;  // track point centred on, -1 none
  };
  // The shown range runs from start up to but not including cursor, so 3 and 8 show points 3 to 7.
  // Left and right shift both ends, up and down move only the start. Left centres on the new first
  // point, the others on the last one shown, cursor − 1. At the first point nothing is centred,
  // while right at the end centres again, and down never leaves fewer than two points.
  const Case cases[] = {
      {"left moves the range back", virtual_key::kLeft, 3, 8, 2, 7, 2},
      {"left at the first point", virtual_key::kLeft, 0, 8, 0, 8, -1},
      {"up adds an older point", virtual_key::kUp, 3, 8, 2, 8, 7},
      {"up at the first point", virtual_key::kUp, 0, 8, 0, 8, -1},
      {"right moves the range on", virtual_key::kRight, 3, 8, 4, 9, 8},
      {"right at the end re-centres on the last point", virtual_key::kRight, 5, 10, 5, 10, 9},
      {"down drops the oldest point", virtual_key::kDown, 3, 8, 4, 8, 7},
      {"down on three points leaves two", virtual_key::kDown, 5, 8, 6, 8, 7},
      {"down on two points", virtual_key::kDown, 6, 8, 6, 8, -1},
  };
  ShowMap(10);
  // Timers left from start-up and ShowMap would spoil the check in the loop that track walking
  // starts none.
  ui.timers.clear();
  view->commands().Execute(command::kArrowKeyMode);
  ASSERT_EQ(view->switches.arrowKeysScrollMap, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->cursor.trackStart = c.start;
    view->cursor.trackCursor = c.cursor;
    // Stands for the previous frame having reached the screen; each key press clears the flag, and
    // the next case's key would otherwise be ignored.
    view->display.framePainted = true;
    Mark();
    window.invalidations.clear();
    view->OnKeyDown(c.key, 1);
    EXPECT_EQ(view->cursor.trackStart, c.newStart);
    EXPECT_EQ(view->cursor.trackCursor, c.newCursor);
    EXPECT_EQ(CentredIndex(), c.centred);
    // Redrawn whether or not the range changed; the next key waits for that frame.
    EXPECT_FALSE(window.invalidations.empty());
    EXPECT_FALSE(view->display.framePainted);
    EXPECT_TRUE(ui.timers.empty());  // no scroll timer in track mode
  }
}

TEST_F(Navigation, TrackWalkingWaitsForTheFrameToReachTheScreen) {
  ShowMap(10);
  view->commands().Execute(command::kArrowKeyMode);
  view->cursor.trackStart = 3;
  view->OnKeyDown(virtual_key::kLeft, 1);
  EXPECT_EQ(view->cursor.trackStart, 2);
  window.invalidations.clear();
  view->OnKeyDown(virtual_key::kLeft, 1);  // the frame has not been painted yet
  EXPECT_EQ(view->cursor.trackStart, 2);
  EXPECT_TRUE(window.invalidations.empty());
  // Painting is what lets the next key through. The key pressed in between was dropped, not
  // queued, so the start moves from 2 to 1 and no further.
  view->PaintWindow();
  view->OnKeyDown(virtual_key::kLeft, 1);
  EXPECT_EQ(view->cursor.trackStart, 1);
}

TEST_F(Navigation, AQuickPenStrokeDragsTheMapAfter200Ms) {
  struct Case {
    const char* name;
    Point down, up;
    int32_t seconds;
    bool moves;
  };
  // A stroke moves the map when it took less than two whole seconds and went more than 10 pixels
  // along at least one axis. Exactly 10 both ways is still a tap, and 11 along one axis is enough.
  const Case cases[] = {
      {"stroke within a second", {100, 100}, {150, 105}, 1, true},
      {"stroke in the same second", {100, 100}, {150, 105}, 0, true},
      {"two seconds is slow", {100, 100}, {150, 105}, 2, false},
      {"three seconds is slow", {100, 100}, {150, 105}, 3, false},
      {"ten pixels both ways is a tap", {100, 100}, {110, 90}, 0, false},
      {"eleven pixels up moves", {100, 100}, {100, 89}, 0, true},
      {"eleven pixels left moves", {100, 100}, {89, 100}, 1, true},
  };
  ShowMap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->ScrollTo(Point{300, 300});
    ui.timers.clear();
    window.posted.clear();
    clock.Set(5000);
    view->OnPenDown(c.down);
    clock.Advance(c.seconds);
    view->OnPenUp(c.up);
    EXPECT_EQ(view->pen.penDownTime, 5000);
    EXPECT_EQ(view->pen.penUpTime, 5000 + c.seconds);
    // Lifting the pen posts the command for taps and slow strokes too; whether the map moves is
    // decided when the command runs.
    ASSERT_EQ(window.posted, (std::vector<int>{command::kPenStroke}));
    view->commands().Execute(command::kPenStroke);  // the posted command arrives
    if (!c.moves) {
      EXPECT_TRUE(ui.timers.empty());
      continue;
    }
    ASSERT_EQ(ui.timers, (std::map<int, int>{{view_timer::kStroke, 200}}));
    EXPECT_EQ(view->scroll().position(), (Point{300, 300}));  // nothing moves before the timer
    window.invalidations.clear();
    view->OnTimer(view_timer::kStroke);
    EXPECT_FALSE(ui.TimerRunning(view_timer::kStroke));
    // The map follows the pen, so the position changes by down minus up: (100, 100) to (150, 105)
    // gives (250, 295).
    EXPECT_EQ(view->scroll().position(), (Point{300 + c.down.x - c.up.x, 300 + c.down.y - c.up.y}));
    EXPECT_FALSE(window.invalidations.empty());
  }
  // A stroke does not store the scroll position; only centring does.
  EXPECT_EQ(ReadInt(settings, setting::kLastScroll), 0);
}

TEST_F(Navigation, DoubleTapCentresOnTheTappedMapPixel) {
  ShowMap();
  view->display.zoomPercent = 200;
  view->UpdateScrollRange();
  view->ScrollTo(Point{400, 300});
  view->OnDoubleTap(Point{100, 60});
  EXPECT_EQ(view->pen.pointedPosition, (Point{100, 60}));
  // Map pixel ((400 + 100) / 2, (300 + 60) / 2) = (250, 180), at 200 % in the middle.
  EXPECT_EQ(view->scroll().position(), (Point{380, 226}));
  EXPECT_EQ(ReadInt(settings, setting::kLastScroll), PackScrollPosition(380, 226));
  // The tapped pixel is worked out from the present scroll position, so after centring the same
  // window point means (240, 143) and no longer (250, 180).
  EXPECT_EQ(view->TappedMapPixel(), (Point{(380 + 100) / 2, (226 + 60) / 2}));
}

TEST_F(Navigation, FirstFivePointsOfTheTrack) {
  struct Case {
    const char* name;
    int32_t points;
    bool mapMode, receiver;
    bool acts, enabled;
  };
  // The command stays enabled with eight points but does nothing; it takes nine to act. Outside
  // map mode or with a receiver present it is disabled, and executing it directly changes nothing
  // either.
  const Case cases[] = {
      {"nine points", 9, true, false, true, true},
      {"eight points are too few", 8, true, false, false, true},
      {"not in map mode", 9, false, false, false, false},
      {"receiver running", 9, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ShowMap appends to the track and creates the map anew, so count, receiver, surface and mode
    // are put back before each case.
    document.track.trackCount = 0;
    view->receiver.reset();
    view->map.mapSurface.Release();
    view->map.mapMode = false;
    ShowMap(c.points);
    view->map.mapMode = c.mapMode;
    if (c.receiver) view->receiver = std::make_unique<ReceiverWorker>(settings);
    // A start other than 0 makes the reset visible, and a refused command must leave both ends as
    // set here.
    view->cursor.trackStart = 2;
    view->cursor.trackCursor = c.points;
    Mark();
    EXPECT_EQ(view->commands().State(command::kFirstFivePoints).enabled, c.enabled);
    view->commands().Execute(command::kFirstFivePoints);
    EXPECT_EQ(view->cursor.trackStart, c.acts ? 0 : 2);
    EXPECT_EQ(view->cursor.trackCursor, c.acts ? 5 : c.points);
    // The new range 0 to 5 shows points 0 to 4, and the last of them is centred.
    EXPECT_EQ(CentredIndex(), c.acts ? 4 : -1);
  }
  view->receiver.reset();
}

TEST_F(Navigation, ModeAndActionKeyCommands) {
  const CommandTable& commands = view->commands();
  // The text names what the keys do now, not what choosing the item would switch to.
  EXPECT_EQ(commands.State(command::kArrowKeyMode).text, u"方向キー：地図");
  commands.Execute(command::kArrowKeyMode);
  EXPECT_EQ(view->switches.arrowKeysScrollMap, 0);
  EXPECT_EQ(commands.State(command::kArrowKeyMode).text, u"方向キー：軌跡");
  commands.Execute(command::kArrowKeyMode);
  EXPECT_EQ(view->switches.arrowKeysScrollMap, 1);

  EXPECT_FALSE(commands.State(command::kActionKey).checked);
  commands.Execute(command::kActionKey);
  EXPECT_TRUE(view->switches.actionKey);
  EXPECT_TRUE(commands.State(command::kActionKey).checked);
  // The switch is written to the settings at once, in both directions.
  EXPECT_EQ(ReadInt(settings, setting::kKeyAction), 1);
  commands.Execute(command::kActionKey);
  EXPECT_FALSE(view->switches.actionKey);
  EXPECT_EQ(ReadInt(settings, setting::kKeyAction), 0);

  // This is the command the action button posts; run here directly, it opens the command popup at
  // a fixed place.
  commands.Execute(command::kActionMenu);
  ASSERT_EQ(ui.popups.size(), 1u);
  EXPECT_EQ(ui.popups[0].menu, PopupMenu::Commands);
  EXPECT_EQ(ui.popups[0].x, 10);
  EXPECT_EQ(ui.popups[0].y, 40);
}

TEST_F(Navigation, TheWidgetsScrollingMovesFirstAndDrawsThere) {
  ShowMap();
  // Moved from the corner to (200, 200) so that its mark stays inside the window at the positions
  // used below; the expected places are 200 minus the scroll position.
  view->map.calibration.ref1 = ReferencePoint{128400.0, 503100.0, 200, 200};
  const int changes = window.scrollChanges;
  view->OnScrollTo(Point{50, 20});
  EXPECT_EQ(view->scroll().position(), (Point{50, 20}));
  // No timer or paint call comes between, so the frame was drawn within OnScrollTo itself, unlike
  // the arrow keys, which leave drawing to the timer.
  EXPECT_EQ(LastRef1Mark(), (Point{150, 180}));  // the frame shows the new place
  EXPECT_GT(window.scrollChanges, changes);

  view->OnScrollBy(30, -5, true);
  EXPECT_EQ(view->scroll().position(), (Point{80, 15}));
  EXPECT_EQ(LastRef1Mark(), (Point{120, 185}));
  view->OnScrollBy(30, 30, false);  // a redraw only
  EXPECT_EQ(view->scroll().position(), (Point{80, 15}));
  view->OnScrollTo(Point{5000, -40});  // limited to the range
  EXPECT_EQ(view->scroll().position(), (Point{1070 - 240, 0}));
  // Added to the position in 32 bits, these steps would overflow; the result must still be the
  // limits, right edge and top.
  view->OnScrollBy(INT32_MAX, INT32_MIN, true);
  EXPECT_EQ(view->scroll().position(), (Point{1070 - 240, 0}));
  EXPECT_EQ(ReadInt(settings, setting::kLastScroll), 0);  // not stored by scrolling
}

}  // namespace
