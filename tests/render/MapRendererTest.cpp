// The map mode layers drawn into a recording context: which points, marks, labels and
// pictures are drawn where, by the rules of the track and landmark display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/UtcInstant.h"
#include "geo/ProjectedGeoreference.h"
#include "render/MapRenderer.h"
#include "support/FrameScene.h"
#include "support/RecordingDrawingContext.h"

namespace {

constexpr Colour kBlue = Rgb(0, 0, 255);

class MapLayers : public ::testing::Test, protected FrameScene {
 protected:
  MapLayers() : dc(&calls, 6, 12) { map.Create(1000, 1000); }

  using FrameScene::Frame;
  MapFrame Frame() { return Frame(dc, back, calibration); }

  void AddPoints(int32_t n) {
    for (int32_t i = 0; i < n; ++i) track.AppendPoint(At(10 + i % 200, 20 + i / 200 * 30));
    trackCursor = track.trackCount;
  }
  Landmark& AddLandmark(int32_t x, int32_t y, uint8_t bits) {
    Landmark& l = landmarks[static_cast<size_t>(landmarkCount++)];
    TrackPoint p = At(x, y);
    l.latitude = p.latitude;
    l.longitude = p.longitude;
    l.range = 10.0;
    l.visible = 1;
    l.displayBits = bits;
    l.name = u"A";
    return l;
  }
  std::vector<DrawCall> Of(DrawCall::Kind kind) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls) {
      if (c.kind == kind) out.push_back(c);
    }
    return out;
  }
  std::vector<DrawCall> TrackLines() const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : Of(DrawCall::Kind::Line)) {
      if (c.pen == Pen{2, kBlue}) out.push_back(c);
    }
    return out;
  }
  std::vector<DrawCall> PointMarks() const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : Of(DrawCall::Kind::Ellipse)) {
      if (c.rect.right - c.rect.left == 5) out.push_back(c);
    }
    return out;
  }

  std::vector<DrawCall> calls;
  RecordingDrawingContext dc;
};

TEST_F(MapLayers, RunningReceiverDrawsTheLastHundredPoints) {
  AddPoints(250);
  running = true;
  MapFrame frame = Frame();
  DrawTrackLayer(frame);
  EXPECT_EQ(trackStart, 150);
  std::vector<DrawCall> lines = TrackLines();
  ASSERT_EQ(lines.size(), 99u);  // points 150..249: the first starts the run
  EXPECT_EQ(lines.front().from, (Point{10 + 150 % 200, 20}));
  EXPECT_EQ(lines.back().to, (Point{10 + 249 % 200, 50}));
  EXPECT_TRUE(PointMarks().empty());
  EXPECT_TRUE(Of(DrawCall::Kind::Image).empty());  // no markers while running
  EXPECT_TRUE(Of(DrawCall::Kind::Text).empty());
}

TEST_F(MapLayers, StoppedReceiverMarksPointsAndUnconvertiblePointsBreakTheLine) {
  AddPoints(8);
  track.points[3].latitude = NAN;
  MapFrame frame = Frame();
  DrawTrackLayer(frame);
  std::vector<DrawCall> lines = TrackLines();
  ASSERT_EQ(lines.size(), 5u);                // 0-1-2 and 4-5-6-7
  EXPECT_EQ(lines[2].from, (Point{14, 20}));  // the second run starts at point 4
  std::vector<DrawCall> marks = PointMarks();
  ASSERT_EQ(marks.size(), 5u);
  const int expected[] = {1, 2, 5, 6, 7};
  for (size_t k = 0; k < marks.size(); ++k) {
    int32_t x = 10 + expected[k];
    EXPECT_EQ(marks[k].rect, (Rect{x - 2, 18, x + 3, 23}));
    EXPECT_FALSE(marks[k].brush.hollow);
    EXPECT_EQ(marks[k].brush.colour, Rgb(255, 255, 255));
  }
  EXPECT_EQ(trackStart, 0);
  EXPECT_EQ(dc.pen(), Pen{});
}

