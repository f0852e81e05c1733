// The status frame and the sky plot, drawn into a recording context: what is placed where,
// in which colour and with which picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Text.h"
#include "geo/Coordinates.h"
#include "gps/MemoryByteSource.h"
#include "render/Arrow.h"
#include "render/StatusPanels.h"
#include "support/FakeClock.h"
#include "support/RecordingDrawingContext.h"

namespace {

constexpr int32_t kLine = 12;  // line height of the recording context

// Fixture for the panel tests. A test sets the receiver and the members below, builds a view with
// View(), draws through it and then reads the recorded calls. Drawing writes back into
// framePainted and blinkPhase, so a test that draws repeatedly has to set them again.
class Panels : public ::testing::Test {
 protected:
  Panels() : dc(&calls, 6, kLine) {
    // Status 0 with a valid RMC is the state in which DrawReceiverMessage has nothing to say and
    // returns false, so by default the tests get the panels and not a message.
    receiver.status = 0;
    receiver.rmcValid = true;
  }

  // The members are matched to the view's fields by position, so their order must follow the
  // struct's. Fields not listed, such as coordinateFormat or receiverName, keep their defaults
  // until a test sets them on the view. A null receiver stands for one that has not been started.
  StatusPanelView View(ReceiverState* r) {
    return StatusPanelView{dc,           client,     r,    statusMode, trackCount,
                           framePainted, blinkPhase, icon, dim,        clock};
  }
  // Fills the next free row and only then raises the two counts, so the count of rows doubles as
  // the index of the next one. The index is not checked; the fullest test adds 12 rows.
  void AddSatellite(int prn, int elevation, int azimuth, int snr,
                    GnssSystem system = GnssSystem::kUnknown) {
    size_t i = static_cast<size_t>(receiver.satelliteRows.load());
    receiver.prn[i] = prn;
    receiver.elevation[i] = elevation;
    receiver.azimuth[i] = azimuth;
    receiver.snr[i] = snr;
    receiver.satelliteSystem[i] = system;
    receiver.satsInView = receiver.satsInView + 1;
    receiver.satelliteRows = receiver.satelliteRows + 1;
  }
  // Only the counts go back to zero. The old values stay in the rows, and the next AddSatellite
  // overwrites them from row 0.
  void ClearSatellites() {
    receiver.satsInView = 0;
    receiver.satelliteRows = 0;
  }
  // Satellite marks: the small ellipses filled with a signal colour (not white).
  std::vector<DrawCall> Marks() const {
    std::vector<DrawCall> marks;
    for (const DrawCall& c : calls) {
      // A mark is 7 wide and 9 high, so its centre is left + 3, top + 4, which the tests use to
      // get back to the plotted point. The size keeps out the filled dot at the centre, which is
      // 11 by 11, and the hollow test keeps out the circles.
      if (c.kind == DrawCall::Kind::Ellipse && !c.brush.hollow && c.rect.right - c.rect.left == 7 &&
          c.rect.bottom - c.rect.top == 9) {
        marks.push_back(c);
      }
    }
    return marks;
  }
  // Keeps the order of drawing, which tests rely on: the four outline copies come before the
  // coloured number, and a message comes last.
  std::vector<DrawCall> Texts() const {
    std::vector<DrawCall> texts;
    for (const DrawCall& c : calls) {
      if (c.kind == DrawCall::Kind::Text) texts.push_back(c);
    }
    return texts;
  }
  // Matches the exact origin, which separates the black copy of an outlined line at x = 1 from its
  // white copies at x = 0 and 2. The pointer goes into calls, so it must not be used after calls
  // is cleared or drawn into again.
  const DrawCall* TextAt(int32_t x, int32_t y) const {
    for (const DrawCall& c : calls) {
      if (c.kind == DrawCall::Kind::Text && c.from == Point{x, y}) return &c;
    }
    return nullptr;
  }

