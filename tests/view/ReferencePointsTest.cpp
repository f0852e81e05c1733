// The reference point commands: from a tapped pixel through the dialog, from the track's
// ends, the nudges, their enabling and the calibration file they write.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "base/CommandIds.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "dialogs/ReferencePointDialog.h"
#include "settings/Settings.h"
#include "support/ViewHarness.h"

namespace {

using View = CMyKurevoView;

// A calibration of one map pixel per second of arc around 35°40′N 139°45′E.
Calibration Calibrated() {
  Calibration c = Calibration::Unset();
  // The fields run latitude, longitude, y, x. Latitude falls as y grows: 1000 seconds south and
  // 1000 east match 1000 pixels down and across.
  c.ref1 = ReferencePoint{128400.0, 503100.0, 0, 0};
  c.ref2 = ReferencePoint{127400.0, 504100.0, 1000, 1000};
  // Fills the derived fields such as x1 and x2 from the two points; assigning ref1 or ref2 alone
  // leaves them stale.
  c.Recompute();
  return c;
}

TrackPoint PointAt(double latitude, double longitude) {
  TrackPoint p{};
  p.latitude = latitude;
  p.longitude = longitude;
  return p;
}

// Works on a blank surface with hand-set paths instead of a loaded picture. A command takes the
// tapped pixel, gets a position from the scripted dialog or the track, changes the calibration
// and, when both points are set, writes the file; the tests compare the calibration in memory with
// the one read back from disk.
class ReferencePoints : public ::testing::Test, protected ViewHarness {
 protected:
  void SetUp() override {
    view = MakeView();
    view->OnInitialUpdate();
    // Gives the commands a map of known size without decoding a picture. No load takes place, so
    // the calibration path is set by hand as well.
    ASSERT_TRUE(view->map.mapSurface.Create(1000, 800));
    view->commands().Execute(command::kShowTrack);
    fixPath = temp.File("map.bmp.fix");
    view->map.calibrationPath = Utf16FromUtf8(fixPath);
    // A marker value. Centring stores the scroll position in this setting, so Centred only has to
    // see whether the marker is still there.
    WriteInt(settings, setting::kLastScroll, 12345);
  }

  std::optional<Calibration> SavedFile() const {
    const auto bytes = ReadWholeFile(fixPath);
    if (!bytes) return std::nullopt;
    return Calibration::FromBytes(*bytes);
  }
  bool Centred() { return ReadInt(settings, setting::kLastScroll) != 12345; }

  // A dialog that records what it was opened with, then moves the pixel to (x, y), sets the
  // WGS84 position to 0°0′30″, 0°0′0″ and answers OK; or converts both ways and cancels.
  struct Opened {
    int32_t pixelX = 0, pixelY = 0;
    double latitude = 0, longitude = 0;
    std::u16string latDegText;
  };
  void ScriptDialog(Opened& seen, bool ok, int32_t x = 300, int32_t y = 400) {
    // seen is captured by reference and must live until the command has run the dialog; the other
    // values are copied.
    dialogs.referencePoint = [&seen, ok, x, y](ReferencePointDialog& d) {
      seen = Opened{d.pixelX, d.pixelY, d.latitude, d.longitude,
                    d.FieldText(ReferencePointDialog::kWgsLatDeg)};
      // The pixel fields are edited even when the dialog will be cancelled, so the cancel test
      // also proves that typed values are dropped.
      d.SetFieldText(ReferencePointDialog::kPixelX, Utf16FromUtf8(std::to_string(x)));
      d.SetFieldText(ReferencePointDialog::kPixelY, Utf16FromUtf8(std::to_string(y)));
      if (!ok) {
        d.Press(ReferencePointDialog::kDownButton);
        d.Press(ReferencePointDialog::kUpButton);
        return false;
      }
      for (int id : {ReferencePointDialog::kWgsLatDeg, ReferencePointDialog::kWgsLatMin,
                     ReferencePointDialog::kWgsLonDeg, ReferencePointDialog::kWgsLonMin,
                     ReferencePointDialog::kWgsLonSec}) {
        d.SetFieldText(id, u"0");
      }
      d.SetFieldText(ReferencePointDialog::kWgsLatSec, u"30");
      // True only if the dialog accepted its fields and asked to close with OK; this is the result
      // the command receives.
      return d.Press(ReferencePointDialog::kOkButton).action ==
             ReferencePointDialog::Outcome::Action::CloseOk;
    };
  }

