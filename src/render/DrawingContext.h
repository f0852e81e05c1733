#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/PixelTypes.h"

// The drawing calls the view renders with: the small set of device drawing operations its
// frames are made of. Coordinates are pixels of the surface drawn on, origin top left.
//
// Conventions every implementation keeps, because the frames rely on them:
// - a line from A to B colours the pixels from A up to, but not including, B; the current
//   position is B afterwards and persists between calls;
// - a rectangle or ellipse (left, top, right, bottom) covers left <= x < right and
//   top <= y < bottom, outlined with the current pen and filled with the current brush;
// - text is placed with its top-left corner at the point, in the text colour, over a
//   background that is left alone (transparent) or filled white (opaque);
// - colours are 0x00BBGGRR.

// A solid pen.
struct Pen {
  int32_t width = 1;
  Colour colour = 0;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// A solid brush, or the hollow one that fills nothing.
struct Brush {
  bool hollow = false;
  Colour colour = Rgb(255, 255, 255);
  static Brush Solid(Colour colour) { return Brush{false, colour}; }
  static Brush Hollow() { return Brush{true, 0}; }
  friend bool operator==(const Brush&, const Brush&) = default;
};

enum class Background { Transparent, Opaque };

// A font made by the factory, selected into contexts. Opaque to the core.
class Font {
 public:
  virtual ~Font() = default;
};

class DrawingContext {
 public:
  // A fresh context has a black pen of width 1, a white brush, black text, a transparent
  // background, no font selected (the platform's default) and the position (0, 0).
  virtual ~DrawingContext() = default;

  // Each Select/Set returns what it replaced, so a drawing step can restore it.
  virtual Pen SelectPen(const Pen& pen) = 0;
  virtual Brush SelectBrush(const Brush& brush) = 0;
  virtual Colour SetTextColour(Colour colour) = 0;
  virtual Background SetBackground(Background mode) = 0;
  virtual std::shared_ptr<const Font> SelectFont(std::shared_ptr<const Font> font) = 0;

  virtual void MoveTo(int32_t x, int32_t y) = 0;
  virtual void LineTo(int32_t x, int32_t y) = 0;
  virtual void Ellipse(const Rect& r) = 0;
  virtual void Rectangle(const Rect& r) = 0;
  // Fills with the colour, neither outlining nor touching the current brush.
  virtual void FillRect(const Rect& r, Colour colour) = 0;

  // A track's step: a line to (x, y), then the ellipse mark over its end, the position left
  // at (x, y). An implementation may keep the pair and copy it, as long as its pixels are
  // those of the two drawings.
  virtual void LineToWithMark(int32_t x, int32_t y, const Rect& mark) {
    LineTo(x, y);
    Ellipse(mark);
    MoveTo(x, y);
  }

  virtual void TextOut(int32_t x, int32_t y, std::u16string_view text) = 0;
  virtual Extent TextExtent(std::u16string_view text) = 0;

  // Text in the text colour with an outline of one pixel in the outline colour: the text in
  // the outline colour one pixel to the right, below, to the left and above, then in the text
  // colour over it at (x, y). The text colour is the same afterwards. An implementation may
  // keep the result and copy it, as long as its pixels are those of the five draws.
  virtual void OutlinedTextOut(int32_t x, int32_t y, std::u16string_view text, Colour outline) {
    const Colour textColour = SetTextColour(outline);
    TextOut(x + 1, y, text);
    TextOut(x, y + 1, text);
    TextOut(x - 1, y, text);
    TextOut(x, y - 1, text);
    SetTextColour(textColour);
    TextOut(x, y, text);
  }

  // Copies image into the width x height area at (x, y), leaving the pixels of the key
  // colour out. The image is drawn at its own size; a smaller area crops it.
  virtual void TransparentImage(int32_t x, int32_t y, int32_t width, int32_t height,
                                const ImageView& image, Colour key) = 0;

  // Pixel memory is about to be read or written directly (block copies, resampling):
  // everything drawn so far must be in it.
  virtual void Flush() = 0;
};

// Makes drawing contexts on pixel memory, and the fonts they draw with. The platform
// provides the real one; the core receives it, since it cannot draw by itself.
class DrawingContextFactory {
 public:
  virtual ~DrawingContextFactory() = default;
  // A context that draws straight into the memory, which must outlive it.
  virtual std::unique_ptr<DrawingContext> Attach(const PixelView& memory) = 0;
  // face and size as the device names them ("MS ゴシック", 8 points).
  virtual std::shared_ptr<const Font> CreateFont(std::u16string_view face, int32_t points) = 0;
  // Whether its contexts set the pixels of their memory, as a drawing kept as pixels needs;
  // one that only notes the calls it gets does not.
  virtual bool SetsPixels() const { return true; }
};