  // Declared ahead of dc, which records into it through a pointer, so that it is constructed first
  // and destroyed last.
  std::vector<DrawCall> calls;
  Extent client{240, 268};
  RecordingDrawingContext dc;
  ReceiverState receiver;
  Picture icon = LoadPictureResource(picture::kSatellite);
  Picture dim = LoadPictureResource(picture::kSatelliteDim);
  FakeClock clock{0, 32400};
  int32_t statusMode = 0;
  int32_t trackCount = 7;
  bool framePainted = true;
  bool blinkPhase = false;
};

struct SkyCase {
  const char* name;
  int elevation;
  int azimuth;
  double course;
  Point expected;  // on a 240 x 268 client area: centre (120, 134), horizon radius 110
};

// The direction is azimuth minus course, with 0 at the top, and the distance from the centre is
// 110 * (90 - elevation) / 90. At elevation 45 that is 55, so azimuth 270 lands at x = 120 - 55 =
// 65. Offsets are truncated towards zero before they are added: for -30 degrees the y offset of
// 95.26 becomes 95 and gives 134 - 95 = 39, and the x offset comes out just under 55, giving 120 -
// 54 = 66.
const SkyCase kSkyCases[] = {
    {"zenith at the centre", 90, 200, 30.0, {120, 134}},
    {"horizon ahead at the top", 0, 45, 45.0, {120, 24}},
    {"course + 90 at the right", 0, 135, 45.0, {230, 134}},
    {"azimuth 450 on course 0 is 90", 0, 450, 0.0, {230, 134}},
    {"negative direction used as it is", 0, 0, 30.0, {66, 39}},
    {"halfway up at the left", 45, 270, 0.0, {65, 134}},
};

TEST_F(Panels, SkyPlotPlacesSatellitesHeadingUp) {
  for (const SkyCase& c : kSkyCases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    ClearSatellites();
    receiver.course = c.course;
    AddSatellite(5, c.elevation, c.azimuth, 40);
    StatusPanelView view = View(&receiver);
    DrawSkyPlot(view);
    std::vector<DrawCall> marks = Marks();
    ASSERT_EQ(marks.size(), 1u);
    Point s{marks[0].rect.left + 3, marks[0].rect.top + 4};
    EXPECT_EQ(s, c.expected);
    EXPECT_EQ(marks[0].pen, (Pen{1, Rgb(255, 255, 255)}));
    // The picture is centred on the point, the number beside it.
    auto image = std::find_if(calls.begin(), calls.end(),
                              [](const DrawCall& d) { return d.kind == DrawCall::Kind::Image; });
    ASSERT_NE(image, calls.end());
    // The picture is 16 by 16 and has no middle pixel, so 7 pixels lie left of and above the point
    // and 8 lie right of and below it.
    EXPECT_EQ(image->from, (Point{s.x - 7, s.y - 7}));
    ASSERT_NE(TextAt(s.x + 3, s.y + 3), nullptr);
    EXPECT_EQ(TextAt(s.x + 3, s.y + 3)->text, u"5");
  }
}

TEST_F(Panels, SkyPlotCirclesAndRestoredState) {
  StatusPanelView view = View(&receiver);
  // A pen and a text colour that the plot does not use itself, so that the checks at the end can
  // tell a restored state from one left behind by the drawing.
  dc.SelectPen(Pen{2, Rgb(1, 2, 3)});
  dc.SetTextColour(Rgb(9, 9, 9));
  AddSatellite(3, 10, 10, 20);
  DrawSkyPlot(view);
  ASSERT_GE(calls.size(), 3u);
  // The first three calls are the centre dot, the horizon and the inner circle, in that order.
  // Right and bottom are exclusive, hence the extra 1: radius 5 around x = 120 gives 115 to 126,
  // and radius 110 gives 10 to 231.
  EXPECT_EQ(calls[0].rect, (Rect{115, 129, 126, 140}));
  EXPECT_FALSE(calls[0].brush.hollow);
  EXPECT_EQ(calls[1].rect, (Rect{10, 24, 231, 245}));
  EXPECT_TRUE(calls[1].brush.hollow);
  EXPECT_EQ(calls[2].rect, (Rect{29, 43, 212, 226}));  // 110 * 75 / 90 = 91
  EXPECT_EQ(calls[2].pen, (Pen{1, Rgb(128, 128, 128)}));
  EXPECT_EQ(dc.pen(), (Pen{2, Rgb(1, 2, 3)}));
  // The circles need a hollow brush; it must not remain selected for whatever is drawn next.
  EXPECT_FALSE(dc.brush().hollow);
  EXPECT_EQ(dc.textColour(), Rgb(9, 9, 9));
}

struct SignalCase {
  const char* name;
  int snr;
  Colour colour;
  bool dimPicture;
};

// Red falls and blue rises with the signal over 0 to 50, with green fixed at 64. At 10 the blue is
// 10 * 255 / 50 = 51 and the red 255 - 51 = 204. Values outside the range are limited to its ends,
// and the dim picture goes with a signal of zero or less.
const SignalCase kSignals[] = {
    {"no signal", 0, Rgb(255, 64, 0), true},
    {"weak", 10, Rgb(204, 64, 51), false},
    {"50 dB is blue", 50, Rgb(0, 64, 255), false},
    {"60 dB is limited", 60, Rgb(0, 64, 255), false},
    {"corrupt negative", -20, Rgb(255, 64, 0), true},
};

TEST_F(Panels, SignalColourAndPicture) {
  for (const SignalCase& c : kSignals) {
    SCOPED_TRACE(c.name);
    calls.clear();
    ClearSatellites();
    AddSatellite(12, 30, 100, c.snr);
    StatusPanelView view = View(&receiver);
    DrawSkyPlot(view);
    std::vector<DrawCall> marks = Marks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].brush.colour, c.colour);
    auto image = std::find_if(calls.begin(), calls.end(),
                              [](const DrawCall& d) { return d.kind == DrawCall::Kind::Image; });
    ASSERT_NE(image, calls.end());
    // The recorded bits are compared with those of the fixture's own two pictures, which tells
    // which of them was drawn.
    EXPECT_EQ(image->imageBits, (c.dimPicture ? dim : icon).View().bits);
    EXPECT_EQ(image->colour, Rgb(0, 0, 0));
    std::vector<DrawCall> texts = Texts();
    // One satellite gives five texts: its number four times in white as an outline, then once in
    // the signal colour on top.
    ASSERT_EQ(texts.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(texts[i].colour, Rgb(255, 255, 255));
    EXPECT_EQ(texts[4].colour, c.colour);
  }
}

