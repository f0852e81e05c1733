// The Qt drawing calls keep texts, small shapes and pictures as the pixels they set and copy
// them after: every copy must be the pixels the painter itself would have drawn there, over
// any background, at every place (the memory's edges included), and the kept stamps must
// follow the font and colours and stay within their bounds.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/QtDrawingContext.h"
#include "platform/StampCapture.h"

namespace {

void EnsureGui() {
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives for the rest of the run
  }
}

// 24-bit memory with the surfaces' row padding, filled with noise so that every pixel a
// drawing sets or leaves can be told apart.
struct Noise {
  Noise(int32_t w, int32_t h, uint32_t seed)
      : width(w), height(h), stride(((w * 24 + 31) >> 3) & ~3) {
    bytes.resize(static_cast<size_t>(stride) * h);
    std::mt19937 random(seed);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  }
  PixelView View() { return PixelView{bytes.data(), width, height, stride}; }
  int32_t width, height, stride;
  std::vector<uint8_t> bytes;
};

// Pixels in which two memories differ.
int Differences(const Noise& a, const Noise& b) {
  int n = 0;
  for (int32_t y = 0; y < a.height; ++y) {
    for (int32_t x = 0; x < a.width * 3; x += 3) {
      const size_t i = static_cast<size_t>(y) * a.stride + x;
      n += a.bytes[i] != b.bytes[i] || a.bytes[i + 1] != b.bytes[i + 1] ||
           a.bytes[i + 2] != b.bytes[i + 2];
    }
  }
  return n;
}

constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kBlue = Rgb(0, 0, 255);

// Places inside, across every edge and corner, and beyond the 120 x 60 memory.
const Point kPlaces[] = {{10, 20}, {57, 31}, {-3, 25},  {110, 22}, {40, -6},
                         {40, 55}, {-9, -7}, {115, 57}, {-200, 5}, {30, 400}};

class Stamps : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGui();
    font = factory.CreateFont(u"MS ゴシック", 8);
  }
  QtDrawingContextFactory factory;
  std::shared_ptr<const Font> font;
};

TEST_F(Stamps, OutlinedTextIsTheFiveDrawsAtEveryPlace) {
  // The last is wider than any screen: drawn each time, not kept.
  const std::u16string texts[] = {u"自宅", u"目印A 07:05",           u"駅", u"gjpqy|", u"①②",
                                  u"W",    std::u16string(700, u'W')};
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(QString::fromStdU16String(text).left(12).toStdString());
    Noise kept(120, 60, 1), drawn(120, 60, 1);
    QtDrawingContext keptDc(kept.View()), drawnDc(drawn.View());
    for (QtDrawingContext* dc : {&keptDc, &drawnDc}) {
      dc->SelectFont(font);
      dc->SetTextColour(kRed);
    }
    // Twice over: the first draw keeps the stamp, the second copies it.
    for (int pass = 0; pass < 2; ++pass) {
      for (const Point p : kPlaces) {
        keptDc.OutlinedTextOut(p.x, p.y, text, kWhite);
        drawnDc.DrawingContext::OutlinedTextOut(p.x, p.y, text, kWhite);
      }
    }
    keptDc.Flush();
    drawnDc.Flush();
    EXPECT_EQ(Differences(kept, drawn), 0);
    EXPECT_EQ(keptDc.SetTextColour(0), kRed);  // the text colour is the same afterwards
  }
}

