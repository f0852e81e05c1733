#include "platform/QtDrawingContext.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The thin pen outlines ellipses and filled rectangles (its lines are ThinLine's); wider pens
// are round like the device's default geometric pens.
QPen ToQPen(const Pen& pen) {
  if (pen.width <= 1)
    return QPen(ToQColor(pen.colour), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  return QPen(ToQColor(pen.colour), pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QBrush ToQBrush(const Brush& brush) {
  return brush.hollow ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush.colour));
}

// Bounds of the stamp caches: more than a frame draws (120 names, the time labels of a long
// track, the directions of its steps), in little memory (a stamp is a few kilobytes).
constexpr size_t kMaxTexts = 2048;
constexpr size_t kMaxShapes = 4096;
constexpr size_t kMaxPictures = 64;
constexpr size_t kMaxStampBytes = size_t{16} << 20;
// Ellipses and wide lines up to this size are stamped; larger ones are few and cost their
// pixels anyway.
constexpr int64_t kMaxStampedShape = 64;
// A text wider than a screen is no name or label: it is drawn each time, not kept.
constexpr int32_t kMaxStampedTextWidth = 4096;

QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

const QFont& DefaultFont() {
  static const QFont font = [] {
    QFont f;
    f.setFamilies({QStringLiteral("IPAGothic")});
    f.setPixelSize(PixelSizeOfPoints(8));
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
  }();
  return font;
}

}  // namespace

int32_t PixelSizeOfPoints(int32_t points) { return (points * 96 + 36) / 72; }

QtDrawingContext::QtDrawingContext(const PixelView& memory)
    : memory_(memory), texts_(kMaxTexts, kMaxStampBytes), shapes_(kMaxShapes, kMaxStampBytes) {
  if (!memory.empty()) {
    image_ = QImage(memory.bits, memory.width, memory.height, memory.stride, QImage::Format_BGR888);
  }
  Begin();
}

QtDrawingContext::~QtDrawingContext() {
  if (painter_.isActive()) painter_.end();
}

void QtDrawingContext::Begin() {
  if (image_.isNull()) return;
  painter_.begin(&image_);
  Configure(painter_);
}

void QtDrawingContext::Configure(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setPen(ToQPen(pen_));
  painter.setBrush(ToQBrush(brush_));
  painter.setFont(CurrentFont());
}

void QtDrawingContext::ApplyPen() {
  if (painter_.isActive()) painter_.setPen(ToQPen(pen_));
}

void QtDrawingContext::ApplyBrush() {
  if (painter_.isActive()) painter_.setBrush(ToQBrush(brush_));
}

Pen QtDrawingContext::SelectPen(const Pen& pen) {
  Pen previous = pen_;
  pen_ = pen;
  ApplyPen();
  return previous;
}

Brush QtDrawingContext::SelectBrush(const Brush& brush) {
  Brush previous = brush_;
  brush_ = brush;
  ApplyBrush();
  return previous;
}

Colour QtDrawingContext::SetTextColour(Colour colour) { return std::exchange(textColour_, colour); }

Background QtDrawingContext::SetBackground(Background mode) {
  return std::exchange(background_, mode);
}

std::shared_ptr<const Font> QtDrawingContext::SelectFont(std::shared_ptr<const Font> font) {
  std::shared_ptr<const Font> previous = std::move(font_);
  font_ = std::move(font);
  metrics_.reset();
  laidOut_.clear();
  texts_.Clear();
  if (painter_.isActive()) painter_.setFont(CurrentFont());
  return previous;
}

void QtDrawingContext::MoveTo(int32_t x, int32_t y) { position_ = {x, y}; }