TEST_F(Panels, PlotDirectionNeverStallsOnCorruptCourses) {
  // Whole turns are taken off only above 360, so 450 becomes 90 and 720 stops at 360 rather than
  // 0, while negative directions pass unchanged.
  EXPECT_DOUBLE_EQ(PlotDirection(450, 0), 90);
  EXPECT_DOUBLE_EQ(PlotDirection(0, 30), -30);
  EXPECT_DOUBLE_EQ(PlotDirection(720, 0), 360);
  // At 1e300 subtracting 360 no longer changes a double, so a loop of subtractions would never
  // end. The exact angle has no meaning here; it only has to come back within the range.
  double huge = PlotDirection(10, -1e300);
  EXPECT_GT(huge, 0.0);
  EXPECT_LE(huge, 360.0);
  EXPECT_TRUE(std::isnan(PlotDirection(10, -INFINITY)));
  receiver.course = NAN;
  AddSatellite(1, 0, 0, 30);
  StatusPanelView view = View(&receiver);
  DrawSkyPlot(view);
  ASSERT_EQ(Marks().size(), 1u);
  EXPECT_EQ(Marks()[0].rect.left, 117);  // not-a-number direction: drawn at the centre
}

// A landscape window: the circles and the arrow fit its height, centred as before.
TEST_F(Panels, LandscapeWindowShowsTheCirclesWhole) {
  client = Extent{800, 600};
  receiver.course = 90.0;
  AddSatellite(5, 0, 90, 40);  // on the horizon straight ahead: the top of the circle
  StatusPanelView view = View(&receiver);
  // The arrow points to north as seen from the course: 360 - 90 = 270 is left, and from the centre
  // (400, 300) its tip is at 400 - 290 = 110.
  DrawNorthArrow(view);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].to, (Point{110, 300}));  // pointing left, 290 long
  calls.clear();
  DrawSkyPlot(view);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].rect, (Rect{395, 295, 406, 306}));
  EXPECT_EQ(calls[1].rect, (Rect{110, 10, 691, 591}));  // radius 600 / 2 - 10
  EXPECT_EQ(calls[2].rect, (Rect{159, 59, 642, 542}));  // 290 * 75 / 90 = 241
  ASSERT_EQ(Marks().size(), 1u);
  EXPECT_EQ(Marks()[0].rect.top + 4, 10);

  // A strip of a window has room for no circle: the plot shrinks to its centre.
  client = Extent{800, 14};
  calls.clear();
  StatusPanelView strip = View(&receiver);
  DrawSkyPlot(strip);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[1].rect, (Rect{400, 7, 401, 8}));
  ASSERT_EQ(Marks().size(), 1u);
  EXPECT_EQ(Marks()[0].rect.top + 4, 7);
}

