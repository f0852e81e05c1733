#pragma once

#include <cstdint>

// The plain values of pixel work, shared by the map surfaces and the drawing: colours,
// points, sizes, rectangles and views of 24-bit pixel memory. Coordinates are pixels, origin
// top left; colours are 0x00BBGGRR.

using Colour = uint32_t;

constexpr Colour Rgb(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<Colour>(red) | static_cast<Colour>(green) << 8 |
         static_cast<Colour>(blue) << 16;
}
constexpr uint8_t RedOf(Colour c) { return static_cast<uint8_t>(c & 0xff); }
constexpr uint8_t GreenOf(Colour c) { return static_cast<uint8_t>(c >> 8 & 0xff); }
constexpr uint8_t BlueOf(Colour c) { return static_cast<uint8_t>(c >> 16 & 0xff); }

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Extent {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const Extent&, const Extent&) = default;
};

// Right and bottom are exclusive.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// 24-bit pixel memory laid out as the surfaces hold it: rows top to bottom, three bytes per
// pixel in the order blue, green, red, each row padded to stride bytes.
struct ImageView {
  const uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  bool empty() const { return bits == nullptr || width <= 0 || height <= 0; }
};

struct PixelView {
  uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  bool empty() const { return bits == nullptr || width <= 0 || height <= 0; }
  operator ImageView() const { return ImageView{bits, width, height, stride}; }
};
