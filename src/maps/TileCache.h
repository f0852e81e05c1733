#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// Decoded map tiles kept for the frames that follow, the least recently used given up first
// once their bytes pass the limit: memory stays bounded whatever the size of the maps shown.
// One cache serves every windowed map (a tile is keyed by its map too) and any thread.
class TileCache {
 public:
  struct Key {
    uint64_t map = 0;
    int32_t level = 0;
    int32_t column = 0;  // in tiles
    int32_t row = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  using Tile = std::shared_ptr<const std::vector<uint8_t>>;

  explicit TileCache(size_t maxBytes) : maxBytes_(maxBytes) {}

  // The tile, made most recently used; null when it is not kept.
  Tile Find(const Key& key);
  // Keeps the tile, giving up the least recently used ones beyond the limit (a tile held by
  // a frame meanwhile lives on until it lets go).
  void Put(const Key& key, Tile tile);
  void SetLimit(size_t maxBytes);
  // Gives up every tile of one map (closed).
  void Forget(uint64_t map);

  size_t bytes() const;
  size_t limit() const;

  // A number for each map that shows through the cache.
  static uint64_t NewMapId();

 private:
  struct Hash {
    size_t operator()(const Key& k) const {
      uint64_t h = k.map * 0x9e3779b97f4a7c15ull;
      h ^= (uint64_t(uint32_t(k.level)) << 48) ^ (uint64_t(uint32_t(k.column)) << 24) ^
           uint64_t(uint32_t(k.row));
      return static_cast<size_t>(h * 0xff51afd7ed558ccdull);
    }
  };
  using Order = std::list<std::pair<Key, Tile>>;
  void Trim();

  mutable std::mutex lock_;
  size_t maxBytes_;
  size_t bytes_ = 0;
  Order order_;  // most recently used first
  std::unordered_map<Key, Order::iterator, Hash> index_;
};
