#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "gps/ByteSource.h"

// Received text held in memory: a recorded log or a test feed.
//
// With a rate it behaves like a serial line: each NextCycle() lets bytesPerCycle more bytes
// arrive, and only those are offered until the next cycle (4800 baud with 8N1 framing gives
// 48 bytes per 100 ms worker cycle). Without a rate everything is there at once.
class MemoryByteSource final : public ByteSource {
 public:
  static constexpr int32_t kSerialBytesPerCycle = 48;

  explicit MemoryByteSource(std::string bytes = {}, int32_t bytesPerCycle = 0)
      : bytes_(std::move(bytes)), bytesPerCycle_(bytesPerCycle > 0 ? bytesPerCycle : 0) {}

  void Append(std::string_view more) { bytes_.append(more); }
  size_t Remaining() const { return bytes_.size() - position_; }
  bool Consumed() const { return Remaining() == 0; }
  // One worker cycle passes: the line delivers its next bytes.
  void NextCycle() { arrived_ = std::min(bytes_.size(), position_ + bytesPerCycle_); }

  int32_t Available() override {
    size_t n = Remaining();
    if (bytesPerCycle_ > 0) n = arrived_ > position_ ? arrived_ - position_ : 0;
    return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
  }

  int32_t Read(uint8_t* dest, int32_t count) override {
    if (count <= 0) return 0;
    const size_t n = std::min(static_cast<size_t>(Available()), static_cast<size_t>(count));
    std::memcpy(dest, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<int32_t>(n);
  }

 private:
  std::string bytes_;
  size_t position_ = 0;
  size_t bytesPerCycle_;
  size_t arrived_ = 0;
};