void QtDrawingContext::LineTo(int32_t x, int32_t y) {
  if (painter_.isActive() && (x != position_.x || y != position_.y)) {
    if (pen_.width <= 1) {
      ThinLine(position_, Point{x, y});
    } else {
      const int64_t dx = int64_t{x} - position_.x, dy = int64_t{y} - position_.y;
      if (std::llabs(dx) > kMaxStampedShape || std::llabs(dy) > kMaxStampedShape) {
        DrawWideLineNow(position_, Point{x, y});
      } else {
        // A track's steps are short lines of a few directions, drawn again every frame: each
        // direction is drawn once and its pixels copied after.
        const ShapeKey key{true, static_cast<int32_t>(dx), static_cast<int32_t>(dy), pen_,
                           Brush::Hollow()};
        const std::optional<PixelStamp>& stamp = shapes_.Find(key, [&] {
          const int32_t margin = pen_.width + 2;
          const QPoint from(margin + static_cast<int32_t>(std::max<int64_t>(-dx, 0)),
                            margin + static_cast<int32_t>(std::max<int64_t>(-dy, 0)));
          const QSize scratch(static_cast<int32_t>(std::llabs(dx)) + 2 * margin,
                              static_cast<int32_t>(std::llabs(dy)) + 2 * margin);
          return CaptureStamp(scratch, from, [&](QPainter& painter) {
            Configure(painter);
            painter.drawLine(from, from + QPoint(key.a, key.b));
          });
        });
        if (stamp) {
          stamp->Blit(memory_, position_.x, position_.y);
        } else {
          DrawWideLineNow(position_, Point{x, y});
        }
      }
    }
  }
  position_ = {x, y};
}

void QtDrawingContext::DrawWideLineNow(Point from, Point to) {
  const int32_t reach = pen_.width / 2 + 1;  // the round caps stand out by half the width
  InRowBands(std::min(from.y, to.y) - reach, std::max(from.y, to.y) + reach,
             [&] { painter_.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y)); });
}

template <typename Draw>
void QtDrawingContext::InRowBands(int64_t top, int64_t bottom, Draw draw) {
  // Qt's raster engine hands a fill of 96 spans or more in one call to its own thread pool
  // (a wide line 96 rows high is one), so a one-frame drawing would start threads that live
  // on after it. Clipped to bands of kBandRows rows, each call fills at most two spans a row
  // (a wide outline's two sides) and stays on this thread; the pixels are the same, since
  // clipping an aliased fill only leaves rows out.
  constexpr int64_t kBandRows = 32;
  top = std::max<int64_t>(top, 0);
  bottom = std::min<int64_t>(bottom, memory_.height);
  if (bottom - top <= kBandRows) {
    if (top < bottom) draw();
    return;
  }
  for (int64_t y = top; y < bottom; y += kBandRows) {
    const int64_t rows = std::min(kBandRows, bottom - y);
    painter_.setClipRect(QRect(0, static_cast<int>(y), memory_.width, static_cast<int>(rows)));
    draw();
  }
  painter_.setClipping(false);
}

void QtDrawingContext::ThinLine(Point from, Point to) {
  // Written into the memory: the painter's thin lines leave out the end with the larger
  // coordinate whichever way they run, so a line drawn leftwards or upwards would lose its
  // first pixel and gain its last. Here the pixels run from `from` up to, not including,
  // `to` in every direction; the minor coordinate is rounded to the nearest pixel, halves
  // toward the start.
  const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t steps = std::llabs(xMajor ? dx : dy);  // pixels of the line, the end excluded
  const int64_t rise = std::llabs(xMajor ? dy : dx);
  const int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t major0 = xMajor ? from.x : from.y, minor0 = xMajor ? from.y : from.x;
  const int64_t majorSize = xMajor ? memory_.width : memory_.height;
  const int64_t minorSize = xMajor ? memory_.height : memory_.width;
  // Only the steps whose major coordinate lies inside the memory are walked.
  int64_t first = majorStep > 0 ? -major0 : major0 - majorSize + 1;
  int64_t last = majorStep > 0 ? majorSize - major0 : major0 + 1;
  first = std::max<int64_t>(first, 0);
  last = std::min(last, steps);
  if (first >= last) return;
  // Minor offset of step i: (2 i rise + steps - 1) / (2 steps), kept as a quotient and a
  // remainder from the first step on (the first product may exceed 64 bits).
  __extension__ using Wide = __int128;
  const int64_t divisor = 2 * steps;
  const Wide start = Wide{2} * first * rise + steps - 1;
  int64_t minor = minor0 + minorStep * static_cast<int64_t>(start / divisor);
  int64_t remainder = static_cast<int64_t>(start % divisor);
  int64_t major = major0 + majorStep * first;
  const uint8_t blue = BlueOf(pen_.colour), green = GreenOf(pen_.colour), red = RedOf(pen_.colour);
  for (int64_t i = first; i < last; ++i, major += majorStep) {
    if (minor >= 0 && minor < minorSize) {
      const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
      uint8_t* p = memory_.bits + y * memory_.stride + 3 * x;
      p[0] = blue, p[1] = green, p[2] = red;
    }
    // rise <= steps: the minor coordinate moves at most one pixel a step.
    remainder += 2 * rise;
    if (remainder >= divisor) {
      remainder -= divisor;
      minor += minorStep;
    }
  }
}