// Each row changes what is kept: the colours, the background mode or the font.
TEST_F(Stamps, TextsFollowTheirColoursBackgroundAndFont) {
  auto large = factory.CreateFont(u"MS ゴシック", 12);
  struct Step {
    const char* name;
    Colour text;
    Colour outline;
    Background background;
    bool largeFont;
  };
  const Step steps[] = {
      {"red on white", kRed, kWhite, Background::Transparent, false},
      {"blue on yellow", kBlue, Rgb(255, 255, 0), Background::Transparent, false},
      {"opaque", kRed, kWhite, Background::Opaque, false},
      {"larger font", kRed, kWhite, Background::Transparent, true},
      {"back to the first font", kRed, kWhite, Background::Transparent, false},
  };
  Noise kept(120, 60, 2), drawn(120, 60, 2);
  Noise keptPlain(120, 60, 3), drawnPlain(120, 60, 3);
  QtDrawingContext keptDc(kept.View()), drawnDc(drawn.View()), plainDc(keptPlain.View());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (QtDrawingContext* dc : {&keptDc, &drawnDc, &plainDc}) {
      dc->SelectFont(step.largeFont ? large : font);
      dc->SetTextColour(step.text);
      dc->SetBackground(step.background);
    }
    for (const Point p : kPlaces) {
      keptDc.OutlinedTextOut(p.x, p.y, u"自宅", step.outline);
      drawnDc.DrawingContext::OutlinedTextOut(p.x, p.y, u"自宅", step.outline);
      plainDc.TextOut(p.x, p.y, u"03:35 ");
    }
    keptDc.Flush();
    drawnDc.Flush();
    plainDc.Flush();
    EXPECT_EQ(Differences(kept, drawn), 0);
    // The plain texts drawn by a painter of its own, as the context drew them before it kept
    // anything.
    QImage image(drawnPlain.bytes.data(), drawnPlain.width, drawnPlain.height, drawnPlain.stride,
                 QImage::Format_BGR888);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(static_cast<const QtFont&>(step.largeFont ? *large : *font).font);
    painter.setPen(QColor(RedOf(step.text), GreenOf(step.text), BlueOf(step.text)));
    const QFontMetrics metrics(painter.font());
    const QString label = QStringLiteral("03:35 ");
    for (const Point p : kPlaces) {
      if (step.background == Background::Opaque) {
        painter.fillRect(p.x, p.y, metrics.horizontalAdvance(label), metrics.height(), Qt::white);
      }
      painter.drawStaticText(QPoint(p.x, p.y), QStaticText(label));
    }
    painter.end();
    EXPECT_EQ(Differences(keptPlain, drawnPlain), 0);
  }
}

