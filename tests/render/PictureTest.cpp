// The view's picture resources have the sizes the drawing code places them by, and their
// transparent colour around the figure.
#include <gtest/gtest.h>

#include "render/Picture.h"

namespace {

struct PictureCase {
  const char* name;
  int id;
  int32_t width;
  int32_t height;
  Colour transparent;
  Point figure;  // a pixel that belongs to the figure
};

const PictureCase kPictures[] = {
    {"red flag", picture::kFlag, 8, 16, Rgb(0, 0, 0), {4, 3}},
    {"blue flag", picture::kFlagPassed, 8, 16, Rgb(0, 0, 0), {4, 3}},
    {"satellite", picture::kSatellite, 16, 16, Rgb(0, 0, 0), {7, 7}},
    {"dim satellite", picture::kSatelliteDim, 16, 16, Rgb(0, 0, 0), {7, 7}},
    {"start marker", picture::kStartMarker, 33, 16, Rgb(255, 255, 255), {0, 0}},
    {"end marker", picture::kEndMarker, 33, 16, Rgb(255, 255, 255), {0, 0}},
};

TEST(Picture, ResourcesHaveTheirSizesAndTransparentSurroundings) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    Picture p = LoadPictureResource(c.id);
    EXPECT_EQ(p.width(), c.width);
    EXPECT_EQ(p.height(), c.height);
    // Rows are padded to whole 32-bit words: a marker 33 pixels wide has 99 bytes of colour, so
    // its stride is at least 100, while a flag 8 pixels wide fits exactly in 24.
    EXPECT_EQ(p.stride() % 4, 0);
    EXPECT_GE(p.stride(), 3 * c.width);
    // One comparison covers both kinds of picture. The bottom right pixel must be transparent for
    // the flags and satellites and must not be for the two markers, so the expected value is false
    // for those two ids.
    EXPECT_EQ(p.PixelAt(c.width - 1, c.height - 1) == c.transparent,
              c.id != picture::kStartMarker && c.id != picture::kEndMarker);
    EXPECT_NE(p.PixelAt(c.figure.x, c.figure.y), c.transparent);
  }
}

TEST(Picture, FlagsDifferInColourSatellitesInBrightness) {
  Picture red = LoadPictureResource(picture::kFlag);
  Picture blue = LoadPictureResource(picture::kFlagPassed);
  EXPECT_GT(RedOf(red.PixelAt(4, 3)), BlueOf(red.PixelAt(4, 3)));
  EXPECT_GT(BlueOf(blue.PixelAt(4, 3)), RedOf(blue.PixelAt(4, 3)));
  Picture bright = LoadPictureResource(picture::kSatellite);
  Picture dim = LoadPictureResource(picture::kSatelliteDim);
  // This pixel must differ between the two satellites. In the dim one its red equals its blue,
  // which is how the test recognises grey; green is not compared.
  EXPECT_NE(bright.PixelAt(1, 5), dim.PixelAt(1, 5));
  EXPECT_EQ(RedOf(dim.PixelAt(1, 5)), BlueOf(dim.PixelAt(1, 5)));  // grey
}

TEST(Picture, UnknownIdIsEmpty) {
  EXPECT_TRUE(LoadPictureResource(128 + 1000).empty());
  EXPECT_TRUE(LoadPictureResource(128 + 1000).View().empty());
}

}  // namespace
