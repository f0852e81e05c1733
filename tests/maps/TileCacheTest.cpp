#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "maps/TileCache.h"

namespace {

TileCache::Tile TileOf(size_t bytes) { return std::make_shared<std::vector<uint8_t>>(bytes, 1); }

TEST(TileCache, GivesUpTheLeastRecentlyUsedBeyondItsLimit) {
  TileCache cache(300);
  const TileCache::Key a{1, 0, 0, 0}, b{1, 0, 1, 0}, c{1, 0, 2, 0}, d{2, 0, 0, 0};
  cache.Put(a, TileOf(100));
  cache.Put(b, TileOf(100));
  cache.Put(c, TileOf(100));
  EXPECT_EQ(cache.bytes(), 300u);
  ASSERT_TRUE(cache.Find(a));  // a is now the most recently used: b goes first
  const TileCache::Tile held = cache.Find(c);
  cache.Put(d, TileOf(100));
  EXPECT_EQ(cache.bytes(), 300u);
  EXPECT_FALSE(cache.Find(b));
  EXPECT_TRUE(cache.Find(a));
  // Put again under a key it holds: replaced, counted once.
  cache.Put(a, TileOf(50));
  EXPECT_EQ(cache.bytes(), 250u);
  cache.SetLimit(120);
  EXPECT_LE(cache.bytes(), 120u);
  EXPECT_EQ(held->size(), 100u);  // a tile a frame holds outlives its place in the cache
  cache.Forget(1);
  EXPECT_FALSE(cache.Find(a));
  // A tile larger than the whole limit is still kept for the frame that asked for it.
  cache.Put(b, TileOf(1000));
  EXPECT_TRUE(cache.Find(b));
  EXPECT_NE(TileCache::NewMapId(), TileCache::NewMapId());
}

}  // namespace