// A segment break is a pen up: no line across the gap, stopped or running, on a track far
// longer than the device's store.
TEST_F(MapLayers, SegmentBreaksLiftThePen) {
  for (int32_t i = 0; i < 5000; ++i) {
    if (i == 4996) track.BreakSegment();
    track.AppendPoint(At(10 + i % 8, 20));
  }
  trackCursor = track.trackCount;
  trackStart = 4992;
  for (const bool receiverRuns : {false, true}) {
    SCOPED_TRACE(receiverRuns ? "running" : "stopped");
    running = receiverRuns;
    calls.clear();
    MapFrame frame = Frame();
    DrawTrackLayer(frame);
    const std::vector<DrawCall> lines = TrackLines();
    ASSERT_EQ(lines.size(), 6u);  // 4992-4995 and 4996-4999
    EXPECT_EQ(lines[2].to, (Point{10 + 4995 % 8, 20}));
    EXPECT_EQ(lines[3].from, (Point{10 + 4996 % 8, 20}));
  }
}

TEST_F(MapLayers, StartAndEndMarkersFromSixPoints) {
  for (int32_t n : {5, 6}) {
    SCOPED_TRACE(n);
    calls.clear();
    track.trackCount = 0;
    AddPoints(n);
    MapFrame frame = Frame();
    DrawTrackLayer(frame);
    std::vector<DrawCall> images = Of(DrawCall::Kind::Image);
    if (n == 5) {
      EXPECT_TRUE(images.empty());
      continue;
    }
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].from, (Point{9, 19}));
    EXPECT_EQ(images[0].imageBits, start.View().bits);
    EXPECT_EQ(images[1].from, (Point{14, 19}));
    EXPECT_EQ(images[1].imageBits, end.View().bits);
    EXPECT_EQ(images[1].rect.right - images[1].rect.left, 33);
    EXPECT_EQ(images[1].colour, Rgb(255, 255, 255));
    // The labels in the view font, centred in the boxes (29 x 12 inside the frame; the
    // recording font is 6 x 12 a character).
    std::vector<DrawCall> texts = Of(DrawCall::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, u"開始");
    EXPECT_EQ(texts[0].from, (Point{9 + 3 + 8, 19 + 3}));
    EXPECT_EQ(texts[1].text, u"終了");
    EXPECT_EQ(texts[1].from, (Point{14 + 3 + 8, 19 + 3}));
    EXPECT_EQ(texts[1].colour, Rgb(32, 32, 32));
    EXPECT_EQ(dc.textColour(), Rgb(0, 0, 0));
  }
}

TEST_F(MapLayers, TimeLabelsWhileStopped) {
  const CalendarTime utcFields = InstantOfUtcFields(2004, 3, 23, 12, 35, 0);
  for (int32_t i = 0; i < 13; ++i) track.AppendPoint(At(20 + 10 * i, 40, utcFields + 60 * i));
  trackCursor = track.trackCount;
  trackTimeLabels = true;
  struct Case {
    const char* name;
    bool dateTime;
    std::vector<std::pair<Point, std::u16string>> texts;
  };
  const Case cases[] = {
      {"every sixth point",
       false,
       {{{20, 40}, u"21:35 "}, {{80, 40}, u"21:41 "}, {{140, 40}, u"21:47 "}}},
      {"the last point carries the date instead",
       true,
       {{{20, 40}, u"21:35 "}, {{80, 40}, u"21:41 "}, {{0, 0}, u" 3/23 21:47 "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    dateTimeLabel = c.dateTime;
    MapFrame frame = Frame();
    DrawTrackLayer(frame);
    std::vector<DrawCall> texts = Of(DrawCall::Kind::Text);
    ASSERT_GE(texts.size(), 2u);
    texts.resize(texts.size() - 2);  // the start and end markers' labels come last
    ASSERT_EQ(texts.size(), c.texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
      EXPECT_EQ(texts[k].from, c.texts[k].first);
      EXPECT_EQ(texts[k].text, c.texts[k].second);
      EXPECT_EQ(texts[k].background, Background::Opaque);
      EXPECT_EQ(texts[k].colour, Rgb(255, 0, 0));
    }
  }
}

TEST_F(MapLayers, CurrentPositionJoinsTheTrackWithTheCourseArrow) {
  AddPoints(3);
  running = true;
  receiver.status = 0;
  receiver.rmcValid = true;
  receiver.fixMode = 3;
  receiver.latDeg = 35;  // 128400 - 100.5 = 35°38'19.5"
  receiver.latMin = 38;
  receiver.latSec = 19.5;
  receiver.lonDeg = 139;  // 503100 + 50.5 = 139°45'50.5"
  receiver.lonMin = 45;
  receiver.lonSec = 50.5;
  receiver.course = 90.0;
  MapFrame frame = Frame();
  DrawTrackLayer(frame);
  std::vector<DrawCall> lines = TrackLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].from, (Point{12, 20}));
  EXPECT_EQ(lines[2].to, (Point{50, 100}));
  std::vector<DrawCall> all = Of(DrawCall::Kind::Line);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[3].pen, (Pen{2, Rgb(255, 64, 64)}));
  EXPECT_EQ(all[3].from, (Point{40, 100}));  // shaft: half behind the centre
  EXPECT_EQ(all[3].to, (Point{70, 100}));

  calls.clear();
  receiver.fixMode = 1;  // no fix: no current position
  MapFrame again = Frame();
  DrawTrackLayer(again);
  EXPECT_EQ(Of(DrawCall::Kind::Line).size(), 2u);
}

