// Loading, discarding and searching maps, and the calibration file beside each map.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>
#include <thread>

#include "base/CommandIds.h"
#include "base/FileIo.h"
#include "base/LittleEndian.h"
#include "base/MappedFile.h"
#include "base/Text.h"
#include "settings/Settings.h"
#include "support/BmpWriter.h"
#include "support/PictureWriter.h"
#include "support/ViewHarness.h"
#include "view/MapCommands.h"

namespace {

// A picture whose pixel (x, y) has red x, green y and blue 7 (both modulo 256): every pixel
// tells where it is.
bmpwriter::Image Gradient(int32_t width, int32_t height) {
  bmpwriter::Image image{width, height, {}};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Rows are appended from the top, each from left to right. The casts wrap, so pixel (300, 5)
      // holds red 44 and green 5.
      image.pixels.push_back(Rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7));
    }
  }
  return image;
}

// A map whose top-left corner lies at (latitude, longitude) and that shows `scale` pixels per
// second of arc both ways.
Calibration CalibrationAt(double latitude, double longitude, int32_t width, int32_t height,
                          double scale = 1.0) {
  Calibration c = Calibration::Unset();
  c.ref1 = ReferencePoint{latitude, longitude, 0, 0};
  // Height goes with latitude and width with longitude, and the pixel pair is stored in the same
  // order. For a 200 x 100 map at (128400, 502800) and scale 1 the second point is (128300,
  // 503000) at 100 down and 200 across.
  c.ref2 = ReferencePoint{latitude - height / scale, longitude + width / scale, height, width};
  c.Recompute();
  return c;
}

// Built afresh by every call with the same numbers, so tests use it both as the value to store and
// as the value expected back.
Calibration TwoPoints() { return CalibrationAt(128400.0, 502800.0, 200, 100); }

// Fails the first `failures` requests, as a machine short of memory would.
class FailingAllocator final : public SurfaceAllocator {
 public:
  // Takes the number of requests to refuse before the first one succeeds; zero refuses none.
  explicit FailingAllocator(int failures) : failures_(failures) {}
  bool Create(DibSurface& surface, int32_t width, int32_t height) override {
    // Recorded before the decision, so refused requests are listed too and the tests can follow
    // the sizes the loader tried.
    requests.push_back(Extent{width, height});
    if (failures_ > 0) {
      --failures_;
      // A refused request leaves the surface empty, so the loader cannot go on with pixels from an
      // earlier map by mistake.
      surface.Release();
      return false;
    }
    return surface.Create(width, height);
  }
  std::vector<Extent> requests;

 private:
  int failures_;
};

// Gives each test a view on a 240 x 268 window and helpers that write a map, load it and check its
// pixels. The allocator of the surfaces can be replaced by building the view from Services() anew,
// which several tests do.
class MapLoading : public ::testing::Test, protected ViewHarness {
 protected:
  void SetUp() override {
    // Set before the view is made, because scroll positions and the extent without a map are
    // expected for this size.
    window.size = Extent{240, 268};
    view = MakeView();
  }
  void TearDown() override { view.reset(); }

  // The map picture and, when given, its calibration file; the path as the view holds it.
  std::u16string WriteMap(const std::string& name, int32_t width, int32_t height,
                          const Calibration* calibration = nullptr) {
    const std::string path = temp.File(name);
    EXPECT_TRUE(WriteFileAtomically(path, bmpwriter::Write(Gradient(width, height), {})));
    if (calibration) {
      const auto bytes = calibration->ToBytes();
      // The calibration file is named after the whole picture name, extension included: a.bmp
      // gives a.bmp.fix.
      EXPECT_TRUE(WriteFileAtomically(path + ".fix", bytes));
    }
    return Utf16FromUtf8(path);
  }
  void Load(const std::u16string& path) {
    // LoadMapBitmap takes no argument and works from mapPath, so the path has to be set first. It
    // stays set even when the load fails.
    view->map.mapPath = path;
    view->LoadMapBitmap();
  }
  // The map's pixel matches the picture's at a few places of the surface.
  void ExpectPictureShown(int32_t width, int32_t height) {
    ASSERT_TRUE(view->map.mapSurface.IsValid());
    EXPECT_EQ(view->map.mapSurface.width(), width);
    EXPECT_EQ(view->map.mapSurface.height(), height);
    // The four corners and one point inside: enough to notice a shifted, mirrored or wrongly cut
    // picture, as every pixel encodes its place.
    for (Point p : {Point{0, 0}, Point{width - 1, 0}, Point{0, height - 1},
                    Point{width - 1, height - 1}, Point{width / 2, height / 3}}) {
      EXPECT_EQ(view->map.mapSurface.PixelAt(p.x, p.y),
                Rgb(static_cast<uint8_t>(p.x), static_cast<uint8_t>(p.y), 7))
          << p.x << "," << p.y;
    }
  }

  std::unique_ptr<CMyKurevoView> view;
};