void QtDrawingContext::Ellipse(const Rect& r) {
  if (!painter_.isActive() || r.right - r.left < 1 || r.bottom - r.top < 1) return;
  const int64_t width = int64_t{r.right} - r.left, height = int64_t{r.bottom} - r.top;
  if (width > kMaxStampedShape || height > kMaxStampedShape) {
    DrawEllipseNow(r);
    return;
  }
  // A track's point marks are one small ellipse drawn again and again: it is drawn once and
  // its pixels copied after.
  const ShapeKey key{false, static_cast<int32_t>(width), static_cast<int32_t>(height), pen_,
                     brush_.hollow ? Brush::Hollow() : brush_};
  const std::optional<PixelStamp>& stamp = shapes_.Find(key, [&] {
    const int32_t margin = pen_.width + 2;
    const QSize scratch(key.a + 2 * margin, key.b + 2 * margin);
    return CaptureStamp(scratch, QPoint(margin, margin), [&](QPainter& painter) {
      Configure(painter);
      painter.drawEllipse(QRect(margin, margin, key.a - 1, key.b - 1));
    });
  });
  if (stamp) {
    stamp->Blit(memory_, r.left, r.top);
  } else {
    DrawEllipseNow(r);
  }
}

void QtDrawingContext::LineToWithMark(int32_t x, int32_t y, const Rect& mark) {
  const int64_t dx = int64_t{x} - position_.x, dy = int64_t{y} - position_.y;
  // The mark's box relative to the line's end.
  const int64_t left = int64_t{mark.left} - x, top = int64_t{mark.top} - y;
  const int64_t right = int64_t{mark.right} - x, bottom = int64_t{mark.bottom} - y;
  const auto small = [](int64_t v) { return std::llabs(v) <= kMaxStampedShape; };
  // Thin lines are not the painter's (ThinLine), and a step of no length draws no line.
  if (!painter_.isActive() || pen_.width <= 1 || (dx == 0 && dy == 0) || !small(dx) || !small(dy) ||
      !small(left) || !small(top) || !small(right) || !small(bottom) || right - left < 1 ||
      bottom - top < 1) {
    DrawingContext::LineToWithMark(x, y, mark);
    return;
  }
  const Rect box{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                 static_cast<int32_t>(bottom)};
  // A stopped track draws a step and its mark at every point: the pair is kept as one
  // stamp, half the finds and copies of drawing them apart.
  const ShapeKey key{true,
                     static_cast<int32_t>(dx),
                     static_cast<int32_t>(dy),
                     pen_,
                     brush_.hollow ? Brush::Hollow() : brush_,
                     box};
  const std::optional<PixelStamp>& stamp = shapes_.Find(key, [&] {
    // Around the line's start: the line's end and the mark's box.
    const int32_t minX = std::min({0, key.a, key.a + box.left});
    const int32_t minY = std::min({0, key.b, key.b + box.top});
    const int32_t maxX = std::max({0, key.a, key.a + box.right});
    const int32_t maxY = std::max({0, key.b, key.b + box.bottom});
    const int32_t margin = pen_.width + 2;
    const QPoint from(margin - minX, margin - minY);
    const QPoint to = from + QPoint(key.a, key.b);
    return CaptureStamp(
        QSize(maxX - minX + 2 * margin, maxY - minY + 2 * margin), from, [&](QPainter& painter) {
          Configure(painter);
          painter.drawLine(from, to);
          painter.drawEllipse(QRect(to.x() + box.left, to.y() + box.top, box.right - box.left - 1,
                                    box.bottom - box.top - 1));
        });
  });
  if (!stamp) {
    DrawingContext::LineToWithMark(x, y, mark);
    return;
  }
  stamp->Blit(memory_, position_.x, position_.y);
  position_ = {x, y};
}