TEST_F(MapLayers, LandmarkDisplayBits) {
  const CalendarTime passTime = LocalTime(2004, 3, 23, 14, 5);
  struct Case {
    const char* name;
    uint8_t visible;
    uint8_t bits;
    int32_t announced;
    uint16_t passCount;
    size_t images, rectangles, texts;
    std::u16string name16;
  };
  const Case cases[] = {
      {"flag and range", 1, 3, 0, 0, 1, 1, 5, u"A"},
      {"invisible", 0, 3, 1, 1, 0, 0, 0, u""},
      {"bits 8, never announced: not drawn", 1, 8 | 3, 0, 0, 0, 0, 0, u""},
      {"bits 8, announced: drawn", 1, 8 | 3, 1, 1, 1, 1, 5, u"A"},
      {"bits 4, announced: pass time", 1, 4, 1, 1, 0, 0, 5, u"A 14:05"},
      {"bits 4, not announced: name only", 1, 4, 0, 1, 0, 0, 5, u"A"},
      {"bits 16: no name", 1, 16 | 1, 0, 0, 1, 0, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    landmarkCount = 0;
    Landmark& l = AddLandmark(100, 120, c.bits);
    l.visible = c.visible;
    l.announced = c.announced;
    l.passCount = c.passCount;
    l.lastPass = passTime;
    MapFrame frame = Frame();
    DrawLandmarkLayer(frame);
    EXPECT_EQ(Of(DrawCall::Kind::Image).size(), c.images);
    EXPECT_EQ(Of(DrawCall::Kind::Rectangle).size(), c.rectangles);
    std::vector<DrawCall> texts = Of(DrawCall::Kind::Text);
    ASSERT_EQ(texts.size(), c.texts);
    if (!texts.empty()) {
      EXPECT_EQ(texts.back().text, c.name16);
      EXPECT_EQ(texts.back().from, (Point{103, 114}));  // (x + 3, y - h / 2), h = 12
      EXPECT_EQ(texts.back().colour, Rgb(255, 0, 0));
      EXPECT_EQ(texts[0].from, (Point{104, 114}));
      EXPECT_EQ(texts[0].colour, Rgb(255, 255, 255));
    }
  }
}

TEST_F(MapLayers, LandmarkFlagAndRangeGeometry) {
  AddLandmark(100, 120, 3).passCount = 2;
  MapFrame frame = Frame();
  DrawLandmarkLayer(frame);
  std::vector<DrawCall> images = Of(DrawCall::Kind::Image);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].from, (Point{98, 107}));
  EXPECT_EQ(images[0].imageBits, flagPassed.View().bits);
  EXPECT_EQ(images[0].colour, Rgb(0, 0, 0));
  std::vector<DrawCall> rects = Of(DrawCall::Kind::Rectangle);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].rect, (Rect{90, 110, 111, 131}));
  EXPECT_TRUE(rects[0].brush.hollow);
  EXPECT_EQ(rects[0].pen, (Pen{1, Rgb(128, 128, 255)}));
  std::vector<DrawCall> lines = Of(DrawCall::Kind::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].from, (Point{90, 110}));
  EXPECT_EQ(lines[0].to, (Point{111, 131}));
  EXPECT_EQ(lines[1].from, (Point{110, 110}));
  EXPECT_EQ(lines[1].to, (Point{89, 131}));
  EXPECT_TRUE(dc.brush() == Brush{});
  EXPECT_EQ(dc.textColour(), Rgb(0, 0, 0));
}

