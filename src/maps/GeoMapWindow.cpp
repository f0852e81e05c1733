/*
 * Draws a part of a GDAL dataset, scaled, by copying nearest pixels out of cached tiles. Make
 * takes the dataset over and lists its levels, finest first; Draw picks one level for the frame,
 * works out which of its pixels each target column and row shows, and gets the tiles they fall in
 * from ReadTile. Reading ends before the copying is shared out among threads, since a dataset must
 * not be used by several at once. Tiles that cannot be read come out black, and Draw then returns
 * false.
 */
#include "maps/GeoMapWindow.h"

#include <gdal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// Rows of the target drawn by each of up to three threads: a frame of a large screen is
// several million pixels gathered from the tiles.
constexpr int kThreads = 3;

}  // namespace

std::unique_ptr<GeoMapWindow> GeoMapWindow::Make(void* dataset, std::shared_ptr<TileCache> cache) {
  if (!dataset) return nullptr;
  std::unique_ptr<GeoMapWindow> w(new GeoMapWindow);
  // Owned from here on: where a check below returns null, w's destructor closes the dataset, so
  // the caller must not.
  w->dataset_ = dataset;
  w->cache_ = std::move(cache);
  w->id_ = TileCache::NewMapId();
  const int count = GDALGetRasterCount(dataset);
  if (count < 1 || !w->cache_) return nullptr;
  std::vector<GDALRasterBandH> full;
  if (count >= 3) {
    // Bands 1, 2, 3 are taken as red, green, blue and listed in reverse for the target's byte
    // order; further bands are ignored.
    full = {GDALGetRasterBand(dataset, 3), GDALGetRasterBand(dataset, 2),
            GDALGetRasterBand(dataset, 1)};
  } else {
    full = {GDALGetRasterBand(dataset, 1)};
    if (GDALGetRasterColorInterpretation(full[0]) == GCI_PaletteIndex) {
      if (GDALColorTableH table = GDALGetRasterColorTable(full[0])) {
        w->palette_.assign(256 * 3, 0);
        for (int i = 0; i < std::min(256, GDALGetColorEntryCount(table)); ++i) {
          const GDALColorEntry* e = GDALGetColorEntry(table, i);
          w->palette_[3 * i] = static_cast<uint8_t>(e->c3);
          w->palette_[3 * i + 1] = static_cast<uint8_t>(e->c2);
          w->palette_[3 * i + 2] = static_cast<uint8_t>(e->c1);
        }
      }
    }
  }
  const int32_t width = GDALGetRasterXSize(dataset), height = GDALGetRasterYSize(dataset);
  w->levels_.push_back(Level{width, height, 1.0, {full.begin(), full.end()}});
  // Overviews (a palette picture's too, whose nearest pixels keep their indices), finest
  // first, as long as every band has the same ones.
  const int overviews = GDALGetOverviewCount(full[0]);
  for (int i = 0; i < overviews; ++i) {
    Level level;
    for (GDALRasterBandH band : full) {
      // Unequal counts show at i = 0, before an overview is added, so the window then works from
      // the full picture alone.
      if (GDALGetOverviewCount(band) != overviews) return w;
      level.bands.push_back(GDALGetOverview(band, i));
    }
    level.width = GDALGetRasterBandXSize(level.bands[0]);
    level.height = GDALGetRasterBandYSize(level.bands[0]);
    if (level.width <= 0 || level.height <= 0) continue;
    level.factor = static_cast<double>(width) / level.width;
    w->levels_.push_back(std::move(level));
  }
  // Draw's search relies on ascending factors, and width() and height() on the full picture being
  // in front.
  std::sort(w->levels_.begin(), w->levels_.end(),
            [](const Level& a, const Level& b) { return a.factor < b.factor; });
  return w;
}

GeoMapWindow::~GeoMapWindow() {
  if (cache_) cache_->Forget(id_);
  if (dataset_) GDALClose(dataset_);
}

TileCache::Tile GeoMapWindow::ReadTile(int32_t index, int32_t column, int32_t row) {
  const TileCache::Key key{id_, index, column, row};
  if (TileCache::Tile kept = cache_->Find(key)) return kept;
  const Level& level = levels_[static_cast<size_t>(index)];
  const int32_t x = column * kTile, y = row * kTile;
  // Tiles at the right and bottom edges are cut short: in a level 1000 wide, column 3 starts at
  // 768 and reads 232 pixels; the rest of the buffer stays zero.
  const int32_t w = std::min(kTile, level.width - x), h = std::min(kTile, level.height - y);
  auto tile = std::make_shared<std::vector<uint8_t>>(size_t{kTile} * kTile * 3, 0);
  bool ok = w > 0 && h > 0;
  if (level.bands.size() == 3) {
    for (size_t b = 0; ok && b < 3; ++b) {
      // Each band fills every third byte from its own offset, so three reads weave one
      // blue-green-red tile with rows of 768 bytes.
      ok = GDALRasterIO(level.bands[b], GF_Read, x, y, w, h, tile->data() + b, w, h, GDT_Byte, 3,
                        kTile * 3) == CE_None;
    }
  } else if (ok) {
    std::vector<uint8_t> grey(size_t{kTile} * kTile);
    ok = GDALRasterIO(level.bands[0], GF_Read, x, y, w, h, grey.data(), w, h, GDT_Byte, 1, kTile) ==
         CE_None;
    for (int32_t r = 0; ok && r < h; ++r) {
      for (int32_t c = 0; c < w; ++c) {
        const uint8_t v = grey[size_t(r) * kTile + c];
        uint8_t* out = tile->data() + (size_t(r) * kTile + c) * 3;
        if (palette_.empty()) {
          out[0] = out[1] = out[2] = v;
        } else {
          std::memcpy(out, &palette_[size_t{v} * 3], 3);
        }
      }
    }
  }
  // A failed tile is not cached, so the next frame that needs it tries the read again.
  if (!ok) return nullptr;
  cache_->Put(key, tile);
  return tile;
}

