// The Qt drawing calls keep the device's conventions pixel for pixel: lines without their end
// pixel, rectangles and ellipses with exclusive right and bottom, drawing straight into the
// surface memory.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/QtDrawingContext.h"

namespace {

// Provides the application object that Qt's font handling needs. It makes one only if none exists,
// and deletes only the one it made.
class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance() == nullptr) {
      // QGuiApplication keeps referring to argc and argv for its whole life, so they are static
      // and not locals of SetUp.
      static int argc = 1;
      static char name[] = "test_platform";
      static char* argv[] = {name, nullptr};
      app_ = new QGuiApplication(argc, argv);
    }
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QGuiApplication* app_ = nullptr;
};
// Registered while statics are initialised, before the tests run. GoogleTest takes ownership of
// the environment and deletes it, so nothing here may do so.
const auto* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// White 24-bit memory with the surfaces' row padding.
struct Memory {
  // Rounds a row up to a multiple of four bytes. For a width of 5: 120 + 31 = 151 bits, shifted to
  // 18 bytes, masked to 16, of which the pixels take 15.
  Memory(int32_t w, int32_t h) : width(w), height(h), stride(((w * 24 + 31) >> 3) & ~3) {
    bytes.assign(static_cast<size_t>(stride) * h, 0xff);
  }
  // The view points into `bytes`, so this object must outlive a context made from it, and `bytes`
  // must not be resized meanwhile.
  PixelView View() { return PixelView{bytes.data(), width, height, stride}; }
  Colour At(int32_t x, int32_t y) const {
    // Pixels are stored blue, green, red, and row 0 comes first in memory. There is no range
    // check; callers stay within width and height.
    const uint8_t* p = bytes.data() + static_cast<size_t>(y) * stride + 3 * x;
    return Rgb(p[2], p[1], p[0]);
  }
  // The pixels of one colour as a picture of '#' (colour) and '.' (anything else).
  std::vector<std::string> Art(Colour colour) const {
    // Only an exact match gives '#', so a blended edge pixel shows up as '.' and fails the
    // comparison.
    std::vector<std::string> rows;
    for (int32_t y = 0; y < height; ++y) {
      std::string row;
      for (int32_t x = 0; x < width; ++x) row += At(x, y) == colour ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  int32_t width, height, stride;
  std::vector<uint8_t> bytes;
};

constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kWhite = Rgb(255, 255, 255);

// The first line leaves (5, 1) unpainted but moves the position there, and the second line starts
// by painting it. Joined lines therefore have no gap, and only the last end point, (5, 3), stays
// white.
TEST(QtDrawingContext, LinesLeaveTheirEndPixelOutAndKeepThePosition) {
  Memory memory(8, 4);
  QtDrawingContext dc(memory.View());
  dc.SelectPen(Pen{1, kRed});
  dc.MoveTo(1, 1);
  dc.LineTo(5, 1);  // 1..4
  dc.LineTo(5, 3);  // from the kept position (5, 1): 5,1 and 5,2
  dc.Flush();
  EXPECT_EQ(memory.Art(kRed), (std::vector<std::string>{
                                  "........",
                                  ".#####..",
                                  ".....#..",
                                  "........",
                              }));
}

// The start pixel is painted and the end pixel is not, whichever way the line runs, so swapping
// the ends changes the picture. From (0, 1) to (5, 3) the columns 0 to 4 fall on rows 1, 1, 2, 2,
// 3; the way back paints columns 5 to 1 on rows 3, 3, 2, 2, 1.
TEST(QtDrawingContext, ThinLinesStartAtTheirFirstPointInEveryDirection) {
  struct Case {
    const char* name;
    Point from, to;
    std::vector<std::string> art;
  };
  // The last case spans 4,000,000,000 columns, more than a signed 32-bit difference can hold, so
  // clipping has to calculate in a wider type. Neither end is visible, hence a full row.
  const Case cases[] = {
      {"leftwards", {5, 1}, {1, 1}, {"......", "..####", "......", "......", "......", "......"}},
      {"upwards", {1, 5}, {1, 1}, {"......", "......", ".#....", ".#....", ".#....", ".#...."}},
      {"down to the left",
       {5, 1},
       {1, 5},
       {"......", ".....#", "....#.", "...#..", "..#...", "......"}},
      {"up to the right",
       {1, 5},
       {5, 1},
       {"......", "......", "....#.", "...#..", "..#...", ".#...."}},
      {"up to the left",
       {5, 5},
       {1, 1},
       {"......", "......", "..#...", "...#..", "....#.", ".....#"}},
      {"shallow, rightwards",
       {0, 1},
       {5, 3},
       {"......", "##....", "..##..", "....#.", "......", "......"}},
      {"shallow, leftwards",
       {5, 3},
       {0, 1},
       {"......", ".#....", "..##..", "....##", "......", "......"}},
      {"steep, downwards",
       {1, 0},
       {3, 5},
       {".#....", ".#....", "..#...", "..#...", "...#..", "......"}},
      {"far off, crossing",
       {-2000000000, 2},
       {2000000000, 2},
       {"......", "......", "######", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Memory memory(6, 6);
    QtDrawingContext dc(memory.View());
    dc.SelectPen(Pen{1, kRed});
    dc.MoveTo(c.from.x, c.from.y);
    dc.LineTo(c.to.x, c.to.y);
    dc.Flush();
    EXPECT_EQ(memory.Art(kRed), c.art);
  }
}

TEST(QtDrawingContext, RectanglesAndEllipsesEndBeforeRightAndBottom) {
  Memory memory(12, 8);
  QtDrawingContext dc(memory.View());
  dc.SelectPen(Pen{1, kRed});
  dc.SelectBrush(Brush::Hollow());
  // Left 1 and right 5 give columns 1 to 4; top 1 and bottom 4 give rows 1 to 3. The hollow brush
  // leaves the inside white, so row 2 shows only the two sides.
  dc.Rectangle(Rect{1, 1, 5, 4});
  dc.SelectBrush(Brush::Solid(Rgb(0, 0, 255)));
  dc.Ellipse(Rect{6, 1, 11, 6});
  dc.Flush();
  std::vector<std::string> art = memory.Art(kRed);
  EXPECT_EQ(art[1].substr(0, 6), ".####.");
  EXPECT_EQ(art[2].substr(0, 6), ".#..#.");
  EXPECT_EQ(art[3].substr(0, 6), ".####.");
  EXPECT_EQ(art[4].substr(0, 6), "......");
  // The ellipse covers columns 6..10 and rows 1..5, filled inside.
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      bool inside = x >= 6 && x <= 10 && y >= 1 && y <= 5;
      // Columns below 6 are left out of this check because the rectangle has put red pixels there.
      if (!inside && x >= 6) {
        EXPECT_NE(memory.At(x, y), kRed) << x << "," << y;
      }
    }
  }
  // The box is 5 by 5 with its centre at (8, 3). The outline must touch the middle of each side,
  // which shows that the ellipse fills the box and is not a pixel short.
  EXPECT_EQ(memory.At(8, 1), kRed);
  EXPECT_EQ(memory.At(8, 5), kRed);
  EXPECT_EQ(memory.At(6, 3), kRed);
  EXPECT_EQ(memory.At(10, 3), kRed);
  EXPECT_EQ(memory.At(8, 3), Rgb(0, 0, 255));
}

TEST(QtDrawingContext, FillCoversExactlyTheRectangleInTheOddStrideMemory) {
  Memory memory(5, 3);  // 16-byte rows: one filler byte after the pixels
  ASSERT_EQ(memory.stride, 16);
  // Row 0 keeps its pixels in bytes 0 to 14, so byte 15 is filler. A marker there reveals any
  // drawing that runs past the last column.
  memory.bytes[15] = 0x5a;
  QtDrawingContext dc(memory.View());
  // A column 5 in row 0 would begin at byte 15, so a fill that was not clipped to the width would
  // overwrite the marker.
  dc.FillRect(Rect{0, 0, 6, 4}, Rgb(1, 2, 3));  // beyond the memory: clipped
  dc.FillRect(Rect{1, 1, 3, 2}, kRed);
  dc.Flush();
  EXPECT_EQ(memory.At(0, 0), Rgb(1, 2, 3));
  EXPECT_EQ(memory.At(4, 2), Rgb(1, 2, 3));
  EXPECT_EQ(memory.Art(kRed), (std::vector<std::string>{".....", ".##..", "....."}));
  EXPECT_EQ(memory.bytes[15], 0x5a);
}

TEST(QtDrawingContext, OpaqueTextFillsItsExtentWhiteTransparentTextDoesNot) {
  QtDrawingContextFactory factory;
  auto font = factory.CreateFont(u"MS ゴシック", 8);
  Memory memory(80, 20);
  // Grey differs from both the text colour and the white background, so untouched pixels can be
  // told from painted ones.
  std::fill(memory.bytes.begin(), memory.bytes.end(), 0x40);
  auto dc = factory.Attach(memory.View());
  dc->SelectFont(font);
  Extent extent = dc->TextExtent(u"W");
  EXPECT_GT(extent.height, 8);
  EXPECT_LT(extent.height, 16);
  EXPECT_GT(extent.width, 2);
  // Two equal letters are exactly twice as wide as one: no kerning or rounding may creep into the
  // extent.
  EXPECT_EQ(dc->TextExtent(u"WW").width, 2 * extent.width);

  dc->SetTextColour(kRed);
  dc->SetBackground(Background::Opaque);
  dc->TextOut(0, 0, u"軌跡");
  dc->SetBackground(Background::Transparent);
  dc->TextOut(40, 0, u"軌跡");
  dc->Flush();
  // The extent has to stay below 40 columns, or the opaque text would reach into the half where
  // the transparent text is counted.
  Extent text = dc->TextExtent(u"軌跡");
  int red = 0, white = 0, redRight = 0, whiteRight = 0;
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 80; ++x) {
      Colour c = memory.At(x, y);
      bool left = x < 40;
      if (c == kRed) ++(left ? red : redRight);
      if (c == kWhite) ++(left ? white : whiteRight);
      // On the opaque side, nothing outside the measured extent may change, so the background box
      // must be no larger than TextExtent says.
      if (left && (x >= text.width || y >= text.height)) {
        EXPECT_EQ(c, Rgb(0x40, 0x40, 0x40)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(red, 10);
  // Each pixel of the extent is either glyph or background. A blended pixel would be counted as
  // neither and leave the sum short of the area.
  EXPECT_EQ(red + white, text.width * text.height);
  EXPECT_EQ(redRight, red);  // the same glyphs, aliased: only red or untouched pixels
  EXPECT_EQ(whiteRight, 0);
}

TEST(QtDrawingContext, TransparentImageLeavesTheKeyColourOut) {
  std::vector<uint8_t> picture(4 * 2, 0);  // 1 x 2 pixels, stride 4: red over black
  // Byte 2 is the red part of the upper pixel. The lower pixel starts at byte 4, after one filler
  // byte, and stays black, which is the key colour.
  picture[2] = 255;
  Memory memory(4, 4);
  QtDrawingContext dc(memory.View());
  dc.TransparentImage(1, 1, 1, 2, ImageView{picture.data(), 1, 2, 4}, Rgb(0, 0, 0));
  dc.Flush();
  EXPECT_EQ(memory.At(1, 1), kRed);
  // The lower pixel equals the key, so the white beneath it remains.
  EXPECT_EQ(memory.At(1, 2), kWhite);
}

TEST(QtDrawingContext, PicturesAndOutlinesAreClippedToTheMemory) {
  std::vector<uint8_t> picture(12 * 3, 0);  // 3 x 3 pixels, stride 12, all red
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) picture[static_cast<size_t>(i) * 12 + 3 * j + 2] = 255;
  }
  Memory memory(4, 3);
  QtDrawingContext dc(memory.View());
  const ImageView view{picture.data(), 3, 3, 12};
  // Picture pixel (2, 2) lands on (0, 0); the other eight fall at negative coordinates. Clipping
  // must move the starting point in the picture too, not only shorten the copy.
  dc.TransparentImage(-2, -2, 3, 3, view, Rgb(0, 0, 0));  // only its corner shows
  // Here only picture pixel (0, 0) lands inside, at column 3 of row 2.
  dc.TransparentImage(3, 2, 3, 3, view, Rgb(0, 0, 0));    // beyond right and bottom
  dc.SelectPen(Pen{1, Rgb(0, 0, 255)});
  dc.SelectBrush(Brush::Hollow());
  // The outline would run at -5 and at 49. Clipping the rectangle to the memory before drawing
  // would wrongly put blue along the borders.
  dc.Rectangle(Rect{-5, -5, 50, 50});  // every edge outside
  dc.Flush();
  EXPECT_EQ(memory.Art(kRed), (std::vector<std::string>{"#...", "....", "...#"}));
  EXPECT_EQ(memory.Art(Rgb(0, 0, 255)), (std::vector<std::string>{"....", "....", "...."}));
}

// Shapes large enough that Qt's raster engine would share their fill out to its thread pool
// if handed them whole.
struct LargeShape {
  const char* name;
  int width;  // of the pen
  bool filled;
  std::function<void(DrawingContext&)> draw;
  // Must describe the same shape as `draw`, because the two results are compared byte for byte.
  std::function<void(QPainter&)> reference;  // the same on a plain painter
};

// Built once, on first use, and shared by both tests below. The line entries all have wide pens
// and the same end points on both sides; a thin line would differ from the painter's, since the
// context leaves its end pixel out.
const std::vector<LargeShape>& LargeShapes() {
  static const std::vector<LargeShape> shapes = {
      {"wide line downwards", 3, false,
       [](DrawingContext& dc) { dc.MoveTo(20, 5), dc.LineTo(300, 690); },
       [](QPainter& p) { p.drawLine(20, 5, 300, 690); }},
      {"wide line upwards and leftwards", 5, false,
       [](DrawingContext& dc) { dc.MoveTo(390, 650), dc.LineTo(10, 40); },
       [](QPainter& p) { p.drawLine(390, 650, 10, 40); }},
      {"wide line past the top and bottom", 2, false,
       [](DrawingContext& dc) { dc.MoveTo(200, -300), dc.LineTo(210, 1000); },
       [](QPainter& p) { p.drawLine(200, -300, 210, 1000); }},
      {"wide outline of a filled ellipse", 3, true,
       [](DrawingContext& dc) {
         // Rect holds edges with right and bottom exclusive, while QRect takes a width and a
         // height to which the painter's outline adds one pixel. So 390 - 10 - 1 = 379 and 690 -
         // 10 - 1 = 679 in the reference; the other shapes are converted the same way.
         dc.Ellipse(Rect{10, 10, 390, 690});
       },
       [](QPainter& p) { p.drawEllipse(QRect(10, 10, 379, 679)); }},
      {"wide outline of a filled rectangle", 4, true,
       [](DrawingContext& dc) {
         dc.Rectangle(Rect{15, 20, 380, 680});
       },
       [](QPainter& p) { p.drawRect(QRect(15, 20, 364, 659)); }},
      {"thin outline of a filled ellipse", 1, true,
       [](DrawingContext& dc) {
         dc.Ellipse(Rect{0, 0, 400, 700});
       },
       [](QPainter& p) { p.drawEllipse(QRect(0, 0, 399, 699)); }},
      {"thin outline of a filled rectangle", 1, true,
       [](DrawingContext& dc) {
         dc.Rectangle(Rect{1, 2, 399, 698});
       },
       [](QPainter& p) { p.drawRect(QRect(1, 2, 397, 695)); }},
  };
  return shapes;
}

// Draws one shape on fresh white memory and returns it by value. Flush comes before the return, so
// the pixels are complete when the caller looks at them.
Memory DrawnLarge(const LargeShape& shape) {
  Memory memory(400, 700);
  QtDrawingContext dc(memory.View());
  dc.SelectPen(Pen{shape.width, kRed});
  dc.SelectBrush(shape.filled ? Brush::Solid(Rgb(0, 0, 255)) : Brush::Hollow());
  shape.draw(dc);
  dc.Flush();
  return memory;
}

// Linux lists one entry per live thread in this folder, so the count includes threads started by
// libraries.
size_t ThreadsOfThisProcess() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/task")) {
    ++n;
  }
  return n;
}