TEST_F(MapLayers, ZoomAndScrollPlaceMapPixels) {
  AddLandmark(400, 200, 2);
  zoom = 50;
  scroll = Point{100, 50};  // unzoomed (200, 100)
  MapFrame frame = Frame();
  DrawLandmarkLayer(frame);
  std::vector<DrawCall> rects = Of(DrawCall::Kind::Rectangle);
  ASSERT_EQ(rects.size(), 1u);
  // (400 - 200) * 50 / 100 = 100, (200 - 100) / 2 = 50; the range 10 pixels becomes 5.
  EXPECT_EQ(rects[0].rect, (Rect{95, 45, 106, 56}));
}

TEST_F(MapLayers, ReferenceMarksInGreen) {
  calibration.ref2.x = 50;
  calibration.ref2.y = 60;
  calibration.ref1.x = -1;  // unset points are drawn at (-1, -1) too
  calibration.ref1.y = -1;
  MapFrame frame = Frame();
  DrawMapLayer(frame);
  ASSERT_FALSE(calls.empty());
  // The map covers the client area; only the column and row past it are cleared.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, DrawCall::Kind::Fill);
  EXPECT_EQ(calls[0].rect, (Rect{240, 0, 241, 261}));
  EXPECT_EQ(calls[1].kind, DrawCall::Kind::Fill);
  EXPECT_EQ(calls[1].rect, (Rect{0, 260, 240, 261}));
  std::vector<DrawCall> lines = Of(DrawCall::Kind::Line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].from, (Point{-4, -4}));
  EXPECT_EQ(lines[0].to, (Point{3, 3}));
  EXPECT_EQ(lines[2].from, (Point{47, 57}));
  EXPECT_EQ(lines[2].to, (Point{54, 64}));
  EXPECT_EQ(lines[3].from, (Point{53, 57}));
  EXPECT_EQ(lines[3].to, (Point{46, 64}));
  EXPECT_EQ(lines[3].pen, (Pen{1, Rgb(0, 255, 0)}));
  std::vector<DrawCall> texts = Of(DrawCall::Kind::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, u"①");
  EXPECT_EQ(texts[1].text, u"②");
  EXPECT_EQ(texts[1].from, (Point{53, 60}));
  EXPECT_EQ(texts[1].colour, Rgb(0, 255, 0));
}

TEST_F(MapLayers, NoMapNoReceiverEmptyTrackShowsOnlyTheNotice) {
  map.Release();
  MapFrame frame = Frame();
  DrawMapLayer(frame);
  DrawOverlay(frame);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, DrawCall::Kind::Text);
  EXPECT_EQ(calls[0].text, u"軌跡データがありません。　　");
  EXPECT_EQ(calls[0].from, (Point{0, 0}));
  EXPECT_EQ(calls[0].background, Background::Opaque);
}

TEST_F(MapLayers, ReceiverMessageOverTheMapThenTheTrack) {
  AddPoints(3);
  AddLandmark(100, 100, 3);
  running = true;
  receiver.status = -1;
  MapFrame frame = Frame();
  DrawOverlay(frame);
  std::vector<DrawCall> texts = Of(DrawCall::Kind::Text);
  // Landmark names twice (before and over the message), the message between them.
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[5].text, u"☆☆☆ レシーバと通信準備中です。☆☆☆");
  EXPECT_EQ(TrackLines().size(), 2u);
}