TEST_F(Stamps, SmallShapesAreThePaintersOwnPixels) {
  struct Shape {
    const char* name;
    Pen pen;
    Brush brush;
    bool line;
    Rect rect;  // ellipse: its box; line: from (left, top) to (right, bottom)
  };
  const Shape shapes[] = {
      {"track point mark", {2, kBlue}, Brush::Solid(kWhite), false, {0, 0, 5, 5}},
      {"thin filled ellipse", {1, kRed}, Brush::Solid(kBlue), false, {0, 0, 9, 6}},
      {"hollow wide ellipse", {3, kRed}, Brush::Hollow(), false, {0, 0, 21, 13}},
      {"one pixel ellipse", {2, kRed}, Brush::Solid(kWhite), false, {0, 0, 1, 1}},
      {"largest kept ellipse", {2, kBlue}, Brush::Solid(kWhite), false, {0, 0, 64, 64}},
      {"ellipse drawn each time", {2, kBlue}, Brush::Solid(kWhite), false, {0, 0, 65, 30}},
      {"track step right and down", {2, kBlue}, Brush::Hollow(), true, {0, 0, 15, 8}},
      {"track step left and up", {2, kBlue}, Brush::Hollow(), true, {0, 0, -13, -21}},
      {"steep wide step", {5, kRed}, Brush::Hollow(), true, {0, 0, 3, 40}},
      {"longest kept step", {2, kBlue}, Brush::Hollow(), true, {0, 0, -64, 64}},
      {"step drawn each time", {2, kBlue}, Brush::Hollow(), true, {0, 0, 65, -3}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    Noise kept(120, 60, 3), drawn(120, 60, 3);
    {
      QtDrawingContext dc(kept.View());
      dc.SelectPen(shape.pen);
      dc.SelectBrush(shape.brush);
      for (int pass = 0; pass < 2; ++pass) {
        for (const Point p : kPlaces) {
          const Rect& r = shape.rect;
          if (shape.line) {
            dc.MoveTo(p.x + r.left, p.y + r.top);
            dc.LineTo(p.x + r.right, p.y + r.bottom);
          } else {
            dc.Ellipse(Rect{p.x + r.left, p.y + r.top, p.x + r.right, p.y + r.bottom});
          }
        }
      }
      dc.Flush();
    }
    QImage image(drawn.bytes.data(), drawn.width, drawn.height, drawn.stride,
                 QImage::Format_BGR888);
    QPainter painter(&image);
    const QColor pen(RedOf(shape.pen.colour), GreenOf(shape.pen.colour), BlueOf(shape.pen.colour));
    painter.setPen(shape.pen.width <= 1
                       ? QPen(pen, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin)
                       : QPen(pen, shape.pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(shape.brush.hollow
                         ? QBrush(Qt::NoBrush)
                         : QBrush(QColor(RedOf(shape.brush.colour), GreenOf(shape.brush.colour),
                                         BlueOf(shape.brush.colour))));
    for (const Point p : kPlaces) {
      const Rect& r = shape.rect;
      if (shape.line) {
        painter.drawLine(p.x + r.left, p.y + r.top, p.x + r.right, p.y + r.bottom);
      } else {
        painter.drawEllipse(
            QRect(p.x + r.left, p.y + r.top, r.right - r.left - 1, r.bottom - r.top - 1));
      }
    }
    painter.end();
    EXPECT_EQ(Differences(kept, drawn), 0);
  }
}

// A step with its mark kept as one stamp: the painter's line, then its ellipse over it.
TEST_F(Stamps, MarkedStepsAreThePaintersLineThenEllipse) {
  struct Step {
    const char* name;
    Pen pen;
    Brush brush;
    Point step;
    Rect mark;  // relative to the step's end
  };
  const Step steps[] = {
      {"track step right and down", {2, kBlue}, Brush::Solid(kWhite), {15, 8}, {-2, -2, 3, 3}},
      {"track step left and up", {2, kBlue}, Brush::Solid(kWhite), {-13, -21}, {-2, -2, 3, 3}},
      {"step of one pixel", {2, kBlue}, Brush::Solid(kWhite), {1, 0}, {-2, -2, 3, 3}},
      {"wide pen, hollow mark off the end", {5, kRed}, Brush::Hollow(), {3, -40}, {4, 1, 20, 9}},
      {"longest kept step", {2, kBlue}, Brush::Solid(kWhite), {-64, 64}, {-2, -2, 3, 3}},
      {"step drawn apart", {2, kBlue}, Brush::Solid(kWhite), {65, -3}, {-2, -2, 3, 3}},
      {"mark drawn apart", {2, kBlue}, Brush::Solid(kWhite), {5, 5}, {-40, -40, 30, 30}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Noise kept(120, 60, 5), drawn(120, 60, 5);
    {
      QtDrawingContext dc(kept.View());
      dc.SelectPen(step.pen);
      dc.SelectBrush(step.brush);
      for (int pass = 0; pass < 2; ++pass) {
        for (const Point p : kPlaces) {
          const Point end{p.x + step.step.x, p.y + step.step.y};
          const Rect& m = step.mark;
          dc.MoveTo(p.x, p.y);
          dc.LineToWithMark(end.x, end.y,
                            Rect{end.x + m.left, end.y + m.top, end.x + m.right, end.y + m.bottom});
          dc.LineTo(end.x + 1, end.y);  // goes on from the step's end
        }
      }
      dc.Flush();
    }
    QImage image(drawn.bytes.data(), drawn.width, drawn.height, drawn.stride,
                 QImage::Format_BGR888);
    QPainter painter(&image);
    const QColor pen(RedOf(step.pen.colour), GreenOf(step.pen.colour), BlueOf(step.pen.colour));
    painter.setPen(QPen(pen, step.pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QBrush brush = step.brush.hollow
                             ? QBrush(Qt::NoBrush)
                             : QBrush(QColor(RedOf(step.brush.colour), GreenOf(step.brush.colour),
                                             BlueOf(step.brush.colour)));
    for (const Point p : kPlaces) {
      const QPoint end(p.x + step.step.x, p.y + step.step.y);
      const Rect& m = step.mark;
      painter.setBrush(brush);
      painter.drawLine(QPoint(p.x, p.y), end);
      painter.drawEllipse(
          QRect(end.x() + m.left, end.y() + m.top, m.right - m.left - 1, m.bottom - m.top - 1));
      painter.drawLine(end, end + QPoint(1, 0));
    }
    painter.end();
    EXPECT_EQ(Differences(kept, drawn), 0);
  }
}

TEST_F(Stamps, PicturesFollowTheMemoryTheyAreDrawnFrom) {
  // A 6 x 4 picture, black its key colour: drawn, changed in place, drawn again.
  const int32_t stride = 20;
  std::vector<uint8_t> picture(static_cast<size_t>(stride) * 4, 0);
  auto set = [&](int32_t x, int32_t y, Colour c) {
    uint8_t* p = picture.data() + y * stride + 3 * x;
    p[0] = BlueOf(c), p[1] = GreenOf(c), p[2] = RedOf(c);
  };
  set(0, 0, kRed), set(5, 3, kBlue), set(2, 1, kWhite);
  Noise kept(20, 10, 4);
  Noise expected = kept;
  QtDrawingContext dc(kept.View());
  const ImageView view{picture.data(), 6, 4, stride};
  dc.TransparentImage(1, 1, 6, 4, view, Rgb(0, 0, 0));
  dc.TransparentImage(16, 8, 6, 4, view, Rgb(0, 0, 0));  // crossing the right and bottom edges
  set(0, 0, Rgb(0, 0, 0)), set(3, 2, Rgb(0, 255, 0));
  dc.TransparentImage(8, 2, 5, 3, view, Rgb(0, 0, 0));  // changed, and cropped by the area
  dc.Flush();
  auto put = [&](int32_t x, int32_t y, Colour c) {
    if (x >= expected.width || y >= expected.height) return;
    uint8_t* p = expected.bytes.data() + y * expected.stride + 3 * x;
    p[0] = BlueOf(c), p[1] = GreenOf(c), p[2] = RedOf(c);
  };
  for (const Point at : {Point{1, 1}, Point{16, 8}}) {
    put(at.x, at.y, kRed), put(at.x + 5, at.y + 3, kBlue), put(at.x + 2, at.y + 1, kWhite);
  }
  put(10, 3, kWhite), put(11, 4, Rgb(0, 255, 0));
  EXPECT_EQ(Differences(kept, expected), 0);
}

TEST_F(Stamps, KeptStampsStayBounded) {
  Noise memory(200, 40, 5);
  QtDrawingContext dc(memory.View());
  dc.SelectFont(font);
  dc.SelectPen(Pen{2, kBlue});
  // Far more names and step directions than any frame shows.
  for (int i = 0; i < 6000; ++i) {
    dc.OutlinedTextOut(i % 150, 10, u"目印" + std::u16string(1, static_cast<char16_t>(0x4e00 + i)),
                       kWhite);
    dc.MoveTo(100, 20);
    dc.LineTo(100 + i % 129 - 64, 20 + i / 129 % 129 - 64);
  }
  EXPECT_LE(dc.StampCount(), size_t{2048 + 4096 + 64});
  EXPECT_LE(dc.StampBytes(), size_t{2} * (16u << 20));
  EXPECT_GT(dc.StampCount(), size_t{0});
}

TEST(PixelStamp, KeepsOnlyDrawingsThatSetOrLeaveEveryPixel) {
  EnsureGui();
  auto aliased = CaptureStamp(QSize(20, 20), QPoint(5, 5), [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    p.drawRect(5, 5, 4, 3);
  });
  ASSERT_TRUE(aliased.has_value());
  EXPECT_EQ(aliased->bounds(), (Rect{0, 0, 4, 3}));

  auto blended = CaptureStamp(QSize(20, 20), QPoint(5, 5), [](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::red, 1.5));
    p.drawEllipse(QRectF(5.3, 5.3, 7.0, 6.0));
  });
  EXPECT_FALSE(blended.has_value());

  auto reachingTheEdge = CaptureStamp(QSize(20, 20), QPoint(5, 5),
                                      [](QPainter& p) { p.fillRect(0, 8, 4, 2, Qt::blue); });
  EXPECT_FALSE(reachingTheEdge.has_value());

  auto nothing = CaptureStamp(QSize(20, 20), QPoint(5, 5), [](QPainter&) {});
  ASSERT_TRUE(nothing.has_value());
  Noise memory(4, 4, 6);
  const Noise before = memory;
  nothing->Blit(memory.View(), 1, 1);
  EXPECT_EQ(Differences(memory, before), 0);
}

TEST(PixelStamp, RunsOfEveryLengthCopyExactlyTheirPixels) {
  // A picture whose row r holds one run of r + 1 pixels (3 to 300 bytes: every way a run is
  // copied, and each boundary between them) between pixels of the key colour, copied over
  // noise whole and across the memory's left and right edges: each run's pixels and nothing
  // beside them change.
  constexpr int32_t kRows = 100, kWidth = 104;
  constexpr Colour kKey = Rgb(0, 0, 0);
  Noise picture(kWidth, kRows, 8);
  for (int32_t y = 0; y < kRows; ++y) {
    uint8_t* row = picture.bytes.data() + static_cast<size_t>(y) * picture.stride;
    for (int32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = row + 3 * x;
      const bool inRun = x >= 2 && x < 2 + y + 1;
      if (!inRun) {
        p[0] = p[1] = p[2] = 0;
      } else if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
        p[0] = 1;  // noise that happens to be the key
      }
    }
  }
  const PixelStamp stamp = PixelStamp::OfImage(picture.View(), kWidth, kRows, kKey);
  EXPECT_EQ(stamp.bounds(), (Rect{2, 0, 2 + kRows, kRows}));
  for (const int32_t x : {5, -37, 60}) {
    SCOPED_TRACE(x);
    Noise memory(130, kRows + 4, 9);
    const Noise before = memory;
    stamp.Blit(memory.View(), x, 2);
    int wrong = 0;
    for (int32_t y = 0; y < memory.height; ++y) {
      for (int32_t column = 0; column < memory.width; ++column) {
        const size_t at = static_cast<size_t>(y) * memory.stride + 3 * column;
        const int32_t px = column - x, py = y - 2;
        const bool inRun = py >= 0 && py < kRows && px >= 2 && px < 2 + py + 1;
        const uint8_t* expected =
            inRun ? picture.bytes.data() + static_cast<size_t>(py) * picture.stride + 3 * px
                  : before.bytes.data() + at;
        wrong += std::memcmp(memory.bytes.data() + at, expected, 3) != 0;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace

TEST(PixelStamp, OverAGreyKeyTheColoursOfThePaletteAreSetAndNothingElse) {
  // A picture of the grey key with a drawing in it; its rows say where it may have drawn.
  constexpr uint8_t kKey = 0x5a;
  constexpr int32_t kWidth = 70, kHeight = 9;
  const std::vector<Colour> palette = {Rgb(0, 0, 255), Rgb(255, 255, 255), Rgb(0, 0, 0)};
  const auto picture = [&](const std::vector<std::pair<Point, Colour>>& set) {
    Noise image(kWidth, kHeight, 1);
    std::fill(image.bytes.begin(), image.bytes.end(), kKey);
    for (const auto& [at, colour] : set) {
      uint8_t* p = image.bytes.data() + static_cast<size_t>(at.y) * image.stride + 3 * at.x;
      p[0] = BlueOf(colour), p[1] = GreenOf(colour), p[2] = RedOf(colour);
    }
    return image;
  };
  std::vector<PixelStamp::RowSpan> everywhere(kHeight, PixelStamp::RowSpan{0, kWidth});
  const Colour blue = Rgb(0, 0, 255), black = Rgb(0, 0, 0);
  const struct {
    const char* name;
    std::vector<std::pair<Point, Colour>> set;
    bool kept, unlisted;
  } cases[] = {
      {"nothing drawn", {}, true, false},
      {"runs of the palette's colours",
       {{{3, 2}, blue}, {{4, 2}, black}, {{40, 5}, blue}},
       true,
       false},
      {"a colour off the palette", {{{3, 2}, blue}, {{50, 6}, Rgb(0, 0, 254)}}, false, true},
      {"a pixel of the edge", {{{kWidth - 1, 4}, blue}}, false, false},
      {"the top row", {{{10, 0}, black}}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Noise image = picture(c.set);
    bool unlisted = true;
    const auto stamp = PixelStamp::OfKeyed(image.View(), kKey, palette, everywhere, unlisted);
    EXPECT_EQ(stamp.has_value(), c.kept);
    EXPECT_EQ(unlisted, c.unlisted);
    if (!stamp) continue;
    // Over any background the stamp sets exactly the drawn pixels.
    Noise memory(kWidth, kHeight, 4);
    Noise expected = memory;
    for (const auto& [at, colour] : c.set) {
      uint8_t* p = expected.bytes.data() + static_cast<size_t>(at.y) * expected.stride + 3 * at.x;
      p[0] = BlueOf(colour), p[1] = GreenOf(colour), p[2] = RedOf(colour);
    }
    stamp->Blit(memory.View(), 0, 0);
    EXPECT_EQ(Differences(memory, expected), 0);
  }
  // Only the spans of the rows are read: a pixel outside them is not the drawing's.
  std::vector<PixelStamp::RowSpan> rows(kHeight);
  rows[2] = PixelStamp::RowSpan{2, 6};
  bool unlisted = true;
  const auto stamp = PixelStamp::OfKeyed(picture({{{3, 2}, blue}, {{30, 6}, blue}}).View(), kKey,
                                         palette, rows, unlisted);
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->bounds(), (Rect{3, 2, 4, 3}));

  // Read in tiles, a run across their sides is cut there and the tiles together set what
  // the whole does; a tile's side is not the picture's edge.
  Noise tiled = picture({{{31, 3}, blue}, {{32, 3}, black}, {{33, 3}, blue}, {{32, 4}, blue}});
  Noise whole(kWidth, kHeight, 4), parts = whole;
  PixelStamp::OfKeyed(tiled.View(), kKey, palette, everywhere, unlisted)->Blit(whole.View(), 0, 0);
  for (const Rect area : {Rect{0, 0, 32, 4}, Rect{32, 0, kWidth, 4}, Rect{0, 4, kWidth, kHeight}}) {
    const auto tile = PixelStamp::OfKeyedArea(tiled.View(), kKey, palette, {}, area, unlisted);
    ASSERT_TRUE(tile.has_value());
    EXPECT_TRUE(tile->bytes() == 0 ||
                (tile->bounds().left >= area.left && tile->bounds().right <= area.right &&
                 tile->bounds().top >= area.top && tile->bounds().bottom <= area.bottom));
    tile->Blit(parts.View(), 0, 0);
  }
  EXPECT_EQ(Differences(whole, parts), 0);
  EXPECT_FALSE(PixelStamp::OfKeyedArea(picture({{{kWidth - 1, 4}, blue}}).View(), kKey, palette, {},
                                       Rect{40, 0, kWidth, kHeight}, unlisted));
}
