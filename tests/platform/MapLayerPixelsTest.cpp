// Frames drawn with the real Qt drawing calls into a real back buffer: the map layer's
// pixels, and one golden frame per mode compared with the PNGs kept in tests/fixtures/view/
// (geometry exactly, text areas loosely: glyphs may differ between font versions).
//
// PK_UPDATE_GOLDEN=1 rewrites the golden PNGs from the current drawing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gps/MemoryByteSource.h"
#include "maps/DibSurface.h"
#include "platform/QtDrawingContext.h"
#include "render/KeptOverlay.h"
#include "render/MapRenderer.h"
#include "render/StatusPanels.h"
#include "support/FrameScene.h"

namespace {

// Forwards to the Qt context and notes where text went, at the size Qt gives it.
class TextAreaContext final : public DrawingContext {
 public:
  // Keeps references only, so the wrapped context and the list must both outlive this object. The
  // list is filled as drawing goes on and is complete after the last TextOut.
  TextAreaContext(DrawingContext& inner, std::vector<Rect>& areas) : inner_(inner), areas_(areas) {}
  Pen SelectPen(const Pen& pen) override { return inner_.SelectPen(pen); }
  Brush SelectBrush(const Brush& brush) override { return inner_.SelectBrush(brush); }
  Colour SetTextColour(Colour colour) override { return inner_.SetTextColour(colour); }
  Background SetBackground(Background mode) override { return inner_.SetBackground(mode); }
  std::shared_ptr<const Font> SelectFont(std::shared_ptr<const Font> font) override {
    return inner_.SelectFont(std::move(font));
  }
  void MoveTo(int32_t x, int32_t y) override { inner_.MoveTo(x, y); }
  void LineTo(int32_t x, int32_t y) override { inner_.LineTo(x, y); }
  void Ellipse(const Rect& r) override { inner_.Ellipse(r); }
  void Rectangle(const Rect& r) override { inner_.Rectangle(r); }
  void FillRect(const Rect& r, Colour colour) override { inner_.FillRect(r, colour); }
  void TextOut(int32_t x, int32_t y, std::u16string_view text) override {
    // Measured with the font selected at this moment, so it has to happen within the call and not
    // afterwards. Text at (10, 20) measuring 40 x 8 gives the area from (8, 18) to (54, 30).
    Extent e = inner_.TextExtent(text);
    // A glyph of another font version may reach a little further.
    areas_.push_back(Rect{x - 2, y - 2, x + e.width + 4, y + e.height + 2});
    inner_.TextOut(x, y, text);
  }
  // Only measures, so no area is noted: text that is measured but not drawn must not loosen the
  // comparison.
  Extent TextExtent(std::u16string_view text) override { return inner_.TextExtent(text); }
  void TransparentImage(int32_t x, int32_t y, int32_t w, int32_t h, const ImageView& image,
                        Colour key) override {
    inner_.TransparentImage(x, y, w, h, image, key);
  }
  void Flush() override { inner_.Flush(); }

 private:
  DrawingContext& inner_;
  std::vector<Rect>& areas_;
};

class Frames : public ::testing::Test, protected FrameScene {
 protected:
  void SetUp() override {
    if (QCoreApplication::instance() == nullptr) {
      static int argc = 1;
      static char name[] = "test_platform";
      static char* argv[] = {name, nullptr};
      new QGuiApplication(argc, argv);  // lives for the rest of the run
    }
    // The golden frames show the track's time labels and status page 2.
    trackTimeLabels = true;
    statusMode = 2;
  }

  using FrameScene::Frame;
  MapFrame Frame(DrawingContext& dc) { return Frame(dc, back, calibration); }

  // A map whose pixels tell their position.
  void NumberedMap(int32_t w, int32_t h) {
    map.Create(w, h);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        map.SetPixel(x, y, Rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 200));
      }
    }
  }
};