TEST_F(MapLayers, TrackOnlyCopesWithOnePositionAndEqualAltitudes) {
  map.Release();
  struct Case {
    const char* name;
    std::vector<TrackPoint> points;
  };
  const Case cases[] = {
      {"one position, one altitude", {At(5, 5, 0, 100.0), At(5, 5, 0, 100.0), At(5, 5, 0, 100.0)}},
      {"a single point", {At(7, 8, 0, 12.0)}},
      {"spread", {At(0, 0, 0, 10.0), At(100, 50, 0, 30.0), At(40, 200, 0, 20.0)}},
      {"corrupt values", {At(0, 0, 0, NAN), At(1, 1, 0, 1e308), At(2, 2, 0, -1e308)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    track.trackCount = 0;
    for (const TrackPoint& p : c.points) track.AppendPoint(p);
    trackCursor = track.trackCount;
    trackStart = 0;
    MapFrame frame = Frame();
    DrawOverlay(frame);
    std::vector<DrawCall> lines = Of(DrawCall::Kind::Line);
    ASSERT_EQ(lines.size(), 2 * c.points.size() - 1);
    for (const DrawCall& l : lines) {
      for (Point p : {l.from, l.to}) {
        EXPECT_GE(p.x, 10);
        EXPECT_LE(p.x, 210);
        EXPECT_GE(p.y, -(1 << 29));
        EXPECT_LE(p.y, 1 << 29);
      }
    }
    // Altitude bars stand on the bottom edge, 5 pixels wide.
    for (const DrawCall& l : lines) {
      if (l.pen.width == 5) {
        EXPECT_EQ(l.from.y, 260);
      }
    }
  }
}

TEST_F(MapLayers, TrackOnlyFitsTheShapeIntoTheSquare) {
  map.Release();
  track.AppendPoint(At(0, 0, 0, 10.0));
  track.AppendPoint(At(100, 50, 0, 30.0));
  track.AppendPoint(At(100, 200, 0, 20.0));
  trackCursor = 3;
  MapFrame frame = Frame();
  DrawTrackOnly(frame);
  std::vector<DrawCall> lines = Of(DrawCall::Kind::Line);
  ASSERT_EQ(lines.size(), 5u);
  // Latitude span 200 s fits 200 pixels: the first point is the north-west corner (10, 0).
  EXPECT_EQ(lines[0].from, (Point{10, 260}));  // bar of point 0: altitude lowest, no height
  EXPECT_EQ(lines[0].to, (Point{10, 260}));
  EXPECT_EQ(lines[0].pen, (Pen{5, Rgb(0, 255, 0)}));
  EXPECT_EQ(lines[1].to, (Point{110, 50}));
  EXPECT_EQ(lines[1].pen, (Pen{1, kBlue}));
  // Highest point: bar up to the height of the client width (260 - (260 - 240)).
  EXPECT_EQ(lines[2].to, (Point{110, 240}));
  EXPECT_EQ(lines[2].pen, (Pen{5, Rgb(0, 254, 0)}));
}

TEST(ZoomSourceRect, FactorsOfTheZoomTable) {
  struct Case {
    int32_t zoom;
    bool resampled;
    Rect expected;
  };
  const Case cases[] = {
      {25, true, {10, 20, 970, 1060}}, {50, true, {10, 20, 490, 540}}, {100, false, {}},
      {200, true, {10, 20, 130, 150}}, {300, true, {10, 20, 90, 107}}, {150, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    Rect r;
    EXPECT_EQ(ZoomSourceRect(c.zoom, Point{10, 20}, 240, 260, r), c.resampled);
    if (c.resampled) {
      EXPECT_EQ(r, c.expected);
    }
  }
}

}  // namespace

namespace {

// Reference pixels from a calibration file, landmark positions and ranges from a landmark
// file and track points from a track file may lie anywhere: every mark they place stays
// far off the frame instead of overflowing the pixel arithmetic.
TEST_F(MapLayers, FarOffPixelsNeverOverflow) {
  struct Case {
    const char* name;
    int32_t zoom;
    int32_t refX, refY;
    double latitude, longitude, range;
  };
  const Case cases[] = {
      {"largest reference pixel", 100, INT32_MAX, INT32_MAX, 128000.0, 503500.0, 10.0},
      {"smallest reference pixel", 300, INT32_MIN, INT32_MIN, 128000.0, 503500.0, 10.0},
      {"landmark far north-east, huge range", 300, 5, 5, 1e12, 1e12, 1e15},
      {"landmark far south-west", 300, 5, 5, -1e12, -1e12, 1e15},
      {"huge range at 25 %", 25, 5, 5, 128000.0, 503500.0, 1e300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    landmarkCount = 0;
    track.trackCount = 0;
    zoom = c.zoom;
    calibration.ref1.x = c.refX;
    calibration.ref1.y = c.refY;
    Landmark& l = AddLandmark(0, 0, 1 | 2);
    l.latitude = c.latitude;
    l.longitude = c.longitude;
    l.range = c.range;
    for (int32_t i = 0; i < 7; ++i) {
      TrackPoint p = At(0, 0);
      p.latitude = i % 2 == 0 ? c.latitude : -c.latitude;
      p.longitude = c.longitude;
      track.AppendPoint(p);
    }
    trackCursor = track.trackCount;
    MapFrame frame = Frame();
    DrawMapLayer(frame);
    DrawOverlay(frame);
    running = true;
    receiver.rmcValid = true;
    receiver.fixMode = 3;
    receiver.latDeg = 1000000;
    MapFrame live = Frame();
    DrawTrackLayer(live);
    running = false;
    // Far-off pixels are limited to 2^29, so even a range square around one ends well
    // inside int32.
    constexpr int64_t kLimit = (int64_t{1} << 29) + (int64_t{1} << 30) + 1;
    for (const DrawCall& call : calls) {
      for (int32_t v : {call.from.x, call.from.y, call.to.x, call.to.y, call.rect.left,
                        call.rect.top, call.rect.right, call.rect.bottom}) {
        EXPECT_LE(std::abs(int64_t{v}), kLimit);
      }
    }
    EXPECT_FALSE(calls.empty());
  }
}

}  // namespace

namespace {

// The drawing of two frames, call by call.
void ExpectSameCalls(const std::vector<DrawCall>& a, const std::vector<DrawCall>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].kind, b[i].kind);
    EXPECT_EQ(a[i].from, b[i].from);
    EXPECT_EQ(a[i].to, b[i].to);
    EXPECT_EQ(a[i].rect, b[i].rect);
    EXPECT_EQ(a[i].text, b[i].text);
    EXPECT_EQ(a[i].pen, b[i].pen);
  }
}

}  // namespace