// A frame is drawn on the calling thread alone: pool threads would outlive it and race with
// the program's exit.
TEST(QtDrawingContext, LargeShapesAreDrawnOnThisThread) {
  // Threads that are already running count towards the baseline, so only those started by drawing
  // make a difference.
  const size_t threadsBefore = ThreadsOfThisProcess();
  for (const LargeShape& shape : LargeShapes()) {
    DrawnLarge(shape);
    EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore) << shape.name;
  }
}

TEST(QtDrawingContext, LargeShapesKeepThePaintersOwnPixels) {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer cannot see the locking inside a library built without it, and would report
  // races that are not there.
  GTEST_SKIP() << "the plain painter of the reference fills on Qt's uninstrumented thread pool";
#endif
  for (const LargeShape& shape : LargeShapes()) {
    SCOPED_TRACE(shape.name);
    const Memory drawn = DrawnLarge(shape);
    Memory expected(400, 700);
    // The image wraps `expected.bytes` without copying, so the painter writes straight into them.
    // The format has the same blue, green, red order as the context's memory.
    QImage image(expected.bytes.data(), 400, 700, expected.stride, QImage::Format_BGR888);
    QPainter painter(&image);
    // Pen width, caps and joins all affect the pixels, so the reference needs the same ones as the
    // context: flat and mitred for thin pens, round for wide ones.
    painter.setPen(shape.width <= 1
                       ? QPen(Qt::red, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin)
                       : QPen(Qt::red, shape.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(shape.filled ? QBrush(Qt::blue) : QBrush(Qt::NoBrush));
    shape.reference(painter);
    // Ends the painting before the bytes are compared.
    painter.end();
    EXPECT_TRUE(drawn.bytes == expected.bytes);
    // White has no zero byte, while red and blue have two each, so this asks for more than 500
    // coloured pixels. Without it, two blank pictures would pass as equal.
    EXPECT_GT(std::count(drawn.bytes.begin(), drawn.bytes.end(), 0), 1000);  // drew something
  }
}

TEST(QtDrawingContext, EmptyMemoryDrawsNothing) {
  // There is no memory behind this view. The calls must simply return, and the test passes if none
  // of them crashes.
  QtDrawingContext dc(PixelView{});
  dc.MoveTo(0, 0);
  dc.LineTo(5, 5);
  dc.FillRect(Rect{0, 0, 4, 4}, kRed);
  dc.TextOut(0, 0, u"x");
  dc.Flush();
  SUCCEED();
}

}  // namespace