// Satellites of other systems carry their system's letter; GPS gets its own beside them.
TEST_F(Panels, SystemsAreToldApartBesideGps) {
  // The letter depends on the whole sky and not just on the satellite: GPS stays bare when it is
  // alone and gets its G once another known system is in view. GLONASS carries its R even when
  // alone, and an unknown system never gets a letter.
  struct Sat {
    int prn;
    GnssSystem system;
  };
  struct Case {
    const char* name;
    std::vector<Sat> sky;
    std::vector<std::u16string> numbers;  // in the sky plot
    std::vector<std::u16string> lines;    // GSV lines
  } cases[] = {
      {"GPS alone as ever",
       {{5, GnssSystem::kGps}, {17, GnssSystem::kGps}},
       {u"5", u"17"},
       {u"GSV   5  30  10  40", u"GSV  17  30  10  40"}},
      {"GPS beside GLONASS and Galileo",
       {{5, GnssSystem::kGps}, {65, GnssSystem::kGlonass}, {11, GnssSystem::kGalileo}},
       {u"G5", u"R65", u"E11"},
       {u"GSV G  5  30  10  40", u"GSV R 65  30  10  40", u"GSV E 11  30  10  40"}},
      {"GLONASS alone", {{65, GnssSystem::kGlonass}}, {u"R65"}, {u"GSV R 65  30  10  40"}},
      {"BeiDou, QZSS and NavIC",
       {{201, GnssSystem::kBeidou}, {193, GnssSystem::kQzss}, {3, GnssSystem::kNavic}},
       {u"C201", u"J193", u"I3"},
       {u"GSV C201  30  10  40", u"GSV J193  30  10  40", u"GSV I  3  30  10  40"}},
      {"unknown systems stay bare",
       {{5, GnssSystem::kUnknown}, {300, GnssSystem::kUnknown}},
       {u"5", u"300"},
       {u"GSV   5  30  10  40", u"GSV 300  30  10  40"}},
  };
  statusMode = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSatellites();
    for (const Sat& sat : c.sky) AddSatellite(sat.prn, 30, 10, 40, sat.system);
    calls.clear();
    // The previous round's drawing cleared this, and without it the next frame would have no texts
    // to compare.
    framePainted = true;
    StatusPanelView view = View(&receiver);
    DrawStatusText(view);
    std::vector<std::u16string> numbers, lines;
    for (const DrawCall& t : Texts()) {
      // Numbers in the sky plot are told apart by colour alone: neither the white of the outlines
      // nor the black of the status lines. A signal of 40 gives red 51 and blue 204, which is
      // neither.
      if (t.colour != Rgb(255, 255, 255) && t.colour != Rgb(0, 0, 0)) numbers.push_back(t.text);
      if (t.text.starts_with(u"GSV") && t.colour == Rgb(0, 0, 0)) lines.push_back(t.text);
    }
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(Panels, TwelveOfFourteenSatellitesAreShown) {
  for (int i = 0; i < 12; ++i) AddSatellite(i + 1, 10 + i, 30 * i, 40);
  // The receiver reports 14 satellites in view but holds rows for 12. The drawing must go by the
  // rows, or it would read entries that were not filled.
  receiver.satsInView = 14;
  statusMode = 2;
  StatusPanelView view = View(&receiver);
  DrawStatusText(view);
  EXPECT_EQ(Marks().size(), 12u);
  int gsv = 0;
  for (const DrawCall& c : Texts()) {
    // Each GSV line is drawn five times because of its outline; only the black copy starts at x =
    // 1, so each line counts once.
    if (c.text.starts_with(u"GSV") && c.from.x == 1) ++gsv;
  }
  EXPECT_EQ(gsv, 12);
}

TEST_F(Panels, TheTimeLineRunsOnPast2038) {
  // The receiver's UTC fields, shown in Tokyo time (CTest's TZ): the local offset takes the
  // fix time past the signed count's last second without wrapping to 1901.
  struct Case {
    int year, month, day, hour, minute, second;
    const char16_t* shown;
  };
  const Case cases[] = {
      {2038, 1, 19, 3, 14, 7, u"2038年01月19日 12時14分07秒"},
      {2038, 1, 19, 3, 14, 8, u"2038年01月19日 12時14分08秒"},
      {2099, 12, 31, 23, 59, 59, u"2100年01月01日 08時59分59秒"},
  };
  const char* zone = std::getenv("TZ");
  // The expected texts are nine hours ahead of UTC, as in 23:59:59 on the last day of 2099
  // becoming 08:59:59 on the first of 2100, so in another zone the test is skipped rather than
  // failed.
  if (!zone || std::string(zone) != "Asia/Tokyo") GTEST_SKIP() << "needs TZ=Asia/Tokyo";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    receiver.fixTime = ReceiverCalendarTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
    calls.clear();
    statusMode = 0;
    framePainted = true;
    StatusPanelView view = View(&receiver);
    DrawStatusText(view);
    const DrawCall* text = TextAt(0, kLine);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, c.shown);
  }
}

