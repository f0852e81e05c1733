#pragma once

#include <cstdint>
#include <vector>

#include "render/DrawingContext.h"

// A small 24-bit picture held in memory in the surfaces' layout (blue, green, red; rows
// padded to 4 bytes): the view's flags, satellites and track markers.
class Picture {
 public:
  Picture() = default;
  Picture(int32_t width, int32_t height, Colour fill);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t stride() const { return stride_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }

  Colour PixelAt(int32_t x, int32_t y) const;
  // Pixels outside the picture are ignored.
  void SetPixel(int32_t x, int32_t y, Colour colour);

  ImageView View() const;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;
  std::vector<uint8_t> bits_;
};

// Picture resources of the view, by the ids its resources carry:
//   138 red flag, landmark never passed (8 x 16, black transparent)
//   141 blue flag, landmark passed (8 x 16, black transparent)
//   142 satellite with signal, 143 without (16 x 16, black transparent)
//   140 start marker, 139 end marker (33 x 16, white transparent): a pointer line from the
//       top-left corner, which sits on the track point, to a framed label box; the label
//       ("開始", "終了") is written into the box with the view font when the marker is drawn
// Any other id gives an empty picture.
namespace picture {
inline constexpr int kFlag = 138;
inline constexpr int kEndMarker = 139;
inline constexpr int kStartMarker = 140;
inline constexpr int kFlagPassed = 141;
inline constexpr int kSatellite = 142;
inline constexpr int kSatelliteDim = 143;
// Inside the frame of a marker, where its label goes, and the colour it is written in.
inline constexpr Rect kMarkerLabelBox{3, 3, 32, 15};
inline constexpr Colour kMarkerInk = Rgb(32, 32, 32);
}  // namespace picture

Picture LoadPictureResource(int id);