  std::unique_ptr<CMyKurevoView> view;
  std::string fixPath;
};

TEST_F(ReferencePoints, BasePointModeSwitchesItsMenuItem) {
  EXPECT_FALSE(view->switches.basePointMode);
  CommandState state = view->commands().State(command::kBasePointMode);
  EXPECT_EQ(state.text, u"基点設定");
  EXPECT_FALSE(state.checked);
  view->commands().Execute(command::kBasePointMode);
  state = view->commands().State(command::kBasePointMode);
  EXPECT_TRUE(view->switches.basePointMode);
  EXPECT_EQ(state.text, u"基点設定中");
  EXPECT_TRUE(state.checked);
  view->commands().Execute(command::kBasePointMode);
  EXPECT_FALSE(view->switches.basePointMode);
}

TEST_F(ReferencePoints, EveryTappedPointCommandTakesThePixelAtTheZoom) {
  // Five points are the fewest from which the track's end is accepted, as the track end cases
  // show.
  for (int i = 0; i < 5; ++i) document.track.AppendPoint(PointAt(128000.0, 503500.0));
  // At 200 percent, window pixel (100, 60) with scroll (0, 40) is ((100 + 0) / 2, (60 + 40) / 2) =
  // (50, 50). The range is updated before scrolling, because the position is limited by it.
  view->display.zoomPercent = 200;
  view->UpdateScrollRange();
  view->ScrollTo(Point{0, 40});
  view->pen.pointedPosition = Point{100, 60};  // map pixel (50, 50)
  Opened seen;
  // The dialog cancels, so these two commands leave the calibration alone and only seen tells
  // which pixel they proposed. It is cleared each round so that an old value cannot pass.
  ScriptDialog(seen, false);
  for (int id : {command::kHereToRef1, command::kHereToRef2}) {
    SCOPED_TRACE(id);
    seen = Opened{};
    view->commands().Execute(id);
    EXPECT_EQ(seen.pixelX, 50);
    EXPECT_EQ(seen.pixelY, 50);
  }
  // The track commands open no dialog; their pixel is read from the calibration instead.
  view->commands().Execute(command::kStartToRef1);
  EXPECT_EQ(view->map.calibration.ref1.x, 50);
  EXPECT_EQ(view->map.calibration.ref1.y, 50);
  view->commands().Execute(command::kEndToRef2);
  EXPECT_EQ(view->map.calibration.ref2.x, 50);
  EXPECT_EQ(view->map.calibration.ref2.y, 50);
}

TEST_F(ReferencePoints, TheDialogProposesTheFixElseThePlaceUnderTheTap) {
  struct Case {
    const char* name;
    bool receiver, fix, calibrated;
    double latitude, longitude;
    const char16_t* latDeg;
  };
  // The fix is 36 * 3600 + 1.5 = 129601.5. Without one, the tap at (20, 50) on the
  // one-pixel-per-second map gives 128400 - 50 = 128350, or 35°39′10″, hence the "35". With no
  // calibration there is nothing to convert from and the dialog starts at zero.
  const Case cases[] = {
      {"fix of the running receiver", true, true, true, 36 * 3600 + 1.5, 140 * 3600.0, u"36"},
      {"receiver without a fix", true, false, true, 128400.0 - 50, 503100.0 + 20, u"35"},
      {"receiver stopped", false, false, true, 128400.0 - 50, 503100.0 + 20, u"35"},
      {"no calibration either", false, false, false, 0.0, 0.0, u"0"},
  };
  view->pen.pointedPosition = Point{20, 50};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->map.calibration = c.calibrated ? Calibrated() : Calibration::Unset();
    view->receiver.reset();
    if (c.receiver) {
      // The worker is put in place by hand and its state filled in directly, so no port is needed.
      view->receiver = std::make_unique<ReceiverWorker>(settings);
      ReceiverState& s = view->receiver->state;
      s.status = 0;
      // The first two cases differ only in this flag: the other fields hold a plausible position
      // in both, and without the flag they must be ignored.
      s.rmcValid = c.fix;
      s.fixMode = 3;
      s.latDeg = 36;
      s.latMin = 0;
      s.latSec = 1.5;
      s.lonDeg = 140;
      s.lonMin = 0;
      s.lonSec = 0.0;
    }
    Opened seen;
    ScriptDialog(seen, false);
    view->commands().Execute(command::kHereToRef1);
    EXPECT_DOUBLE_EQ(seen.latitude, c.latitude);
    EXPECT_DOUBLE_EQ(seen.longitude, c.longitude);
    EXPECT_EQ(seen.latDegText, c.latDeg);  // the dialog was opened before it showed
  }
  view->receiver.reset();
}

