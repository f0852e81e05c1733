// PNG and JPEG maps, and the one reader that picks the decoder by the file's extension.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "maps/PictureReader.h"
#include "support/BmpWriter.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"

namespace {

using bmpwriter::Image;
using picturewriter::JpegOptions;
using picturewriter::PngKind;
using picturewriter::PngOptions;
using picturewriter::WithPngImageData;

// Marks a pixel the decoder left alone. The source pictures below never hold it: ColourImage's
// greens are multiples of 4, greys have equal components, and FewColours' greens stay at 65 or
// above for depths up to 4.
constexpr Colour kFill = Rgb(1, 2, 3);

// 37 x 21: odd sizes leave padding in every surface row and partial blocks in JPEG.
Image ColourImage(int32_t width = 37, int32_t height = 21) {
  // At the default size no component leaves 0 to 255: red reaches 236, green 240, and blue falls
  // to 30. At the 160 x 120 of the damage test the casts wrap modulo 256.
  Image image{width, height, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      image.pixels.push_back(Rgb(static_cast<uint8_t>(x * 6 + y), static_cast<uint8_t>(y * 12),
                                 static_cast<uint8_t>(250 - x * 5 - y * 2)));
  return image;
}

// Greys a depth of 1, 2 or 4 bits holds exactly: k * 255 / (2^depth - 1).
Image GreyImage(int depth, int32_t width = 37, int32_t height = 21) {
  const int levels = (1 << depth) - 1;
  Image image{width, height, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Evaluated left to right: the remainder picks a step, which is then scaled. At depth 2, x +
      // y = 6 gives 6 % 4 = 2 and 2 * 255 / 3 = 170. The division is exact because 1, 3 and 15 all
      // divide 255.
      const auto g = static_cast<uint8_t>((x + y) % (levels + 1) * 255 / levels);
      image.pixels.push_back(Rgb(g, g, g));
    }
  return image;
}

// A picture of few colours, for palettes of 2^depth entries.
Image FewColours(int depth, int32_t width = 37, int32_t height = 21) {
  const int count = 1 << depth;
  Image image{width, height, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Runs of three equal pixels that shift by one colour each row, so an index unpacked from
      // the wrong bits or row shows. At depth 2, x = 7 and y = 2 give (2 + 2) % 4 = 0. Green falls
      // by 9 per index, which keeps up to 16 colours distinct.
      const int i = (x / 3 + y) % count;
      image.pixels.push_back(Rgb(static_cast<uint8_t>(i * 71), static_cast<uint8_t>(200 - i * 9),
                                 static_cast<uint8_t>(i * 13 ^ 0x33)));
    }
  return image;
}

// What a grey picture shows: the green component on all three.
Image AsGrey(const Image& image) {
  Image grey = image;
  for (auto& c : grey.pixels) {
    const auto g = static_cast<uint8_t>(bmpwriter::Green(c));
    c = Rgb(g, g, g);
  }
  return grey;
}

// The largest difference of the three components, not their sum, so a tolerance applies to each
// component alone. Bits above the low 24 are not compared.
int Difference(Colour a, Colour b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
  return most;
}

// Every pixel within tolerance (0: exact); filler bytes of each row stay zero.
void ExpectPicture(const DibSurface& s, const Image& image, const std::string& name,
                   int tolerance = 0) {
  ASSERT_TRUE(s.IsValid()) << name;
  ASSERT_EQ(s.width(), image.width) << name;
  ASSERT_EQ(s.height(), image.height) << name;
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x)
      ASSERT_LE(Difference(s.PixelAt(x, y), image.At(x, y)), tolerance)
          << name << " at " << x << "," << y;
  // At 37 pixels a row uses 111 bytes, and a DIB row is padded to a multiple of 4, here 112; the
  // loop looks at the bytes from 111 up to the stride.
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t i = image.width * 3; i < s.stride(); ++i)
      ASSERT_EQ(s.Row(y)[i], 0) << name << ": padding of row " << y;
}

struct Picture {
  const char* name;
  PictureFormat format;
  std::vector<uint8_t> bytes;
  Image shown;    // what the surface must show
  int tolerance;  // JPEG is lossy
};

