#pragma once

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "support/BmpWriter.h"

// Writes PNG and JPEG pictures with the libraries' own encoders, for tests and benchmarks:
// the pictures are made by the test, so every expected pixel (exact for PNG, near for JPEG)
// is known. Images are bmpwriter::Image (0x00BBGGRR colours, rows top to bottom).
namespace picturewriter {

enum class PngKind { Rgb, Rgba, Grey, GreyAlpha, Palette };

struct PngOptions {
  PngKind kind = PngKind::Rgb;
  int depth = 8;  // 8 or 16 for Rgb, Rgba, Grey; 1, 2, 4, 8 for Palette and Grey
  bool interlaced = false;
};

namespace detail {
// libpng calls this for each piece of output. The io pointer is the result vector given to
// png_set_write_fn, so the pieces are appended in file order.
inline void PngWrite(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
// Must exist although there is nothing to flush: given a null flush function, libpng may fall back
// on its own, which treats the io pointer as a FILE*.
inline void PngFlush(png_structp) {}
}  // namespace detail

// Grey pictures take the green component; palette pictures use the image's own colours in
// order of appearance (at most 2^depth of them).
inline std::vector<uint8_t> Png(const bmpwriter::Image& image, const PngOptions& options = {}) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  int type = PNG_COLOR_TYPE_RGB;
  int channels = 3;
  switch (options.kind) {
    case PngKind::Rgb:
      break;
    case PngKind::Rgba:
      type = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4;
      break;
    case PngKind::Grey:
      type = PNG_COLOR_TYPE_GRAY, channels = 1;
      break;
    case PngKind::GreyAlpha:
      type = PNG_COLOR_TYPE_GRAY_ALPHA, channels = 2;
      break;
    case PngKind::Palette:
      type = PNG_COLOR_TYPE_PALETTE, channels = 1;
      break;
  }
  std::vector<uint32_t> palette;
  // All rows are built before anything is written, because the palette is complete only after the
  // last pixel and has to precede the image data in the file.
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(image.height));
  const int bytesPerSample = options.depth == 16 ? 2 : 1;
  for (int32_t y = 0; y < image.height; ++y) {
    std::vector<uint8_t> samples;  // one byte per sample before packing
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t c = image.At(x, y);
      const uint8_t r = bmpwriter::Red(c), g = bmpwriter::Green(c), b = bmpwriter::Blue(c);
      auto put = [&](uint8_t v) {
        samples.push_back(v);
        // Both bytes are equal, so the big-endian order of 16-bit PNG samples needs no care here.
        if (bytesPerSample == 2) samples.push_back(v);  // 16 bits: v * 257
      };
      switch (options.kind) {
        case PngKind::Rgb:
          put(r), put(g), put(b);
          break;
        case PngKind::Rgba:
          // Alpha varies by column and wraps at 256: x = 6 gives 222, x = 7 gives 259 - 256 = 3.
          put(r), put(g), put(b), put(static_cast<uint8_t>(x * 37));
          break;
        case PngKind::Grey:
          if (options.depth < 8) {
            // Keeps the top bits of the green value, one sample per byte until the packing below:
            // at depth 2, 0xC0 becomes 3.
            samples.push_back(static_cast<uint8_t>(g >> (8 - options.depth)));
          } else {
            put(g);
          }
          break;
        case PngKind::GreyAlpha:
          put(g), put(static_cast<uint8_t>(y * 51));
          break;
        case PngKind::Palette: {
          size_t index = 0;
          while (index < palette.size() && palette[index] != c) ++index;
          if (index == palette.size()) palette.push_back(c);
          if (index >= (size_t{1} << options.depth)) throw std::runtime_error("too many colours");
          samples.push_back(static_cast<uint8_t>(index));
          break;
        }
      }
    }
    std::vector<uint8_t>& row = rows[static_cast<size_t>(y)];
    if (options.depth < 8) {  // pack, leftmost pixel in the high bits
      // Rounds up to whole bytes: 5 pixels of depth 2 are 10 bits and take 2 bytes. Sample 5 would
      // start at bit 10, so it goes into byte 1 shifted left by 8 - 2 - 2 = 4.
      row.assign((static_cast<size_t>(image.width) * options.depth + 7) / 8, 0);
      for (size_t i = 0; i < samples.size(); ++i) {
        const size_t bit = i * static_cast<size_t>(options.depth);
        row[bit / 8] |= static_cast<uint8_t>(samples[i] << (8 - options.depth - bit % 8));
      }
    } else {
      row = samples;
    }
    (void)channels;
  }
  png_set_write_fn(png, &out, detail::PngWrite, detail::PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), options.depth, type,
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  if (options.kind == PngKind::Palette) {
    for (uint32_t c : palette) {
      colours.push_back(png_color{static_cast<png_byte>(bmpwriter::Red(c)),
                                  static_cast<png_byte>(bmpwriter::Green(c)),
                                  static_cast<png_byte>(bmpwriter::Blue(c))});
    }
    if (colours.empty()) colours.push_back(png_color{0, 0, 0});
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    // A transparent first colour: the reader must still show its colour.
    png_byte alpha = 0;
    // One alpha value covers index 0 alone, the colour of the top-left pixel; palette entries
    // without a value count as opaque.
    png_set_tRNS(png, info, &alpha, 1, nullptr);
  }
  std::vector<png_bytep> pointers;
  // The pointers refer into rows, which must stay unchanged until the image is written.
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_info(png, info);
  // Takes the whole picture at once and makes the Adam7 passes itself when interlacing is set, so
  // the rows need no reordering.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The PNG with other image data: its chunks before the first IDAT as they stand, then the
