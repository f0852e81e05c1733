/*
 * Checks PictureReader on BMP data by writing known images with bmpwriter, reading them back and
 * comparing pixels, size and row padding. Variants lists the header, depth and coding combinations
 * that several tests share, and MasksOf with Quantised predicts the colours that 16-bit pixels can
 * still hold. Streams the writer does not produce come from Rle8, which wraps hand-written codes,
 * and from Patched, which overwrites header fields of a good file. The later tests cover large
 * files, surfaces of another size and files that shrink during a load; they set MappedFile's
 * process-wide hook and remove it again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/MappedFile.h"
#include "maps/PictureReader.h"
#include "support/BmpWriter.h"
#include "support/TempDir.h"

namespace {

constexpr PictureFormat kBmp = PictureFormat::Bmp;

using bmpwriter::Coding;
using bmpwriter::Header;
using bmpwriter::Image;
using bmpwriter::Options;

// Gives 2^bits colours; the casts wrap modulo 256, so large palettes work too. Entry 0 is (5, 255,
// 90) and entry 1 is (42, 244, 93).
std::vector<uint32_t> Palette(int bits) {
  std::vector<uint32_t> p;
  for (int i = 0; i < (1 << bits); ++i) {
    p.push_back(Rgb(static_cast<uint8_t>(i * 37 + 5), static_cast<uint8_t>(255 - i * 11),
                    static_cast<uint8_t>(i * 7 ^ 0x5a)));
  }
  return p;
}

// 13 x 7: odd widths leave padding in every row format. Palette pictures use each index
// with runs (for RLE) and without.
Image PaletteImage(const std::vector<uint32_t>& palette, int32_t width = 13, int32_t height = 7) {
  Image image{width, height, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // The first five pixels of a row share the index y, which makes a run; after them the index
      // moves by 3 a pixel. With 16 colours, row 2 starts with five times index 2, and x = 5 gives
      // (15 + 10) % 16 = 9.
      const size_t i = (x < 5 ? y : x * 3 + y * 5) % palette.size();
      image.pixels.push_back(palette[i]);
    }
  return image;
}

Image ColourImage(int32_t width = 13, int32_t height = 7) {
  Image image{width, height, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      image.pixels.push_back(Rgb(static_cast<uint8_t>(x * 19 + y), static_cast<uint8_t>(y * 36),
                                 static_cast<uint8_t>(250 - x * 13 - y * 3)));
  return image;
}

// The colour a bit field pixel decodes to: each component cut to the mask's width (at most
// 8 bits kept) and widened back to 0..255 with rounding.
uint32_t Quantised(uint32_t colour, const uint32_t masks[3]) {
  uint8_t out[3];
  const uint32_t comps[3] = {bmpwriter::Red(colour), bmpwriter::Green(colour),
                             bmpwriter::Blue(colour)};
  for (int i = 0; i < 3; ++i) {
    int width = 0;
    for (uint32_t m = masks[i]; m; m >>= 1) width += m & 1;
    // A mask of eight or more bits loses nothing of an 8-bit component, so it is expected back
    // unchanged. This also keeps the shift below from going negative for 10-bit masks.
    if (width >= 8) {
      out[i] = static_cast<uint8_t>(comps[i]);
      continue;
    }
    // With 5 bits, 200 becomes 200 >> 3 = 25, and (25 * 255 + 15) / 31 = 206 is the value
    // expected. Adding max / 2 makes the integer division round to the nearest.
    const uint32_t v = comps[i] >> (8 - width), max = (1u << width) - 1;
    out[i] = static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
  return Rgb(out[0], out[1], out[2]);
}

// The ASSERT macros return only from this helper, so a caller goes on with its next statement
// after a mismatch. Pass masks only where pixels lose precision; without them the colours must
// match exactly.
void ExpectPicture(const DibSurface& s, const Image& image, const std::string& name,
                   const uint32_t* masks = nullptr) {
  ASSERT_TRUE(s.IsValid()) << name;
  ASSERT_EQ(s.width(), image.width) << name;
  ASSERT_EQ(s.height(), image.height) << name;
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t expected = masks ? Quantised(image.At(x, y), masks) : image.At(x, y);
      ASSERT_EQ(s.PixelAt(x, y), expected) << name << " at " << x << "," << y;
    }
  // The surface holds three bytes a pixel, so whatever lies between width * 3 and the stride is
  // padding. It must be zero, which shows up both leftovers of the surface and file padding copied
  // along.
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t i = image.width * 3; i < s.stride(); ++i)
      ASSERT_EQ(s.Row(y)[i], 0) << name << ": padding of row " << y;
}

struct Variant {
  const char* name;
  Options options;
  bool colour;  // a free-colour picture, else one from the palette
};

// Each entry is a full recipe for bmpwriter. A new combination added here is at once decoded,
// loaded from a file, cut at each length and cropped by the tests that loop over the list.
std::vector<Variant> Variants() {
  const uint32_t m565[3] = {0xF800, 0x07E0, 0x001F};
  const uint32_t m444[3] = {0x0F00, 0x00F0, 0x000F};
  const uint32_t m10[3] = {0x3FF00000, 0x000FFC00, 0x000003FF};
  const uint32_t mRgbx[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
  std::vector<Variant> v;
  auto add = [&](const char* name, int bits, Header header, Coding coding, bool topDown,
                 const uint32_t* masks = nullptr, bool shortPalette = false) {
    Options o;
    o.bits = bits;
    o.header = header;
    o.coding = coding;
    o.topDown = topDown;
    if (masks)
      for (int i = 0; i < 3; ++i) o.masks[i] = masks[i];
    // The argument is a bit count, so a short palette has 2^3 = 8 colours. PaletteImage takes its
    // indices modulo the palette's size and so stays within those eight in an 8-bit picture.
    if (bits <= 8) o.palette = Palette(shortPalette ? 3 : bits);
    o.shortPalette = shortPalette;
    v.push_back({name, o, bits > 8});
  };
  add("1 bit", 1, Header::Info, Coding::Plain, false);
  add("2 bits", 2, Header::Info, Coding::Plain, false);
  add("4 bits", 4, Header::Info, Coding::Plain, false);
  add("8 bits", 8, Header::Info, Coding::Plain, false);
  add("8 bits top-down", 8, Header::Info, Coding::Plain, true);
  add("8 bits, 3 colours used", 8, Header::Info, Coding::Plain, false, nullptr, true);
  add("8 bits V5", 8, Header::V5, Coding::Plain, false);
  add("core 1 bit", 1, Header::Core, Coding::Plain, false);
  add("core 4 bits", 4, Header::Core, Coding::Plain, false);
  add("core 8 bits", 8, Header::Core, Coding::Plain, false);
  add("core 24 bits", 24, Header::Core, Coding::Plain, false);
  add("RLE8", 8, Header::Info, Coding::Rle, false);
  add("RLE4", 4, Header::Info, Coding::Rle, false);
  add("RLE8 V4", 8, Header::V4, Coding::Rle, false);
  add("16 bits 555", 16, Header::Info, Coding::Plain, false);
  add("16 bits 555 top-down", 16, Header::Info, Coding::Plain, true);
  add("16 bits fields 565", 16, Header::Info, Coding::BitFields, false, m565);
  add("16 bits fields 444 V4", 16, Header::V4, Coding::BitFields, false, m444);
  add("16 bits fields 565 V5 top-down", 16, Header::V5, Coding::BitFields, true, m565);
  add("24 bits", 24, Header::Info, Coding::Plain, false);
  add("24 bits top-down", 24, Header::Info, Coding::Plain, true);
  add("24 bits V4", 24, Header::V4, Coding::Plain, false);
  add("24 bits V5 top-down", 24, Header::V5, Coding::Plain, true);
  add("32 bits", 32, Header::Info, Coding::Plain, false);
  add("32 bits top-down V5", 32, Header::V5, Coding::Plain, true);
  add("32 bits fields 10-10-10", 32, Header::Info, Coding::BitFields, false, m10);
  add("32 bits fields RGBX V5", 32, Header::V5, Coding::BitFields, false, mRgbx);
  return v;
}

// Plain 16-bit pixels use 5 bits a component. The 32-bit field variants need no masks here,
// because theirs are 8 or 10 bits wide and Quantised would return the colour unchanged. The result
// may point into the options passed, which must outlive its use.
const uint32_t* MasksOf(const Options& o) {
  static const uint32_t m555[3] = {0x7C00, 0x03E0, 0x001F};
  if (o.bits == 16) return o.coding == Coding::BitFields ? o.masks : m555;
  return nullptr;
}

}  // namespace

TEST(BmpReader, DecodesEveryVariantExactly) {
  for (const auto& v : Variants()) {
    const Image image = v.colour ? ColourImage() : PaletteImage(v.options.palette);
    const auto bytes = bmpwriter::Write(image, v.options);
    DibSurface s;
    std::string error;
    ASSERT_TRUE(PictureReader::Decode(kBmp, bytes, s, &error)) << v.name << ": " << error;
    // The same bytes are decoded for their pixels and then asked for their size alone, so the two
    // ways of reading the headers cannot drift apart.
    ExpectPicture(s, image, v.name, MasksOf(v.options));
    PictureReader::Size size;
    ASSERT_TRUE(PictureReader::ReadSize(kBmp, bytes, size, &error)) << v.name << ": " << error;
    EXPECT_EQ(size.width, 13) << v.name;
    EXPECT_EQ(size.height, 7) << v.name;
  }
}

TEST(BmpReader, LoadsFilesAsItDecodesBytes) {
  TempDir dir;
  for (const auto& v : Variants()) {
    // Larger than one read batch of rows, so the batching is exercised too.
    const Image image =
        v.colour ? ColourImage(301, 700) : PaletteImage(v.options.palette, 301, 700);
    const auto bytes = bmpwriter::Write(image, v.options);
    const std::string path = dir.File("map.bmp");
    // The string is built from the byte range, so NUL bytes in the picture are written like
    // others.
    WriteFileText(path, std::string(bytes.begin(), bytes.end()));
    DibSurface s;
    std::string error;
    ASSERT_TRUE(PictureReader::Load(path, s, &error)) << v.name << ": " << error;
    ExpectPicture(s, image, v.name, MasksOf(v.options));
    PictureReader::Size size;
    ASSERT_TRUE(PictureReader::ReadSize(path, size, &error)) << v.name;
    EXPECT_EQ(size.width, 301);
    EXPECT_EQ(size.height, 700);
  }
  DibSurface s;
  std::string error;
  EXPECT_FALSE(PictureReader::Load(dir.File("missing.bmp"), s, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  EXPECT_FALSE(PictureReader::Decode(kBmp, PictureInput::File(dir.path()), s, &error));  // a folder
  EXPECT_FALSE(s.IsValid());
}

TEST(BmpReader, EveryCutShortFileIsRefused) {
  for (const auto& v : Variants()) {
    const Image image = v.colour ? ColourImage() : PaletteImage(v.options.palette);
    const auto bytes = bmpwriter::Write(image, v.options);
    // Only the padding of the last row may be missing.
    size_t lastPad = 0;
    // A plain row is padded to a multiple of four bytes, while an RLE stream has no such spare
    // bytes and must be refused at each shorter length.
    if (v.options.coding != Coding::Rle) {
      // For 13 pixels of 1 bit, the row takes (13 + 31) / 32 * 4 = 4 bytes and its pixels (13 + 7)
      // / 8 = 2, so two bytes may go. At 24 bits it is 40 against 39, and at 32 bits 52 against
      // 52, where no cut is allowed.
      const size_t row = (13 * static_cast<size_t>(v.options.bits) + 31) / 32 * 4;
      lastPad = row - (13 * static_cast<size_t>(v.options.bits) + 7) / 8;
    }
    for (size_t length = 0; length < bytes.size(); ++length) {
      DibSurface s;
      std::string error;
      const bool ok = PictureReader::Decode(kBmp, std::span(bytes.data(), length), s, &error);
      if (length >= bytes.size() - lastPad) {
        EXPECT_TRUE(ok) << v.name << " cut to " << length << ": " << error;
      } else {
        ASSERT_FALSE(ok) << v.name << " cut to " << length;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(s.IsValid());
      }
    }
  }
}

namespace {

// A 4 x 3 RLE8 picture around hand-written pixel data; palette: 0 black, 1 red, 2 green,
// 3 blue.
std::vector<uint8_t> Rle8(const std::vector<uint8_t>& data, int32_t width = 4, int32_t height = 3) {
  LittleEndianWriter w;
  // File header, info header and four palette entries of four bytes: the pixel data starts at byte
  // 70.
  const uint32_t offBits = 14 + 40 + 4 * 4;
  w.U8('B');
  w.U8('M');
  w.U32(offBits + static_cast<uint32_t>(data.size()));
  w.U32(0);
  w.U32(offBits);
  w.U32(40);
  w.I32(width);
  w.I32(height);
  w.U16(1);
  w.U16(8);
  w.U32(1);
  w.U32(static_cast<uint32_t>(data.size()));
  w.U32(0);
  w.U32(0);
  // Only four colours are declared although a pixel has 8 bits, so a test can use an index that
  // has no palette entry.
  w.U32(4);
  w.U32(0);
  // Entries are stored blue, green, red, then a spare byte, so {0, 0, 255, 0} is red.
  const uint8_t palette[16] = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  w.Bytes(palette, 16);
  w.Bytes(data.data(), data.size());
  return w.Take();
}

constexpr Colour kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kBlue = Rgb(0, 0, 255);

}  // namespace

// The data are byte pairs: a count above zero repeats an index. After a zero, 0 ends the row, 1
// ends the picture, 2 moves right and up by the next two bytes, and 3 or more announces that many
// literal indices, padded to an even length. Rows are coded from the bottom up.
TEST(BmpReader, RleDeltaAndEndCodesLeaveSkippedPixelsBlack) {
  struct Row {
    const char* name;
    // In the case that moves right and up, {1, 1} puts red at column 0 of the bottom row and
    // leaves the position at column 1. {0, 2, 2, 1} moves to column 3 of the middle row, where the
    // next red pixel lands. The pixels passed over stay 0.
    std::vector<uint8_t> data;
    std::vector<Colour> expected;  // top row first
  } rows[] = {
      {"runs and literal",
       {4, 1, 0, 0, 0, 3, 2, 3, 2, 0, 1, 3, 0, 0, 2, 2, 2, 1, 0, 1},
       {kGreen, kGreen, kRed, kRed, kGreen, kBlue, kGreen, kBlue, kRed, kRed, kRed, kRed}},
      {"delta right and up",
       {1, 1, 0, 2, 2, 1, 1, 1, 0, 1},
       {0, 0, 0, 0, 0, 0, 0, kRed, kRed, 0, 0, 0}},
      {"delta to the row's end, then end of line",
       {0, 2, 4, 0, 0, 0, 4, 2, 0, 1},
       {0, 0, 0, 0, kGreen, kGreen, kGreen, kGreen, 0, 0, 0, 0}},
      {"early end of bitmap", {2, 3, 0, 1, 4, 1}, {0, 0, 0, 0, 0, 0, 0, 0, kBlue, kBlue, 0, 0}},
      {"all rows, no end code",
       {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0},
       {kBlue, kBlue, kBlue, kBlue, kGreen, kGreen, kGreen, kGreen, kRed, kRed, kRed, kRed}},
      {"index beyond the palette is black",
       {2, 9, 2, 1, 0, 1},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kRed, kRed}},
  };
  for (const auto& r : rows) {
    DibSurface s;
    std::string error;
    ASSERT_TRUE(PictureReader::Decode(kBmp, Rle8(r.data), s, &error)) << r.name << ": " << error;
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(s.PixelAt(x, y), r.expected[y * 4 + x]) << r.name << " at " << x << "," << y;
  }
}

namespace {

// Works on its own copy, so one good file can serve many cases. It overwrites in place and never
// lengthens the data: at + with.size() must not exceed the size of bytes.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with) {
  for (size_t i = 0; i < with.size(); ++i) bytes[at + i] = with[i];
  return bytes;
}

// Takes 64 bits so that signed and unsigned field values both fit, and keeps the low 32. -13 gives
// the bytes 0xF3, 0xFF, 0xFF, 0xFF.
std::vector<uint8_t> Le32(int64_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

}  // namespace

// The cases patch fields by byte offset: 10 is the pixel data offset, 14 the header size, 18 the
// width, 22 the height, 26 the planes, 28 the bit count, 30 the compression, 46 the colours used
// and 54 the first mask. A change in the headers bmpwriter writes would move these and make cases
// fail for another reason than the one named.
TEST(BmpReader, RefusesDamagedAndUnsupportedFiles) {
  Options o8;
  o8.bits = 8;
  o8.palette = Palette(8);
  const auto p8 = bmpwriter::Write(PaletteImage(o8.palette), o8);
  Options o24;
  const auto c24 = bmpwriter::Write(ColourImage(), o24);
  Options f16;
  f16.bits = 16;
  f16.coding = Coding::BitFields;
  f16.masks[0] = 0xF800;
  f16.masks[1] = 0x07E0;
  f16.masks[2] = 0x001F;
  const auto b16 = bmpwriter::Write(ColourImage(), f16);
  // Sixteen bytes: the 14 of the file header and two of the four that hold the next header's size.
  const std::vector<uint8_t> tinyHeader = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0};

  // Sizes are chosen to pass one limit clearly: 50000 x 20000 pixels of three bytes are
  // 3,000,000,000 bytes, above 2^31. In the RLE cases the row is 4 wide, so two pixels and a
  // literal of three reach column 5, and a third end of line leaves the last of the three rows.
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;  // a piece of the expected text
  } rows[] = {
      {"empty file", {}, "truncated"},
      {"header cut inside the size field", tinyHeader, "truncated"},
      {"not BM", Patched(c24, 0, {'P', 'K'}), "not a BMP"},
      {"header size 64 (OS/2 2.x)", Patched(c24, 14, Le32(64)), "header size"},
      {"width zero", Patched(c24, 18, Le32(0)), "width"},
      {"width negative", Patched(c24, 18, Le32(-13)), "width"},
      {"height zero", Patched(c24, 22, Le32(0)), "height"},
      {"height most negative", Patched(c24, 22, Le32(INT32_MIN)), "height"},
      {"two planes", Patched(c24, 26, {2, 0}), "plane"},
      {"3 bits", Patched(c24, 28, {3, 0}), "bit count"},
      {"JPEG inside", Patched(c24, 30, Le32(4)), "compression"},
      {"RLE8 on 24 bits", Patched(c24, 30, Le32(1)), "RLE"},
      {"RLE8 top-down", Patched(Rle8({4, 1, 0, 1}), 22, Le32(-3)), "top-down"},
      {"over 2^31 bytes of pixels", Patched(Patched(c24, 18, Le32(50000)), 22, Le32(20000)),
       "too large"},
      {"pixel data offset inside the header", Patched(c24, 10, Le32(20)), "inside the header"},
      {"pixel data offset past the end", Patched(c24, 10, Le32(100000)), "truncated"},
      {"palette past the end", std::vector<uint8_t>(p8.begin(), p8.begin() + 14 + 40 + 500),
       "palette"},
      {"colours used beyond the file",
       Patched(std::vector<uint8_t>(p8.begin(), p8.begin() + 80), 46, Le32(200)), "palette"},
      {"bit fields on 24 bits", Patched(c24, 30, Le32(3)), "bit fields"},
      {"mask with a hole", Patched(b16, 54, Le32(0xF00F)), "run of bits"},
      {"mask beyond 16 bits", Patched(b16, 54, Le32(0x1F0000)), "wider"},
      {"RLE run past the row", Rle8({5, 1, 0, 1}), "past the end of the row"},
      {"RLE run after the last row", Rle8({0, 0, 0, 0, 0, 0, 1, 1, 0, 1}), "past the end"},
      {"RLE literal past the row", Rle8({2, 1, 0, 3, 1, 2, 3, 0, 0, 1}), "past the end of the row"},
      {"RLE delta past the row", Rle8({0, 2, 5, 0, 0, 1}), "delta"},
      {"RLE delta past the top", Rle8({0, 2, 0, 4, 0, 1}), "delta"},
      {"RLE without end code", Rle8({4, 1, 0, 0}), "truncated"},
      {"RLE delta cut short", Rle8({0, 2, 1}), "truncated"},
      {"RLE literal cut short", Rle8({0, 4, 1, 2}), "truncated"},
  };
  for (const auto& r : rows) {
    DibSurface s;
    // The surface starts out valid, so the check after the call proves that a failed Decode drops
    // the old picture instead of leaving it to be shown.
    ASSERT_TRUE(s.Create(2, 2));
    std::string error;
    EXPECT_FALSE(PictureReader::Decode(kBmp, r.bytes, s, &error)) << r.name;
    EXPECT_NE(error.find(r.error), std::string::npos) << r.name << ": " << error;
    EXPECT_FALSE(s.IsValid()) << r.name;
  }
}

TEST(BmpReader, ReadSizeReadsOnlyTheHeaders) {
  // A picture whose RLE data is damaged still has a size; an uncompressed one must hold
  // all its rows for its size to count.
  PictureReader::Size size;
  std::string error;
  ASSERT_TRUE(PictureReader::ReadSize(kBmp, Rle8({9, 9, 9, 9}, 4000, 3000), size, &error)) << error;
  EXPECT_EQ(size.width, 4000);
  EXPECT_EQ(size.height, 3000);
  Options o;
  // A row is 39 bytes of pixels and one of padding, so losing ten bytes reaches into the pixels,
  // beyond the padding that may be missing.
  const auto bytes = bmpwriter::Write(ColourImage(), o);
  EXPECT_FALSE(
      PictureReader::ReadSize(kBmp, std::span(bytes.data(), bytes.size() - 10), size, &error));
  EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}

TEST(BmpReader, LoadsALargePictureReadInParts) {
  // Large enough (over 16 MB of rows) to be read by several threads at once.
  TempDir dir;
  // 2400 * 2500 * 3 = 18,000,000 bytes, and a row of 7200 bytes needs no padding.
  Image image{2400, 2500, {}};
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  // Blue holds the high parts of x and y, both below 16, so no two pixels are alike and a row or
  // part put in the wrong place is noticed. The pixel at x = 300, y = 600 is (44, 88, 33).
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x)
      image.pixels[static_cast<size_t>(y) * image.width + x] =
          Rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(y),
              static_cast<uint8_t>((x >> 8) + (y >> 8) * 16));
  for (bool topDown : {false, true}) {
    Options o;
    o.topDown = topDown;
    const auto bytes = bmpwriter::Write(image, o);
    WriteFileText(dir.File("big.bmp"), std::string(bytes.begin(), bytes.end()));
    DibSurface s;
    std::string error;
    ASSERT_TRUE(PictureReader::Load(dir.File("big.bmp"), s, &error)) << error;
    ExpectPicture(s, image, topDown ? "top-down" : "bottom-up");
  }
}

TEST(BmpReader, LoadsAFewVeryLongRowsReadInParts) {
  // Over 16 MB in five rows: split four ways, the last part gets no row at all.
  TempDir dir;
  Image image{1200000, 5, {}};
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  // Red and green repeat after 65536 pixels within a row; blue is the row number and tells the
  // five rows apart.
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x)
      image.pixels[static_cast<size_t>(y) * image.width + x] =
          Rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y));
  const auto bytes = bmpwriter::Write(image, Options{});
  WriteFileText(dir.File("wide.bmp"), std::string(bytes.begin(), bytes.end()));
  DibSurface s;
  std::string error;
  ASSERT_TRUE(PictureReader::Load(dir.File("wide.bmp"), s, &error)) << error;
  ExpectPicture(s, image, "five long rows");
}

TEST(BmpReader, DecodesIntoASurfaceOfAnotherSizeCroppingThePicture) {
  // A map loader that could only get a smaller surface shows the picture's top-left part;
  // a larger surface keeps its own pixels beyond the picture.
  TempDir dir;
  constexpr Colour kFill = Rgb(1, 2, 3);
  for (const auto& v : Variants()) {
    const Image image = v.colour ? ColourImage() : PaletteImage(v.options.palette);
    const auto bytes = bmpwriter::Write(image, v.options);
    WriteFileText(dir.File("m.bmp"), std::string(bytes.begin(), bytes.end()));
    // One size is smaller both ways, one lacks only rows, and one is larger both ways. With fewer
    // rows than the picture, a bottom-up file must still give the top rows, not the first ones
    // stored.
    for (const auto& [w, h] : {std::pair{9, 4}, std::pair{13, 3}, std::pair{16, 9}}) {
      for (bool fromFile : {false, true}) {
        DibSurface s;
        ASSERT_TRUE(s.Create(w, h));
        // Fills the surface with a known colour, so pixels beyond the picture can be told from
        // ones the decoder blackened.
        s.Tint(kFill, 100);
        std::string error;
        ASSERT_TRUE(fromFile ? PictureReader::LoadInto(dir.File("m.bmp"), s, &error)
                             : PictureReader::DecodeInto(kBmp, bytes, s, &error))
            << v.name << ": " << error;
        ASSERT_EQ(s.width(), w);
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x) {
            const uint32_t* masks = MasksOf(v.options);
            const Colour expected = x >= image.width || y >= image.height ? kFill
                                    : masks ? Quantised(image.At(x, y), masks)
                                            : image.At(x, y);
            ASSERT_EQ(s.PixelAt(x, y), expected)
                << v.name << " into " << w << "x" << h << " at " << x << "," << y;
          }
      }
    }
  }
  // A surface that was never created has no place for pixels, and DecodeInto must fail instead of
  // creating one.
  DibSurface empty;
  std::string error;
  EXPECT_FALSE(
      PictureReader::DecodeInto(kBmp, bmpwriter::Write(ColourImage(), Options{}), empty, &error));
  // A damaged stream is refused even where it lies beyond the part shown.
  DibSurface small;
  // Only two pixels of the top row are shown. That row is the last in the stream, and its run of 5
  // passes column 4, to the right of what is shown.
  ASSERT_TRUE(small.Create(2, 1));
  EXPECT_FALSE(
      PictureReader::DecodeInto(kBmp, Rle8({4, 1, 0, 0, 4, 2, 0, 0, 5, 3, 0, 1}), small, &error));
  EXPECT_NE(error.find("past the end of the row"), std::string::npos) << error;
}

namespace {

// A picture of width x height whose every pixel says where it is.
Image WherePicture(int32_t width, int32_t height) {
  Image image{width, height, {}};
  image.pixels.resize(static_cast<size_t>(width) * height);
  // Blue mixes the high bits of x and y, so positions 256 apart still differ at the sizes used
  // here. At x = 300, y = 300 the pixel is (44, 44, 1 ^ 18 = 19).
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      image.pixels[static_cast<size_t>(y) * width + x] = Rgb(
          static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x >> 8 ^ y >> 4));
  return image;
}

// Shortens the file being loaded to `shortenTo` bytes as soon as it is mapped, as a program
// copying another map over it would.
struct Shortener {
  // The hook is a plain function without arguments, so the path and the new length travel in
  // statics. Both must be set before the load that is to be cut.
  static inline std::string path;
  static inline uint64_t shortenTo = 0;
  static inline int calls = 0;
  static void Shorten() {
    ++calls;
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(shortenTo)), 0);
  }
  Shortener() { MappedFile::SetMappedHookForTests(Shorten); }
  // Removing the hook in the destructor also covers a test left early by an ASSERT; otherwise
  // later loads in this process would truncate a file.
  ~Shortener() { MappedFile::SetMappedHookForTests(nullptr); }
};

}  // namespace

TEST(BmpReader, LoadOverALargePictureWritesEveryByte) {
  // Over a megabyte of 24-bit rows: copied out of a mapping of the file. An odd width leaves
  // padding in every row; the last row of a file may lack its own.
  TempDir dir;
  // A row takes 3003 bytes of pixels and one of padding, so the rows come to 3004 * 400 =
  // 1,201,600 bytes.
  const Image image = WherePicture(1001, 400);
  for (bool topDown : {false, true}) {
    for (bool lastPadding : {true, false}) {
      const std::string name = std::string(topDown ? "top-down" : "bottom-up") +
                               (lastPadding ? "" : ", last row without padding");
      Options o;
      o.topDown = topDown;
      auto bytes = bmpwriter::Write(image, o);
      if (!lastPadding) bytes.resize(bytes.size() - 1);  // 3003 bytes of pixels a row, 1 pad
      WriteFileText(dir.File("m.bmp"), std::string(bytes.begin(), bytes.end()));
      DibSurface s;
      ASSERT_TRUE(s.Create(image.width, image.height));
      // 0xAB marks the whole surface, padding included. A byte LoadOver leaves unwritten then
      // fails either the pixel or the zero padding check.
      std::memset(s.bits(), 0xAB, static_cast<size_t>(s.stride()) * s.height());
      std::string error;
      ASSERT_TRUE(PictureReader::LoadOver(dir.File("m.bmp"), s, &error)) << name << ": " << error;
      ExpectPicture(s, image, name);
    }
  }
}

TEST(BmpReader, AFileShortenedWhileItIsCopiedFailsTheLoad) {
  // The file is checked whole, mapped, then cut: the copy out of the mapping meets pages that
  // are gone (or, cut within the last page, zeros), and the load fails as a short read does.
  struct Case {
    const char* name;
    int32_t width, height;  // the large one is copied in parts, on several threads
    bool topDown;
    bool toHalf;  // else one byte shorter
  };
  const Case cases[] = {
      {"bottom-up, cut to half", 1001, 400, false, true},
      {"top-down, one byte less", 1001, 400, true, false},
      {"large bottom-up, one byte less", 2400, 2500, false, false},
      {"large top-down, cut to half", 2400, 2500, true, true},
  };
  TempDir dir;
  Shortener shortener;
  Shortener::path = dir.File("m.bmp");
  for (const Case& c : cases) {
    Options o;
    o.topDown = c.topDown;
    const auto bytes = bmpwriter::Write(WherePicture(c.width, c.height), o);
    // One byte less costs the 1001-wide picture only its last padding byte, which a file may lack
    // from the start. The load must fail all the same, because the file was longer when it was
    // checked. The 2400-wide rows have no padding, so there the byte belongs to a pixel.
    Shortener::shortenTo = c.toHalf ? bytes.size() / 2 : bytes.size() - 1;
    for (bool over : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (over ? ", over a surface" : ", into a new one"));
      // The previous load cut the file, so it is written anew at full length before each load.
      WriteFileText(Shortener::path, std::string(bytes.begin(), bytes.end()));
      Shortener::calls = 0;
      DibSurface s;
      ASSERT_TRUE(s.Create(c.width, c.height));
      std::memset(s.bits(), 0xAB, static_cast<size_t>(s.stride()) * s.height());
      std::string error;
      EXPECT_FALSE(over ? PictureReader::LoadOver(Shortener::path, s, &error)
                        : PictureReader::Load(Shortener::path, s, &error));
      // Exactly one mapping a load, also when several threads copy; zero would mean the file was
      // never cut and the case tested nothing.
      EXPECT_EQ(Shortener::calls, 1);
      EXPECT_EQ(error, "cannot read the pixel data");
      // Load gives up the surface on failure, while LoadOver keeps it at its size with all bytes
      // zero, so a half-copied picture is never left behind.
      if (!over) {
        EXPECT_FALSE(s.IsValid());
        continue;
      }
      // Nothing of what the surface held is left.
      ASSERT_EQ(s.width(), c.width);
      const uint8_t* p = s.bits();
      const size_t size = static_cast<size_t>(s.stride()) * s.height();
      // Counts over the whole stride, so neither the 0xAB filling nor rows copied before the
      // failure may remain, not even in the padding.
      EXPECT_EQ(std::count(p, p + size, 0), static_cast<ptrdiff_t>(size));
    }
  }
}
