#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "render/Resampler.h"
#include "support/ResamplerChecks.h"

namespace {

constexpr int kZooms[] = {25, 50, 200, 300};

DibSurface Blocks(int32_t w, int32_t h, int32_t block, bool varyInside) {
  DibSurface s;
  s.Create(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t bx = x / block, by = y / block;
      const int32_t inside = varyInside ? (x % block) * 17 + (y % block) * 5 : 0;
      s.SetPixel(x, y,
                 Rgb(static_cast<uint8_t>(bx * 40 + by * 7 + inside),
                     static_cast<uint8_t>(200 - by * 30 + inside),
                     static_cast<uint8_t>(bx * by * 3 + inside)));
    }
  return s;
}

}  // namespace

TEST(Resampler, MatchesTheLiteralSamplingOnRandomInputs) {
  std::mt19937 random(20261222);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int trial = 0; trial < 400; ++trial) {
    DibSurface source;
    ASSERT_TRUE(source.Create(pick(1, 70), pick(1, 70)));
    Randomise(source, random);
    const int32_t destW = pick(1, 40), destH = pick(1, 40);
    Rect clip{0, 0, destW, destH};
    if (trial % 4 == 1)
      clip = {pick(-5, destW), pick(-5, destH), pick(0, destW + 5), pick(0, destH + 5)};
    Rect from;
    if (trial % 2 == 0) {
      // The map layer's rectangles, scrolled anywhere, often beyond the picture.
      const int zoom = kZooms[trial / 2 % 4];
      from =
          ZoomSource(zoom, clip.right - std::max(0, clip.left), clip.bottom - std::max(0, clip.top),
                     pick(0, source.width() + 10), pick(0, source.height() + 10));
      if (from.right <= from.left || from.bottom <= from.top)
        from = ZoomSource(zoom, destW, destH, 0, 0);
    } else {
      // Any rectangle, partly left of, above or beyond the picture; now and then empty.
      const int32_t left = pick(-20, source.width() + 5), top = pick(-20, source.height() + 5);
      from = {left, top, left + pick(trial % 20 == 3 ? -3 : 1, 160),
              top + pick(trial % 20 == 3 ? -3 : 1, 160)};
    }
    ExpectSameAsReference(source, destW, destH, clip, from, random,
                          "trial " + std::to_string(trial));
  }
}

TEST(Resampler, MatchesTheLiteralSamplingForTheViewsZoomsOnAClientArea) {
  std::mt19937 random(7);
  DibSurface map;
  ASSERT_TRUE(map.Create(700, 650));
  Randomise(map, random);
  for (int zoom : kZooms) {
    for (const auto& [ux, uy] : {std::pair{0, 0}, std::pair{123, 57}, std::pair{650, 600}}) {
      ExpectSameAsReference(map, 240, 268, {0, 0, 240, 268}, ZoomSource(zoom, 240, 268, ux, uy),
                            random, "zoom " + std::to_string(zoom) + " at " + std::to_string(ux));
    }
  }
}

TEST(Resampler, BandsOfRowsOnThreadsGiveTheSameResult) {
  // Each band starts afresh, so a band boundary that falls inside a run of rows copied
  // from the row above, or bands of one row, or more bands than rows must change nothing.
  std::mt19937 random(15);
  DibSurface map;
  ASSERT_TRUE(map.Create(300, 260));
  Randomise(map, random);
  struct Case {
    const char* name;
    int zoom;
    Rect clip;
    int parts;
  };
  const Case cases[] = {
      {"two bands at 25 %", 25, {0, 0, 61, 53}, 2},
      {"three bands at 50 %, clipped", 50, {3, 7, 58, 50}, 3},
      {"a band per row at 300 %", 300, {0, 0, 61, 53}, 53},
      {"more bands than rows at 200 %", 200, {0, 40, 61, 45}, 16},
  };
  for (const Case& c : cases) {
    ExpectSameAsReference(map, 61, 53, c.clip, ZoomSource(c.zoom, 61, 53, 20, 11), random, c.name,
                          c.parts);
  }
}

TEST(Resampler, ALargeFrameSplitOverTheCpusMatchesTheLiteralSampling) {
  // Big enough for the resampler to split it over every CPU it may use.
  std::mt19937 random(4);
  DibSurface map;
  ASSERT_TRUE(map.Create(2100, 1200));
  Randomise(map, random);
  for (int zoom : {25, 50}) {
    ExpectSameAsReference(map, 640, 480, {0, 0, 640, 480}, ZoomSource(zoom, 640, 480, 70, 30),
                          random, "zoom " + std::to_string(zoom));
  }
}

TEST(Resampler, BlocksOfOneColourComeOutExactly) {
  // 2 x 2 blocks into half the size: one block per destination pixel.
  const DibSurface two = Blocks(24, 16, 2, false);
  DibSurface dest;
  ASSERT_TRUE(dest.Create(12, 8));
  ResampleFrom(dest, two, {0, 0, 12, 8}, {0, 0, 24, 16});
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 12; ++x)
      ASSERT_EQ(dest.PixelAt(x, y), two.PixelAt(2 * x, 2 * y)) << x << "," << y;
}