// Each entry pairs encoded bytes with what must be shown, which is not always the source: greys
// expect AsGrey, alpha and transparency are expected to change nothing, and 16-bit samples come
// back as the 8-bit values they were made from. JPEG entries carry a tolerance per component, 12
// for colour and 4 for grey.
std::vector<Picture> Pictures() {
  const Image colour = ColourImage();
  return {
      {"PNG RGB 8", PictureFormat::Png, picturewriter::Png(colour), colour, 0},
      {"PNG RGB 16", PictureFormat::Png, picturewriter::Png(colour, {PngKind::Rgb, 16}), colour, 0},
      {"PNG RGBA: alpha ignored", PictureFormat::Png, picturewriter::Png(colour, {PngKind::Rgba}),
       colour, 0},
      {"PNG grey 8", PictureFormat::Png, picturewriter::Png(colour, {PngKind::Grey}),
       AsGrey(colour), 0},
      {"PNG grey 16", PictureFormat::Png, picturewriter::Png(colour, {PngKind::Grey, 16}),
       AsGrey(colour), 0},
      {"PNG grey 1", PictureFormat::Png, picturewriter::Png(GreyImage(1), {PngKind::Grey, 1}),
       GreyImage(1), 0},
      {"PNG grey 2", PictureFormat::Png, picturewriter::Png(GreyImage(2), {PngKind::Grey, 2}),
       GreyImage(2), 0},
      {"PNG grey 4", PictureFormat::Png, picturewriter::Png(GreyImage(4), {PngKind::Grey, 4}),
       GreyImage(4), 0},
      {"PNG grey and alpha", PictureFormat::Png, picturewriter::Png(colour, {PngKind::GreyAlpha}),
       AsGrey(colour), 0},
      {"PNG palette 8 with a transparent colour", PictureFormat::Png,
       picturewriter::Png(FewColours(3), {PngKind::Palette, 8}), FewColours(3), 0},
      {"PNG palette 4", PictureFormat::Png,
       picturewriter::Png(FewColours(4), {PngKind::Palette, 4}), FewColours(4), 0},
      {"PNG palette 1", PictureFormat::Png,
       picturewriter::Png(FewColours(1), {PngKind::Palette, 1}), FewColours(1), 0},
      {"PNG RGB interlaced", PictureFormat::Png,
       picturewriter::Png(colour, {PngKind::Rgb, 8, true}), colour, 0},
      {"PNG palette 2 interlaced", PictureFormat::Png,
       picturewriter::Png(FewColours(2), {PngKind::Palette, 2, true}), FewColours(2), 0},
      {"JPEG baseline", PictureFormat::Jpeg, picturewriter::Jpeg(colour), colour, 12},
      {"JPEG progressive", PictureFormat::Jpeg, picturewriter::Jpeg(colour, {95, true}), colour,
       12},
      {"JPEG grey", PictureFormat::Jpeg, picturewriter::Jpeg(colour, {95, false, true}),
       AsGrey(colour), 4},
  };
}

TEST(PictureReader, DecodesEveryKindOfPngAndJpeg) {
  for (const Picture& p : Pictures()) {
    SCOPED_TRACE(p.name);
    PictureReader::Size size;
    std::string error;
    ASSERT_TRUE(PictureReader::ReadSize(p.format, p.bytes, size, &error)) << error;
    EXPECT_EQ(size.width, p.shown.width);
    EXPECT_EQ(size.height, p.shown.height);
    EXPECT_TRUE(PictureReader::Check(p.format, p.bytes, &error)) << error;
    DibSurface s;
    ASSERT_TRUE(PictureReader::Decode(p.format, p.bytes, s, &error)) << error;
    ExpectPicture(s, p.shown, p.name, p.tolerance);
  }
}

