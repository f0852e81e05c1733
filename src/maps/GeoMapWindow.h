#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "maps/MapWindowSource.h"
#include "maps/TileCache.h"

// A map read through GDAL window by window: each frame takes the level (the picture or one
// of its overviews, or an MBTiles zoom level) its scale needs, in tiles of 256 x 256 decoded
// once into the shared tile cache. Used by one thread at a time.
class GeoMapWindow final : public MapWindowSource {
 public:
  static constexpr int32_t kTile = 256;

  // Takes the GDAL dataset (GDALDatasetH) over; null when it has no picture bands.
  static std::unique_ptr<GeoMapWindow> Make(void* dataset, std::shared_ptr<TileCache> cache);
  ~GeoMapWindow() override;
  GeoMapWindow(const GeoMapWindow&) = delete;
  GeoMapWindow& operator=(const GeoMapWindow&) = delete;

  int32_t width() const override { return levels_.front().width; }
  int32_t height() const override { return levels_.front().height; }
  bool Draw(PixelView target, Rect to, Rect from) override;

  int32_t levelCount() const { return static_cast<int32_t>(levels_.size()); }

 private:
  struct Level {
    int32_t width = 0, height = 0;
    double factor = 1.0;       // map pixels per pixel of the level
    std::vector<void*> bands;  // GDALRasterBandH, blue-green-red order or one grey
  };
  GeoMapWindow() = default;
  TileCache::Tile ReadTile(int32_t level, int32_t column, int32_t row);

  void* dataset_ = nullptr;
  std::shared_ptr<TileCache> cache_;
  uint64_t id_ = 0;
  std::vector<Level> levels_;
  std::vector<uint8_t> palette_;  // 256 x blue, green, red; empty without a palette
};