TEST_F(MapLoading, CalibrationIsSavedOnlyWhileAMapIsLoaded) {
  const std::string fix = temp.File("a.bmp.fix");
  view->map.calibrationPath = Utf16FromUtf8(fix);
  view->map.calibration = TwoPoints();

  view->SaveCalibrationFile();  // no map
  EXPECT_FALSE(FileExists(fix));

  // Any valid surface counts as a loaded map here; a 4 x 4 one is enough to let the save through.
  ASSERT_TRUE(view->map.mapSurface.Create(4, 4));
  view->SaveCalibrationFile();
  const auto bytes = ReadWholeFile(fix);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(Calibration::FromBytes(*bytes), TwoPoints());

  // Without a calibration path there is nowhere to write.
  view->map.calibrationPath.clear();
  // Changed in memory so that a write would show. The file must still hold the earlier values when
  // the path is empty.
  view->map.calibration.ref1.x = 30;
  view->SaveCalibrationFile();
  EXPECT_EQ(Calibration::FromBytes(*ReadWholeFile(fix)), TwoPoints());
}

TEST_F(MapLoading, CalibrationPathInDeviceFormIsTranslated) {
  ASSERT_TRUE(view->map.mapSurface.Create(4, 4));
  view->map.calibrationPath = u"\\My Documents\\b.bmp.fix";
  view->map.calibration = TwoPoints();
  view->SaveCalibrationFile();
  // The device's documents folder stands for the test's temporary folder, so the file must turn up
  // there under its own name.
  EXPECT_TRUE(FileExists(temp.File("b.bmp.fix")));
}

TEST_F(MapLoading, UnwritableCalibrationFileIsLeftAloneSilently) {
  ASSERT_TRUE(view->map.mapSurface.Create(4, 4));
  // The folder does not exist, so the write has to fail. The failure raises no message, and no
  // file appears at that path.
  view->map.calibrationPath = Utf16FromUtf8(temp.File("no-such-folder/a.bmp.fix"));
  view->SaveCalibrationFile();
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_FALSE(FileExists(temp.File("no-such-folder/a.bmp.fix")));
}

TEST_F(MapLoading, WholePictureLoadsSilentlyIntoMapMode) {
  view->OnInitialUpdate();
  const Calibration calibration = TwoPoints();
  const std::u16string path = WriteMap("a.bmp", 300, 200, &calibration);
  Load(path);
  EXPECT_TRUE(ui.shown.empty());
  ExpectPictureShown(300, 200);
  EXPECT_TRUE(view->map.mapMode);
  EXPECT_EQ(view->map.calibrationPath, path + u".fix");
  EXPECT_EQ(view->map.calibration, calibration);
  // The document is larger than the picture by 70 across and 100 down, and the scroll range takes
  // the same total.
  EXPECT_EQ(view->map.documentExtent, (Extent{370, 300}));
  EXPECT_EQ(view->scroll().total(), (Extent{370, 300}));
  // Loading again in map mode leaves it on.
  Load(path);
  EXPECT_TRUE(view->map.mapMode);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(MapLoading, CalibrationFileIsReadAsFarAsItGoes) {
  const std::u16string path = WriteMap("a.bmp", 30, 20);
  // A calibration left from before. Loading a map that has no calibration file must replace it
  // with zeros, or the new map would be placed by the old one's points.
  view->map.calibration = TwoPoints();
  Load(path);  // no calibration file: all zero, not calibrated
  EXPECT_EQ(view->map.calibration, Calibration{});
  EXPECT_FALSE(view->map.calibration.IsValid());

  const auto full = TwoPoints().ToBytes();
  // 40 bytes hold the whole first point (24 bytes) and the latitude and longitude of the second
  // (16). Its pixel numbers are missing and must read as zero.
  WriteFileAtomically(ToUtf8(path) + ".fix", std::span<const uint8_t>(full.data(), 40));
  Load(path);
  Calibration expected;
  expected.ref1 = TwoPoints().ref1;
  expected.ref2.latitude = TwoPoints().ref2.latitude;
  expected.ref2.longitude = TwoPoints().ref2.longitude;
  EXPECT_EQ(view->map.calibration, expected);  // the second half stays zero
}

TEST_F(MapLoading, SurfaceShrinksUntilOneCanBeHad) {
  struct Case {
    const char* name;
    int failures;
  };
  // The count is the number of refused requests. The last case refuses 200 and grants the 201st,
  // the final one the loader makes.
  for (const Case& c : {Case{"one reduction", 1}, Case{"three", 3}, Case{"the last try", 200}}) {
    SCOPED_TRACE(c.name);
    FailingAllocator allocator(c.failures);
    ViewServices services = Services();
    services.mapSurfaces = &allocator;
    view = std::make_unique<CMyKurevoView>(document, services);
    ui.shown.clear();
    const int32_t w = 2100, h = 2050;
    const std::u16string path = WriteMap("big.bmp", w, h);
    Load(path);
    const int32_t k = c.failures;
    ASSERT_EQ(allocator.requests.size(), static_cast<size_t>(k + 1));
    // Each refusal takes 10 pixels off both sides. One gives 2090 x 2040, three give 2070 x 2020
    // and 200 give 100 x 50.
    EXPECT_EQ(allocator.requests.back(), (Extent{w - 10 * k, h - 10 * k}));
    ExpectPictureShown(w - 10 * k, h - 10 * k);  // the top-left part
    ASSERT_EQ(ui.shown.size(), 1u);
    // One message at the end reports the original and the final size, however many attempts were
    // needed.
    EXPECT_EQ(ui.shown[0].text, u"ビットマップサイズが大きすぎます。\n横:2100->" +
                                    Utf16FromUtf8(std::to_string(w - 10 * k)) + u"\n縦:2050->" +
                                    Utf16FromUtf8(std::to_string(h - 10 * k)) +
                                    u"\nで読み取りました");
    EXPECT_EQ(ui.shown[0].icon, MessageIcon::Information);
    EXPECT_TRUE(view->map.mapMode);
  }
}

TEST_F(MapLoading, PngMapIsCutLikeABitmap) {
  const std::string path = temp.File("map.png");
  ASSERT_TRUE(WriteFileAtomically(path, picturewriter::Png(Gradient(300, 200))));
  // Two refusals, so 300 x 200 becomes 280 x 180, cut by the same steps as a bitmap.
  FailingAllocator allocator(2);
  ViewServices services = Services();
  services.mapSurfaces = &allocator;
  view = std::make_unique<CMyKurevoView>(document, services);
  Load(Utf16FromUtf8(path));
  ExpectPictureShown(280, 180);
  ASSERT_EQ(ui.shown.size(), 1u);  // the size message
  EXPECT_EQ(view->map.calibrationPath, Utf16FromUtf8(path + ".fix"));
}

TEST_F(MapLoading, NoSurfaceAtAllLeavesNoMapAndTheCalibration) {
  const Calibration calibration = TwoPoints();
  const std::u16string first = WriteMap("first.bmp", 50, 40, &calibration);
  Load(first);
  view->map.mapMode = false;

  // One more than the number of reductions, so the final attempt is refused as well. The loader
  // then gives up and does not ask a 202nd time.
  FailingAllocator allocator(201);
  ViewServices services = Services();
  services.mapSurfaces = &allocator;
  CMyKurevoView starved(document, services);
  // Starts with map mode off and with the calibration and path of another map, so any change that
  // the failed load made to them would show below.
  starved.map.mapMode = false;
  starved.map.calibration = calibration;
  starved.map.calibrationPath = first + u".fix";
  starved.map.mapPath = WriteMap("second.bmp", 60, 50);
  starved.LoadMapBitmap();
  EXPECT_EQ(allocator.requests.size(), 201u);
  // The steps go on below zero: the last request is for -1940 x -1950, so an allocator has to cope
  // with sizes that are not positive.
  EXPECT_EQ(allocator.requests.back(), (Extent{60 - 2000, 50 - 2000}));
  EXPECT_FALSE(starved.map.mapSurface.IsValid());
  EXPECT_EQ(starved.map.calibration, calibration);
  EXPECT_EQ(starved.map.calibrationPath, first + u".fix");
  EXPECT_FALSE(starved.map.mapMode);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"取込に失敗しました");
}