bool GeoMapWindow::Draw(PixelView target, Rect to, Rect from) {
  to.left = std::max(to.left, 0);
  to.top = std::max(to.top, 0);
  to.right = std::min(to.right, target.width);
  to.bottom = std::min(to.bottom, target.height);
  const int32_t tw = to.right - to.left, th = to.bottom - to.top;
  // An empty target counts as drawn; leaving here also keeps the divisions by tw and th from
  // meeting zero.
  if (target.empty() || tw <= 0 || th <= 0) return true;
  const double sx = static_cast<double>(int64_t{from.right} - from.left) / tw;
  const double sy = static_cast<double>(int64_t{from.bottom} - from.top) / th;
  // The coarsest level no coarser than the frame's scale.
  size_t index = 0;
  // The finer axis decides: with factors 1, 2, 4 and a scale of 3, factor 2 is taken. The margin
  // admits a level whose rounded width puts it just over, such as 20001 / 10000 = 2.0001 at scale
  // 2.
  while (index + 1 < levels_.size() && levels_[index + 1].factor <= std::min(sx, sy) * 1.0001) {
    ++index;
  }
  const Level& level = levels_[index];
  // Each target column's and row's pixel of the level; -1 off the map.
  auto table = [&](int32_t n, int32_t start, double scale, int32_t size) {
    std::vector<int32_t> at(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      const double m = (start + (i + 0.5) * scale) / level.factor;
      // Pixels are sampled at their centres: start 100, scale 2 and factor 2 give 50.5 for i = 0,
      // hence pixel 50. The sign is tested before the cast, which would turn -0.5 into 0.
      at[static_cast<size_t>(i)] = m >= 0 && m < size ? static_cast<int32_t>(m) : -1;
    }
    return at;
  };
  const std::vector<int32_t> xs = table(tw, from.left, sx, level.width);
  const std::vector<int32_t> ys = table(th, from.top, sy, level.height);
  // The tiles the frame shows, read first (GDAL on this thread only), then gathered.
  int32_t c0 = INT32_MAX, c1 = -1, r0 = INT32_MAX, r1 = -1;
  for (int32_t x : xs) {
    if (x >= 0) c0 = std::min(c0, x / kTile), c1 = std::max(c1, x / kTile);
  }
  for (int32_t y : ys) {
    if (y >= 0) r0 = std::min(r0, y / kTile), r1 = std::max(r1, y / kTile);
  }
  const int32_t columns = c1 >= c0 ? c1 - c0 + 1 : 0, rows = r1 >= r0 ? r1 - r0 + 1 : 0;
  // These pointers keep the tiles alive while the threads copy, even if the cache drops them
  // meanwhile.
  std::vector<TileCache::Tile> tiles(static_cast<size_t>(columns) * rows);
  bool ok = true;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      TileCache::Tile& t = tiles[size_t(r) * columns + c];
      t = ReadTile(static_cast<int32_t>(index), c0 + c, r0 + r);
      ok = ok && t != nullptr;
    }
  }
  auto drawRows = [&](int32_t first, int32_t end) {
    for (int32_t i = first; i < end; ++i) {
      uint8_t* out = target.bits + static_cast<ptrdiff_t>(to.top + i) * target.stride + 3 * to.left;
      const int32_t y = ys[static_cast<size_t>(i)];
      if (y < 0) {
        std::memset(out, 0, size_t(tw) * 3);
        continue;
      }
      const size_t tileRow = size_t(y / kTile - r0) * columns;
      const size_t inRow = size_t(y % kTile) * kTile * 3;
      for (int32_t j = 0; j < tw;) {
        const int32_t x = xs[static_cast<size_t>(j)];
        const TileCache::Tile& t = x >= 0 ? tiles[tileRow + size_t(x / kTile - c0)] : nullptr;
        if (!t) {
          std::memset(out + 3 * j, 0, 3);
          ++j;
          continue;
        }
        const uint8_t* in = t->data() + inRow;
        // A run of consecutive pixels of one tile (the whole row at 100 %) is one copy.
        int32_t k = j + 1;
        while (k < tw && xs[size_t(k)] == xs[size_t(k - 1)] + 1 && xs[size_t(k)] % kTile != 0) ++k;
        // The run ends at a tile's border because the next column lies in another buffer: from x =
        // 250 at 100 % it covers 250 to 255.
        if (k - j > 1) {
          std::memcpy(out + 3 * j, in + 3 * (x % kTile), size_t(k - j) * 3);
          j = k;
          continue;
        }
        std::memcpy(out + 3 * j, in + 3 * (x % kTile), 3);
        ++j;
      }
    }
  };
  if (int64_t{tw} * th < 512 * 512) {
    drawRows(0, th);
  } else {
    std::vector<std::thread> threads;
    // Rounded up so that no row is left over: 1000 rows give 334, shared as 0-334, 334-668 and
    // 668-1000, each end exclusive.
    const int32_t step = (th + kThreads - 1) / kThreads;
    for (int k = 1; k < kThreads; ++k) {
      const int32_t first = std::min(th, k * step), end = std::min(th, (k + 1) * step);
      if (first < end) threads.emplace_back(drawRows, first, end);
    }
    drawRows(0, std::min(th, step));
    // The threads use this call's tables and tiles by reference, so they must end before it
    // returns.
    for (std::thread& t : threads) t.join();
  }
  return ok;
}
