/*
 * Turns a picture in memory into the complete bytes of a bitmap file. Write encodes the pixel rows
 * first, so that the size of the data is known when the headers go out, and then emits the file
 * header, info header, masks, palette and data in that order. Options decides whether a pixel
 * becomes a palette index, a bit field value or three plain bytes; EncodeRleRow and Pack do the
 * run-length and bit field work. No state outlives a call.
 */
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

#include "base/LittleEndian.h"

// Writes ".bmp" files of every variant the reader takes, for tests and benchmarks: the
// pictures are made by the test, so every expected pixel is known.
namespace bmpwriter {

// A picture as 0x00BBGGRR colours, rows top to bottom.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  // The caller keeps x and y inside the picture. y is widened before the multiplication, so the
  // index of a large picture is not computed in 32 bits.
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

enum class Header { Core, Info, V4, V5 };
enum class Coding { Plain, Rle, BitFields };

struct Options {
  int bits = 24;  // 1, 2, 4, 8, 16, 24, 32
  Header header = Header::Info;
  Coding coding = Coding::Plain;  // Rle: RLE8 for 8 bits, RLE4 for 4
  bool topDown = false;
  // A mask of 0 drops that component: Pack leaves its bits out of the pixel.
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue for BitFields
  std::vector<uint32_t> palette;  // colours of the indexes, for 8 bits and less
  bool shortPalette = false;      // write only the palette's own colours (colours-used field)
};

inline uint32_t Blue(uint32_t c) { return c >> 16 & 0xff; }
inline uint32_t Green(uint32_t c) { return c >> 8 & 0xff; }
inline uint32_t Red(uint32_t c) { return c & 0xff; }

// Packs a colour into a bit field pixel, keeping the top bits of each component.
inline uint32_t Pack(uint32_t colour, const uint32_t masks[3]) {
  uint32_t out = 0;
  const uint32_t comps[3] = {Red(colour), Green(colour), Blue(colour)};
  for (int i = 0; i < 3; ++i) {
    // The lowest set bit gives the shift and the unbroken run of ones above it the width: 0x07E0
    // has shift 5 and width 6. A zero mask must be skipped first, since the search for its lowest
    // bit would not end.
    uint32_t m = masks[i];
    if (!m) continue;
    int shift = 0;
    while (!(m >> shift & 1)) ++shift;
    int width = 0;
    while (m >> (shift + width) & 1) ++width;
    // Scales the 8-bit component to the width of the field: 0xFF in 5 bits is 0xFF >> 3 = 31, in
    // 10 bits 0xFF << 2 = 0x3FC.
    uint32_t v = width >= 8 ? comps[i] << (width - 8) : comps[i] >> (8 - width);
    out |= (v << shift) & m;
  }
  return out;
}

// RLE of one row of indexes: runs of equal values as encoded runs, stretches without runs
// as literal runs (3 or more pixels), the rest as short encoded runs.
inline void EncodeRleRow(const std::vector<uint8_t>& row, bool four, std::vector<uint8_t>& out) {
  size_t x = 0;
  const size_t n = row.size();
  // Length of the run of equal values starting at a position, at least 1 and capped at 255 because
  // the count is stored in one byte.
  auto runAt = [&](size_t at) {
    size_t r = 1;
    while (at + r < n && r < 255 && row[at + r] == row[at]) ++r;
    return r;
  };
  while (x < n) {
    size_t run = runAt(x);
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(run));
      // RLE4 takes two pixels from the value byte, so the index fills both halves: 5 becomes 0x55.
      out.push_back(four ? static_cast<uint8_t>(row[x] << 4 | row[x]) : row[x]);
      x += run;
      continue;
    }
    // Counts the pixels up to the next run of two or more, which is cheaper as an encoded run.
    size_t lit = 0;
    while (x + lit < n && lit < 254 && runAt(x + lit) < 2) ++lit;
    // After a zero byte the counts 0, 1 and 2 mean end of line, end of bitmap and a position jump,
    // so a literal run needs at least 3 pixels. A shorter stretch goes out one pixel at a time as
    // runs of length 1.
    if (lit < 3) {
      out.push_back(1);
      out.push_back(four ? static_cast<uint8_t>(row[x] << 4) : row[x]);
      x += 1;
      continue;
    }
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(lit));
    size_t bytes = 0;
    if (four) {
      for (size_t k = 0; k < lit; k += 2, ++bytes) {
        uint8_t hi = row[x + k], lo = k + 1 < lit ? row[x + k + 1] : 0;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
      }
    } else {
      for (size_t k = 0; k < lit; ++k, ++bytes) out.push_back(row[x + k]);
    }
    // Literal runs are padded to an even number of bytes: 3 pixels in RLE8 take 3 bytes and a
    // zero, in RLE4 2 bytes and no padding.
    if (bytes & 1) out.push_back(0);
    x += lit;
  }
}