TEST_F(Frames, FullZoomCopiesTheMapAndShowsBlackBeyondIt) {
  NumberedMap(300, 280);
  struct Case {
    const char* name;
    Point scroll;
  };
  // The 300 x 280 map covers the 240 x 260 frame completely in the first case. In the second it
  // ends at column 100 and row 130, leaving black on the right and below.
  const Case cases[] = {{"top left", {0, 0}}, {"towards the bottom right", {200, 150}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calibration.ref1.x = calibration.ref2.x = 5000;  // marks off the frame
    scroll = c.scroll;
    QtDrawingContext dc(back.View());
    MapFrame frame = Frame(dc);
    DrawMapLayer(frame);
    // Drawing has to be finished before the surface's pixels are read directly.
    dc.Flush();
    // Wrong pixels are counted, so a shifted map gives one failure instead of up to 62400.
    int wrong = 0;
    for (int32_t y = 0; y < 260; ++y) {
      for (int32_t x = 0; x < 240; ++x) {
        // With a scroll of 200, frame column 120 would be map column 320, past the width of 300,
        // and so must be black.
        int32_t mx = x + c.scroll.x, my = y + c.scroll.y;
        Colour expected = mx < 300 && my < 280 ? map.PixelAt(mx, my) : Rgb(0, 0, 0);
        if (back.PixelAt(x, y) != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(Frames, HalfZoomShowsOneBlockPerPixel) {
  // Exactly twice the frame in both directions, so at 50 % the map fills it with nothing left
  // over.
  map.Create(480, 520);
  for (int32_t y = 0; y < 520; ++y) {
    for (int32_t x = 0; x < 480; ++x) {
      // All four pixels of a 2 x 2 block share one colour. Whether the scaling picks one of them
      // or averages them, the result is the same, and the test does not depend on the method.
      map.SetPixel(x, y, Rgb(static_cast<uint8_t>(x / 2), static_cast<uint8_t>(y / 2), 100));
    }
  }
  calibration.ref1.x = calibration.ref2.x = 5000;
  zoom = 50;
  QtDrawingContext dc(back.View());
  MapFrame frame = Frame(dc);
  DrawMapLayer(frame);
  dc.Flush();
  int wrong = 0;
  for (int32_t y = 0; y < 260; ++y) {
    for (int32_t x = 0; x < 240; ++x) {
      if (back.PixelAt(x, y) != Rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 100)) {
        ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Frames, ThreeHundredPercentShowsEightyByEightySevenMapPixels) {
  // Inside 80 x 87 one colour, outside another: at 300 % only the first is seen, at 200 %
  // (120 x 130 map pixels) both.
  map.Create(300, 300);
  const Colour inside = Rgb(10, 200, 30), outside = Rgb(250, 20, 90);
  for (int32_t y = 0; y < 300; ++y) {
    // The border follows from the frame size: 240 / 3 is 80 columns, and 260 / 3 is 86.7, so the
    // 87th row is still partly seen.
    for (int32_t x = 0; x < 300; ++x) map.SetPixel(x, y, x < 80 && y < 87 ? inside : outside);
  }
  calibration.ref1.x = calibration.ref2.x = 5000;
  for (int32_t z : {300, 200}) {
    SCOPED_TRACE(z);
    zoom = z;
    QtDrawingContext dc(back.View());
    MapFrame frame = Frame(dc);
    DrawMapLayer(frame);
    dc.Flush();
    int others = 0;
    for (int32_t y = 0; y < 260; ++y) {
      for (int32_t x = 0; x < 240; ++x) others += back.PixelAt(x, y) != inside;
    }
    if (z == 300) {
      EXPECT_EQ(others, 0);
    } else {
      // The counterpart that proves the outer colour can be seen at all. At 200 % the inner part
      // covers 160 x 174 = 27840 of 62400 pixels, leaving 34560 others; the limit of a quarter,
      // 15600, leaves ample room for blended edges.
      EXPECT_GT(others, 240 * 260 / 4);
    }
  }
}

TEST_F(Frames, ScaledZoomsShowBlackBeyondTheMap) {
  NumberedMap(300, 280);
  calibration.ref1.x = calibration.ref2.x = 5000;
  for (int32_t z : {25, 50, 200, 300}) {
    SCOPED_TRACE(z);
    zoom = z;
    // Scroll counts zoomed pixels, so the map position is multiplied by the zoom: at 200 % column
    // 250 becomes 500. At 25 % the division rounds down to (62, 57).
    scroll = Point{250 * z / 100, 230 * z / 100};  // the map's last 50 columns and rows
    QtDrawingContext dc(back.View());
    MapFrame frame = Frame(dc);
    DrawMapLayer(frame);
    dc.Flush();
    // The remaining 50 map pixels are about 12 frame pixels wide at 25 % and 150 at 300 %. So (8,
    // 8) lies on the map at every zoom tested, while column 235 and row 255 are always beyond it.
    EXPECT_NE(back.PixelAt(8, 8), Rgb(0, 0, 0));
    EXPECT_EQ(back.PixelAt(235, 10), Rgb(0, 0, 0));
    EXPECT_EQ(back.PixelAt(10, 255), Rgb(0, 0, 0));
    EXPECT_EQ(back.PixelAt(235, 255), Rgb(0, 0, 0));
  }
}

// Pixels that differ between two frames, outside the text areas and inside them.
struct Difference {
  int geometry = 0;
  int text = 0;
  // Counts all pixels inside text areas, equal or not; it is the base against which the differing
  // ones are measured.
  int textArea = 0;
};

// Reads the golden image by the frame's size, so the caller must have made sure that both sizes
// agree.
Difference Compare(const QImage& golden, const DibSurface& frame, const std::vector<Rect>& areas) {
  Difference d;
  for (int32_t y = 0; y < frame.height(); ++y) {
    for (int32_t x = 0; x < frame.width(); ++x) {
      bool inText = false;
      for (const Rect& r : areas) {
        // Right and bottom edges are exclusive. The search stops at the first hit, so a pixel
        // under two overlapping texts is counted once.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
          inText = true;
          break;
        }
      }
      QRgb g = golden.pixel(x, y);
      bool same = frame.PixelAt(x, y) == Rgb(qRed(g), qGreen(g), qBlue(g));
      if (inText) {
        ++d.textArea;
        if (!same) ++d.text;
      } else if (!same) {
        ++d.geometry;
      }
    }
  }
  return d;
}

void CheckGolden(const DibSurface& frame, const std::vector<Rect>& areas, const char* name) {
  const std::string path = std::string(PK_SOURCE_DIR) + "/tests/fixtures/view/" + name;
  QImage image(frame.bits(), frame.width(), frame.height(), frame.stride(), QImage::Format_BGR888);
  const char* update = std::getenv("PK_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
  }
  QImage golden(QString::fromStdString(path));
  ASSERT_FALSE(golden.isNull()) << path << " is missing (PK_UPDATE_GOLDEN=1 makes it)";
  ASSERT_EQ(golden.width(), frame.width());
  ASSERT_EQ(golden.height(), frame.height());
  Difference d = Compare(golden, frame, areas);
  EXPECT_EQ(d.geometry, 0) << name;
  EXPECT_LE(d.text, d.textArea / 4) << name;
}

TEST_F(Frames, GoldenMapModeFrame) {
  // A map of soft bands, a stopped track with its marks, markers and time labels, three
  // landmarks with flags, ranges and names.
  map.Create(400, 400);
  for (int32_t y = 0; y < 400; ++y) {
    for (int32_t x = 0; x < 400; ++x) {
      map.SetPixel(x, y,
                   Rgb(static_cast<uint8_t>(200 + (x / 40) % 2 * 40),
                       static_cast<uint8_t>(220 + (y / 50) % 2 * 30), 200));
    }
  }
  const CalendarTime t0 = LocalTime(2004, 3, 23, 3, 35, 0);
  // The track runs from (40, 200) to (192, 80), bending as the square grows: at i = 19 the integer
  // division gives 361 / 3 = 120. The points are a minute apart, which gives the time labels
  // different times.
  for (int32_t i = 0; i < 20; ++i) {
    track.AppendPoint(At(40 + 8 * i, 200 - (i * i) / 3, t0 + 60 * i, 20.0 + i));
  }
  // Puts the cursor behind the last point, so the whole track is drawn; the fixture's default of 0
  // would show none of it.
  trackCursor = track.trackCount;
  const struct {
    int32_t x, y;
    uint8_t bits;
    uint16_t passes;
    const char16_t* name;
  } marks[] = {{80, 60, 3, 0, u"自宅"}, {170, 120, 1, 2, u"駅"}, {120, 220, 2 | 16, 0, u""}};
  for (const auto& m : marks) {
    // The increment both picks the slot and brings it into the span that Frame() passes on; a slot
    // filled without it would not be drawn.
    Landmark& l = landmarks[static_cast<size_t>(landmarkCount++)];
    TrackPoint p = At(m.x, m.y, 0, 0.0);
    l.latitude = p.latitude;
    l.longitude = p.longitude;
    l.range = 12.0;
    l.visible = 1;
    l.displayBits = m.bits;
    l.passCount = m.passes;
    l.name = m.name;
  }
  // The reference marks move into the frame; the mapping of positions stays the fixture's.
  calibration.ref1.x = 30;
  calibration.ref1.y = 30;
  calibration.ref2.x = 210;
  calibration.ref2.y = 240;
  QtDrawingContextFactory factory;
  auto font = factory.CreateFont(u"MS ゴシック", 8);

  auto qt = factory.Attach(back.View());
  // Selected on the wrapped context before anything is drawn. The wrapper measures through that
  // context, so the noted areas fit this font.
  qt->SelectFont(font);
  std::vector<Rect> areas;
  TextAreaContext dc(*qt, areas);
  MapFrame frame = Frame(dc);
  // The order matters, since each step paints over the one before: background, then map, then
  // track and landmarks.
  ClearBackBuffer(frame);
  DrawMapLayer(frame);
  DrawOverlay(frame);
  dc.Flush();
  CheckGolden(back, areas, "map_mode.png");
}

TEST_F(Frames, GoldenGridFrame) {
  // The UTM grid at 200 % (1 km lines, labelled at the top and left edges) over a banded
  // map, under a stopped track and a landmark: the grid lies between the map and the rest.
  map.Create(400, 400);
  for (int32_t y = 0; y < 400; ++y) {
    for (int32_t x = 0; x < 400; ++x) {
      map.SetPixel(x, y,
                   Rgb(static_cast<uint8_t>(200 + (x / 40) % 2 * 40),
                       static_cast<uint8_t>(220 + (y / 50) % 2 * 30), 200));
    }
  }
  zoom = 200;
  trackTimeLabels = false;
  for (int32_t i = 0; i < 12; ++i) track.AppendPoint(At(10 + 8 * i, 30 + 6 * i, 60 * i));
  trackCursor = track.trackCount;
  Landmark& l = landmarks[static_cast<size_t>(landmarkCount++)];
  const TrackPoint p = At(70, 40, 0, 0.0);
  l.latitude = p.latitude;
  l.longitude = p.longitude;
  l.range = 6.0;
  l.visible = 1;
  l.displayBits = 3;
  l.name = u"峠";
  calibration.ref1.x = calibration.ref2.x = 5000;  // marks off the frame, mapping unchanged
  QtDrawingContextFactory factory;
  auto font = factory.CreateFont(u"MS ゴシック", 8);
  auto qt = factory.Attach(back.View());
  qt->SelectFont(font);
  std::vector<Rect> areas;
  TextAreaContext dc(*qt, areas);
  MapFrame frame = Frame(dc);
  frame.grid = GridKind::Utm;
  ClearBackBuffer(frame);
  DrawMapLayer(frame);
  DrawGridLayer(frame);
  DrawOverlay(frame);
  dc.Flush();
  CheckGolden(back, areas, "grid_utm.png");
}

TEST_F(Frames, LandmarksDrawnOnceBeneathTheTrackAreTheFrameOfTwoPasses) {
  // Overlapping landmarks (each over the one before), a stopped track across them: the
  // overlay's single landmark pass gives the frame of the landmark layer drawn and then drawn
  // again by the track layer.
  NumberedMap(240, 260);
  for (int32_t i = 0; i < 12; ++i) {
    // Neighbours differ in display bits and pass count, so landmarks painted in another order
    // would leave different pixels where they overlap.
    Landmark& l = landmarks[static_cast<size_t>(landmarkCount++)];
    TrackPoint p = At(30 + 14 * i, 40 + 9 * i, 0, 0.0);
    l.latitude = p.latitude;
    l.longitude = p.longitude;
    l.range = 9.0 + i % 3;
    l.visible = 1;
    l.displayBits = static_cast<uint8_t>(i % 2 == 0 ? 3 : 1);
    l.passCount = static_cast<uint16_t>(i % 2);
    l.name = u"目印" + std::u16string(1, static_cast<char16_t>(u'A' + i));
  }
  for (int32_t i = 0; i < 15; ++i) track.AppendPoint(At(20 + 13 * i, 200 - 11 * i, 60 * i, 0.0));
  QtDrawingContextFactory factory;
  auto font = factory.CreateFont(u"MS ゴシック", 8);
  std::vector<uint8_t> frames[2];
  for (int twoPasses = 0; twoPasses < 2; ++twoPasses) {
    // Set again for each pass, so that both frames start from the same track range.
    trackStart = 0;
    trackCursor = track.trackCount;
    auto dc = factory.Attach(back.View());
    dc->SelectFont(font);
    MapFrame frame = Frame(*dc);
    // The map is as large as the frame and covers all of it, so nothing of the first pass remains
    // beneath the second.
    DrawMapLayer(frame);
    if (twoPasses == 1) {
      // The variant with two passes: the landmarks are drawn here and once more within the track
      // layer, and the result has to equal the single DrawOverlay.
      DrawLandmarkLayer(frame);
      DrawTrackLayer(frame);
    } else {
      DrawOverlay(frame);
    }
    dc->Flush();
    // Copies whole rows, filler included, because the next pass draws into the same surface.
    frames[twoPasses].assign(back.bits(), back.bits() + back.stride() * back.height());
  }
  // Compared as a plain truth value, so a mismatch does not print the bytes of both frames.
  EXPECT_TRUE(frames[0] == frames[1]);
}

TEST_F(Frames, AStoppedTrackFromItsKeptLayerIsTheFrameDrawnEachTime) {
  // A track winding over itself among landmarks of every display, drawn frame after frame
  // through a kept layer and without one, while the scene changes and scrolls.
  NumberedMap(600, 500);
  for (int32_t i = 0; i < 16; ++i) {
    Landmark& l = landmarks[static_cast<size_t>(landmarkCount++)];
    TrackPoint p = At(40 + 33 * i, 30 + 27 * i, 0, 0.0);
    l.latitude = p.latitude;
    l.longitude = p.longitude;
    l.range = 6.0 + i % 4 * 5;
    l.visible = i == 7 ? 0 : 1;
    l.displayBits = static_cast<uint8_t>(i % 5 == 0   ? 1 | 2 | 4
                                         : i % 5 == 1 ? 1 | 16
                                         : i % 5 == 2 ? 2 | 8
                                                      : 3);
    l.announced = i % 3 == 0 ? 1 : 0;
    l.lastPass = LocalTime(2004, 3, 23, 9, 10 + i, 0);
    l.passCount = static_cast<uint16_t>(i % 2);
    l.name = u"目印" + std::u16string(1, static_cast<char16_t>(u'A' + i));
  }
  for (int32_t i = 0; i < 400; ++i) {
    const int32_t lap = i % 80 < 40 ? i % 40 : 39 - i % 40;
    track.AppendPoint(At(60 + 11 * lap + i / 40 * 4, 50 + 9 * lap + i % 7 * 3 + i / 40 * 5,
                         LocalTime(2004, 3, 23, 8, 0, 0) + 10 * i, 0.0));
  }
  trackCursor = track.trackCount;

  struct Side {
    DibSurface back;
    Calibration calibration;
    std::unique_ptr<DrawingContext> dc;
    MapRendererCache cache;
  };
  QtDrawingContextFactory factory;
  auto font = factory.CreateFont(u"MS ゴシック", 8);
  KeptOverlay kept(factory);
  kept.SetFont(font);
  Side sides[2];
  for (Side& side : sides) {
    side.back.Create(240, 260);
    side.calibration = calibration;
    side.dc = factory.Attach(side.back.View());
    side.dc->SelectFont(font);
  }
  const auto drawBoth = [&](const char* step, Point at) {
    scroll = at;
    for (int k = 0; k < 2; ++k) {
      Side& side = sides[k];
      MapFrame frame = Frame(*side.dc, side.back, side.calibration);
      frame.cache = &side.cache;
      frame.keptOverlay = k == 1 ? &kept : nullptr;
      DrawMapLayer(frame);
      DrawOverlay(frame);
      side.dc->Flush();
    }
    const size_t bytes = static_cast<size_t>(sides[0].back.stride()) * 260;
    EXPECT_EQ(std::memcmp(sides[0].back.bits(), sides[1].back.bits(), bytes), 0)
        << step << " at " << at.x << "," << at.y;
    EXPECT_TRUE(sides[0].calibration == sides[1].calibration) << step;
  };

  const struct {
    const char* name;
    std::function<void()> change;
    bool layered;  // whether the last frames after the change copy the steps from a layer
    bool landmarksLayered = true;  // and the landmarks from theirs
    bool patched = false;          // and the steps' layer was drawn again only where it changed
  } steps[] = {
      {"first frames", [] {}, true},
      {"date label", [&] { dateTimeLabel = true; }, true, true, true},
      {"no time labels", [&] { trackTimeLabels = false; }, true},
      {"time labels", [&] { trackTimeLabels = true; }, true},
      {"a landmark moved", [&] { landmarks[3].latitude -= 20.0; }, true},
      {"a landmark renamed", [&] { landmarks[4].name = u"長い名前の目印"; }, true},
      {"a landmark announced", [&] { landmarks[2].announced = 1; }, true},
      // A point amid the winding track: only its two steps change, beneath and over the
      // laps that cross them; the steps after it are the same.
      {"a point moved", [&] { track.points[200].longitude += 30.0; }, true, true, true},
      {"time labels off, first since the move", [&] { trackTimeLabels = false; }, true, true, true},
      {"the point moved back", [&] { track.points[200].longitude -= 30.0; }, true, true, true},
      {"time labels on, first since it came back", [&] { trackTimeLabels = true; }, true, true,
       true},
      {"a labelled point moved", [&] { track.points[198].latitude += 40.0; }, true, true, true},
      {"date label off, first since that move", [&] { dateTimeLabel = false; }, true, true, true},
      {"date label on again", [&] { dateTimeLabel = true; }, true},  // the kept layer
      {"a labelled point's time", [&] { track.points[204].time += 3600; }, true, true, true},
      {"fewer points", [&] { trackCursor = 250; }, true},
      {"the last point cut", [&] { trackCursor = 249; }, true, true, true},
      {"three more cut", [&] { trackCursor = 246; }, true, true, true},
      {"the cut undone", [&] { trackCursor = 249; }, true},
      {"points added", [&] { trackCursor = 260; }, true, true, true},
      // 258 is labelled but for the date label of the last point; then its label is drawn
      // beneath the step after it.
      {"a labelled point last", [&] { trackCursor = 259; }, true, true, true},
      {"a step over its label", [&] { trackCursor = 261; }, true, true, true},
      {"every point cut", [&] { trackCursor = 0; }, false},  // nothing to draw: an empty layer
      {"the points back", [&] { trackCursor = 250; }, true, true, true},
      {"a straight run at the end, apart",
       [&] {
         for (int32_t i = 240; i < 250; ++i) {
           track.points[static_cast<size_t>(i)] =
               At(100 + 40 * (i - 240), 480, LocalTime(2004, 3, 23, 8, 0, 0) + 10 * i, 0.0);
         }
       },
       true},
      {"its last step cut", [&] { trackCursor = 249; }, true, true, true},
      {"its last label cut", [&] { trackCursor = 246; }, true, true, true},
      {"all of it back", [&] { trackCursor = 250; }, true},
      // Points amid the run moved across it, in view: their steps and the next ones change,
      // and the steps after them are kept.
      {"a labelled point amid it moved", [&] { track.points[240].latitude += 15.0; }, true, true,
       true},
      {"a point after it moved", [&] { track.points[242].latitude -= 12.0; }, true, true, true},
      {"both moved on, a point between them the same",
       [&] {
         track.points[240].latitude -= 25.0;
         track.points[242].latitude += 20.0;
       },
       true, true, true},
      {"its last point moved", [&] { track.points[249].latitude -= 25.0; }, true, true, true},
      // The first switch of each display after the track changed: from the last layer of
      // that display, patched where the track changed, or from the last layer, patched where
      // the display changes it. The run's labels lie beneath its steps after them, and the
      // winding track's beneath the laps after them.
      {"time labels off", [&] { trackTimeLabels = false; }, true},
      {"a cut with them off", [&] { trackCursor = 247; }, true, true, true},
      {"time labels on, first since the cut", [&] { trackTimeLabels = true; }, true, true, true},
      {"date label off: its point's label shows", [&] { dateTimeLabel = false; }, true, true, true},
      {"a step over that label", [&] { trackCursor = 248; }, true, true, true},
      {"date label on, first since the step", [&] { dateTimeLabel = true; }, true, true, true},
      // No layer without them is kept by now, and they reach most of the winding steps:
      // drawn whole.
      {"time labels off, first since the step", [&] { trackTimeLabels = false; }, true},
      {"time labels on again", [&] { trackTimeLabels = true; }, true},
      // Rows of long steps, a label in each: a time label switch draws again only the steps
      // that reach the labels.
      {"rows of long steps alone",
       [&] {
         for (int32_t i = 226; i < 250; ++i) {
           track.points[static_cast<size_t>(i)] =
               At(60 + 80 * ((i - 226) % 6), 300 + 40 * ((i - 226) / 6),
                  LocalTime(2004, 3, 23, 8, 0, 0) + 10 * i, 0.0);
         }
         trackStart = 226;
       },
       true},
      {"their time labels off", [&] { trackTimeLabels = false; }, true, true, true},
      {"their time labels on", [&] { trackTimeLabels = true; }, true},
      {"their last label's point last, date label off",
       [&] {
         trackCursor = 247;
         dateTimeLabel = false;
       },
       true, true, true},
      {"their date label on", [&] { dateTimeLabel = true; }, true, true, true},
      {"their whole length back", [&] { trackCursor = 250; }, true, true, true},
      {"every step again", [&] { trackStart = 0; }, true},
      {"a later start", [&] { trackStart = 120; }, true},
      {"a point without a position", [&] { track.points[130].latitude = std::nan(""); }, true, true,
       true},
      {"another calibration",
       [&] {
         for (Side& side : sides) side.calibration.ref2.x += 100, side.calibration.Recompute();
       },
       true},
      {"flags of every grey",
       [&] {
         // Every grey a layer could be told apart by is drawn: it is drawn all the same.
         for (int32_t i = 0; i < 8 * 16; ++i) {
           const auto grey = static_cast<uint8_t>(2 * i + 1), other = static_cast<uint8_t>(2 * i);
           flag.SetPixel(i % 8, i / 8, Rgb(grey, grey, grey));
           flagPassed.SetPixel(i % 8, i / 8, Rgb(other, other, other));
         }
       },
       true},
      {"flags as they were",
       [&] {
         flag = LoadPictureResource(picture::kFlag);
         flagPassed = LoadPictureResource(picture::kFlagPassed);
       },
       true},
      {"a point far off the map", [&] { track.points[140].latitude = 1e9; }, false},
      {"the far point back", [&] { track.points[140].latitude = track.points[141].latitude; }, true,
       true, true},
      {"an invalid calibration",
       [&] {
         for (Side& side : sides)
           side.calibration.ref2 = side.calibration.ref1, side.calibration.Recompute();
       },
       false, false},  // nothing converts: the layers are empty
  };
  const Point scrolls[] = {{0, 0}, {0, 0}, {37, 11}, {180, 140}, {3, 250}, {360, 240}, {0, 0}};
  for (const auto& step : steps) {
    const int patches = kept.patches();
    step.change();
    for (Point at : scrolls) drawBoth(step.name, at);
    EXPECT_EQ(kept.patches() > patches, step.patched) << step.name;
    EXPECT_EQ(kept.stepBytes() > 0, step.layered) << step.name;
    EXPECT_EQ(kept.landmarkBytes() > 0, step.landmarksLayered) << step.name;
  }
  // Both parts changed frame after frame, then still again.
  for (Side& side : sides) side.calibration = calibration;
  for (int32_t i = 0; i < 6; ++i) {
    trackTimeLabels = i % 2 == 0;
    landmarks[5].name = i % 2 == 0 ? u"目印" : u"目印F";
    trackCursor = track.trackCount - i % 3;
    drawBoth("changed every frame", Point{7 * i, 3 * i});
  }
  for (Point at : scrolls) drawBoth("still after changes", at);
  EXPECT_GT(kept.stepBytes(), 0u);
  EXPECT_GT(kept.landmarkBytes(), 0u);
}

TEST_F(Frames, GoldenStatusModeFrame) {
  const std::string log =
      "$GPGGA,123519,3540.1234,N,13945.5000,E,1,08,0.9,545.4,M,46.9,M,,*4C\r\n"
      "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n"
      "$GPGSV,2,1,08,04,75,045,42,05,40,120,35,09,20,200,12,12,05,300,00*78\r\n"
      "$GPGSV,2,2,08,24,60,270,48,25,10,010,28,29,30,150,55,31,85,330,20*74\r\n"
      "$GPRMC,123519.00,A,3540.1234,N,13945.5000,E,10.5,30.0,230304,,*36\r\n";
  MemoryByteSource source(log);
  receiver.FillText(source);
  for (int i = 0; i < 5; ++i) receiver.DecodeNextSentence();
  ASSERT_EQ(receiver.satsInView.load(), 8);
  QtDrawingContextFactory factory;
  auto font = factory.CreateFont(u"MS ゴシック", 8);
  auto qt = factory.Attach(back.View());
  qt->SelectFont(font);
  std::vector<Rect> areas;
  TextAreaContext dc(*qt, areas);
  qt->FillRect(Rect{0, 0, 241, 261}, Rgb(255, 255, 255));
  bool painted = true;
  bool blink = false;
  StatusPanelView view{dc,    Extent{240, 260}, &receiver,    2,    17, painted,
                       blink, satellite,        satelliteDim, clock};
  DrawStatusPanels(view);
  dc.Flush();
  CheckGolden(back, areas, "status_mode.png");
}

}  // namespace
