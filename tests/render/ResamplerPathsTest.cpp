// Every instruction-set path of the resampler against the literal 64-sample sampler, byte for
// byte, the pixels outside the clipped area included. The paths share no kernel code past the
// planning, so each one is held to the oracle on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "render/Resampler.h"
#include "support/ResamplerChecks.h"

namespace {

struct PathCase {
  const char* name;
  ResamplerPath path;
};

const PathCase kPaths[] = {
    {"Plain", ResamplerPath::kPlain},
    {"Sse2", ResamplerPath::kSse2},
    {"Ssse3", ResamplerPath::kSsse3},
    {"Avx2", ResamplerPath::kAvx2},
};

class ResamplerPaths : public testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    if (!ResamplerPathSupported(GetParam().path)) GTEST_SKIP() << "not on this CPU";
  }

  // Every check runs on this test's path.
  void ExpectSameAsReference(const DibSurface& source, int32_t destW, int32_t destH,
                             const Rect& clip, const Rect& from, int parts, std::mt19937& random,
                             const std::string& name) {
    ::ExpectSameAsReference(source, destW, destH, clip, from, random, name, parts, GetParam().path);
  }
};

TEST_P(ResamplerPaths, MatchTheLiteralSamplingOnRandomInputs) {
  // Any sizes, clips and rectangles: sources narrower than one 16-byte window, pixels of
  // more than four source columns, rows of mixed weights, rectangles partly off the picture.
  std::mt19937 random(1222);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int trial = 0; trial < 300; ++trial) {
    DibSurface source;
    ASSERT_TRUE(source.Create(pick(1, 90), pick(1, 60)));
    Randomise(source, random);
    const int32_t destW = pick(1, 45), destH = pick(1, 30);
    Rect clip{0, 0, destW, destH};
    if (trial % 3 == 1) clip = {pick(-3, destW), pick(-3, destH), pick(0, destW + 3), destH};
    const int32_t left = pick(-10, source.width()), top = pick(-10, source.height());
    const Rect from{left, top, left + pick(1, 4 * destW + 8), top + pick(1, 4 * destH + 8)};
    ExpectSameAsReference(source, destW, destH, clip, from, 1 + trial % 3, random,
                          "trial " + std::to_string(trial));
  }
}

TEST_P(ResamplerPaths, MatchTheLiteralSamplingForTheViewsZooms) {
  // The view's own rectangles: whole windows of two pixels (50 %, 200 %, 300 %) or one
  // (25 %), rows of one weight, and near the picture's right and bottom edges windows that
  // slide back inside the row and groups cut short. Odd client widths end rows on half a
  // pair; a clip of the right part checks that no store reaches past it.
  std::mt19937 random(88);
  DibSurface map;
  ASSERT_TRUE(map.Create(611, 503));
  Randomise(map, random);
  struct Client {
    int32_t w, h;
    Rect clip;
  };
  const Client clients[] = {{240, 268, {0, 0, 240, 268}},
                            {97, 61, {0, 0, 97, 61}},
                            {64, 40, {0, 0, 41, 40}},
                            {13, 9, {0, 0, 13, 9}}};
  for (int zoom : {25, 50, 200, 300}) {
    for (const Client& client : clients) {
      for (const auto& [ux, uy] : {std::pair{0, 0}, std::pair{77, 31}, std::pair{560, 470}}) {
        ExpectSameAsReference(map, client.w, client.h, client.clip,
                              ZoomSource(zoom, client.w, client.h, ux, uy), 2, random,
                              "zoom " + std::to_string(zoom) + " client " +
                                  std::to_string(client.w) + " at " + std::to_string(ux));
      }
    }
  }
}

TEST_P(ResamplerPaths, AFullFrameFromAPictureJustWideEnough) {
  // A picture of six columns is the narrowest a 16-byte window fits in: every window of a
  // row starts at the row's first byte or slides back to end with its last.
  std::mt19937 random(6);
  for (int32_t width : {5, 6, 7, 11}) {
    DibSurface map;
    ASSERT_TRUE(map.Create(width, 9));
    Randomise(map, random);
    for (int zoom : {25, 50, 200, 300}) {
      const int32_t w = width * 2, h = 8;
      ExpectSameAsReference(map, w, h, {0, 0, w, h}, ZoomSource(zoom, w, h, 0, 0), 1, random,
                            "width " + std::to_string(width) + " zoom " + std::to_string(zoom));
    }
  }
}

TEST_P(ResamplerPaths, SamplesThatStepOverTheWholePictureLeaveItBlack) {
  // Steps of several source pixels a sample on a picture one to three pixels wide: some
  // destination columns sample it, and some jump from left of it to right of it at once.
  std::mt19937 random(31);
  for (int32_t width = 1; width <= 3; ++width) {
    DibSurface map;
    ASSERT_TRUE(map.Create(width, 3));
    Randomise(map, random);
    for (int32_t left = -6; left <= 0; ++left) {
      for (int32_t span : {17, 25, 40}) {
        ExpectSameAsReference(map, 2, 2, {0, 0, 2, 2}, {left, -1, left + span, 3}, 1, random,
                              "width " + std::to_string(width) + " from " + std::to_string(left) +
                                  " over " + std::to_string(span));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, ResamplerPaths, testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<PathCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
