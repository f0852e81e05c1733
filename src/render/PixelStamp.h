#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/DrawingContext.h"

// A drawing captured once as the pixels it sets, copied wherever the same drawing is made
// again. A frame draws the same small things many times (a name with its outline, a track
// point's mark), and the painter's work for each is many times the cost of its pixels.
//
// A capture is the same drawing made on two scratch images, one black and one white: a pixel
// that comes out the same on both was set, one that kept both backgrounds was left alone, and
// anything else was blended with what lay under it. Only drawings that set or leave every
// pixel are kept, so a copy is exactly what drawing it again would give over any background.
class PixelStamp {
 public:
  // The stamp of a drawing made on onBlack and onWhite (images of one size), the drawing's
  // anchor (the point it is drawn at) being at anchor. Null when the drawing blends a pixel
  // or reaches the images' edge (larger ones might show more of it).
  static std::optional<PixelStamp> OfPair(const ImageView& onBlack, const ImageView& onWhite,
                                          Point anchor);

  // The columns of a row a drawing may have set: from <= x < to; none when from >= to.
  struct RowSpan {
    int32_t from = 0;
    int32_t to = 0;
  };
  // The stamp of a drawing made once on image filled with the grey key (every byte key) in
  // colours of palette alone, the key not among them, setting no pixel outside rows (one
  // span a row of the image): a pixel still of the key was left alone, any other set. Half
  // the cost of a pair, and only the rows' spans are read. Null when the drawing reaches the
  // image's edge, or, with unlisted set, when a pixel is of a colour outside palette
  // (blended with the key, or drawn in a colour the palette misses): the pair shows what it
  // is.
  static std::optional<PixelStamp> OfKeyed(const ImageView& image, uint8_t key,
                                           std::span<const Colour> palette,
                                           std::span<const RowSpan> rows, bool& unlisted);
  // The same for the part of image inside area alone (a tile of a larger drawing), runs cut
  // at its sides; rows empty: every column of each row. A pixel set on the image's edge still
  // refuses it; the area's own sides are not the image's edge.
  static std::optional<PixelStamp> OfKeyedArea(const ImageView& image, uint8_t key,
                                               std::span<const Colour> palette,
                                               std::span<const RowSpan> rows, const Rect& area,
                                               bool& unlisted);

  // The pixels of the width x height top-left part of image that are not of the key colour.
  static PixelStamp OfImage(const ImageView& image, int32_t width, int32_t height, Colour key);

  // Copies the pixels with the anchor at (x, y), leaving out what lies beyond the memory.
  // Runs are kept row by row, top to bottom, so a stamp far larger than the memory (a whole
  // layer) visits only the rows that fall in it.
  void Blit(const PixelView& target, int32_t x, int32_t y) const;

  // Sets every byte of the stamp's pixels to value, its anchor at target's top left: the
  // pictures a stamp of OfPair was made from are black and white again after it.
  void Fill(const PixelView& target, uint8_t value) const;

  // The bounds of the set pixels around the anchor (right and bottom exclusive).
  Rect bounds() const { return bounds_; }
  size_t bytes() const { return runs_.size() * sizeof(Run) + pixels_.size(); }

 private:
  // Set pixels next to each other in a row, relative to the anchor.
  struct Run {
    int32_t row;
    int32_t column;
    int32_t length;
    uint32_t offset;  // of the first pixel's bytes in pixels_
  };
  void AddRun(int32_t row, int32_t column, const uint8_t* pixels, int32_t length);

  std::vector<Run> runs_;
  std::vector<uint8_t> pixels_;  // blue, green, red
  Rect bounds_;
};