TEST_F(Panels, StatusLinesOfEachMode) {
  receiver.fixTime = ReceiverCalendarTime(2004, 3, 23, 12, 35, 19);
  receiver.latDeg = 35;
  receiver.latMin = 40;
  receiver.latSec = 7.404;
  // A western or southern position carries its sign in degrees, minutes and seconds alike, and the
  // line prints each part as it is stored.
  receiver.lonDeg = -139;
  receiver.lonMin = -5;
  receiver.lonSec = -30.0;
  receiver.quality = 1;
  receiver.altitude = 12.5;
  receiver.speedKnots = 10.0;
  receiver.course = 270.0;
  receiver.fixMode = 3;
  // Three satellites are in use and the remaining slots hold -1. The GSA line prints the first
  // seven slots, the unused ones included.
  for (size_t i = 0; i < 12; ++i) receiver.usedPrn[i] = i < 3 ? static_cast<int>(i) + 4 : -1;
  AddSatellite(4, 50, 120, 33);
  AddSatellite(17, 5, 7, 0);

  struct Row {
    int32_t y;
    std::u16string text;
    // The lowest statusMode that shows the row. Higher modes add rows and keep the earlier ones.
    int fromMode;
  };
  const Row rows[] = {
      {0, u"受信中 0 Q:1 TPNT=7", 0},
      {kLine, u"2004年03月23日 21時35分19秒", 0},
      {2 * kLine, u"緯度  35度40分7.404秒", 0},
      {3 * kLine, u"経度 -139度-5分-30.000秒", 0},
      {5 * kLine, u"高度  12.500M  速度：18.520km/h  方向:270.000", 1},
      {6 * kLine, u"GSA Mode:3 Num:4,5,6,-1,-1,-1,-1", 2},
      {7 * kLine, u"GSV   4  50 120  33", 2},
      {8 * kLine, u"GSV  17   5   7   0", 2},
  };
  for (int32_t mode = 0; mode <= 2; ++mode) {
    SCOPED_TRACE(mode);
    calls.clear();
    statusMode = mode;
    framePainted = true;
    StatusPanelView view = View(&receiver);
    DrawStatusText(view);
    // Drawing the status text uses up the flag, which is why it is set again before each frame.
    EXPECT_FALSE(framePainted);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.y);
      int32_t x = row.text.starts_with(u"GSV") ? 1 : 0;
      const DrawCall* text = TextAt(x, row.y);
      if (mode >= row.fromMode) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, row.text);
        EXPECT_EQ(text->colour, Rgb(0, 0, 0));
      } else {
        EXPECT_EQ(text, nullptr);
      }
    }
    // Row 4 stays empty in every mode unless there is a restart warning to show.
    EXPECT_EQ(TextAt(0, 4 * kLine), nullptr);
  }
  // The outline of a GSV line: white at four places around the black one.
  for (Point p : {Point{0, 7 * kLine - 1}, Point{0, 7 * kLine}, Point{2, 7 * kLine},
                  Point{2, 7 * kLine + 1}}) {
    ASSERT_NE(TextAt(p.x, p.y), nullptr);
    EXPECT_EQ(TextAt(p.x, p.y)->colour, Rgb(255, 255, 255));
  }
}