TEST_F(MapLayers, KeptPixelsAndLabelsFollowWhatTheyWereMadeFrom) {
  // The view keeps each point's map pixel and time label between frames: after every change
  // below, a frame drawn with what was kept is the frame drawn afresh.
  const CalendarTime t0 = ReceiverCalendarTime(2004, 3, 23, 12, 35, 0);
  for (int32_t i = 0; i < 40; ++i) track.AppendPoint(At(20 + 5 * i, 30 + 3 * i, t0 + 60 * i));
  trackCursor = track.trackCount;
  trackTimeLabels = true;
  MapRendererCache cache;
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"nothing changed", [] {}},
      {"a point moved", [this] { track.points[7] = At(90, 91, track.points[7].time); }},
      {"a point off the calibration", [this] { track.points[12].latitude = std::nan(""); }},
      {"a labelled point's time", [this] { track.points[18].time += 3600 + 60; }},
      {"the local offset", [this] { clock.SetOffset(-5 * 3600); }},
      {"scrolled and zoomed",
       [this] {
         scroll = Point{13, 7};
         zoom = 200;
       }},
      {"another calibration",
       [this] {
         calibration.ref2 = ReferencePoint{127900.0, 503600.0, 1000, 1000};
         calibration.Recompute();
       }},
      {"the calibration made invalid",
       [this] {
         calibration.ref2.x = -1;
         calibration.Recompute();
       }},
      {"and valid again",
       [this] {
         calibration.ref2 = ReferencePoint{127400.0, 504100.0, 1000, 1000};
         calibration.Recompute();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    std::vector<DrawCall> kept, afresh;
    const Calibration given = calibration;
    calls.clear();
    MapFrame frame = Frame();
    frame.cache = &cache;
    DrawTrackLayer(frame);
    kept.swap(calls);
    const Calibration afterKept = calibration;
    calibration = given;
    MapFrame fresh = Frame();
    DrawTrackLayer(fresh);
    afresh.swap(calls);
    ExpectSameCalls(kept, afresh);
    EXPECT_EQ(calibration, afterKept);  // an invalid one is marked so either way
    // Each case drew what it compared: the track and its labels, or nothing without a
    // calibration.
    const bool labelled = std::any_of(kept.begin(), kept.end(), [](const DrawCall& d) {
      return d.kind == DrawCall::Kind::Text && d.text.size() == 6;
    });
    EXPECT_EQ(labelled, c.name != std::string("the calibration made invalid"));
  }
}