TEST_F(ReferencePoints, CancelChangesNothingEvenAfterTheConversions) {
  view->map.calibration = Calibrated();
  const Calibration before = view->map.calibration;
  Opened seen;
  ScriptDialog(seen, false);
  view->commands().Execute(command::kHereToRef2);
  // Guards against passing only because the dialog never opened.
  EXPECT_EQ(dialogs.referencePointRuns, 1);
  EXPECT_EQ(view->map.calibration, before);
  EXPECT_FALSE(SavedFile());
  EXPECT_FALSE(Centred());
}

TEST_F(ReferencePoints, TheFileIsWrittenOnceBothPointsAreSet) {
  ASSERT_EQ(view->map.calibration.ref2.x, -1);  // a map never calibrated
  view->pen.pointedPosition = Point{10, 10};
  Opened seen;
  // The typed pixel (300, 400) replaces the tapped (10, 10), so the dialog's fields have the last
  // word on the pixel.
  ScriptDialog(seen, true, 300, 400);
  view->commands().Execute(command::kHereToRef1);
  // Held in memory for the second point: no file, no centring.
  EXPECT_EQ(view->map.calibration.ref1, (ReferencePoint{30.0, 0.0, 400, 300}));
  EXPECT_FALSE(SavedFile());
  EXPECT_FALSE(Centred());

  // Both points get the same position, and the file is still written: what counts is that each
  // point has a pixel, not that the two span a usable scale.
  ScriptDialog(seen, true, 700, 600);
  view->commands().Execute(command::kHereToRef2);
  const std::optional<Calibration> saved = SavedFile();
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, view->map.calibration);
  EXPECT_EQ(saved->ref1.x, 300);
  EXPECT_EQ(saved->ref2, (ReferencePoint{30.0, 0.0, 600, 700}));
  EXPECT_EQ(saved->x2, 700);  // recomputed before it was written
  // Centred on the dialog's pixel, which stores the scroll position.
  EXPECT_EQ(ReadInt(settings, setting::kLastScroll), PackScrollPosition(700 - 120, 600 - 134));
}

TEST_F(ReferencePoints, TrackEndsGiveTheirPositionsWithoutDialogOrCentring) {
  struct Case {
    const char* name;
    int command;
    int32_t points;
    const char16_t* message;  // nullptr: the point is set
  };
  // The start needs one point and the end needs five. Below that a message appears and nothing
  // changes.
  const Case cases[] = {
      {"start of an empty track", command::kStartToRef1, 0, u"軌跡データがありません"},
      {"start of one point", command::kStartToRef1, 1, nullptr},
      {"end of four points", command::kEndToRef2, 4, u"軌跡データが少なすぎます"},
      {"end of five points", command::kEndToRef2, 5, nullptr},
  };
  view->pen.pointedPosition = Point{40, 30};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document.track.trackCount = 0;
    for (int32_t i = 0; i < c.points; ++i) {
      document.track.AppendPoint(PointAt(128000.0 - i, 503000.0 + i));
    }
    view->map.calibration = Calibrated();
    // Removes the previous case's file, so that a file found later was written by this case. It
    // may not exist, so the result is ignored.
    std::remove(fixPath.c_str());
    ui.shown.clear();
    view->commands().Execute(c.command);
    EXPECT_EQ(dialogs.referencePointRuns, 0);
    EXPECT_FALSE(Centred());
    const ReferencePoint& set = c.command == command::kStartToRef1 ? view->map.calibration.ref1
                                                                   : view->map.calibration.ref2;
    if (c.message) {
      ASSERT_EQ(ui.shown.size(), 1u);
      EXPECT_EQ(ui.shown[0].text, c.message);
      EXPECT_EQ(ui.shown[0].buttons, MessageButtons::Ok);
      EXPECT_EQ(view->map.calibration, Calibrated());
      EXPECT_FALSE(SavedFile());
      continue;
    }
    EXPECT_TRUE(ui.shown.empty());
    // The end takes the last index: with five points that is 4, giving 127996 and 503004. The tap
    // (40, 30) appears as 30, 40 because y comes before x.
    const int32_t from = c.command == command::kStartToRef1 ? 0 : c.points - 1;
    EXPECT_EQ(set, (ReferencePoint{128000.0 - from, 503000.0 + from, 30, 40}));
    ASSERT_TRUE(SavedFile());
    EXPECT_EQ(*SavedFile(), view->map.calibration);
  }
}