// given zlib data in IDAT chunks of at most `piece` bytes each, then the end marker; every
// chunk's checksum right, so only a decoder (or an inflate) finds damage in the data.
inline std::vector<uint8_t> WithPngImageData(const std::vector<uint8_t>& png,
                                             const std::vector<uint8_t>& z,
                                             size_t piece = SIZE_MAX) {
  size_t at = 8;
  while (at + 8 <= png.size() && std::memcmp(png.data() + at + 4, "IDAT", 4) != 0) {
    at += 12 + (size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 |
                png[at + 3]);
  }
  std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<long>(std::min(at, png.size())));
  auto chunk = [&out](const char* type, const uint8_t* data, size_t size) {
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(size >> shift));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(crc >> shift));
  };
  for (size_t from = 0; from < z.size(); from += piece) {
    chunk("IDAT", z.data() + from, std::min(piece, z.size() - from));
  }
  chunk("IEND", nullptr, 0);
  return out;
}

// The zlib data of a PNG's image data (its IDAT chunks joined).
inline std::vector<uint8_t> PngImageData(const std::vector<uint8_t>& png) {
  std::vector<uint8_t> z;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length =
        size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 | png[at + 3];
    if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) {
      z.insert(z.end(), png.begin() + static_cast<long>(at + 8),
               png.begin() + static_cast<long>(at + 8 + length));
    }
    at += 12 + length;
  }
  return z;
}

struct JpegOptions {
  int quality = 95;
  bool progressive = false;
  bool grey = false;
};

inline std::vector<uint8_t> Jpeg(const bmpwriter::Image& image, const JpegOptions& options = {}) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // A null buffer of size 0 makes libjpeg allocate the memory and enlarge it as needed; the caller
  // has to free it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = options.grey ? 1 : 3;
  info.in_color_space = options.grey ? JCS_GRAYSCALE : JCS_RGB;
  // Picks defaults from in_color_space, so that must be set before; quality and progression come
  // after, or the defaults would overwrite them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // Sized for three components; a grey picture uses only the first third.
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
  // jpeg_write_scanlines advances next_scanline, which is what moves this loop on.
  while (info.next_scanline < info.image_height) {
    const auto y = static_cast<int32_t>(info.next_scanline);
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t c = image.At(x, y);
      if (options.grey) {
        row[static_cast<size_t>(x)] = static_cast<uint8_t>(bmpwriter::Green(c));
      } else {
        row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(bmpwriter::Red(c));
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(bmpwriter::Green(c));
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(bmpwriter::Blue(c));
      }
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  // The buffer pointer and size are final only after jpeg_finish_compress. Destroying the
  // compressor does not release this buffer, hence the separate free.
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

}  // namespace picturewriter
