// PNG and JPEG maps in the view: loaded (and cut to the memory) as bitmaps are, refused when
// damaged, and chosen automatically from the catalogue.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/CommandIds.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "settings/Settings.h"
#include "support/BmpWriter.h"
#include "support/CycleHarness.h"
#include "support/PictureWriter.h"
#include "view/CMyKurevoView.h"
#include "view/ViewTimers.h"

namespace {

// Positions here are in seconds of arc: 128400 / 3600 is 35°40′ north and 502800 / 3600 is 139°40′
// east.
constexpr double kTop = 128400.0;
constexpr double kLeft = 502800.0;

// Red x, green y, blue 7: every pixel tells where it is (exactly in PNG, nearly in JPEG).
bmpwriter::Image Gradient(int32_t width, int32_t height) {
  bmpwriter::Image image{width, height, {}};
  // Pixels are stored row by row, x running fastest. The casts wrap at 256, so column 300 gets red
  // 44, and ExpectGradient therefore compares modulo 256.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      image.pixels.push_back(Rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7));
  return image;
}

// The suffix of the name picks the encoder, and any other suffix gives a bitmap. The bytes are
// returned rather than written, so a test can damage them first.
std::vector<uint8_t> Encoded(const std::string& name, const bmpwriter::Image& image) {
  if (name.ends_with(".png")) return picturewriter::Png(image);
  if (name.ends_with(".jpg")) return picturewriter::Jpeg(image, {98});
  return bmpwriter::Write(image, {});
}

// Refuses the first requests for a surface and then passes the rest on, so the loader's retreat to
// smaller surfaces can be driven without using up real memory.
class FailingAllocator final : public SurfaceAllocator {
 public:
  explicit FailingAllocator(int failures) : failures_(failures) {}
  bool Create(DibSurface& surface, int32_t width, int32_t height) override {
    // With failures_ at 2 the first two calls see 2 and 1 and fail; the third sees 0 and creates
    // the surface.
    if (failures_-- > 0) {
      surface.Release();
      return false;
    }
    return surface.Create(width, height);
  }

 private:
  int failures_;
};

class PictureMaps : public ::testing::Test, protected CycleHarness {
 protected:
  void TearDown() override { view.reset(); }

  // Puts the calibration beside the picture as the same path plus ".fix", and returns the path in
  // UTF-16, the form mapPath takes.
  std::u16string Write(const std::string& name, int32_t width, int32_t height,
                       const Calibration& calibration) {
    const std::string path = temp.File(name);
    EXPECT_TRUE(WriteFileAtomically(path, Encoded(name, Gradient(width, height))));
    const auto bytes = calibration.ToBytes();
    EXPECT_TRUE(WriteFileAtomically(path + ".fix", bytes));
    return Utf16FromUtf8(path);
  }
  void Load(const std::u16string& path) {
    view->map.mapPath = path;
    view->LoadMapBitmap();
  }
  void ExpectGradient(int32_t width, int32_t height, int tolerance) {
    // These assertions leave only this helper, not the calling test. They come before the pixel
    // reads because the sample points are computed from the expected size.
    ASSERT_TRUE(view->map.mapSurface.IsValid());
    ASSERT_EQ(view->map.mapSurface.width(), width);
    ASSERT_EQ(view->map.mapSurface.height(), height);
    // Four corners and one inner point are enough to show a flipped, shifted or rescaled picture.
    // Only red (low byte) and green (next byte) are compared.
    for (Point p : {Point{0, 0}, Point{width - 1, 0}, Point{0, height - 1},
                    Point{width - 1, height - 1}, Point{width / 2, height / 3}}) {
      const Colour c = view->map.mapSurface.PixelAt(p.x, p.y);
      EXPECT_NEAR(int(c & 255), p.x % 256, tolerance) << p.x << "," << p.y;
      EXPECT_NEAR(int(c >> 8 & 255), p.y % 256, tolerance) << p.x << "," << p.y;
    }
  }

