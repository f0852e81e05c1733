/*
 * A recency list owns the tiles and a hash index points at its nodes; both change together with
 * the byte total under one mutex, which Trim expects its caller to hold already.
 */
#include "maps/TileCache.h"

#include <atomic>

TileCache::Tile TileCache::Find(const Key& key) {
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  // Splicing relinks the node without copying it, so the iterator stored in the index stays valid.
  order_.splice(order_.begin(), order_, it->second);
  return it->second->second;
}

void TileCache::Put(const Key& key, Tile tile) {
  if (!tile) return;
  std::lock_guard<std::mutex> guard(lock_);
  if (const auto it = index_.find(key); it != index_.end()) {
    bytes_ -= it->second->second->size();
    order_.erase(it->second);
    index_.erase(it);
  }
  // The size is read before the move below empties the pointer.
  bytes_ += tile->size();
  order_.emplace_front(key, std::move(tile));
  index_[key] = order_.begin();
  Trim();
}

void TileCache::SetLimit(size_t maxBytes) {
  std::lock_guard<std::mutex> guard(lock_);
  maxBytes_ = maxBytes;
  Trim();
}

void TileCache::Forget(uint64_t map) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto it = order_.begin(); it != order_.end();) {
    if (it->first.map == map) {
      bytes_ -= it->second->size();
      // The key lives in the list node, so the index entry goes first.
      index_.erase(it->first);
      it = order_.erase(it);
    } else {
      ++it;
    }
  }
}

size_t TileCache::bytes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return bytes_;
}

size_t TileCache::limit() const {
  std::lock_guard<std::mutex> guard(lock_);
  return maxBytes_;
}

uint64_t TileCache::NewMapId() {
  static std::atomic<uint64_t> next{1};
  // Relaxed order is enough for unique numbers; they start at 1, so a default Key's map 0 is not
  // handed out.
  return next.fetch_add(1, std::memory_order_relaxed);
}

void TileCache::Trim() {
  // The newest tile stays even alone over the limit: the frame asking for it needs it.
  while (bytes_ > maxBytes_ && order_.size() > 1) {
    // With limit 100, tiles of 60 then 50 bytes total 110; dropping the older leaves 50.
    bytes_ -= order_.back().second->size();
    index_.erase(order_.back().first);
    order_.pop_back();
  }
}