// The free row under the position says when the restart after a power-off could not be
// scheduled, in every mode.
TEST_F(Panels, StatusLinesSayWhenTheRestartCannotBeScheduled) {
  for (int32_t mode = 0; mode <= 2; ++mode) {
    SCOPED_TRACE(mode);
    calls.clear();
    statusMode = mode;
    framePainted = true;
    StatusPanelView view = View(&receiver);
    view.restartUnscheduled = true;
    DrawStatusText(view);
    const DrawCall* text = TextAt(0, 4 * kLine);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, u"再起動を予約できません");
  }
}

// The two position lines in each form of "座標の表示"; the device's form is the test above.
TEST_F(Panels, PositionLinesInTheChosenForm) {
  // 35 degrees 40 minutes is 35.6666667 degrees, and 139 degrees 45 minutes is 139.75, which lies
  // in UTM zone 54 (138 to 144 degrees east).
  receiver.latDeg = 35;
  receiver.latMin = 40;
  receiver.latSec = 0.0;
  receiver.lonDeg = 139;
  receiver.lonMin = 45;
  receiver.lonSec = 0.0;
  struct Case {
    CoordinateFormat format;
    const char16_t* first;
    const char16_t* second;
  };
  const Case cases[] = {
      {CoordinateFormat::Dd, u"緯度  35.6666667度", u"経度 139.7500000度"},
      {CoordinateFormat::Dm, u"緯度 35度40.0000分", u"経度 139度45.0000分"},
      {CoordinateFormat::Utm, u"UTM 54S  E  386865.4m", u"          N 3947697.6m"},
      {CoordinateFormat::Mgrs1, u"MGRS 54S UE", u"     86865 47697"},
      {CoordinateFormat::Mgrs100, u"MGRS 54S UE", u"     868 476"},
      {CoordinateFormat::Jpr, u"JGD2011 IX系 X    -36978.4m", u"                 Y     -7544.4m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.first));
    calls.clear();
    framePainted = true;
    StatusPanelView view = View(&receiver);
    view.coordinateFormat = static_cast<int32_t>(c.format);
    DrawStatusText(view);
    ASSERT_NE(TextAt(0, 2 * kLine), nullptr);
    ASSERT_NE(TextAt(0, 3 * kLine), nullptr);
    EXPECT_EQ(TextAt(0, 2 * kLine)->text, c.first);
    EXPECT_EQ(TextAt(0, 3 * kLine)->text, c.second);
  }
  // A system set by hand is used even where another is nearer.
  calls.clear();
  framePainted = true;
  StatusPanelView view = View(&receiver);
  view.coordinateFormat = static_cast<int32_t>(CoordinateFormat::Jpr);
  view.jprSystem = 10;
  DrawStatusText(view);
  ASSERT_NE(TextAt(0, 2 * kLine), nullptr);
  EXPECT_TRUE(TextAt(0, 2 * kLine)->text.starts_with(u"JGD2011 X系 X"));
}

TEST_F(Panels, LastSentencesAtTheBottom) {
  std::string log =
      "$GPGGA,123519,3540.1234,N,13945.5000,E,1,08,0.9,545.4,M,46.9,M,,*4C\r\n"
      "$GPRMC,123519.00,A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,*00\r\n";
  // FillText takes in the raw bytes, and each DecodeNextSentence then handles one sentence, so two
  // calls are needed before both can appear.
  MemoryByteSource source(log);
  receiver.FillText(source);
  receiver.DecodeNextSentence();
  receiver.DecodeNextSentence();
  StatusPanelView view = View(&receiver);
  DrawStatusText(view);
  // The older sentence stands at 268 - 24 = 244 and the newer one below it at 256. The line end is
  // not part of the text shown.
  ASSERT_NE(TextAt(0, 268 - 2 * kLine), nullptr);
  EXPECT_EQ(TextAt(0, 268 - 2 * kLine)->text,
            u"$GPGGA,123519,3540.1234,N,13945.5000,E,1,08,0.9,545.4,M,46.9,M,,*4C");
  ASSERT_NE(TextAt(0, 268 - kLine), nullptr);
  EXPECT_EQ(TextAt(0, 268 - kLine)->text.substr(0, 16), u"$GPRMC,123519.00");
}

// With the raw data the panel says how many damaged sentences were dropped, once there are
// any; the other modes and a clean line show nothing of it.
TEST_F(Panels, DroppedSentencesAreCountedWithTheRawData) {
  std::string log =
      "$GPRMC,123519.00,A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,*01\r\n"
      "$GPGGA,123519,3540.1234,N,13945.5000,E,1,08,0.9,545.4,M,46.9,M,,*4C\r\n";
  MemoryByteSource source(log);
  receiver.FillText(source);
  receiver.DecodeNextSentence();
  receiver.DecodeNextSentence();
  receiver.status = 0;
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    calls.clear();
    statusMode = mode;
    framePainted = true;
    StatusPanelView view = View(&receiver);
    DrawStatusText(view);
    const auto* line = TextAt(0, 268 - 3 * kLine);
    if (mode == 2) {
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->text, u"不正な文を破棄: 1");
    } else {
      EXPECT_EQ(line, nullptr);
    }
  }
  // statusMode is still 2 from the last round of the loop, so it is the zero count and not the
  // mode that hides the line.
  receiver.droppedSentences = 0;
  calls.clear();
  framePainted = true;
  StatusPanelView clean = View(&receiver);
  DrawStatusText(clean);
  EXPECT_EQ(TextAt(0, 268 - 3 * kLine), nullptr);
}

