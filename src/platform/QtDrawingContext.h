#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>

#include "view/DrawingContext.h"

// The view's drawing calls on QPainter, over a QImage that wraps the surface's own pixel
// memory (Format_BGR888 pads rows to 4 bytes exactly as the surfaces do, so nothing is
// copied). Drawing is aliased, as on the device: frames are compared pixel for pixel.
class QtFont final : public Font {
 public:
  explicit QtFont(QFont font) : font(std::move(font)) {}
  QFont font;
};

class QtDrawingContext final : public DrawingContext {
 public:
  explicit QtDrawingContext(const PixelView& memory);
  ~QtDrawingContext() override;

  Pen SelectPen(const Pen& pen) override;
  Brush SelectBrush(const Brush& brush) override;
  Colour SetTextColour(Colour colour) override;
  Background SetBackground(Background mode) override;
  std::shared_ptr<const Font> SelectFont(std::shared_ptr<const Font> font) override;

  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void Ellipse(const Rect& r) override;
  void Rectangle(const Rect& r) override;
  void FillRect(const Rect& r, Colour colour) override;

  void TextOut(int32_t x, int32_t y, std::u16string_view text) override;
  Extent TextExtent(std::u16string_view text) override;

  void TransparentImage(int32_t x, int32_t y, int32_t width, int32_t height, const ImageView& image,
                        Colour key) override;
  void Flush() override;

 private:
  struct Laid {
    QStaticText text;
    int32_t width = 0;
  };
  struct KeyHash {
    size_t operator()(const QString& s) const { return qHash(s); }
  };

  void Begin();
  // A line of the thin pen, straight into the memory.
  void ThinLine(Point from, Point to);
  // Runs a painter drawing that covers rows top..bottom (exclusive) so that Qt fills it on
  // this thread.
  template <typename Draw>
  void InRowBands(int64_t top, int64_t bottom, Draw draw);
  void ApplyPen();
  void ApplyBrush();
  const QFont& CurrentFont() const;
  const Laid& Layout(std::u16string_view text);

  PixelView memory_;
  QImage image_;  // over memory_
  QPainter painter_;
  Pen pen_;
  Brush brush_;
  Colour textColour_ = 0;
  Background background_ = Background::Transparent;
  std::shared_ptr<const Font> font_;
  Point position_;
  std::optional<QFontMetrics> metrics_;  // of font_
  std::unordered_map<QString, Laid, KeyHash> laidOut_;
};

// Contexts on pixel memory and the view's font. The device's "MS ゴシック" is IPAGothic here
// (fonts-ipafont-gothic, found through fontconfig), sized in pixels as the device's 96 dpi
// screen makes a point size, so frames do not depend on the screen the program runs on.
class QtDrawingContextFactory final : public DrawingContextFactory {
 public:
  std::unique_ptr<DrawingContext> Attach(const PixelView& memory) override;
  std::shared_ptr<const Font> CreateFont(std::u16string_view face, int32_t points) override;
};

// The pixel size of a point size on a 96 dpi screen, rounded as the device rounds.
int32_t PixelSizeOfPoints(int32_t points);