TEST_F(ReferencePoints, NudgesMoveOneReferencePixelAndRewriteTheFile) {
  struct Case {
    int command;
    // A pointer to member lets one loop cover both coordinates of both points.
    int32_t ReferencePoint::*coordinate;
    bool second;
    int32_t step;
  };
  const Case cases[] = {
      {command::kRef1Up, &ReferencePoint::y, false, -1},
      {command::kRef1Down, &ReferencePoint::y, false, +1},
      {command::kRef1Left, &ReferencePoint::x, false, -1},
      {command::kRef1Right, &ReferencePoint::x, false, +1},
      {command::kRef2Up, &ReferencePoint::y, true, -1},
      {command::kRef2Down, &ReferencePoint::y, true, +1},
      {command::kRef2Left, &ReferencePoint::x, true, -1},
      {command::kRef2Right, &ReferencePoint::x, true, +1},
  };
  // Pixels away from the picture's edge: a column nudged to -1 would read as unset.
  const auto Inner = [] {
    Calibration c = Calibration::Unset();
    c.ref1 = ReferencePoint{128400.0, 503100.0, 100, 100};
    // 600 seconds south over 600 rows and 800 east over 800 columns keep the scale at one pixel
    // per second before the nudge.
    c.ref2 = ReferencePoint{127800.0, 503900.0, 700, 900};
    c.Recompute();
    return c;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    view->map.calibration = Inner();
    Calibration expected = Inner();
    // A reference into expected, so the step is in place when Recompute derives the rest. The
    // comparison covers the derived fields too and fails if the command does not recompute.
    ReferencePoint& moved = c.second ? expected.ref2 : expected.ref1;
    moved.*c.coordinate += c.step;
    expected.Recompute();
    window.invalidations.clear();
    view->commands().Execute(c.command);
    EXPECT_EQ(view->map.calibration, expected);  // the position stays, the pixel moves
    ASSERT_TRUE(SavedFile());
    EXPECT_EQ(*SavedFile(), expected);
    EXPECT_FALSE(window.invalidations.empty());
  }
  // With a point unset nothing is recomputed or written, but the frame is redrawn.
  std::remove(fixPath.c_str());
  view->map.calibration = Inner();
  // A column of -1 alone marks the point as unset; its position and row are left as they were.
  view->map.calibration.ref2.x = -1;
  window.invalidations.clear();
  view->commands().Execute(command::kRef1Right);
  EXPECT_EQ(view->map.calibration.ref1.x, 101);
  EXPECT_EQ(view->map.calibration.x1, 100);  // the derived block as it was
  EXPECT_EQ(view->map.calibration.x2, 900);
  EXPECT_FALSE(SavedFile());
  EXPECT_FALSE(window.invalidations.empty());
  // After the map is discarded nothing is written either.
  view->map.calibration = Inner();
  view->map.mapSurface.Release();
  view->commands().Execute(command::kRef1Right);
  EXPECT_FALSE(SavedFile());
}