  std::unique_ptr<CMyKurevoView> view;
};

TEST_F(PictureMaps, PngAndJpegMapsLoadWholeOrCutToTheMemory) {
  struct Case {
    const char* name;
    int failures;
    int tolerance;
  };
  // PNG is lossless, so its tolerance is 0; JPEG may shift a colour slightly and is allowed 6.
  const Case cases[] = {{"m.png", 0, 0}, {"m.jpg", 0, 6}, {"m.png", 2, 0}, {"m.jpg", 3, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(c.failures) + " failures");
    FailingAllocator allocator(c.failures);
    ViewServices services = Services();
    // The allocator has to be in the services before the view is constructed from them.
    services.mapSurfaces = &allocator;
    view = std::make_unique<CMyKurevoView>(document, services);
    view->OnInitialUpdate();
    ui.shown.clear();
    const Calibration calibration = CalibrationAt(kTop, kLeft, 240, 180);
    Load(Write(c.name, 240, 180, calibration));
    // Each refused surface is expected to cost ten pixels both ways: three failures turn 240 x 180
    // into 210 x 150.
    const int32_t cut = 10 * c.failures;
    ExpectGradient(240 - cut, 180 - cut, c.tolerance);  // the top-left part
    // However many attempts failed, the user is told once. The calibration stays as written,
    // because cutting at the right and bottom moves no remaining pixel.
    EXPECT_EQ(ui.shown.size(), c.failures ? 1u : 0u);
    EXPECT_EQ(view->map.calibration, calibration);
    EXPECT_TRUE(view->map.mapMode);
  }
}

TEST_F(PictureMaps, DamagedPicturesAreRefusedAndThePreviousMapStays) {
  view = MakeView();
  view->OnInitialUpdate();
  const Calibration calibration = CalibrationAt(kTop, kLeft, 50, 40);
  Load(Write("good.png", 50, 40, calibration));
  ASSERT_TRUE(view->map.mapSurface.IsValid());
  // Each name selects both the encoder and the damage. The last one holds sound bitmap bytes under
  // a PNG name and must be refused too.
  for (const char* name : {"cut.png", "cut.jpg", "empty.jpg", "bitmap-named.png"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes = Encoded(name, Gradient(120, 90));
    const std::string which = name;
    if (which.starts_with("cut")) bytes.resize(bytes.size() * 2 / 3);
    if (which.starts_with("empty")) bytes.clear();
    if (which.starts_with("bitmap")) bytes = bmpwriter::Write(Gradient(120, 90), {});
    WriteFileAtomically(temp.File(name), bytes);
    ui.shown.clear();
    Load(Utf16FromUtf8(temp.File(name)));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, u"読取に失敗しました");
    ExpectGradient(50, 40, 0);  // still the good map
    EXPECT_EQ(view->map.calibration, calibration);
  }
}

TEST_F(PictureMaps, TheAutomaticChoiceTakesPngAndJpegMapsAndNeverADamagedOne) {
  // The last argument is pixels per second of arc, so the maps reach 300 / 1.0 = 300, 400 / 2.0 =
  // 200 and 350 / 3.5 = 100 seconds from their top-left corner.
  const std::u16string coarse =
      Write("a-coarse.bmp", 300, 300, CalibrationAt(kTop, kLeft, 300, 300, 1.0));
  const std::u16string medium =
      Write("b-medium.png", 400, 400, CalibrationAt(kTop, kLeft, 400, 400, 2.0));
  const std::u16string fine =
      Write("c-fine.jpg", 350, 350, CalibrationAt(kTop, kLeft, 350, 350, 3.5));
  // The most detailed of all, but cut short: left out of the catalogue.
  std::vector<uint8_t> cut = picturewriter::Jpeg(Gradient(500, 500));
  cut.resize(cut.size() / 2);
  WriteFileAtomically(temp.File("d-finest.jpg"), cut);
  // The calibration is whole, so only the damaged picture can keep this map out of the count of
  // three.
  WriteFileAtomically(temp.File("d-finest.jpg.fix"),
                      CalibrationAt(kTop, kLeft, 500, 500, 5.0).ToBytes());
  WriteText(settings, setting::kBmpFolder, Utf16FromUtf8(temp.path()));
  WriteInt(settings, setting::kAutoChoiceBmp, 1);
  view = MakeCycleView();
  view->OnInitialUpdate();
  view->commands().Execute(command::kStartReceiver);
  ASSERT_TRUE(WaitForCatalogue(*view));
  ASSERT_EQ(view->map.catalogue.count(), 3);
  Load(coarse);  // the choice runs while a map is shown

  ui.shown.clear();
  // 20 seconds south and east lies on all three maps, so the most detailed wins. At 150 south the
  // fine map (100) no longer reaches, and medium (200) beats coarse.
  SetFix(view->receiver->state, kTop - 20, kLeft + 20);
  view->OnTimer(view_timer::kSample);
  EXPECT_EQ(view->map.mapPath, fine);
  EXPECT_EQ(view->map.mapSurface.width(), 350);
  SetFix(view->receiver->state, kTop - 150, kLeft + 20);  // beyond the fine map
  view->OnTimer(view_timer::kSample);
  EXPECT_EQ(view->map.mapPath, medium);
  EXPECT_EQ(view->map.mapSurface.width(), 400);
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
