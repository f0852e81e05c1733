/*
 * Makes the view's small bitmaps in code: LoadPictureResource picks a maker by id, and the maker
 * fills a Picture with a background colour, then paints character art or straight lines over it.
 * Pixels are written through SetPixel, which drops coordinates outside the picture, so art and
 * bounds need not match exactly. The background given to each maker is the colour Picture.h lists
 * as transparent for that id, so art that must show has to use other colours. View then lends the
 * finished bytes to the drawing code.
 */
#include "render/Picture.h"

#include <string_view>

// Negative sizes become 0. The stride rounds a row up to whole 4-byte words: 33 pixels are 99
// bytes and take 100, while 8 pixels are 24 and stay 24. It is worked out from the clamped width_,
// which is declared before it and so initialised first.
Picture::Picture(int32_t width, int32_t height, Colour fill)
    : width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      stride_(((width_ * 24 + 31) >> 3) & ~3) {
  bits_.resize(static_cast<size_t>(stride_) * static_cast<size_t>(height_));
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) SetPixel(x, y, fill);
  }
}

// Outside the picture the result is 0, which a caller cannot tell from a pixel whose colour is 0.
Colour Picture::PixelAt(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // In a 33-pixel-wide marker (stride 100), pixel (2, 1) starts at byte 1 * 100 + 3 * 2 = 106.
  const uint8_t* p = bits_.data() + static_cast<size_t>(y) * stride_ + 3 * static_cast<size_t>(x);
  return Rgb(p[2], p[1], p[0]);
}

void Picture::SetPixel(int32_t x, int32_t y, Colour colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = bits_.data() + static_cast<size_t>(y) * stride_ + 3 * static_cast<size_t>(x);
  p[0] = BlueOf(colour);
  p[1] = GreenOf(colour);
  p[2] = RedOf(colour);
}

// The view points into bits_, so it must not outlive the picture or a new assignment to it. An
// empty picture gives a null pointer.
ImageView Picture::View() const {
  return ImageView{bits_.empty() ? nullptr : bits_.data(), width_, height_, stride_};
}

namespace {

struct PaletteEntry {
  char key;
  Colour colour;
};

// Paints character art over the picture at (left, top); characters not in the palette
// leave the pixel as it is.
void Paint(Picture& picture, int32_t left, int32_t top,
           std::initializer_list<std::string_view> rows,
           std::initializer_list<PaletteEntry> palette) {
  int32_t y = top;
  for (std::string_view row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      for (const PaletteEntry& entry : palette) {
        // The palette is searched to its end, so if a key were listed twice the later colour would
        // stand.
        if (entry.key == row[i]) picture.SetPixel(left + static_cast<int32_t>(i), y, entry.colour);
      }
    }
    ++y;
  }
}

// The pole stands in column 2; the landmark's point is at (2, 13), where the flag is hung
// over it.
Picture MakeFlag(Colour cloth, Colour edge) {
  Picture flag(8, 16, Rgb(0, 0, 0));
  Paint(flag, 0, 0,
        {
            "..gEEEEE",  //
            "..gCCCCE",  //
            "..gCCCCE",  //
            "..gCCCCE",  //
            "..gCCCCE",  //
            "..gCCCCE",  //
            "..gEEEEE",  //
            "..g.....",  //
            "..g.....",  //
            "..g.....",  //
            "..g.....",  //
            "..g.....",  //
            "..g.....",  //
            "..g.....",  //
            ".ggg....",  //
            "ggggg...",  //
        },
        {{'g', Rgb(64, 64, 64)}, {'C', cloth}, {'E', edge}});
  return flag;
}

// Centred on (7, 7): a body with an antenna between two solar panels.
Picture MakeSatellite(bool signal) {
  Picture satellite(16, 16, Rgb(0, 0, 0));
  // The art has 11 rows for a picture of 16; the last five keep the black fill.
  Paint(satellite, 0, 0,
        {
            "................",  //
            "................",  //
            "................",  //
            ".......y........",  //
            ".......w........",  //
            "ppppp.www.ppppp.",  //
            "pcpcp.wWw.pcpcp.",  //
            "pppppwwWwwppppp.",  //
            "pcpcp.wWw.pcpcp.",  //
            "ppppp.www.ppppp.",  //
            "......www.......",  //
        },
        signal ? std::initializer_list<PaletteEntry>{{'p', Rgb(0, 0, 200)},
                                                     {'c', Rgb(100, 160, 255)},
                                                     {'w', Rgb(220, 220, 220)},
                                                     {'W', Rgb(255, 255, 255)},
                                                     {'y', Rgb(255, 220, 0)}}
               : std::initializer_list<PaletteEntry>{{'p', Rgb(90, 90, 90)},
                                                     {'c', Rgb(140, 140, 140)},
                                                     {'w', Rgb(160, 160, 160)},
                                                     {'W', Rgb(200, 200, 200)},
                                                     {'y', Rgb(120, 120, 120)}});
  return satellite;
}

// A pointer line from the top-left corner (the track point) to a framed label box.
Picture MakeMarker(Colour fill) {
  Picture marker(33, 16, Rgb(255, 255, 255));
  const Colour ink = picture::kMarkerInk;
  // The frame's top edge at row 2 leaves the label box the view font's 12 rows.
  for (int32_t i = 0; i < 2; ++i) marker.SetPixel(i, i, ink);
  // The pointer's pixels (0, 0) and (1, 1) run on into the frame's corner at (2, 2). The frame
  // takes columns 2 to 32 and rows 2 to 15, both ends included, up to the picture's last column
  // and row.
  for (int32_t x = 2; x <= 32; ++x) {
    marker.SetPixel(x, 2, ink);
    marker.SetPixel(x, 15, ink);
  }
  for (int32_t y = 2; y <= 15; ++y) {
    marker.SetPixel(2, y, ink);
    marker.SetPixel(32, y, ink);
  }
  // The box's right and bottom are exclusive: columns 3 to 31 and rows 3 to 14 are filled, 29 x 12
  // pixels, just inside the frame. Moving the frame means moving this constant too.
  const Rect box = picture::kMarkerLabelBox;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    for (int32_t x = box.left; x < box.right; ++x) marker.SetPixel(x, y, fill);
  }
  return marker;
}

}  // namespace

// The picture is built anew at each call, so a caller that draws it often should keep the result.
Picture LoadPictureResource(int id) {
  switch (id) {
    case picture::kFlag:
      return MakeFlag(Rgb(255, 0, 0), Rgb(160, 0, 0));
    case picture::kFlagPassed:
      return MakeFlag(Rgb(0, 64, 255), Rgb(0, 0, 160));
    case picture::kSatellite:
      return MakeSatellite(true);
    case picture::kSatelliteDim:
      return MakeSatellite(false);
    case picture::kStartMarker:
      return MakeMarker(Rgb(200, 255, 200));
    case picture::kEndMarker:
      return MakeMarker(Rgb(255, 210, 210));
    default:
      return Picture();
  }
}