TEST_F(Panels, FrameNotYetShownGetsOnlyTheNorthArrow) {
  framePainted = false;
  receiver.course = 90.0;
  StatusPanelView view = View(&receiver);
  DrawStatusPanels(view);
  EXPECT_TRUE(Texts().empty());
  ASSERT_EQ(calls.size(), 3u);  // shaft and two barbs
  EXPECT_EQ(calls[0].pen, (Pen{3, Rgb(255, 0, 0)}));
  EXPECT_EQ(calls[0].to, (Point{10, 134}));  // 360 - 90: pointing left, 110 long
  // The arrow's red pen must not stay selected; the context is back at its default pen.
  EXPECT_EQ(dc.pen(), Pen{});
}

TEST_F(Panels, StoppedAndSilentReceivers) {
  StatusPanelView stopped = View(nullptr);
  DrawStatusPanels(stopped);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, u"開始していません");
  EXPECT_EQ(calls[0].from, (Point{0, 0}));

  calls.clear();
  receiver.status = -1;
  StatusPanelView silent = View(&receiver);
  DrawStatusPanels(silent);
  std::vector<DrawCall> texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, u"レシーバと通信できません");
  // One text and the three strokes of the north arrow: a silent receiver gets neither the sky plot
  // nor the status rows.
  EXPECT_EQ(calls.size(), 4u);

  // Named: the device it tried, on the line below.
  calls.clear();
  // The first drawing cleared the flag, so it has to be set again for the same view to show its
  // texts a second time.
  silent.framePainted = true;
  silent.receiverName = u"/dev/serial/by-id/usb-GNSS-if00";
  DrawStatusPanels(silent);
  texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, u"レシーバと通信できません");
  EXPECT_EQ(texts[1].text, u"（/dev/serial/by-id/usb-GNSS-if00）");
  EXPECT_EQ(texts[1].from, (Point{0, kLine}));
}

