/*
 * Exercises a picture surface that stores three bytes per pixel in rows padded to a multiple of
 * four bytes. The tests make a surface with Create or Recreate, change it through SetPixel, Tint,
 * Clear or its raw bytes, and read it back by pixel and by byte, so that padding and memory reuse
 * show as well as colours. A refused size has to leave the surface empty. The memory limit is
 * static and shared between surfaces, so the tests that set it put it back to 0 before they end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "maps/DibSurface.h"

namespace {

// Red and green come out odd for every x and y, even where the cast wraps, so no filled pixel is
// all zero and its remains would show on a black surface. On the 5 x 3 surfaces nothing wraps: red
// runs from 1 to 161, green from 3 to 143 and blue from 255 down to 219.
void Fill(DibSurface& s) {
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x)
      s.SetPixel(x, y,
                 Rgb(static_cast<uint8_t>(x * 40 + 1), static_cast<uint8_t>(y * 70 + 3),
                     static_cast<uint8_t>(255 - x * 9)));
}

}  // namespace

TEST(DibSurface, StridePadsRowsToFourBytes) {
  // A stride is three bytes per pixel rounded up to a multiple of four: width 5 needs 15 bytes and
  // gets 16, width 241 needs 723 and gets 724, while widths 4 and 240 need no padding.
  struct Row {
    int32_t width, stride;
  } rows[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {6, 20}, {240, 720}, {241, 724}};
  for (const auto& r : rows) {
    DibSurface s;
    ASSERT_TRUE(s.Create(r.width, 3)) << r.width;
    EXPECT_EQ(s.stride(), r.stride) << r.width;
    EXPECT_EQ(DibSurface::StrideFor(r.width), r.stride) << r.width;
    EXPECT_EQ(s.width(), r.width);
    EXPECT_EQ(s.height(), 3);
  }
}

TEST(DibSurface, NewCreatedAndReleasedStates) {
  DibSurface s;
  EXPECT_FALSE(s.IsValid());
  EXPECT_EQ(s.bits(), nullptr);
  EXPECT_TRUE(s.View().empty());
  ASSERT_TRUE(s.Create(5, 3));
  EXPECT_TRUE(s.IsValid());
  // A new surface is black, padding included.
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t i = 0; i < s.stride(); ++i) EXPECT_EQ(s.Row(y)[i], 0);
  const PixelView v = s.View();
  EXPECT_EQ(v.bits, s.bits());
  EXPECT_EQ(v.width, 5);
  EXPECT_EQ(v.stride, 16);
  s.Release();
  EXPECT_FALSE(s.IsValid());
  EXPECT_EQ(s.width(), 0);
  EXPECT_EQ(s.height(), 0);
  EXPECT_EQ(s.stride(), 0);
  s.Release();  // twice is harmless
}

TEST(DibSurface, RowsRunTopDownInBlueGreenRedOrder) {
  DibSurface s;
  ASSERT_TRUE(s.Create(2, 2));
  s.SetPixel(1, 1, Rgb(0x11, 0x22, 0x33));
  // Row 1 starts one stride of 8 bytes into the memory and pixel 1 lies 3 bytes further on, so p
  // is at byte 11.
  const uint8_t* p = s.bits() + 1 * s.stride() + 3;
  EXPECT_EQ(p[0], 0x33);
  EXPECT_EQ(p[1], 0x22);
  EXPECT_EQ(p[2], 0x11);
  EXPECT_EQ(s.PixelAt(1, 1), Rgb(0x11, 0x22, 0x33));
  EXPECT_EQ(s.Locate(1, 1), p);
  EXPECT_EQ(s.cursor(), p);
  // Column 2 is one past the last, so Locate gives null, and the failed lookup leaves the cursor
  // on the pixel found before.
  EXPECT_EQ(s.Locate(2, 0), nullptr);
  EXPECT_EQ(s.cursor(), p);
  EXPECT_EQ(s.PixelAt(-1, 0), 0u);
}

TEST(DibSurface, RefusedSizesLeaveAnEmptySurface) {
  // The last size needs a stride of 120000 bytes times 20000 rows, 2,400,000,000 bytes, which a
  // signed 32-bit size cannot hold.
  struct Row {
    const char* name;
    int32_t width, height;
  } rows[] = {{"zero width", 0, 5},
              {"zero height", 5, 0},
              {"negative width", -3, 5},
              {"negative height", 5, -3},
              {"over 2^31 bytes", 40000, 20000}};
  for (const auto& r : rows) {
    DibSurface s;
    // Starting from a live surface shows that a refused Create also drops the picture that was
    // there.
    ASSERT_TRUE(s.Create(4, 4));
    EXPECT_FALSE(s.Create(r.width, r.height)) << r.name;
    EXPECT_FALSE(s.IsValid()) << r.name;
    EXPECT_EQ(s.width(), 0) << r.name;
  }
}

TEST(DibSurface, MemoryLimitMakesCreateFailSoALoaderCanShrink) {
  DibSurface::SetMemoryLimit(16 * 100);
  DibSurface s;
  EXPECT_FALSE(s.Create(50, 100));  // stride 152 x 100 rows
  int32_t size = 50;
  // A failed Create leaves the surface invalid, which keeps the loop going. Counting pixel bytes
  // alone, 23 x 23 needs 72 * 23 = 1656 bytes and 22 x 22 needs 68 * 22 = 1496, the first square
  // within 1600.
  while (!s.IsValid() && size > 1) {
    --size;
    s.Create(size, size);
  }
  DibSurface::SetMemoryLimit(0);
  EXPECT_TRUE(s.IsValid());
  EXPECT_LE(static_cast<int64_t>(s.stride()) * s.height(), 1600);
}

TEST(DibSurface, TintMovesTowardTheColourByPercent) {
  DibSurface base;
  ASSERT_TRUE(base.Create(5, 3));
  Fill(base);
  struct Row {
    const char* name;
    Colour colour;
    int32_t percent;
  } rows[] = {{"101 does nothing", Rgb(9, 9, 9), 101},
              {"-1 does nothing", Rgb(9, 9, 9), -1},
              {"0 leaves the picture", Rgb(200, 10, 99), 0},
              {"50 toward black", 0, 50},
              {"100 takes the colour", Rgb(200, 10, 99), 100},
              {"33 toward a colour", Rgb(250, 0, 128), 33}};
  for (const auto& r : rows) {
    DibSurface s;
    ASSERT_TRUE(s.Create(5, 3));
    Fill(s);
    s.Tint(r.colour, r.percent);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 5; ++x) {
        const Colour before = base.PixelAt(x, y);
        Colour expected = before;
        if (r.percent >= 0 && r.percent <= 100) {
          // The bytes widen to int, so t - b may be negative and the division truncates toward
          // zero. At 33 percent, blue 255 toward 128 moves by -127 * 33 / 100 = -41 to 214, and
          // red 1 toward 250 moves by 82 to 83.
          auto mix = [&](int b, int t) {
            return static_cast<uint8_t>(b + (t - b) * r.percent / 100);
          };
          expected =
              Rgb(mix(RedOf(before), RedOf(r.colour)), mix(GreenOf(before), GreenOf(r.colour)),
                  mix(BlueOf(before), BlueOf(r.colour)));
        }
        ASSERT_EQ(s.PixelAt(x, y), expected) << r.name << " at " << x << "," << y;
      }
      // Five pixels fill bytes 0 to 14 of a row. Byte 15 is padding, which must stay black even
      // when the tint colour is not.
      for (int32_t i = 15; i < s.stride(); ++i) EXPECT_EQ(s.Row(y)[i], 0) << r.name << ": padding";
    }
  }
  // 50 % toward black halves every byte; the step (t - b) * percent / 100 is what truncates
  // toward zero, so an odd byte keeps its upper half.
  DibSurface h;
  ASSERT_TRUE(h.Create(1, 1));
  h.SetPixel(0, 0, Rgb(255, 3, 1));
  h.Tint(0, 50);
  // 255 moves by -127 to 128, 3 moves by -1 to 2, and 1 moves by 0 and stays.
  EXPECT_EQ(h.PixelAt(0, 0), Rgb(128, 2, 1));
  h.SetPixel(0, 0, Rgb(200, 64, 0));
  h.Tint(0, 50);
  EXPECT_EQ(h.PixelAt(0, 0), Rgb(100, 32, 0));
  DibSurface empty;
  empty.Tint(0, 50);  // harmless
}

TEST(DibSurface, MoveHandsTheMemoryOver) {
  DibSurface a;
  ASSERT_TRUE(a.Create(3, 3));
  a.SetPixel(2, 2, Rgb(1, 2, 3));
  const uint8_t* memory = a.bits();
  DibSurface b(std::move(a));
  // Reading a after the move is part of what is tested: it must report itself empty, since b now
  // holds the memory.
  EXPECT_FALSE(a.IsValid());
  EXPECT_EQ(b.bits(), memory);
  EXPECT_EQ(b.PixelAt(2, 2), Rgb(1, 2, 3));
  DibSurface c;
  ASSERT_TRUE(c.Create(2000, 1000));  // a large one, from its own pages
  // c still holds a picture of 6,000,000 bytes, so the assignment has to replace a live surface,
  // not just fill an empty one.
  c = std::move(b);
  EXPECT_EQ(c.width(), 3);
  EXPECT_EQ(c.bits(), memory);
}

TEST(DibSurface, RecreateKeepsTheMemoryOfALargeSurface) {
  // The first and the last byte of the old picture mark its memory: what the new size keeps
  // of it shows them, memory added to it is black.
  struct Case {
    const char* name;
    int32_t fromWidth, fromHeight, toWidth, toHeight;
    bool samePlace;  // shrunk in place (or the same size): the pixels stay where they were
  };
  // The old picture takes 1,800,000 bytes and the new ones 1,800,000, 1,200,000, 1,800,000 and
  // 3,510,000. What decides about the place is the byte count, not the shape: 600 x 1000 changes
  // the stride but needs no more memory.
  const Case cases[] = {
      {"same size", 1000, 600, 1000, 600, true},
      {"smaller", 1000, 600, 800, 500, true},
      {"other shape, same bytes", 1000, 600, 600, 1000, true},
      {"larger", 1000, 600, 1300, 900, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibSurface s;
    ASSERT_TRUE(s.Create(c.fromWidth, c.fromHeight));
    const size_t oldBytes = static_cast<size_t>(s.stride()) * s.height();
    s.bits()[0] = 0x11;
    s.bits()[oldBytes - 1] = 0x22;
    // Gives the surface a cursor, so that the null expected below shows Recreate dropping a
    // pointer worked out with the old stride.
    s.Locate(3, 3);
    const uint8_t* before = s.bits();
    ASSERT_TRUE(s.Recreate(c.toWidth, c.toHeight));
    EXPECT_EQ(s.width(), c.toWidth);
    EXPECT_EQ(s.height(), c.toHeight);
    EXPECT_EQ(s.stride(), DibSurface::StrideFor(c.toWidth));
    EXPECT_EQ(s.cursor(), nullptr);
    if (c.samePlace) {
      EXPECT_EQ(s.bits(), before);
    }
    const size_t newBytes = static_cast<size_t>(s.stride()) * s.height();
    EXPECT_EQ(s.bits()[0], 0x11);
    if (newBytes >= oldBytes) {
      EXPECT_EQ(s.bits()[oldBytes - 1], 0x22);
    }
    if (newBytes > oldBytes) {
      // Any run of 4093 added bytes contains a sample, and the last byte is checked on its own
      // below.
      for (size_t i = oldBytes; i < newBytes; i += 4093) ASSERT_EQ(s.bits()[i], 0) << i;
      EXPECT_EQ(s.bits()[newBytes - 1], 0);
    }
    // Every byte of the new size is there to be written.
    std::memset(s.bits(), 0x5a, newBytes);
    EXPECT_EQ(s.PixelAt(c.toWidth - 1, c.toHeight - 1), Rgb(0x5a, 0x5a, 0x5a));
  }
}

TEST(DibSurface, RecreateOfSmallOrRefusedSurfacesIsCreate) {
  struct Case {
    const char* name;
    int32_t fromWidth, fromHeight, toWidth, toHeight;
    bool made;
  };
  const Case cases[] = {
      {"small to small", 20, 10, 20, 10, true},
      {"large to small", 1000, 600, 20, 10, true},
      {"small to large", 20, 10, 1000, 600, true},
      {"empty to large", 0, 0, 1000, 600, true},
      {"large to no size", 1000, 600, 0, 600, false},
      {"large to too large", 1000, 600, 40000, 40000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibSurface s;
    if (c.fromWidth > 0) {
      ASSERT_TRUE(s.Create(c.fromWidth, c.fromHeight));
      // Leaves nonzero bytes behind, so a Recreate that kept old memory here without blackening it
      // would fail the check below.
      Fill(s);
    }
    EXPECT_EQ(s.Recreate(c.toWidth, c.toHeight), c.made);
    if (!c.made) {
      EXPECT_FALSE(s.IsValid());
      EXPECT_EQ(s.width(), 0);
      continue;
    }
    // A new surface: black, padding included.
    const size_t bytes = static_cast<size_t>(s.stride()) * s.height();
    for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(s.bits()[i], 0) << i;
  }
}

TEST(DibSurface, RecreateKeepsToTheMemoryLimit) {
  DibSurface s;
  ASSERT_TRUE(s.Create(1000, 600));
  // 1000 x 1000 needs exactly these 3,000,000 bytes and is allowed, so the limit is inclusive. One
  // more row adds 3000 bytes and is refused.
  DibSurface::SetMemoryLimit(1000 * 1000 * 3);
  EXPECT_TRUE(s.Recreate(1000, 1000));
  EXPECT_FALSE(s.Recreate(1000, 1001));  // and the memory it held is given up
  EXPECT_FALSE(s.IsValid());
  DibSurface::SetMemoryLimit(0);
}

TEST(DibSurface, ClearBlackensEveryByte) {
  DibSurface s;
  ASSERT_TRUE(s.Create(5, 3));  // a stride of 16: one byte of padding per row
  // Writes the padding too, so a Clear that worked pixel by pixel would leave 0xff at the end of
  // each row.
  std::memset(s.bits(), 0xff, static_cast<size_t>(s.stride()) * s.height());
  s.Clear();
  for (int32_t i = 0; i < s.stride() * s.height(); ++i) ASSERT_EQ(s.bits()[i], 0) << i;
  DibSurface empty;
  empty.Clear();  // harmless
}
