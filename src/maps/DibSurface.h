#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/PixelTypes.h"

// An off-screen 24-bit picture: the map and the view's back buffer. Rows run top to bottom,
// three bytes per pixel in the order blue, green, red, each row padded to a multiple of 4
// bytes (the stride). The surface owns its pixel memory; a new surface is black.
//
// Drawing contexts attach to the memory from outside (View() gives what they need); the
// surface itself draws nothing.
class DibSurface {
 public:
  DibSurface() = default;
  virtual ~DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;
  DibSurface(DibSurface&& other) noexcept;
  DibSurface& operator=(DibSurface&& other) noexcept;

  // Bytes per row of a surface of the given width: 4 * floor((24 * width + 31) / 32).
  // Width 1 gives 4, width 5 gives 16. 0 for widths that give no surface.
  static int64_t StrideFor(int64_t width);

  // Releases, then makes a black width x height surface. On failure (a size of 0 or less, a
  // picture over 2^31 bytes, no memory) the surface stays empty and false is returned; no
  // exception escapes, so a caller can retry smaller.
  bool Create(int32_t width, int32_t height);
  // The same, but for a caller that writes every byte of the new surface (a map decoded in
  // place of the previous one): a large surface keeps the memory it holds, shrunk or grown
  // in place where it can be, so the kernel need not clear fresh pages that are overwritten
  // at once. The bytes are then whatever the memory held; only new memory is black. The
  // rules for success and failure are Create's (a failure leaves the surface empty).
  bool Recreate(int32_t width, int32_t height);
  // Frees the memory; the surface is empty afterwards.
  void Release();
  // Every byte 0: black, padding included.
  void Clear();
  // Moves every byte b toward the colour's component t: b + (t - b) * percent / 100,
  // truncated toward zero. Nothing happens for percent outside 0..100 or an empty surface.
  void Tint(Colour colour, int32_t percent);
  bool IsValid() const { return bits_ != nullptr; }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t stride() const { return stride_; }
  uint8_t* bits() { return bits_; }
  const uint8_t* bits() const { return bits_; }
  uint8_t* Row(int32_t y) { return bits_ + static_cast<ptrdiff_t>(y) * stride_; }
  const uint8_t* Row(int32_t y) const { return bits_ + static_cast<ptrdiff_t>(y) * stride_; }

  // The pixel memory for a drawing context or a block copy; empty when the surface is.
  PixelView View() { return PixelView{bits_, width_, height_, stride_}; }
  ImageView View() const { return ImageView{bits_, width_, height_, stride_}; }

  // Points the pixel cursor at (x, y) and returns it; nullptr (cursor unchanged) outside.
  uint8_t* Locate(int32_t x, int32_t y);
  uint8_t* cursor() const { return cursor_; }

  // Pixel access for tools and tests; outside the picture PixelAt gives 0 and SetPixel
  // does nothing.
  Colour PixelAt(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, Colour colour);

  // Largest pixel memory one surface may take, in bytes (0: no limit but the 2^31 rule).
  // Stands in for a machine with less memory, so the map loader's shrinking can be tried.
  static void SetMemoryLimit(size_t bytes);

 private:
  uint8_t* cursor_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;
  uint8_t* bits_ = nullptr;
  size_t bytes_ = 0;

  // Whether a surface of width x height may be had at all (size rules and memory limit);
  // its byte count and stride when it may.
  static bool Allowed(int32_t width, int32_t height, int64_t& bytes, int64_t& stride);

  static std::atomic<size_t> memoryLimit_;
};
