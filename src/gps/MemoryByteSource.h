#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "gps/ByteSource.h"

// Received text held in memory: a recorded log or a test feed. With a chunk size it offers
// at most that many bytes per Available(), as a serial line delivers text a little at a time.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string bytes = {}, int32_t chunk = 0)
      : bytes_(std::move(bytes)), chunk_(chunk) {}

  void Append(std::string_view more) { bytes_.append(more); }
  size_t Remaining() const { return bytes_.size() - position_; }

  int32_t Available() override {
    size_t n = Remaining();
    if (chunk_ > 0) n = std::min(n, static_cast<size_t>(chunk_));
    return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
  }

  int32_t Read(uint8_t* dest, int32_t count) override {
    if (count <= 0) return 0;
    const size_t n = std::min(Remaining(), static_cast<size_t>(count));
    std::memcpy(dest, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<int32_t>(n);
  }

 private:
  std::string bytes_;
  size_t position_ = 0;
  int32_t chunk_;
};