TEST_F(ReferencePoints, TwoTappedPointsCalibrateTheMapAndTheTrackDrawsOnIt) {
  // Two track points at 35°38′20″N 139°46′40″E and 35°36′40″N 139°50′0″E.
  document.track.AppendPoint(PointAt(128200.0, 503200.0));
  document.track.AppendPoint(PointAt(128000.0, 503400.0));
  view->OnUpdate();
  const auto typeAt = [this](const char16_t* lat[3], const char16_t* lon[3]) {
    dialogs.referencePoint = [lat, lon](ReferencePointDialog& d) {
      using D = ReferencePointDialog;
      // The pixel fields are not touched, so the points keep the tapped pixels. The array
      // parameters are plain pointers: the caller's arrays must live until the command has run.
      const int latIds[] = {D::kWgsLatDeg, D::kWgsLatMin, D::kWgsLatSec};
      const int lonIds[] = {D::kWgsLonDeg, D::kWgsLonMin, D::kWgsLonSec};
      for (int i = 0; i < 3; ++i) {
        d.SetFieldText(latIds[i], lat[i]);
        d.SetFieldText(lonIds[i], lon[i]);
      }
      return d.Press(D::kOkButton).action == D::Outcome::Action::CloseOk;
    };
  };
  const char16_t* lat1[] = {u"35", u"40", u"0"};
  const char16_t* lon1[] = {u"139", u"45", u"0"};
  typeAt(lat1, lon1);
  view->pen.pointedPosition = Point{100, 100};
  view->commands().Execute(command::kHereToRef1);
  // One point gives no scale, so the calibration is not yet valid.
  EXPECT_FALSE(view->map.calibration.IsValid());

  // 35°30′0″ is 127800 and 139°58′20″ is 503900: 600 seconds south and 800 east of the first
  // point, just as pixel (900, 700) is 600 down and 800 across from (100, 100).
  const char16_t* lat2[] = {u"35", u"30", u"0"};
  const char16_t* lon2[] = {u"139", u"58", u"20"};
  typeAt(lat2, lon2);
  view->ScrollTo(Point{800, 600});
  view->pen.pointedPosition = Point{100, 100};  // map pixel (900, 700)
  view->commands().Execute(command::kHereToRef2);
  ASSERT_TRUE(view->map.calibration.IsValid());
  ASSERT_TRUE(SavedFile());
  EXPECT_EQ(*SavedFile(), view->map.calibration);

  // One map pixel per second of arc: the track runs from map pixel (200, 300) to (400, 500).
  view->OnScrollTo(Point{0, 0});
  bool drawn = false;
  for (const DrawCall& call : drawing.calls) {
    drawn |= call.kind == DrawCall::Kind::Line && call.from == Point{200, 300} &&
             call.to == Point{400, 500};
  }
  EXPECT_TRUE(drawn);
}

TEST_F(ReferencePoints, Enabling) {
  struct Case {
    const char* name;
    bool mapMode, map;
    int32_t ref2x;  // with ref1.x 100
    bool tapCommands, nudges;
  };
  // The nudges need a map and two points at least 5 columns apart (105 - 100 passes, 104 - 100
  // does not), but not map mode. The tap commands need a map in map mode and do not look at the
  // points.
  const Case cases[] = {
      {"calibrated map shown", true, true, 105, true, true},
      {"points 4 pixels apart", true, true, 104, true, false},
      {"second point unset", true, true, -1, true, false},
      {"status panels shown", false, true, 105, false, true},
      {"no map", true, false, 105, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->map.mapMode = c.mapMode;
    if (c.map) {
      ASSERT_TRUE(view->map.mapSurface.Create(1000, 800));
    } else {
      view->map.mapSurface.Release();
    }
    view->map.calibration = Calibrated();
    // Recompute is not called, so the points and the derived columns are both set by hand to agree
    // with the case.
    view->map.calibration.ref1.x = 100;
    view->map.calibration.ref2.x = c.ref2x;
    view->map.calibration.x1 = 100;
    view->map.calibration.x2 = c.ref2x;
    for (int id :
         {command::kHereToRef1, command::kHereToRef2, command::kStartToRef1, command::kEndToRef2}) {
      EXPECT_EQ(view->commands().State(id).enabled, c.tapCommands) << id;
    }
    // Relies on the eight nudge commands having consecutive ids from kRef1Up to kRef2Right; a new
    // id placed between them would be tested as a nudge.
    for (int id = command::kRef1Up; id <= command::kRef2Right; ++id) {
      EXPECT_EQ(view->commands().State(id).enabled, c.nudges) << id;
    }
    EXPECT_TRUE(view->commands().State(command::kBasePointMode).enabled);
  }
}

}  // namespace