TEST_F(MapLoading, UnreadablePictureKeepsThePreviousMap) {
  const Calibration calibration = TwoPoints();
  const std::u16string good = WriteMap("good.bmp", 40, 30, &calibration);
  Load(good);
  view->map.mapMode = false;  // a failed load does not switch map mode on

  // A picture whose header reads but whose compressed data ends early: it is refused
  // before the previous map is given up.
  bmpwriter::Options rle;
  rle.bits = 8;
  rle.coding = bmpwriter::Coding::Rle;
  for (uint32_t i = 0; i < 4; ++i) rle.palette.push_back(Rgb(static_cast<uint8_t>(i * 60), 0, 0));
  bmpwriter::Image image{64, 64, std::vector<uint32_t>(64 * 64, rle.palette[1])};
  // The tail is cut from the encoded data while the header and palette stay whole, so the fault
  // can be found only by going through the data.
  std::vector<uint8_t> truncated = bmpwriter::Write(image, rle);
  truncated.resize(truncated.size() - 40);
  WriteFileAtomically(temp.File("cut.bmp"), truncated);
  WriteFileText(temp.File("text.bmp"), "not a picture");

  struct Case {
    const char* name;
    std::string file;
  };
  for (const Case& c :
       {Case{"missing", temp.File("none.bmp")}, Case{"not a picture", temp.File("text.bmp")},
        Case{"truncated RLE", temp.File("cut.bmp")}}) {
    SCOPED_TRACE(c.name);
    ui.shown.clear();
    Load(Utf16FromUtf8(c.file));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, u"読取に失敗しました");
    // Checked after each of the three failures in turn, so none of them may have touched the map,
    // its calibration or the path of its calibration file.
    ExpectPictureShown(40, 30);
    EXPECT_EQ(view->map.calibration, calibration);
    EXPECT_EQ(view->map.calibrationPath, good + u".fix");
    EXPECT_FALSE(view->map.mapMode);
    EXPECT_EQ(view->map.mapPath, Utf16FromUtf8(c.file));  // named all the same
  }
}