inline std::vector<uint8_t> Write(const Image& image, const Options& o) {
  const bool core = o.header == Header::Core;
  const uint32_t headerSize = core                       ? 12
                              : o.header == Header::Info ? 40
                              : o.header == Header::V4   ? 108
                                                         : 124;
  const bool fields = o.coding == Coding::BitFields;
  const bool rle = o.coding == Coding::Rle;
  uint32_t compression = 0;
  if (rle) compression = o.bits == 8 ? 1 : 2;
  if (fields) compression = 3;
  std::map<uint32_t, uint8_t> index;
  // emplace keeps the first entry, so a colour listed twice is written with its lower index.
  for (size_t i = 0; i < o.palette.size(); ++i)
    index.emplace(o.palette[i], static_cast<uint8_t>(i));
  auto indexOf = [&](uint32_t c) {
    auto it = index.find(c);
    if (it == index.end()) throw std::invalid_argument("colour not in the palette");
    return it->second;
  };
  const uint32_t defaults16[3] = {0x7C00, 0x03E0, 0x001F};
  const uint32_t defaults32[3] = {0xFF0000, 0xFF00, 0xFF};
  const uint32_t* masks = fields ? o.masks : o.bits == 16 ? defaults16 : defaults32;

  // Pixel data, file row order.
  std::vector<uint8_t> data;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, 16 bytes. The RLE branch does not use this.
  const size_t rowBytes = (static_cast<size_t>(image.width) * o.bits + 31) / 32 * 4;
  for (int32_t r = 0; r < image.height; ++r) {
    const int32_t y = o.topDown ? r : image.height - 1 - r;
    if (rle) {
      std::vector<uint8_t> row(image.width);
      for (int32_t x = 0; x < image.width; ++x) row[x] = indexOf(image.At(x, y));
      EncodeRleRow(row, o.bits == 4, data);
      data.push_back(0);
      data.push_back(r + 1 == image.height ? 1 : 0);  // end of line, end of bitmap at last
      continue;
    }
    std::vector<uint8_t> row(rowBytes, 0);
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t c = image.At(x, y);
      switch (o.bits) {
        case 1:
        case 2:
        case 4:
        case 8: {
          const int perByte = 8 / o.bits;
          const int slot = x % perByte;
          // The leftmost pixel takes the highest bits. With 4 bits, x = 3 is slot 1 of byte 1 and
          // is shifted by 8 - 4 * 2 = 0, into the low half.
          row[x / perByte] |= static_cast<uint8_t>(indexOf(c) << (8 - o.bits * (slot + 1)));
          break;
        }
        case 16: {
          const uint32_t p = Pack(c, masks);
          row[2 * x] = static_cast<uint8_t>(p);
          row[2 * x + 1] = static_cast<uint8_t>(p >> 8);
          break;
        }
        case 24:
          row[3 * x] = static_cast<uint8_t>(Blue(c));
          row[3 * x + 1] = static_cast<uint8_t>(Green(c));
          row[3 * x + 2] = static_cast<uint8_t>(Red(c));
          break;
        case 32: {
          const uint32_t p = Pack(c, masks);
          for (int k = 0; k < 4; ++k) row[4 * x + k] = static_cast<uint8_t>(p >> (8 * k));
          break;
        }
      }
    }
    data.insert(data.end(), row.begin(), row.end());
  }

  size_t colours = 0;
  // Without shortPalette the table has its full size, 2^bits entries, and the colours-used field
  // stays 0, which means just that.
  if (o.bits <= 8) colours = o.shortPalette ? o.palette.size() : size_t{1} << o.bits;
  const size_t entry = core ? 3 : 4;
  // Only the 40-byte header has its masks appended after it; V4 and V5 hold them inside their own
  // size. The offset must count exactly what is written below: an Info file of 8 bits with a full
  // palette has its pixels at 14 + 40 + 256 * 4 = 1078.
  const size_t maskBytes = fields && o.header == Header::Info ? 12 : 0;
  const uint32_t offBits = static_cast<uint32_t>(14 + headerSize + maskBytes + colours * entry);

  LittleEndianWriter w;
  w.U8('B');
  w.U8('M');
  w.U32(static_cast<uint32_t>(offBits + data.size()));
  w.U32(0);
  w.U32(offBits);
  w.U32(headerSize);
  if (core) {
    w.U16(static_cast<uint16_t>(image.width));
    w.U16(static_cast<uint16_t>(image.height));
    w.U16(1);
    w.U16(static_cast<uint16_t>(o.bits));
  } else {
    w.I32(image.width);
    // A negative height marks rows stored top to bottom, matching the row order chosen for the
    // data above.
    w.I32(o.topDown ? -image.height : image.height);
    w.U16(1);
    w.U16(static_cast<uint16_t>(o.bits));
    w.U32(compression);
    w.U32(static_cast<uint32_t>(data.size()));
    w.I32(2835);
    w.I32(2835);
    w.U32(o.shortPalette ? static_cast<uint32_t>(colours) : 0);
    w.U32(0);
    if (o.header != Header::Info) {
      // These fields bring the 40 bytes so far to the V4 size: 12 for the masks, 4 for alpha, 4
      // for the colour space and 48 for the rest make 108. The four values of V5 add 16, giving
      // 124.
      for (int i = 0; i < 3; ++i) w.U32(fields ? masks[i] : 0);
      w.U32(0);                               // alpha mask
      w.U32(0x73524742);                      // "sRGB"
      for (int i = 0; i < 12; ++i) w.U32(0);  // end points, gamma
      if (o.header == Header::V5) {
        w.U32(4);  // intent
        w.U32(0);
        w.U32(0);
        w.U32(0);
      }
    } else if (fields) {
      for (int i = 0; i < 3; ++i) w.U32(masks[i]);
    }
  }
  for (size_t i = 0; i < colours; ++i) {
    // Entries past the end of the given palette are filled with black.
    const uint32_t c = i < o.palette.size() ? o.palette[i] : 0;
    w.U8(static_cast<uint8_t>(Blue(c)));
    w.U8(static_cast<uint8_t>(Green(c)));
    w.U8(static_cast<uint8_t>(Red(c)));
    if (!core) w.U8(0);
  }
  w.Bytes(data.data(), data.size());
  return w.Take();
}

}  // namespace bmpwriter
