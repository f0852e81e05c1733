// Small pieces of the view: the block copy of the 100 % zoom, the scroll state, the command
// table and the pixel arithmetic.
#include <gtest/gtest.h>

#include <vector>

#include "render/BlockCopy.h"
#include "render/ViewMath.h"
#include "view/CommandTable.h"
#include "view/ScrollState.h"

namespace {

// Tests pixel copying, scroll limits, command dispatch and zoom arithmetic with small values
// worked out by hand. The copy tests number a source picture by position, copy part of it into a
// pre-filled target and read the pixels back, so a shifted or missed pixel shows. The other tests
// each build their own object and share no state, so they can run in any order.
struct Memory {
  Memory(int32_t w, int32_t h, uint8_t fill)
      : width(w), height(h), stride(((w * 24 + 31) >> 3) & ~3) {
    // Rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and get 16, 10 need 30
    // and get 32.
    bytes.assign(static_cast<size_t>(stride) * h, fill);
  }
  PixelView View() { return PixelView{bytes.data(), width, height, stride}; }
  // A picture whose every pixel tells its own position: (x, y, 7).
  void Number() {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        uint8_t* p = bytes.data() + y * stride + 3 * x;
        // The constant 7 keeps even pixel (0, 0) different from the black expected outside the
        // source.
        p[0] = 7;
        p[1] = static_cast<uint8_t>(y);
        p[2] = static_cast<uint8_t>(x);
      }
    }
  }
  Colour At(int32_t x, int32_t y) const {
    const uint8_t* p = bytes.data() + y * stride + 3 * x;
    return Rgb(p[2], p[1], p[0]);
  }
  int32_t width, height, stride;
  std::vector<uint8_t> bytes;
};

TEST(BlockCopy, CopiesTheBlockAndBlackensWhatLiesBeyondTheSource) {
  struct Case {
    const char* name;
    int32_t sx, sy;
  };
  const Case cases[] = {
      {"inside", 0, 0},           {"offset", 3, 2},         {"right edge", 7, 0},
      {"bottom edge", 0, 5},      {"beyond both", 9, 6},    {"far beyond", 1000, 1000},
      {"left of the map", -2, 0}, {"above the map", 0, -3},
  };
  Memory map(10, 8, 0);
  map.Number();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 0xee fill is neither black nor a map colour, so a pixel the copy skips fails the
    // comparison.
    Memory target(5, 4, 0xee);
    BlockCopy(target.View(), map.View(), c.sx, c.sy, 5, 4);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 5; ++x) {
        // For "right edge", x = 3 gives mx = 10, just past the 10-pixel map, so the last two
        // columns must be black.
        int32_t mx = c.sx + x, my = c.sy + y;
        bool inside = mx >= 0 && my >= 0 && mx < 10 && my < 8;
        EXPECT_EQ(target.At(x, y), inside ? map.At(mx, my) : Rgb(0, 0, 0)) << x << "," << y;
      }
    }
  }
}

TEST(BlockCopy, StaysInsideTheTargetAndKeepsRowFiller) {
  Memory map(10, 8, 0);
  map.Number();
  Memory target(5, 3, 0xee);  // 16-byte rows: one filler byte
  BlockCopy(target.View(), map.View(), 0, 0, 40, 40);
  EXPECT_EQ(target.At(4, 2), map.At(4, 2));
  for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(target.bytes[static_cast<size_t>(y) * 16 + 15], 0xee);
  BlockCopy(target.View(), ImageView{}, 0, 0, 5, 3);  // no map: all black
  EXPECT_EQ(target.At(2, 1), Rgb(0, 0, 0));
}

TEST(ScrollState, SizesAndPositionStayInsideTheRange) {
  ScrollState scroll;
  EXPECT_EQ(scroll.page(), (Extent{100, 100}));
  scroll.SetScrollSizes({1000, 800}, {100, 100}, {1, 1}, {240, 268});
  scroll.SetPosition({900, -5}, {240, 268});
  // The limit is total minus client size: 1000 - 240 = 760 across, while -5 rises to 0.
  EXPECT_EQ(scroll.position(), (Point{760, 0}));
  scroll.SetScrollSizes({500, 500}, {100, 100}, {1, 1}, {240, 268});
  // Shrinking the total pulls the old position in: 500 - 240 = 260.
  EXPECT_EQ(scroll.position(), (Point{260, 0}));
  scroll.SetScrollSizes({240, 240}, {100, 100}, {1, 1}, {240, 268});
  // The 240 height is less than the 268 client height, so the limit is 0, not -28.
  EXPECT_EQ(scroll.position(), (Point{0, 0}));
  EXPECT_EQ(scroll.total(), (Extent{240, 240}));
}

TEST(CommandTable, HandlersAndMenuState) {
  CommandTable table;
  int runs = 0;
  bool on = false;
  table.Add(
      32772, [&] { ++runs; }, [&](CommandState& s) { s.checked = on; });
  table.Add(32809, [&] { on = !on; });
  EXPECT_TRUE(table.Execute(32772));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(table.Execute(4711));
  EXPECT_FALSE(table.State(32772).checked);
  table.Execute(32809);
  EXPECT_TRUE(table.State(32772).checked);
  EXPECT_TRUE(table.State(32809).enabled);
  EXPECT_TRUE(table.State(32809).text.empty());
  EXPECT_TRUE(table.Has(32809));
  EXPECT_FALSE(table.Has(1));
}

TEST(ViewMath, ZoomConversionsTruncateAfterTheProduct) {
  EXPECT_EQ(ToZoomed(7, 25), 1);
  // -7 * 25 / 100 is -1.75, cut toward zero; rounding down would give -2.
  EXPECT_EQ(ToZoomed(-7, 25), -1);
  EXPECT_EQ(ToZoomed(101, 300), 303);
  EXPECT_EQ(ToUnzoomed(303, 300), 101);
  // 5 * 100 / 200 is 2.5, cut to 2; dividing 100 by 200 first would give 0.
  EXPECT_EQ(ToUnzoomed(5, 200), 2);
  EXPECT_EQ(ToUnzoomed(3, 25), 12);
  EXPECT_EQ(ToZoomed(INT32_MAX, 300), INT32_MAX);  // kept inside int32
  EXPECT_EQ(TruncateToPixel(-2.9), -2);
  EXPECT_EQ(TruncateToPixel(NAN), 0);
  EXPECT_EQ(TruncateToPixel(1e300), 1 << 29);
}

}  // namespace