TEST_F(MapLayers, AMapSmallerThanTheClientAreaStandsInItsMiddleWithGreyBesideIt) {
  // A 60 x 40 map in the 240 x 260 client area, moved by the offset that centres it at the
  // zoom; beside it, the whole client pixels off the map by the zoom's own scale.
  map.Create(60, 40);
  struct Case {
    const char* name;
    int32_t zoom;
    Point offset;
    Point mapOrigin;  // the client pixel of map pixel (0, 0)
    Rect left, right, top, bottom;
  };
  const Case cases[] = {
      {"100 %",
       100,
       {90, 110},
       {90, 110},
       {0, 0, 90, 260},
       {150, 0, 240, 260},
       {0, 0, 240, 110},
       {0, 150, 240, 260}},
      {"50 %",
       50,
       {105, 120},
       {105, 120},
       {0, 0, 105, 260},
       {135, 0, 240, 260},
       {0, 0, 240, 120},
       {0, 140, 240, 260}},
      // Unzoomed, the offsets truncate: -30 / 3 = -10, -70 / 3 = -23; 87 map rows fill 260.
      {"300 %",
       300,
       {30, 70},
       {30, 69},
       {0, 0, 30, 260},
       {210, 0, 240, 260},
       {0, 0, 240, 68},
       {0, 189, 240, 260}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    zoom = c.zoom;
    MapFrame frame = Frame();
    frame.mapOffset = c.offset;
    DrawMapLayer(frame);
    std::vector<Rect> grey;
    for (const DrawCall& fill : Of(DrawCall::Kind::Fill)) {
      if (fill.colour == kBesideMapColour) grey.push_back(fill.rect);
    }
    EXPECT_EQ(grey, (std::vector<Rect>{c.left, c.right, c.top, c.bottom}));
    // Reference point 1 stands on map pixel (0, 0): its mark is centred on the map's corner.
    const std::vector<DrawCall> lines = Of(DrawCall::Kind::Line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().from, (Point{c.mapOrigin.x - 3, c.mapOrigin.y - 3}));
  }
  // Without an offset (the device's frames) nothing is drawn beside the map.
  calls.clear();
  zoom = 100;
  MapFrame frame = Frame();
  DrawMapLayer(frame);
  for (const DrawCall& fill : Of(DrawCall::Kind::Fill)) EXPECT_NE(fill.colour, kBesideMapColour);
}

namespace {

// The scene's positions on a map of its own: WGS 84 degrees, four pixels per second of arc
// from the scene's top-left corner, so a scene point At(x, y) lies in pixel (4x + 2, 4y + 2).
std::unique_ptr<ProjectedGeoreference> FourPixelsPerSecond() {
  std::string error;
  auto g = ProjectedGeoreference::Make(
      {503100.0 / 3600, 0.25 / 3600, 0, 128400.0 / 3600, 0, -0.25 / 3600}, "EPSG:4326", error);
  EXPECT_TRUE(g) << error;
  return g;
}

TEST_F(MapLayers, AMapsOwnGeoreferenceConvertsTheTrackAndTakesNoReferenceMarks) {
  auto own = FourPixelsPerSecond();
  ASSERT_TRUE(own);
  track.AppendPoint(At(10, 20));
  track.AppendPoint(At(30, 25));
  trackCursor = track.trackCount;
  MapRendererCache cache;
  // Drawn through the device's calibration first, so the cache holds its pixels.
  MapFrame device = Frame();
  device.cache = &cache;
  DrawTrackLayer(device);
  ASSERT_EQ(TrackLines().size(), 1u);
  EXPECT_EQ(TrackLines()[0].to, (Point{30, 25}));
  calibration = Calibration{};  // as the view holds it for such a map
  for (MapRendererCache* kept : {&cache, static_cast<MapRendererCache*>(nullptr)}) {
    calls.clear();
    MapFrame frame = Frame();
    frame.georeference = own.get();
    frame.cache = kept;
    DrawMapLayer(frame);
    DrawTrackLayer(frame);
    ASSERT_EQ(TrackLines().size(), 1u);
    EXPECT_EQ(TrackLines()[0].to, (Point{122, 102}));
    EXPECT_TRUE(Of(DrawCall::Kind::Text).empty());  // neither ① nor ②
  }
  // A device map fitted to more than its two points keeps their marks.
  calibration = FrameScene().calibration;
  calls.clear();
  MapFrame fitted = Frame();
  fitted.georeference = own.get();
  DrawMapLayer(fitted);
  ASSERT_EQ(Of(DrawCall::Kind::Text).size(), 2u);
  EXPECT_EQ(Of(DrawCall::Kind::Text)[0].text, u"①");
}

}  // namespace