void QtDrawingContext::DrawEllipseNow(const Rect& r) {
  // An aliased QRect outline covers width + 1 pixels; the device's covers right - left.
  const QRect box(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
  if (pen_.width <= 1) {
    painter_.drawEllipse(box);  // Qt's own midpoint ellipse: a few spans at a time
    return;
  }
  const int32_t reach = pen_.width / 2 + 1;
  InRowBands(int64_t{r.top} - reach, int64_t{r.bottom} + reach, [&] { painter_.drawEllipse(box); });
}

void QtDrawingContext::Rectangle(const Rect& r) {
  if (!painter_.isActive() || r.right - r.left < 1 || r.bottom - r.top < 1) return;
  if (pen_.width <= 1) {
    // The fill and a thin outline of four one-pixel bands, written exactly (the painter would
    // fill a large one on its thread pool).
    if (!brush_.hollow) FillRect(r, brush_.colour);
    FillRect(Rect{r.left, r.top, r.right, r.top + 1}, pen_.colour);
    FillRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, pen_.colour);
    FillRect(Rect{r.left, r.top, r.left + 1, r.bottom}, pen_.colour);
    FillRect(Rect{r.right - 1, r.top, r.right, r.bottom}, pen_.colour);
    return;
  }
  const QRect box(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
  const int32_t reach = pen_.width / 2 + 1;
  InRowBands(int64_t{r.top} - reach, int64_t{r.bottom} + reach, [&] { painter_.drawRect(box); });
}

void QtDrawingContext::FillRect(const Rect& r, Colour colour) {
  if (!painter_.isActive()) return;
  // Straight into the memory: whole-frame fills are the most common drawing call, and the
  // painter's own fill would hand them to worker threads for no gain.
  const int32_t left = std::max(r.left, 0), top = std::max(r.top, 0);
  const int32_t right = std::min(r.right, memory_.width);
  const int32_t bottom = std::min(r.bottom, memory_.height);
  if (right <= left || bottom <= top) return;
  const uint8_t pixel[3] = {BlueOf(colour), GreenOf(colour), RedOf(colour)};
  const size_t rowBytes = static_cast<size_t>(right - left) * 3;
  uint8_t* first = memory_.bits + static_cast<ptrdiff_t>(top) * memory_.stride + left * 3;
  if (rowBytes == 3) {  // a rectangle's side, the column past the map: one pixel a row
    for (int32_t y = top; y < bottom; ++y, first += memory_.stride) {
      first[0] = pixel[0], first[1] = pixel[1], first[2] = pixel[2];
    }
    return;
  }
  if (pixel[0] == pixel[1] && pixel[1] == pixel[2]) {
    for (int32_t y = top; y < bottom; ++y, first += memory_.stride) {
      std::memset(first, pixel[0], rowBytes);
    }
    return;
  }
  // The first row by doubling what it holds already, the others copied from it.
  std::memcpy(first, pixel, 3);
  for (size_t filled = 3; filled < rowBytes;) {
    const size_t n = std::min(filled, rowBytes - filled);
    std::memcpy(first + filled, first, n);
    filled += n;
  }
  uint8_t* row = first;
  for (int32_t y = top + 1; y < bottom; ++y) {
    row += memory_.stride;
    std::memcpy(row, first, rowBytes);
  }
}

void QtDrawingContext::TextOut(int32_t x, int32_t y, std::u16string_view text) {
  if (!painter_.isActive() || text.empty()) return;
  // The same texts come back every frame (names, time labels): their pixels are kept, an
  // opaque one's with its white box, which then copies as whole rows.
  const bool opaque = background_ == Background::Opaque;
  if (const std::optional<PixelStamp>& stamp = TextStamp(text, opaque, false, 0)) {
    stamp->Blit(memory_, x, y);
    return;
  }
  const Laid& laid = Layout(text);
  if (opaque) FillRect(Rect{x, y, x + laid.width, y + metrics_->height()}, Rgb(255, 255, 255));
  painter_.setPen(ToQColor(textColour_));
  painter_.drawStaticText(QPoint(x, y), laid.text);
  ApplyPen();
}

void QtDrawingContext::OutlinedTextOut(int32_t x, int32_t y, std::u16string_view text,
                                       Colour outline) {
  if (!painter_.isActive() || text.empty()) return;
  // Opaque text fills its box five times: drawn as it is.
  if (background_ == Background::Opaque) {
    DrawingContext::OutlinedTextOut(x, y, text, outline);
    return;
  }
  // Landmark names are outlined, the same ones every frame: each is drawn once with its
  // outline and its pixels copied after (the painter's five draws cost many times that).
  if (const std::optional<PixelStamp>& stamp = TextStamp(text, false, true, outline)) {
    stamp->Blit(memory_, x, y);
  } else {
    DrawingContext::OutlinedTextOut(x, y, text, outline);
  }
}

const std::optional<PixelStamp>& QtDrawingContext::TextStamp(std::u16string_view text, bool boxed,
                                                             bool outlined, Colour outline) {
  const TextKey key{std::u16string(text), textColour_, outlined ? outline : 0, outlined, boxed};
  return texts_.Find(key, [&]() -> std::optional<PixelStamp> {
    const Laid& laid = Layout(text);
    if (laid.width > kMaxStampedTextWidth) return std::nullopt;  // drawn each time
    const QStaticText laidText = laid.text;
    // Glyphs may stand out of their box: the scratch image leaves a line's height all round.
    const int32_t margin = metrics_->height() + 1;
    const QSize scratch(laid.width + 2 * margin, metrics_->height() + 2 * margin);
    const QPoint anchor(margin, margin);
    const QColor textColour = ToQColor(textColour_), outlineColour = ToQColor(outline);
    const int32_t boxHeight = metrics_->height();
    return CaptureStamp(scratch, anchor, [&](QPainter& painter) {
      Configure(painter);
      if (boxed) painter.fillRect(QRect(anchor, QSize(laid.width, boxHeight)), Qt::white);
      if (outlined) {
        painter.setPen(outlineColour);
        for (const QPoint offset : {QPoint(1, 0), QPoint(0, 1), QPoint(-1, 0), QPoint(0, -1)}) {
          painter.drawStaticText(anchor + offset, laidText);
        }
      }
      painter.setPen(textColour);
      painter.drawStaticText(anchor, laidText);
    });
  });
}

Extent QtDrawingContext::TextExtent(std::u16string_view text) {
  return Extent{Layout(text).width, metrics_->height()};
}

const QFont& QtDrawingContext::CurrentFont() const {
  auto* qtFont = dynamic_cast<const QtFont*>(font_.get());
  return qtFont ? qtFont->font : DefaultFont();
}

const QtDrawingContext::Laid& QtDrawingContext::Layout(std::u16string_view text) {
  // Frames draw the same few texts again and again (each name five times for its outline,
  // the same names every frame): their layout is made once.
  if (!metrics_) metrics_.emplace(CurrentFont());
  std::u16string key(text);
  auto it = laidOut_.find(key);
  if (it != laidOut_.end()) return it->second;
  if (laidOut_.size() >= 1024) laidOut_.clear();
  const QString qtext = ToQString(text);
  Laid laid;
  laid.text = QStaticText(qtext);
  laid.text.setTextFormat(Qt::PlainText);
  laid.text.setPerformanceHint(QStaticText::AggressiveCaching);
  laid.text.prepare(QTransform(), CurrentFont());
  laid.width = metrics_->horizontalAdvance(qtext);
  return laidOut_.emplace(std::move(key), std::move(laid)).first->second;
}

void QtDrawingContext::TransparentImage(int32_t x, int32_t y, int32_t width, int32_t height,
                                        const ImageView& image, Colour key) {
  if (!painter_.isActive() || image.empty()) return;
  // A pixel copy with a colour left out: done on the memory itself, exactly.
  const int32_t w = std::min(width, image.width);
  const int32_t h = std::min(height, image.height);
  if (w <= 0 || h <= 0) return;
  if (w <= kMaxStampedShape && h <= kMaxStampedShape) {
    // Flags and markers, the same few pictures every frame: their opaque pixels are kept as
    // runs, as long as the memory they come from still holds the same picture.
    const PictureKey pictureKey{image.bits, w, h, image.stride, key};
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    auto it = pictures_.find(pictureKey);
    bool same = it != pictures_.end();
    for (int32_t row = 0; same && row < h; ++row) {
      same = std::memcmp(it->second.rows.data() + row * rowBytes,
                         image.bits + static_cast<ptrdiff_t>(row) * image.stride, rowBytes) == 0;
    }
    if (!same) {
      if (it == pictures_.end() && pictures_.size() >= kMaxPictures) pictures_.clear();
      KeptPicture kept{std::vector<uint8_t>(rowBytes * h), PixelStamp::OfImage(image, w, h, key)};
      for (int32_t row = 0; row < h; ++row) {
        std::memcpy(kept.rows.data() + row * rowBytes,
                    image.bits + static_cast<ptrdiff_t>(row) * image.stride, rowBytes);
      }
      it = pictures_.insert_or_assign(pictureKey, std::move(kept)).first;
    }
    it->second.stamp.Blit(memory_, x, y);
    return;
  }
  const uint8_t keyBlue = BlueOf(key), keyGreen = GreenOf(key), keyRed = RedOf(key);
  for (int32_t row = std::max(0, -y); row < h && y + row < memory_.height; ++row) {
    const uint8_t* from = image.bits + static_cast<ptrdiff_t>(row) * image.stride;
    uint8_t* to = memory_.bits + static_cast<ptrdiff_t>(y + row) * memory_.stride;
    for (int32_t column = std::max(0, -x); column < w && x + column < memory_.width; ++column) {
      const uint8_t* p = from + 3 * column;
      if (p[0] == keyBlue && p[1] == keyGreen && p[2] == keyRed) continue;
      std::memcpy(to + 3 * static_cast<ptrdiff_t>(x + column), p, 3);
    }
  }
}

void QtDrawingContext::Flush() {
  if (!painter_.isActive()) return;
  painter_.end();
  Begin();
}

std::unique_ptr<DrawingContext> QtDrawingContextFactory::Attach(const PixelView& memory) {
  return std::make_unique<QtDrawingContext>(memory);
}

std::shared_ptr<const Font> QtDrawingContextFactory::CreateFont(std::u16string_view face,
                                                                int32_t points) {
  QFont font;
  QString name = ToQString(face);
  // The device's Gothic face is IPAGothic here.
  if (name == QStringLiteral("MS ゴシック") || name.isEmpty()) {
    font.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
  } else {
    font.setFamilies({name, QStringLiteral("IPAGothic")});
  }
  font.setPixelSize(PixelSizeOfPoints(points));
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return std::make_shared<QtFont>(font);
}