TEST(Resampler, FourByFourBlocksGiveTheTruncatedAverage) {
  // With a 4 x 4 reduction the drift of the error diffusion is too small to reach a block
  // boundary on a picture this size: each map pixel counts four times.
  const DibSurface four = Blocks(32, 24, 4, true);
  DibSurface dest;
  ASSERT_TRUE(dest.Create(8, 6));
  ResampleFrom(dest, four, {0, 0, 8, 6}, {0, 0, 32, 24});
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      int sum[3] = {0, 0, 0};
      for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 4; ++i) {
          const Colour c = four.PixelAt(4 * x + i, 4 * y + j);
          sum[0] += RedOf(c);
          sum[1] += GreenOf(c);
          sum[2] += BlueOf(c);
        }
      ASSERT_EQ(dest.PixelAt(x, y),
                Rgb(static_cast<uint8_t>(sum[0] / 16), static_cast<uint8_t>(sum[1] / 16),
                    static_cast<uint8_t>(sum[2] / 16)))
          << x << "," << y;
    }
}

TEST(Resampler, SameSizeIsACopyAndBeyondThePictureIsBlack) {
  std::mt19937 random(3);
  DibSurface map;
  ASSERT_TRUE(map.Create(30, 20));
  Randomise(map, random);
  DibSurface dest;
  ASSERT_TRUE(dest.Create(30, 20));
  ResampleFrom(dest, map, {0, 0, 30, 20}, {0, 0, 30, 20});
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 30; ++x) ASSERT_EQ(dest.PixelAt(x, y), map.PixelAt(x, y));

  // The right half of the source rectangle lies beyond the picture.
  ASSERT_TRUE(dest.Create(20, 10));
  Randomise(dest, random);
  ResampleFrom(dest, map, {0, 0, 20, 10}, {20, 0, 40, 20});
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      if (x >= 10) {
        ASSERT_EQ(dest.PixelAt(x, y), 0u) << x << "," << y;
      } else {
        ASSERT_NE(dest.PixelAt(x, y), 0u) << x << "," << y;
      }
    }
}

TEST(Resampler, AnEmptyClippedAreaLeavesTheDestination) {
  std::mt19937 random(5);
  DibSurface map, dest;
  ASSERT_TRUE(map.Create(10, 10));
  ASSERT_TRUE(dest.Create(8, 8));
  Randomise(map, random);
  Randomise(dest, random);
  const std::vector<uint8_t> before(dest.bits(), dest.bits() + dest.stride() * 8);
  for (const Rect& clip :
       {Rect{0, 0, 0, 8}, Rect{8, 0, 20, 8}, Rect{0, -5, 8, 0}, Rect{5, 5, 2, 2}}) {
    ResampleFrom(dest, map, clip, {0, 0, 20, 20});
    EXPECT_TRUE(std::equal(before.begin(), before.end(), dest.bits()));
  }
}

TEST(Resampler, ThreeToTwoTakesTheSamplesTheStepTableGives) {
  // Worked by hand: 3 source pixels over 2 destination pixels is n = 16, N = 24, and the
  // error diffusion gives the steps 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 2, so the sub-columns sit
  // at eighths 0 2 3 5 6 | 8 9 11 12 14 15 | 17 18 20 21 23: five samples of source column
  // 0 and three of column 1 for the first destination pixel, three of 1 and five of 2 for
  // the second. Rows go the same way. The oracle itself is held to this.
  const int weights[2][3] = {{5, 3, 0}, {0, 3, 5}};
  DibSurface map;
  ASSERT_TRUE(map.Create(3, 3));
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x)
      map.SetPixel(x, y,
                   Rgb(static_cast<uint8_t>(200 - 90 * x + y), static_cast<uint8_t>(y * 110 + x),
                       static_cast<uint8_t>(x * y * 27 + 8)));
  for (bool reference : {true, false}) {
    DibSurface dest;
    ASSERT_TRUE(dest.Create(2, 2));
    if (reference) {
      ReferenceResampleFrom(dest, map, {0, 0, 2, 2}, {0, 0, 3, 3});
    } else {
      ResampleFrom(dest, map, {0, 0, 2, 2}, {0, 0, 3, 3});
    }
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t c = 0; c < 2; ++c) {
        int sum[3] = {0, 0, 0};
        for (int32_t y = 0; y < 3; ++y)
          for (int32_t x = 0; x < 3; ++x) {
            const int w = weights[r][y] * weights[c][x];
            const Colour p = map.PixelAt(x, y);
            sum[0] += w * RedOf(p);
            sum[1] += w * GreenOf(p);
            sum[2] += w * BlueOf(p);
          }
        EXPECT_EQ(dest.PixelAt(c, r),
                  Rgb(static_cast<uint8_t>(sum[0] / 64), static_cast<uint8_t>(sum[1] / 64),
                      static_cast<uint8_t>(sum[2] / 64)))
            << (reference ? "reference" : "production") << " at " << c << "," << r;
      }
  }
  // One column further right the second destination pixel reaches past the picture: its
  // five samples there are black.
  DibSurface dest;
  ASSERT_TRUE(dest.Create(2, 1));
  ResampleFrom(dest, map, {0, 0, 2, 1}, {1, 0, 4, 1});
  const Colour p1 = map.PixelAt(1, 0), p2 = map.PixelAt(2, 0);
  auto mix = [](int a, int wa, int b, int wb) {
    return static_cast<uint8_t>((a * wa + b * wb) / 8);
  };
  EXPECT_EQ(dest.PixelAt(0, 0),
            Rgb(mix(RedOf(p1), 5, RedOf(p2), 3), mix(GreenOf(p1), 5, GreenOf(p2), 3),
                mix(BlueOf(p1), 5, BlueOf(p2), 3)));
  EXPECT_EQ(dest.PixelAt(1, 0),
            Rgb(mix(RedOf(p2), 3, 0, 5), mix(GreenOf(p2), 3, 0, 5), mix(BlueOf(p2), 3, 0, 5)));
}