// Maps large enough to have pages of their own, which the loader keeps for the next map.
// Pixel (x, y) of picture `seed` tells where it is and which picture it is from.
Colour PatternPixel(int32_t x, int32_t y, int seed) {
  // The seeds 1 to 6 used here give the blues 40, 80, 120, 160, 200 and 240, so a single pixel
  // left from another picture is recognised. Red and green wrap at 256.
  return Rgb(static_cast<uint8_t>(x + seed), static_cast<uint8_t>(y * 3 + seed),
             static_cast<uint8_t>(seed * 40));
}

// Calls at for the pixels of each row from the top, left to right. The same function later serves
// as the expectation, so picture and check cannot drift apart.
bmpwriter::Image Pattern(int32_t width, int32_t height,
                         const std::function<Colour(int32_t, int32_t)>& at) {
  bmpwriter::Image image{width, height, {}};
  image.pixels.reserve(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) image.pixels.push_back(at(x, y));
  return image;
}

// An RLE8 picture whose rows hold one pixel of `colour` each, then end: the rest of every
// row is skipped, and shows black.
std::vector<uint8_t> SparseRle(int32_t width, int32_t height, Colour colour) {
  std::vector<uint8_t> data;
  // In RLE8 the pair 1, 1 is a run of one pixel with palette index 1, and 0, 0 ends the row. The
  // pair 0, 1 after the last row ends the picture. 500 rows make 2002 bytes.
  for (int32_t y = 0; y < height; ++y) data.insert(data.end(), {1, 1, 0, 0});
  data.insert(data.end(), {0, 1});
  LittleEndianWriter w;
  // The pixel data starts behind the file header (14 bytes), the information header (40) and two
  // palette entries of four bytes each: 62.
  const uint32_t offBits = 14 + 40 + 2 * 4;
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
  w.U32(1);  // RLE8
  w.U32(static_cast<uint32_t>(data.size()));
  w.U32(0);
  w.U32(0);
  w.U32(2);  // colours used
  w.U32(0);
  // Entries are stored blue, green, red and a zero byte. Index 0 is a dark grey and not black, so
  // a loader filling skipped pixels with palette index 0 would be caught.
  const uint8_t palette[8] = {9, 9, 9, 0, BlueOf(colour), GreenOf(colour), RedOf(colour), 0};
  w.Bytes(palette, sizeof palette);
  w.Bytes(data.data(), data.size());
  return w.Take();
}

// Every pixel is the picture's and the row padding is black.
void ExpectEveryByte(const DibSurface& surface, int32_t width, int32_t height,
                     const std::function<Colour(int32_t, int32_t)>& at) {
  // These assertions leave this function only; the calling test goes on to its next check.
  ASSERT_TRUE(surface.IsValid());
  ASSERT_EQ(surface.width(), width);
  ASSERT_EQ(surface.height(), height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) ASSERT_EQ(surface.PixelAt(x, y), at(x, y)) << x << "," << y;
    // A pixel takes three bytes, and what follows up to the stride is padding. It must be black
    // too, because it could otherwise still hold bytes of the map that used the memory before.
    for (int32_t i = width * 3; i < surface.stride(); ++i) ASSERT_EQ(surface.Row(y)[i], 0) << y;
  }
}

TEST_F(MapLoading, EachMapShowsOnlyItsOwnPixelsWhereThePreviousOneWas) {
  std::vector<uint32_t> palette;
  for (uint32_t i = 0; i < 256; ++i)
    palette.push_back(Rgb(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 77));
  struct Case {
    const char* name;
    const char* file;
    int32_t width, height;
    std::function<Colour(int32_t, int32_t)> at;
    std::vector<uint8_t> bytes;
  };
  auto seed = [](int n) { return [n](int32_t x, int32_t y) { return PatternPixel(x, y, n); }; };
  // Takes its colours straight from the palette, so the picture can be stored with 8 bits per
  // pixel and still be compared exactly.
  auto paletted = [&palette](int32_t x, int32_t y) { return palette[(x + 2 * y) % 256]; };
  auto sparse = [](int32_t x, int32_t) { return x == 0 ? Rgb(200, 100, 50) : Colour{0}; };
  bmpwriter::Options eightBits;
  eightBits.bits = 8;
  eightBits.palette = palette;
  bmpwriter::Options topDown;
  topDown.topDown = true;
  // The order matters: all maps go through one view, so each load meets the memory left by the one
  // before, of the same size, larger or smaller. A width of 701 makes rows of 2103 bytes, which
  // need padding.
  std::vector<Case> cases = {
      {"first map", "a.bmp", 700, 500, seed(1), {}},
      {"same size", "b.bmp", 700, 500, seed(2), {}},
      {"smaller", "c.bmp", 650, 450, seed(3), {}},
      {"larger", "d.bmp", 900, 700, seed(4), {}},
      {"top-down rows", "e.bmp", 900, 700, seed(5), {}},
      {"palette, padded rows", "f.bmp", 701, 500, paletted, {}},
      {"compressed, skipping pixels", "g.bmp", 701, 500, sparse,
       SparseRle(701, 500, Rgb(200, 100, 50))},
      {"PNG", "h.png", 701, 500, seed(6), {}},
  };
  for (Case& c : cases) {
    // The compressed picture brings its own bytes; the others are encoded here from their pixel
    // function, according to the file name.
    if (!c.bytes.empty()) continue;
    const bmpwriter::Image image = Pattern(c.width, c.height, c.at);
    const std::string_view file(c.file);
    c.bytes = file.ends_with(".png") ? picturewriter::Png(image)
              : file == "e.bmp"      ? bmpwriter::Write(image, topDown)
              : file == "f.bmp"      ? bmpwriter::Write(image, eightBits)
                                     : bmpwriter::Write(image, {});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = temp.File(c.file);
    ASSERT_TRUE(WriteFileAtomically(path, c.bytes));
    Load(Utf16FromUtf8(path));
    // The list is not cleared between the maps, so a message from any earlier load would fail here
    // as well.
    EXPECT_TRUE(ui.shown.empty());
    ExpectEveryByte(view->map.mapSurface, c.width, c.height, c.at);
  }
}