TEST_F(Panels, ReceiverMessageBlinks) {
  struct Case {
    const char* name;
    int32_t status;
    bool rmcValid;
    std::u16string first;   // blink phase true
    std::u16string second;  // blink phase false
    bool skyPlotFirst;
  };
  // The phase is flipped before the text is chosen: starting from false, frame 0 sets it to true
  // and shows the first text, and frame 1 sets it back and shows the second.
  const Case cases[] = {
      {"port not open", -1, false, u"☆☆☆ レシーバと通信準備中です。☆☆☆", u"☆☆☆　☆☆☆☆☆　☆☆☆", false},
      {"no fix yet", 0, false, u"衛星を捕捉中です。", u"衛星位置を計算しています。", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receiver.status = c.status;
    receiver.rmcValid = c.rmcValid;
    blinkPhase = false;
    for (int frame = 0; frame < 2; ++frame) {
      calls.clear();
      dc.SetTextColour(Rgb(0, 0, 0));
      StatusPanelView view = View(&receiver);
      EXPECT_TRUE(DrawReceiverMessage(view));
      EXPECT_EQ(blinkPhase, frame == 0);
      std::vector<DrawCall> texts = Texts();
      ASSERT_FALSE(texts.empty());
      // The message is looked up as the last text because the sky plot, where there is one, is
      // drawn before it.
      EXPECT_EQ(texts.back().text, frame == 0 ? c.first : c.second);
      EXPECT_EQ(texts.back().from, (Point{0, 0}));
      EXPECT_EQ(texts.back().colour, Rgb(255, 0, 0));
      EXPECT_EQ(texts.back().background, Background::Opaque);
      // Only the search for a fix draws the sky plot, and only in its first phase. In the other
      // three frames the message is the single call.
      EXPECT_EQ(calls.size() > 1, c.skyPlotFirst && frame == 0);
      EXPECT_EQ(dc.textColour(), Rgb(0, 0, 0));
    }
  }
  calls.clear();
  receiver.status = 0;
  receiver.rmcValid = true;
  StatusPanelView view = View(&receiver);
  EXPECT_FALSE(DrawReceiverMessage(view));
  EXPECT_TRUE(calls.empty());
}

TEST(Arrow, ShaftAndBarbs) {
  struct Case {
    const char* name;
    double angle;
    Point centre;
    int32_t length;
    Point tail, tip;
    Point barbs[2];  // theta + spread first; k L sin(theta +- s) 0.1 truncated, as computed
  };
  // The tip lies the full length ahead of the centre and the tail half the length behind it:
  // pointing up with length 20 from y = 100, the tip is at 80 and the tail at 110.
  const Case cases[] = {
      {"up, short", 0.0, {100, 100}, 20, {100, 110}, {100, 80}, {{103, 94}, {97, 94}}},
      {"right, long", 90.0, {200, 200}, 100, {150, 200}, {300, 200}, {{269, 206}, {269, 194}}},
      {"down", 180.0, {50, 50}, 30, {50, 35}, {50, 80}, {{44, 60}, {56, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DrawCall> calls;
    RecordingDrawingContext dc(&calls);
    DrawArrow(dc, c.angle, c.centre.x, c.centre.y, c.length);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].from, c.tail);
    EXPECT_EQ(calls[0].to, c.tip);
    EXPECT_EQ(calls[1].from, c.tip);
    EXPECT_EQ(calls[2].from, c.tip);
    EXPECT_EQ(calls[1].to, c.barbs[0]);
    EXPECT_EQ(calls[2].to, c.barbs[1]);
    // The barbs end on the circle of 0.4 L (short) or 0.7 L (long) around the centre.
    double expected = (c.length >= 100 ? 0.7 : 0.4) * c.length;
    for (size_t i = 1; i < 3; ++i) {
      double d = std::hypot(calls[i].to.x - c.centre.x, calls[i].to.y - c.centre.y);
      // Truncating both coordinates pulls a barb towards the centre, hence the tolerance: (103,
      // 94) is about 6.7 from (100, 100), where 0.4 * 20 = 8 is expected.
      EXPECT_NEAR(d, expected, 1.5);
    }
  }
}

}  // namespace
