/*
 * Stands in for the real drawing layer so that tests can compare geometry instead of pixels. The
 * factory hands out contexts that append to its one shared log, so calls made through several
 * contexts appear in the order they were made. Selecting a pen, brush, font, colour or background
 * only changes the context's state; each drawing call then copies the state it needs into its log
 * entry. Later selections therefore leave earlier entries unchanged.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/DrawingContext.h"

// A DrawingContext that draws nothing and records every drawing call with its coordinates
// and the pen, brush and text state in force, for geometry tests.
struct DrawCall {
  enum class Kind { Line, Ellipse, Rectangle, Fill, Text, Image };
  Kind kind;
  Point from;  // Line: the current position; Text and Image: the top-left corner
  Point to;    // Line: the end point
  Rect rect;   // Ellipse, Rectangle, Fill; Image: the destination area
  Pen pen;
  Brush brush;
  Colour colour = 0;  // Text: the text colour; Fill: the fill colour; Image: the key colour
  Background background = Background::Transparent;
  std::u16string text;
  // Borrowed from the image that was drawn: fit for telling which picture was used, but readable
  // only while that picture's memory lives.
  const uint8_t* imageBits = nullptr;
};

class RecordingDrawingContext final : public DrawingContext {
 public:
  // Texts measure charWidth per UTF-16 unit and lineHeight high.
  explicit RecordingDrawingContext(std::vector<DrawCall>* log, int32_t charWidth = 6,
                                   int32_t lineHeight = 12)
      : log_(log), charWidth_(charWidth), lineHeight_(lineHeight) {}

  // Like the other selectors, returns the previous value, so that drawing code can put it back
  // when done.
  Pen SelectPen(const Pen& pen) override { return std::exchange(pen_, pen); }
  Brush SelectBrush(const Brush& brush) override { return std::exchange(brush_, brush); }
  Colour SetTextColour(Colour colour) override { return std::exchange(textColour_, colour); }
  Background SetBackground(Background mode) override { return std::exchange(background_, mode); }
  // The font is not part of a log entry; a test reads the current one through font(). The first
  // call returns null.
  std::shared_ptr<const Font> SelectFont(std::shared_ptr<const Font> font) override {
    return std::exchange(font_, std::move(font));
  }

  void MoveTo(int32_t x, int32_t y) override { position_ = {x, y}; }
  // Ends by moving the position, so lines chain: MoveTo(1, 2), LineTo(5, 2), LineTo(5, 9) logs (1,
  // 2)-(5, 2) and (5, 2)-(5, 9).
  void LineTo(int32_t x, int32_t y) override {
    DrawCall call = Make(DrawCall::Kind::Line);
    call.from = position_;
    call.to = {x, y};
    log_->push_back(call);
    position_ = {x, y};
  }
  void Ellipse(const Rect& r) override {
    DrawCall call = Make(DrawCall::Kind::Ellipse);
    call.rect = r;
    log_->push_back(call);
  }
  void Rectangle(const Rect& r) override {
    DrawCall call = Make(DrawCall::Kind::Rectangle);
    call.rect = r;
    log_->push_back(call);
  }
  void FillRect(const Rect& r, Colour colour) override {
    DrawCall call = Make(DrawCall::Kind::Fill);
    call.rect = r;
    call.colour = colour;
    log_->push_back(call);
  }
  void TextOut(int32_t x, int32_t y, std::u16string_view text) override {
    DrawCall call = Make(DrawCall::Kind::Text);
    call.from = {x, y};
    call.colour = textColour_;
    // Copied, because the view may not outlive the call while the log does.
    call.text = std::u16string(text);
    log_->push_back(call);
  }
  // Independent of the selected font: five units at the default sizes give 30 x 12, and a
  // surrogate pair counts as two.
  Extent TextExtent(std::u16string_view text) override {
    return Extent{charWidth_ * static_cast<int32_t>(text.size()), lineHeight_};
  }
  void TransparentImage(int32_t x, int32_t y, int32_t width, int32_t height, const ImageView& image,
                        Colour key) override {
    DrawCall call = Make(DrawCall::Kind::Image);
    call.from = {x, y};
    call.rect = {x, y, x + width, y + height};
    call.colour = key;
    call.imageBits = image.bits;
    log_->push_back(call);
  }
  void Flush() override {}

  Point position() const { return position_; }
  Pen pen() const { return pen_; }
  Brush brush() const { return brush_; }
  Colour textColour() const { return textColour_; }
  const Font* font() const { return font_.get(); }

 private:
  // Leaves the colour 0 and the shapes empty for the caller to fill in.
  DrawCall Make(DrawCall::Kind kind) const {
    DrawCall call{kind, {}, {}, {}, pen_, brush_, 0, background_, {}, nullptr};
    return call;
  }

  // Not owned; must outlive the context.
  std::vector<DrawCall>* log_;
  int32_t charWidth_;
  int32_t lineHeight_;
  Pen pen_;
  Brush brush_;
  Colour textColour_ = 0;
  Background background_ = Background::Transparent;
  std::shared_ptr<const Font> font_;
  Point position_;
};

// Makes recording contexts that all write into one log.
class RecordingDrawingFactory final : public DrawingContextFactory {
 public:
  struct RecordedFont : Font {
    std::u16string face;
    int32_t points = 0;
  };

  // The context points into this factory's log, so the factory must stay in place while the
  // context is used. Text sizes are taken here; changing them later affects only contexts attached
  // afterwards.
  std::unique_ptr<DrawingContext> Attach(const PixelView& memory) override {
    attached.push_back(memory);
    auto context = std::make_unique<RecordingDrawingContext>(&calls, charWidth, lineHeight);
    last = context.get();
    return context;
  }
  std::shared_ptr<const Font> CreateFont(std::u16string_view face, int32_t points) override {
    auto font = std::make_shared<RecordedFont>();
    font->face = std::u16string(face);
    font->points = points;
    ++fontsCreated;
    return font;
  }
  bool SetsPixels() const override { return false; }

  std::vector<DrawCall> calls;
  std::vector<PixelView> attached;
  RecordingDrawingContext* last = nullptr;  // the most recent context, owned by its user
  int fontsCreated = 0;
  int32_t charWidth = 6;
  int32_t lineHeight = 12;
};