TEST_F(MapLoading, AFailedLoadLeavesTheMapWhoseMemoryItWouldHaveTaken) {
  const auto first = [](int32_t x, int32_t y) { return PatternPixel(x, y, 1); };
  const auto second = [](int32_t x, int32_t y) { return PatternPixel(x, y, 2); };
  const Calibration calibration = TwoPoints();
  WriteFileAtomically(temp.File("a.bmp"), bmpwriter::Write(Pattern(700, 500, first), {}));
  const std::string shown = temp.File("b.bmp");
  WriteFileAtomically(shown, bmpwriter::Write(Pattern(700, 500, second), {}));
  WriteFileAtomically(shown + ".fix", calibration.ToBytes());
  Load(Utf16FromUtf8(temp.File("a.bmp")));
  Load(Utf16FromUtf8(shown));  // in the first map's memory

  // Pictures of the same size that cannot be read: rows cut short, RLE data cut short.
  std::vector<uint8_t> cut = bmpwriter::Write(Pattern(700, 500, first), {});
  // 5000 bytes are more than two of the picture's rows of 2100 bytes, while the header still
  // promises all 500.
  cut.resize(cut.size() - 5000);
  WriteFileAtomically(temp.File("cut.bmp"), cut);
  std::vector<uint8_t> rle = SparseRle(700, 500, Rgb(1, 2, 3));
  // Half of 2064 bytes leaves the 62 bytes before the pixel data whole and breaks off the data
  // among its rows.
  rle.resize(rle.size() / 2);
  WriteFileAtomically(temp.File("rle.bmp"), rle);
  for (const char* name : {"cut.bmp", "rle.bmp"}) {
    SCOPED_TRACE(name);
    ui.shown.clear();
    Load(Utf16FromUtf8(temp.File(name)));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, u"読取に失敗しました");
    // Every pixel is compared, since the failed pictures have the same size and would have gone
    // into the memory of an earlier map. Even a few rows written too early would show.
    ExpectEveryByte(view->map.mapSurface, 700, 500, second);
    EXPECT_EQ(view->map.calibration, calibration);
    EXPECT_EQ(view->map.calibrationPath, Utf16FromUtf8(shown + ".fix"));
  }
}

// Takes the surface as the view's own allocator does, then spoils the picture before it is
// decoded, as another program writing the file at that moment would.
class SpoilingAllocator final : public SurfaceAllocator {
 public:
  explicit SpoilingAllocator(std::string path) : path_(std::move(path)) {}
  bool Create(DibSurface& surface, int32_t width, int32_t height) override {
    // The allocation comes after the header has been read and before the pixels are decoded, so
    // the loader already trusts a size that the file no longer has.
    if (spoil) WriteFileText(path_, "BM no longer");
    // Goes to the base class explicitly, so the surface comes from the normal allocation and its
    // reuse of memory.
    return SurfaceAllocator::Create(surface, width, height);
  }
  // Off at first, so a good map can be loaded before the test turns it on.
  bool spoil = false;

 private:
  std::string path_;
};

TEST_F(MapLoading, APictureSpoiledWhileLoadingGivesABlackMapNotTheOldOne) {
  const std::string path = temp.File("a.bmp");
  SpoilingAllocator allocator(path);
  ViewServices services = Services();
  services.mapSurfaces = &allocator;
  view = std::make_unique<CMyKurevoView>(document, services);
  const auto old = [](int32_t x, int32_t y) { return PatternPixel(x, y, 1); };
  WriteFileAtomically(path, bmpwriter::Write(Pattern(700, 500, old), {}));
  Load(Utf16FromUtf8(path));
  // Switched off so that the second load can be seen to switch it on again in spite of the
  // failure.
  view->map.mapMode = false;

  allocator.spoil = true;
  const Calibration calibration = TwoPoints();
  WriteFileAtomically(path + ".fix", calibration.ToBytes());
  Load(Utf16FromUtf8(path));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"取込に失敗しました");
  // By now the surface may share the memory of the old map. A failure this late cannot bring that
  // map back, so the surface must be black throughout and show none of the old pixels.
  ExpectEveryByte(view->map.mapSurface, 700, 500, [](int32_t, int32_t) { return Colour{0}; });
  // The load goes on with the black map.
  EXPECT_TRUE(view->map.mapMode);
  EXPECT_EQ(view->map.calibration, calibration);
}

