// Loading, discarding and searching maps, and the calibration file beside each map.
#include <gtest/gtest.h>

#include "base/FileIo.h"
#include "base/Text.h"
#include "support/BmpWriter.h"
#include "support/ViewHarness.h"

namespace {

// A picture whose pixel (x, y) has red x, green y and blue 7: every pixel tells where it is.
bmpwriter::Image Gradient(int32_t width, int32_t height) {
  bmpwriter::Image image{width, height, {}};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      image.pixels.push_back(Rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7));
    }
  }
  return image;
}

Calibration TwoPoints() {
  Calibration c = Calibration::Unset();
  c.ref1 = ReferencePoint{128400.0, 502800.0, 10, 20};
  c.ref2 = ReferencePoint{128300.0, 502900.0, 110, 220};
  c.Recompute();
  return c;
}

class MapLoading : public ::testing::Test, protected ViewHarness {
 protected:
  void SetUp() override { view = MakeView(); }

  std::string WriteMap(const std::string& name, int32_t width, int32_t height) {
    const std::string path = temp.File(name);
    const auto bytes = bmpwriter::Write(Gradient(width, height), bmpwriter::Options{});
    EXPECT_TRUE(WriteFileAtomically(path, bytes));
    return path;
  }

  std::unique_ptr<CMyKurevoView> view;
};

TEST_F(MapLoading, CalibrationIsSavedOnlyWhileAMapIsLoaded) {
  const std::string fix = temp.File("a.bmp.fix");
  view->calibrationPath = Utf16FromUtf8(fix);
  view->calibration = TwoPoints();

  view->SaveCalibrationFile();  // no map
  EXPECT_FALSE(FileExists(fix));

  ASSERT_TRUE(view->mapSurface.Create(4, 4));
  view->SaveCalibrationFile();
  const auto bytes = ReadWholeFile(fix);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(Calibration::FromBytes(*bytes), TwoPoints());

  // Without a calibration path there is nowhere to write.
  view->calibrationPath.clear();
  view->calibration.ref1.x = 30;
  view->SaveCalibrationFile();
  EXPECT_EQ(Calibration::FromBytes(*ReadWholeFile(fix)), TwoPoints());
}

TEST_F(MapLoading, CalibrationPathInDeviceFormIsTranslated) {
  ASSERT_TRUE(view->mapSurface.Create(4, 4));
  view->calibrationPath = u"\\My Documents\\b.bmp.fix";
  view->calibration = TwoPoints();
  view->SaveCalibrationFile();
  EXPECT_TRUE(FileExists(temp.File("b.bmp.fix")));
}

TEST_F(MapLoading, UnwritableCalibrationFileIsLeftAloneSilently) {
  ASSERT_TRUE(view->mapSurface.Create(4, 4));
  view->calibrationPath = Utf16FromUtf8(temp.File("no-such-folder/a.bmp.fix"));
  view->SaveCalibrationFile();
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_FALSE(FileExists(temp.File("no-such-folder/a.bmp.fix")));
}

}  // namespace
