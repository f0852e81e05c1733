#include "platform/QtDrawingContext.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace {

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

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

QtDrawingContext::QtDrawingContext(const PixelView& memory) {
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
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, false);
  painter_.setBackgroundMode(Qt::TransparentMode);
  ApplyPen();
  ApplyBrush();
  auto* qtFont = dynamic_cast<const QtFont*>(font_.get());
  painter_.setFont(qtFont ? qtFont->font : DefaultFont());
}

void QtDrawingContext::ApplyPen() {
  if (!painter_.isActive()) return;
  // Width 1 with flat caps leaves the end pixel out, as the device's lines do; wider pens
  // are round like the device's default geometric pens.
  if (pen_.width <= 1) {
    painter_.setPen(QPen(ToQColor(pen_.colour), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  } else {
    painter_.setPen(
        QPen(ToQColor(pen_.colour), pen_.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
}

void QtDrawingContext::ApplyBrush() {
  if (!painter_.isActive()) return;
  painter_.setBrush(brush_.hollow ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush_.colour)));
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
  if (painter_.isActive()) {
    auto* qtFont = dynamic_cast<const QtFont*>(font_.get());
    painter_.setFont(qtFont ? qtFont->font : DefaultFont());
  }
  return previous;
}

void QtDrawingContext::MoveTo(int32_t x, int32_t y) { position_ = {x, y}; }

void QtDrawingContext::LineTo(int32_t x, int32_t y) {
  if (painter_.isActive() && (x != position_.x || y != position_.y)) {
    painter_.drawLine(position_.x, position_.y, x, y);
  }
  position_ = {x, y};
}

void QtDrawingContext::Ellipse(const Rect& r) {
  if (!painter_.isActive() || r.right - r.left < 1 || r.bottom - r.top < 1) return;
  // An aliased QRect outline covers width + 1 pixels; the device's covers right - left.
  painter_.drawEllipse(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
}

void QtDrawingContext::Rectangle(const Rect& r) {
  if (!painter_.isActive() || r.right - r.left < 1 || r.bottom - r.top < 1) return;
  painter_.drawRect(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
}

void QtDrawingContext::FillRect(const Rect& r, Colour colour) {
  if (!painter_.isActive() || r.right <= r.left || r.bottom <= r.top) return;
  painter_.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), ToQColor(colour));
}

void QtDrawingContext::TextOut(int32_t x, int32_t y, std::u16string_view text) {
  if (!painter_.isActive() || text.empty()) return;
  QString s = ToQString(text);
  QFontMetrics metrics(painter_.font());
  if (background_ == Background::Opaque) {
    painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), Qt::white);
  }
  painter_.setPen(ToQColor(textColour_));
  painter_.drawText(QPoint(x, y + metrics.ascent()), s);
  ApplyPen();
}

Extent QtDrawingContext::TextExtent(std::u16string_view text) {
  auto* qtFont = dynamic_cast<const QtFont*>(font_.get());
  QFontMetrics metrics(qtFont ? qtFont->font : DefaultFont());
  return Extent{metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

void QtDrawingContext::TransparentImage(int32_t x, int32_t y, int32_t width, int32_t height,
                                        const ImageView& image, Colour key) {
  if (!painter_.isActive() || image.empty()) return;
  int32_t w = std::min(width, image.width);
  int32_t h = std::min(height, image.height);
  if (w <= 0 || h <= 0) return;
  QImage picture(w, h, QImage::Format_ARGB32);
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* source = image.bits + static_cast<ptrdiff_t>(row) * image.stride;
    auto* target = reinterpret_cast<QRgb*>(picture.scanLine(row));
    for (int32_t column = 0; column < w; ++column) {
      uint8_t blue = source[3 * column], green = source[3 * column + 1],
              red = source[3 * column + 2];
      bool transparent = red == RedOf(key) && green == GreenOf(key) && blue == BlueOf(key);
      target[column] = transparent ? qRgba(0, 0, 0, 0) : qRgb(red, green, blue);
    }
  }
  painter_.drawImage(QPoint(x, y), picture);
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