TEST(PictureReader, DecodesIntoASurfaceOfAnotherSizeCroppingThePicture) {
  // A map loader that could only get a smaller surface shows the picture's top-left part;
  // a larger surface keeps its own pixels beyond the picture.
  TempDir dir;
  for (const Picture& p : Pictures()) {
    DibSurface whole;
    // The full decode is the reference for every other size, so the comparison below is exact even
    // for JPEG: what was lost in encoding is the same on both sides.
    ASSERT_TRUE(PictureReader::Decode(p.format, p.bytes, whole));
    const std::string path = dir.File(p.format == PictureFormat::Png ? "m.png" : "m.jpg");
    WriteFileText(path, std::string(p.bytes.begin(), p.bytes.end()));
    // Cropped both ways, cropped in height only, a single pixel, and larger than the picture,
    // where columns from 37 and rows from 21 must keep kFill.
    for (const auto& [w, h] :
         {std::pair{20, 9}, std::pair{37, 3}, std::pair{1, 1}, std::pair{50, 30}}) {
      for (bool fromFile : {false, true}) {
        SCOPED_TRACE(std::string(p.name) + " into " + std::to_string(w) + "x" + std::to_string(h) +
                     (fromFile ? " from the file" : ""));
        DibSurface s;
        ASSERT_TRUE(s.Create(w, h));
        s.Tint(kFill, 100);
        std::string error;
        ASSERT_TRUE(fromFile ? PictureReader::LoadInto(path, s, &error)
                             : PictureReader::DecodeInto(p.format, p.bytes, s, &error))
            << error;
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x) {
            const Colour expected =
                x >= whole.width() || y >= whole.height() ? kFill : whole.PixelAt(x, y);
            ASSERT_EQ(s.PixelAt(x, y), expected) << "at " << x << "," << y;
          }
      }
    }
  }
  // DecodeInto takes the size from the surface it is given, unlike Decode, which makes its own, so
  // a surface that was never created must be refused by both decoders.
  DibSurface empty;
  std::string error;
  EXPECT_FALSE(PictureReader::DecodeInto(PictureFormat::Png, picturewriter::Png(ColourImage()),
                                         empty, &error));
  EXPECT_FALSE(PictureReader::DecodeInto(PictureFormat::Jpeg, picturewriter::Jpeg(ColourImage()),
                                         empty, &error));
}

// Clamped with min, so a count beyond the end returns the bytes unchanged instead of padding them
// with zeros.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

// XOR with a non-zero value is sure to change the byte; at() throws if the offset is outside the
// file.
std::vector<uint8_t> Flipped(std::vector<uint8_t> bytes, size_t at) {
  bytes.at(at) ^= 0x5a;
  return bytes;
}

// Offset of a PNG chunk's data, by its type.
size_t ChunkData(const std::vector<uint8_t>& png, const char* type) {
  // Starts behind the 8-byte signature. A chunk is a 4-byte big-endian length, a 4-byte type, the
  // data and a 4-byte checksum, so the next one begins 12 + length further on: the 13-byte header
  // chunk at 8 leads to 33. The result 0 means not found, as no data can start there.
  size_t at = 8;
  while (at + 8 <= png.size()) {
    const size_t length =
        size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 | png[at + 3];
    if (std::equal(type, type + 4, png.begin() + static_cast<long>(at) + 4)) return at + 8;
    at += 12 + length;
  }
  return 0;
}