// Cuts the file being loaded to half as soon as it is mapped for the copy into the surface,
// as a program copying another map over it would.
struct HalvingAfterMapping {
  // The hook is a plain function without an object behind it, so the path and the counter have to
  // be static.
  static inline std::string path;
  static inline int calls = 0;
  static void Halve() {
    ++calls;
    struct stat info {};
    // Shortens the file that is already mapped. Pages beyond the new end can no longer be read,
    // and touching them raises a signal instead of returning an error.
    if (::stat(path.c_str(), &info) == 0) ::truncate(path.c_str(), info.st_size / 2);
  }
  explicit HalvingAfterMapping(std::string file) {
    // The path and counter are reset before the hook is installed, so a call cannot meet values of
    // an earlier use.
    path = std::move(file);
    calls = 0;
    MappedFile::SetMappedHookForTests(Halve);
  }
  // Removes the hook again, so later loads in the same process are not cut.
  ~HalvingAfterMapping() { MappedFile::SetMappedHookForTests(nullptr); }
};

TEST_F(MapLoading, AMapCutShortWhileItIsCopiedGivesABlackMapAndTheProgramGoesOn) {
  // Large enough to be copied out of a mapping of the file, which the cut turns into a fault.
  const std::string path = temp.File("a.bmp");
  const auto old = [](int32_t x, int32_t y) { return PatternPixel(x, y, 1); };
  WriteFileAtomically(path, bmpwriter::Write(Pattern(800, 500, old), {}));
  Load(Utf16FromUtf8(path));
  ASSERT_TRUE(ui.shown.empty());
  view->map.mapMode = false;

  const auto next = [](int32_t x, int32_t y) { return PatternPixel(x, y, 2); };
  WriteFileAtomically(path, bmpwriter::Write(Pattern(800, 500, next), {}));
  const Calibration calibration = TwoPoints();
  WriteFileAtomically(path + ".fix", calibration.ToBytes());
  {
    // Lives in a block of its own: the hook covers this one load and is gone before the checks.
    HalvingAfterMapping halving(path);
    Load(Utf16FromUtf8(path));
    // Exactly one call shows that the file really was mapped once for the load. At zero the test
    // would have passed through another way of reading without meeting the fault.
    EXPECT_EQ(HalvingAfterMapping::calls, 1);
  }
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"取込に失敗しました");
  ExpectEveryByte(view->map.mapSurface, 800, 500, [](int32_t, int32_t) { return Colour{0}; });
  EXPECT_TRUE(view->map.mapMode);
  EXPECT_EQ(view->map.calibration, calibration);
}

TEST_F(MapLoading, LoadCentresOnTheLastTrackPoint) {
  view->OnInitialUpdate();
  const Calibration calibration = CalibrationAt(128400.0, 502800.0, 1000, 800);
  TrackStore& track = document.track;
  // Three points with the cursor behind the last one, so index 2 is the point to centre on.
  track.trackCount = 3;
  track.points[2].latitude = 128400.0 - 500;  // map pixel (600, 500)
  track.points[2].longitude = 502800.0 + 600;
  view->cursor.trackCursor = 3;
  Load(WriteMap("a.bmp", 1000, 800, &calibration));
  // (600, 500) in the middle of a 240 x 268 client area.
  EXPECT_EQ(view->scroll().position(), (Point{600 - 120, 500 - 134}));
  // The position is stored packed into one number. Unpacked it must equal the scroll position
  // above: 600 - 120 = 480 and 500 - 134 = 366.
  int32_t x = 0, y = 0;
  UnpackScrollPosition(ReadInt(settings, setting::kLastScroll), x, y);
  EXPECT_EQ((Point{x, y}), (Point{480, 366}));
}

TEST_F(MapLoading, LoadCommandAsksForAPicture) {
  view->OnInitialUpdate();
  WriteText(settings, setting::kBmpLast, u"/old.bmp");
  view->map.mapPath = u"/old.bmp";
  // No file answer is scripted, which stands for cancelling. The command still counts as handled,
  // and neither the path nor the stored name may change.
  EXPECT_TRUE(view->commands().Execute(command::kLoadMap));  // cancelled
  ASSERT_EQ(ui.fileRequests.size(), 1u);
  EXPECT_FALSE(ui.fileRequests[0].save);
  // Every map, the device's pictures, the maps with their own georeference.
  EXPECT_EQ(ui.fileRequests[0].filter,
            u"すべての地図 (*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.map *.kml *.kmz *.mbtiles);;"
            u"Bitmap (*.bmp *.png *.jpg *.jpeg);;"
            u"地理参照付きの地図 (*.tif *.tiff *.map *.kml *.kmz *.mbtiles)");
  EXPECT_EQ(ui.fileRequests[0].defaultExtension, u"");
  EXPECT_EQ(ui.fileRequests[0].initialPath, Utf16FromUtf8(temp.path()));  // BMP/FOLDER
  EXPECT_EQ(view->map.mapPath, u"/old.bmp");
  EXPECT_EQ(ReadText(settings, setting::kBmpLast), u"/old.bmp");
  EXPECT_FALSE(view->map.mapSurface.IsValid());

  const std::u16string path = WriteMap("chosen.bmp", 20, 10);
  // With an answer the path is taken over, stored as the last map and loaded, in the same command.
  ui.fileAnswers.push_back(path);
  view->commands().Execute(command::kLoadMap);
  EXPECT_EQ(view->map.mapPath, path);
  EXPECT_EQ(ReadText(settings, setting::kBmpLast), path);
  ExpectPictureShown(20, 10);
}