TEST(PictureReader, RefusesDamagedFilesWithAReasonAndLeavesNoSurface) {
  const Image large = ColourImage(160, 120);
  const auto png = picturewriter::Png(large);
  const auto jpeg = picturewriter::Jpeg(large);
  const auto progressive = picturewriter::Jpeg(large, {90, true});
  const size_t idat = ChunkData(png, "IDAT");
  ASSERT_GT(idat, 0u);
  struct Case {
    const char* name;
    PictureFormat format;
    std::vector<uint8_t> bytes;
    bool headerReads;  // the size can still be read: only a decode finds the damage
  };
  // The PNG header's data begins at 16, with the width in bytes 16 to 19 and the height from 20,
  // so a cut at 20 loses the height and a flip at 20 breaks the checksum. A cut at idat keeps that
  // chunk's length and type but none of its data. The last 12 bytes are the end chunk, and a
  // JPEG's last 2 are its end marker.
  const Case cases[] = {
      {"empty PNG", PictureFormat::Png, {}, false},
      {"empty JPEG", PictureFormat::Jpeg, {}, false},
      {"a bitmap named .png", PictureFormat::Png, bmpwriter::Write(large, {}), false},
      {"a PNG named .jpg", PictureFormat::Jpeg, png, false},
      {"a JPEG named .png", PictureFormat::Png, jpeg, false},
      {"PNG cut inside its header", PictureFormat::Png, Cut(png, 20), false},
      {"PNG header checksum broken", PictureFormat::Png, Flipped(png, 20), false},
      {"PNG cut after its header", PictureFormat::Png, Cut(png, idat), true},
      {"PNG cut in its image data", PictureFormat::Png, Cut(png, idat + 100), true},
      {"PNG image data changed", PictureFormat::Png, Flipped(png, idat + 100), true},
      {"PNG without its end chunk", PictureFormat::Png, Cut(png, png.size() - 12), true},
      {"JPEG cut before its scan", PictureFormat::Jpeg, Cut(jpeg, 100), false},
      {"JPEG cut halfway", PictureFormat::Jpeg, Cut(jpeg, jpeg.size() / 2), true},
      {"JPEG without its end marker", PictureFormat::Jpeg, Cut(jpeg, jpeg.size() - 2), true},
      {"progressive JPEG cut halfway", PictureFormat::Jpeg,
       Cut(progressive, progressive.size() / 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureReader::Size size;
    std::string error;
    EXPECT_EQ(PictureReader::ReadSize(c.format, c.bytes, size, &error), c.headerReads) << error;
    error.clear();
    EXPECT_FALSE(PictureReader::Check(c.format, c.bytes, &error));
    EXPECT_FALSE(error.empty());
    DibSurface s;
    // The surface is valid before the call, so IsValid turning false shows that a failed Decode
    // drops what was there.
    ASSERT_TRUE(s.Create(5, 5));
    error.clear();
    EXPECT_FALSE(PictureReader::Decode(c.format, c.bytes, s, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(s.IsValid());
    // Damage below the part a small surface shows is found all the same.
    DibSurface small;
    ASSERT_TRUE(small.Create(4, 2));
    EXPECT_FALSE(PictureReader::DecodeInto(c.format, c.bytes, small));
  }
}

// The catalogue's check must pass every PNG that loads: libpng passes over ancillary chunks
// with a broken checksum, also ahead of the header, so the chunk walk does too.
TEST(PictureReader, CheckPassesPngsWhoseAncillaryChunksTheDecoderSkips) {
  const Image image = ColourImage(9, 5);
  const auto png = picturewriter::Png(image);
  // A private ancillary chunk "tPKv" of one byte whose checksum is wrong.
  const std::vector<uint8_t> chunk = {0, 0, 0, 1, 't', 'P', 'K', 'v', 'G', 1, 2, 3, 4};
  struct Case {
    const char* name;
    size_t at;
  };
  // Offset 8 is just behind the signature. ChunkData points at the data, so 8 less is the start of
  // the chunk, its length field; inserting there keeps both neighbours whole.
  const Case cases[] = {{"before the header", 8},
                        {"before the image data", ChunkData(png, "IDAT") - 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(png.begin(), png.begin() + static_cast<long>(c.at));
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    bytes.insert(bytes.end(), png.begin() + static_cast<long>(c.at), png.end());
    DibSurface surface;
    std::string error;
    ASSERT_TRUE(PictureReader::Decode(PictureFormat::Png, bytes, surface, &error)) << error;
    EXPECT_TRUE(PictureReader::Check(PictureFormat::Png, bytes, &error)) << error;
  }
}

// The image data of a PNG, inflated: filter type and pixels of every row of every pass.
std::vector<uint8_t> Inflated(const std::vector<uint8_t>& png) {
  const std::vector<uint8_t> z = picturewriter::PngImageData(png);
  // Room for far more than the 2352 bytes the 37 x 21 RGB image unpacks to. uncompress reads size
  // as the capacity and writes back the length produced; a stream that did not fit would return an
  // error and fail the expectation.
  std::vector<uint8_t> raw(1 << 20);
  uLongf size = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &size, z.data(), z.size()), Z_OK);
  raw.resize(size);
  return raw;
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& raw) {
  // compressBound gives the worst case, so compress cannot run out of room; the buffer is then cut
  // to the length written back into size.
  std::vector<uint8_t> z(compressBound(raw.size()));
  uLongf size = z.size();
  EXPECT_EQ(compress(z.data(), &size, raw.data(), raw.size()), Z_OK);
  z.resize(size);
  return z;
}

// Applies an edit to a copy, as the bytes come in by value, so one inflated stream can serve
// several cases.
template <typename Change>
std::vector<uint8_t> Changed(std::vector<uint8_t> bytes, Change change) {
  change(bytes);
  return bytes;
}

// Image data whose chunks are whole but whose compressed stream the decoder refuses must
// fail the catalogue's check too, or the catalogue offers a map that then loads black; data
// the decoder takes must pass it.
TEST(PictureReader, CheckRefusesTheImageDataTheDecoderRefusesWhateverItsChunkChecksums) {
  const Image image = ColourImage();
  const auto png = picturewriter::Png(image);
  const auto interlaced = picturewriter::Png(image, {PngKind::Rgb, 8, true});
  const auto raw = Inflated(png);
  const auto rawInterlaced = Inflated(interlaced);
  // One row is a filter byte and 37 pixels of 3 bytes, 112 in all. The cases below find rows by
  // multiples of it, so the assertion on 21 rows, 2352 bytes, guards their offsets.
  const size_t row = 1 + 37 * 3;
  ASSERT_EQ(raw.size(), row * 21);
  const auto z = Deflated(raw);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool decodes;
  };
  // A zlib stream ends in a 4-byte checksum, hence the cut and the flip at its end. PNG defines
  // filter types 0 to 4, so 5 and 9 are unknown; row * 5 is the filter byte of the sixth row. The
  // last interlace pass holds the odd rows 1 to 19 at full width, so its ten rows are the last row
  // * 10 bytes. Surplus data after the last row does not stop the decoder.
  const Case cases[] = {
      {"the stream made again", WithPngImageData(png, z), true},
      {"the stream in IDAT chunks of 7 bytes", WithPngImageData(png, z, 7), true},
      {"the stream cut halfway", WithPngImageData(png, Cut(z, z.size() / 2)), false},
      {"the stream without its checksum", WithPngImageData(png, Cut(z, z.size() - 4)), false},
      {"the stream's checksum wrong", WithPngImageData(png, Flipped(z, z.size() - 1)), false},
      {"the stream's data changed", WithPngImageData(png, Flipped(z, z.size() / 2)), false},
      {"the last row missing", WithPngImageData(png, Deflated(Cut(raw, raw.size() - row))), false},
      {"a row of an unknown filter type",
       WithPngImageData(png, Deflated(Changed(raw, [&](auto& b) { b[row * 5] = 5; }))), false},
      {"interlaced, an unknown filter type in the last row of the last pass",
       WithPngImageData(interlaced,
                        Deflated(Changed(rawInterlaced, [&](auto& b) { b[b.size() - row] = 9; }))),
       false},
      {"interlaced, the last pass missing",
       WithPngImageData(interlaced, Deflated(Cut(rawInterlaced, rawInterlaced.size() - row * 10))),
       false},
      {"data after the last row",
       WithPngImageData(png, Deflated(Changed(raw, [](auto& b) { b.resize(b.size() + 300, 7); }))),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibSurface surface;
    std::string error;
    // The expected outcome is checked against the decoder itself before Check is compared with it,
    // so a case with the wrong label fails here first.
    ASSERT_EQ(PictureReader::Decode(PictureFormat::Png, c.bytes, surface, &error), c.decodes)
        << error;
    if (c.decodes) ExpectPicture(surface, image, c.name);
    error.clear();
    EXPECT_EQ(PictureReader::Check(PictureFormat::Png, c.bytes, &error), c.decodes) << error;
    EXPECT_EQ(error.empty(), c.decodes) << error;
  }
}

TEST(PictureReader, PicksTheDecoderByTheExtensionInAnyCase) {
  struct Case {
    const char* name;
    PictureFormat format;
  };
  // Only the last part of the path counts, so a folder called x.png does not matter, and a name
  // needs something before the dot: .png alone has no format.
  const Case cases[] = {
      {"map.bmp", PictureFormat::Bmp},        {"MAP.BMP", PictureFormat::Bmp},
      {"a.png", PictureFormat::Png},          {"A.Png", PictureFormat::Png},
      {"a.jpg", PictureFormat::Jpeg},         {"a.JPEG", PictureFormat::Jpeg},
      {"/x.png/a.jpeg", PictureFormat::Jpeg}, {"a.png.fix", PictureFormat::None},
      {".png", PictureFormat::None},          {"/maps/.jpg", PictureFormat::None},
      {"a.gif", PictureFormat::None},         {"ajpg", PictureFormat::None},
      {"a.jpe", PictureFormat::None},         {"/maps.png/", PictureFormat::None},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureFormatOf(c.name), c.format) << c.name;

  TempDir dir;
  const Image image = ColourImage();
  const auto png = picturewriter::Png(image);
  const auto bmp = bmpwriter::Write(image, {});
  WriteFileText(dir.File("a.PNG"), std::string(png.begin(), png.end()));
  WriteFileText(dir.File("b.bmp"), std::string(bmp.begin(), bmp.end()));
  // PNG bytes under other names: c.gif is refused for its name although the contents would decode,
  // and d.jpg goes to the JPEG decoder, which refuses them.
  WriteFileText(dir.File("c.gif"), std::string(png.begin(), png.end()));
  WriteFileText(dir.File("d.jpg"), std::string(png.begin(), png.end()));
  for (const char* name : {"a.PNG", "b.bmp"}) {
    DibSurface s;
    std::string error;
    ASSERT_TRUE(PictureReader::Load(dir.File(name), s, &error)) << name << ": " << error;
    ExpectPicture(s, image, name);
    EXPECT_TRUE(PictureReader::Check(dir.File(name), &error)) << name << ": " << error;
  }
  DibSurface s;
  std::string error;
  EXPECT_FALSE(PictureReader::Load(dir.File("c.gif"), s, &error));
  EXPECT_NE(error.find("not a map picture"), std::string::npos) << error;
  // Contents that do not match the extension are refused by that extension's decoder.
  EXPECT_FALSE(PictureReader::Load(dir.File("d.jpg"), s, &error));
  EXPECT_NE(error.find(dir.File("d.jpg")), std::string::npos) << error;
  PictureReader::Size size;
  EXPECT_FALSE(PictureReader::ReadSize(dir.File("missing.png"), size, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// Every byte of a surface decoded over old bytes: the picture's where it covers the surface,
// black elsewhere, padding included.
void ExpectPictureOnBlack(const DibSurface& s, const DibSurface& picture) {
  // Three bytes per pixel of the narrower width. For the 37-pixel picture on a 50-pixel surface,
  // 111 bytes come from the picture and the rest of the row must be 0; on a 20-pixel surface it is
  // 60 bytes.
  const int32_t coveredBytes = std::min(s.width(), picture.width()) * 3;
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t i = 0; i < s.stride(); ++i) {
      const uint8_t expected = y < picture.height() && i < coveredBytes ? picture.Row(y)[i] : 0;
      ASSERT_EQ(s.Row(y)[i], expected) << "byte " << i << " of row " << y;
    }
}

// The reader makes every load of the formats' own steps: each format of the table must answer
// them alike. The size from the headers is the decoded size, a file reads as its bytes do,
// each way into a surface writes what it promises, and the check passes what loads and fails
// what does not.
TEST(PictureReader, EveryFormatOfTheTableAnswersAlike) {
  const Image image = ColourImage();
  struct Sample {
    PictureFormat format;
    std::vector<uint8_t> bytes;
    int tolerance;
  };
  const Sample samples[] = {
      {PictureFormat::Bmp, bmpwriter::Write(image, {}), 0},
      {PictureFormat::Png, picturewriter::Png(image), 0},
      {PictureFormat::Jpeg, picturewriter::Jpeg(image), 12},
  };
  TempDir dir;
  for (const PictureFormatEntry& entry : PictureFormats()) {
    const auto sample = std::find_if(std::begin(samples), std::end(samples),
                                     [&](const Sample& s) { return s.format == entry.format; });
    // A format added to the table without a sample stops the test here, before the iterator is
    // used.
    ASSERT_NE(sample, std::end(samples)) << "a format of the table without a sample picture";
    const std::vector<uint8_t>& bytes = sample->bytes;
    for (std::string_view extension : entry.extensions) {
      if (extension.empty()) continue;
      const std::string path = dir.File("map" + std::string(extension));
      SCOPED_TRACE(path);
      ASSERT_EQ(PictureFormatOf(path), entry.format);
      WriteFileText(path, std::string(bytes.begin(), bytes.end()));
      std::string error;

      PictureReader::Size fromBytes, fromFile;
      ASSERT_TRUE(PictureReader::ReadSize(entry.format, bytes, fromBytes, &error)) << error;
      ASSERT_TRUE(PictureReader::ReadSize(path, fromFile, &error)) << error;
      EXPECT_EQ(fromBytes.width, image.width);
      EXPECT_EQ(fromBytes.height, image.height);
      EXPECT_EQ(fromFile.width, image.width);
      EXPECT_EQ(fromFile.height, image.height);
      EXPECT_TRUE(PictureReader::Check(entry.format, bytes, &error)) << error;
      EXPECT_TRUE(PictureReader::Check(path, &error)) << error;

      DibSurface decoded, loaded;
      ASSERT_TRUE(PictureReader::Decode(entry.format, bytes, decoded, &error)) << error;
      ExpectPicture(decoded, image, "decoded", sample->tolerance);
      ASSERT_TRUE(PictureReader::Load(path, loaded, &error)) << error;
      // Stride and height must agree before memcmp, whose length is taken from decoded and would
      // otherwise not fit loaded.
      ASSERT_EQ(loaded.stride(), decoded.stride());
      ASSERT_EQ(loaded.height(), decoded.height());
      EXPECT_EQ(std::memcmp(loaded.bits(), decoded.bits(),
                            static_cast<size_t>(decoded.stride()) * decoded.height()),
                0);

      // Over surfaces holding anything, larger and smaller than the picture.
      for (const auto& [w, h] : {std::pair{50, 30}, std::pair{20, 9}}) {
        SCOPED_TRACE("over " + std::to_string(w) + "x" + std::to_string(h));
        DibSurface over;
        ASSERT_TRUE(over.Create(w, h));
        // Fills the padding too, so that bytes LoadOver fails to write can be told from the black
        // it must leave.
        std::memset(over.bits(), 0xAB, static_cast<size_t>(over.stride()) * h);
        ASSERT_TRUE(PictureReader::LoadOver(path, over, &error)) << error;
        ExpectPictureOnBlack(over, decoded);
        // Filled again, since the surface already holds the right answer and a DecodeOver that did
        // nothing would pass.
        std::memset(over.bits(), 0xAB, static_cast<size_t>(over.stride()) * h);
        ASSERT_TRUE(PictureReader::DecodeOver(entry.format, bytes, over, &error)) << error;
        ExpectPictureOnBlack(over, decoded);
      }

      // Cut in half: refused by every step that reads the whole file, leaving nothing of it.
      const auto cut = Cut(bytes, bytes.size() / 2);
      // The same path now holds the cut file, so reads from bytes and from disk meet the same
      // damage.
      WriteFileText(path, std::string(cut.begin(), cut.end()));
      EXPECT_FALSE(PictureReader::Check(entry.format, cut));
      EXPECT_FALSE(PictureReader::Check(path));
      DibSurface refused;
      EXPECT_FALSE(PictureReader::Load(path, refused));
      EXPECT_FALSE(refused.IsValid());
      DibSurface over;
      ASSERT_TRUE(over.Create(50, 30));
      std::memset(over.bits(), 0xAB, static_cast<size_t>(over.stride()) * over.height());
      EXPECT_FALSE(PictureReader::LoadOver(path, over));
      const uint8_t* p = over.bits();
      const size_t size = static_cast<size_t>(over.stride()) * over.height();
      // Every byte has to be 0, including the padding and any rows decoded before the damage was
      // met.
      EXPECT_EQ(std::count(p, p + size, 0), static_cast<ptrdiff_t>(size));
    }
  }
  // Names and bytes of no format of the table.
  DibSurface s;
  std::string error;
  // No map.gif was ever written, yet the message speaks of the name and not of opening: the
  // extension is judged before the file is opened.
  EXPECT_FALSE(PictureReader::Load(dir.File("map.gif"), s, &error));
  EXPECT_EQ(error, "not a map picture (.bmp, .png, .jpg or .jpeg): " + dir.File("map.gif"));
  // The bytes are a sound bitmap, but without a format the contents are not used to find one.
  EXPECT_FALSE(PictureReader::Decode(PictureFormat::None, samples[0].bytes, s, &error));
  EXPECT_EQ(error, "no picture format given");
}

}  // namespace