TEST_F(MapLoading, TheChooserStartsInTheMapsFolderElseTheMapsElseTheDocuments) {
  const std::string maps = temp.File("maps");
  const std::string other = temp.File("other");
  ASSERT_TRUE(std::filesystem::create_directories(maps));
  ASSERT_TRUE(std::filesystem::create_directories(other));
  struct Case {
    const char* name;
    std::u16string mapFolder;
    std::u16string mapPath;
    std::string expected;
  };
  // Each row removes one more possibility: the maps' folder wins if it exists, then the folder of
  // the current map if that exists, then the documents folder, which is the temporary one here.
  const Case cases[] = {
      {"the maps' folder", Utf16FromUtf8(maps + "/"), u"", maps},
      {"in the device's form", u"\\My Documents\\maps\\", Utf16FromUtf8(other + "/a.bmp"), maps},
      {"a missing maps' folder: the map's", u"\\My Documents\\gone\\",
       Utf16FromUtf8(other + "/a.bmp"), other},
      {"no maps' folder: the map's", u"", Utf16FromUtf8(other + "/a.bmp"), other},
      {"neither: the documents", u"/nowhere/maps", u"/nowhere/a.bmp", temp.path()},
      {"nothing set: the documents", u"", u"", temp.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.fileRequests.clear();
    view->map.mapFolder = c.mapFolder;
    view->map.mapPath = c.mapPath;
    view->commands().Execute(command::kLoadMap);  // cancelled
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(Utf8FromUtf16(ui.fileRequests[0].initialPath), c.expected);
    // Cancelling leaves the path as it was, even where it names a file in a folder that does not
    // exist.
    EXPECT_EQ(view->map.mapPath, c.mapPath);
  }
}

TEST_F(MapLoading, DiscardKeepsTheNamesAndDisablesItself) {
  view->OnInitialUpdate();
  const Calibration calibration = TwoPoints();
  const std::u16string path = WriteMap("a.bmp", 400, 300, &calibration);
  // No map is loaded yet, so there is nothing to discard.
  EXPECT_FALSE(view->commands().State(command::kDiscardMap).enabled);
  Load(path);
  EXPECT_TRUE(view->commands().State(command::kDiscardMap).enabled);
  view->commands().Execute(command::kDiscardMap);
  EXPECT_FALSE(view->map.mapSurface.IsValid());
  EXPECT_FALSE(view->commands().State(command::kDiscardMap).enabled);
  // Without a map the document shrinks to the window, which leaves nothing to scroll. The names
  // and the calibration stay, so the map can be loaded again.
  EXPECT_EQ(view->map.documentExtent, (Extent{240, 268}));
  EXPECT_EQ(view->map.mapPath, path);
  EXPECT_EQ(view->map.calibrationPath, path + u".fix");
  EXPECT_EQ(view->map.calibration, calibration);
  // The reference point commands no longer write the calibration file.
  std::remove((ToUtf8(path) + ".fix").c_str());
  view->SaveCalibrationFile();
  EXPECT_FALSE(FileExists(ToUtf8(path) + ".fix"));
}

TEST_F(MapLoading, FirstUpdateRestoresTheLastMapWhenSoSet) {
  WriteInt(settings, setting::kRestoreBmp, 1);
  view = MakeView();  // no map ever loaded: nothing to restore, no message
  view->OnInitialUpdate();
  EXPECT_TRUE(ui.shown.empty()) << (ui.shown.empty() ? std::string() : ToUtf8(ui.shown[0].text));
  WriteInt(settings, setting::kRestoreBmp, 0);

  const std::u16string path = WriteMap("last.bmp", 30, 20);
  WriteText(settings, setting::kBmpLast, path);
  // A new view for each setting, because a view restores the map only on its first update.
  view = MakeView();  // RESTOREBMP 0
  view->OnInitialUpdate();
  EXPECT_FALSE(view->map.mapSurface.IsValid());

  WriteInt(settings, setting::kRestoreBmp, 1);
  view = MakeView();
  view->OnInitialUpdate();
  ExpectPictureShown(30, 20);
  EXPECT_TRUE(view->map.mapMode);
  // Only the first update of the run restores it.
  view->mapCommands().DiscardMap();
  view->OnInitialUpdate();
  EXPECT_FALSE(view->map.mapSurface.IsValid());
}

// Map search over a catalogue of three maps around one place.
class MapSearch : public MapLoading {
 protected:
  void SetUp() override {
    // The base class prepares the window first. Its view is replaced further down, after the maps
    // and the folder setting exist, so that the new view's catalogue scans a finished folder.
    MapLoading::SetUp();
    // Spans latitudes 128500 to 128200 and longitudes 502700 to 503100. The near map spans 128450
    // to 128250 and 502750 to 502950, so the place 128350, 502800 lies in both, while the third
    // map is far from it.
    const Calibration wide = CalibrationAt(128500.0, 502700.0, 400, 300);  // holds the place
    const Calibration near = CalibrationAt(128450.0, 502750.0, 200, 200);  // holds it too
    const Calibration away = CalibrationAt(100000.0, 400000.0, 200, 200);
    wideMap = WriteMap("a-wide.bmp", 400, 300, &wide);
    nearMap = WriteMap("b-near.bmp", 200, 200, &near);
    WriteMap("c-away.bmp", 200, 200, &away);
    WriteText(settings, setting::kBmpFolder, Utf16FromUtf8(temp.path()));
    view = MakeView();
    view->OnInitialUpdate();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The catalogue scans in the background. The loop waits for the first finished scan, and the
    // count below fails the set-up if the time ran out or a map was missed.
    while (view->map.catalogue.completedScans() == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(view->map.catalogue.count(), 3);
  }

  std::u16string wideMap, nearMap;
};

TEST_F(MapSearch, OffersOtherMapsHoldingThePointedPlace) {
  Load(wideMap);
  // Map pixel (100, 150) of the wide map: 128350, 502800, inside both maps.
  view->pen.pointedPosition = Point{100, 150};
  ui.shown.clear();
  // Refusing the one offer leaves no further candidate, so the search ends with the not-found
  // message and the current map stays.
  ui.answers = {MessageResult::No};
  view->commands().Execute(command::kSearchMap);
  ASSERT_EQ(ui.shown.size(), 2u);  // the current map is skipped without asking
  EXPECT_EQ(ui.shown[0].text, u"見つけました。\n" + nearMap + u"\n切り替えますか？");
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(ui.shown[1].text, u"見つかりません");
  EXPECT_EQ(view->map.mapPath, wideMap);

  ui.shown.clear();
  ui.answers = {MessageResult::Yes};
  view->commands().Execute(command::kSearchMap);
  // Accepting ends the search at once: the question is the only message, and the load itself is
  // silent.
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(view->map.mapPath, nearMap);
  EXPECT_EQ(ReadText(settings, setting::kBmpLast), nearMap);
  ExpectPictureShown(200, 200);
  // Centred on the place in the new map: its pixel (50, 100), limited by the scroll range.
  int32_t x = 0, y = 0;
  UnpackScrollPosition(ReadInt(settings, setting::kLastScroll), x, y);
  // In the near map the place is 502800 - 502750 = 50 across and 128450 - 128350 = 100 down. The
  // result is (-70, -34), so negative positions have to survive being packed into the setting.
  EXPECT_EQ((Point{x, y}), (Point{50 - 120, 100 - 134}));
}

TEST_F(MapSearch, TheRunningReceiversFixComesFirst) {
  ViewServices services = Services();
  services.receiverChannel = [] { return nullptr; };  // the test fills the receiver state
  view = std::make_unique<CMyKurevoView>(document, services);
  view->OnInitialUpdate();
  view->commands().Execute(command::kStartReceiver);
  // Filled by hand in place of received sentences: the values below make up a valid
  // three-dimensional fix.
  ReceiverState& state = view->receiver->state;
  state.status = 0;
  state.rmcValid = true;
  state.fixMode = 3;
  // 27 degrees, 46 minutes and 30 seconds are 97200 + 2760 + 30 = 99990 seconds; 111 degrees, 6
  // minutes and 50 seconds are 399600 + 360 + 50 = 400010. That is pixel (10, 10) of the far map.
  state.latDeg = 27;  // 99990" N, 400010" E: only the map far away holds it
  state.latMin = 46;
  state.latSec = 30.0;
  state.lonDeg = 111;
  state.lonMin = 6;
  state.lonSec = 50.0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // This view was made in the test and has a catalogue of its own, so the wait in SetUp does not
  // cover it.
  while (view->map.catalogue.completedScans() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  view->pen.pointedPosition = Point{100, 150};  // not used while there is a fix
  ui.shown.clear();
  ui.answers = {MessageResult::Yes};
  view->commands().Execute(command::kSearchMap);
  ASSERT_FALSE(ui.shown.empty());
  // The first question already names the far map. Had the pointed position been used, that map
  // could not have been offered.
  EXPECT_NE(ui.shown[0].text.find(u"c-away.bmp"), std::u16string::npos);
}

TEST_F(MapSearch, NothingHoldsThePlace) {
  view->map.calibration = Calibration::Unset();  // no map: the pointed place is (0, 0)
  view->commands().Execute(command::kSearchMap);
  // None of the three maps reaches (0, 0), so no question is asked and the single message has just
  // an OK button.
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, u"見つかりません");
  EXPECT_EQ(ui.shown[0].buttons, MessageButtons::Ok);
}

}  // namespace
