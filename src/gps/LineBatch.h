#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

// Received lines handed to the receiver one batch per worker cycle, for the sources that
// can have more at once than a serial line would bring (gpsd, a replay). The worker's fill
// loop asks until it hears "nothing": once a batch is used up the source says so once, and
// only the next question fetches a new batch, so a flood cannot keep the worker filling.
class LineBatch {
 public:
  void Clear() {
    text_.clear();
    start_ = 0;
    zeroReported_ = true;
  }

  // Bytes of the batch not read yet. A used-up batch answers 0 once, then asks
  // refill(text) to append the next batch.
  template <class Refill>
  int32_t Available(Refill&& refill) {
    if (start_ >= text_.size()) {
      text_.clear();
      start_ = 0;
      if (!zeroReported_) {
        zeroReported_ = true;
        return 0;
      }
      zeroReported_ = false;
      refill(text_);
      if (text_.empty()) zeroReported_ = true;
    }
    return Waiting();
  }

  // Copies up to count bytes and returns how many were waiting, as the serial channel does.
  int32_t Read(uint8_t* dest, int32_t count) {
    const int32_t waiting = Waiting();
    if (waiting == 0) {
      if (dest && count > 0) dest[0] = 0;
      return 0;
    }
    const int32_t n = std::min(std::max(count, 0), waiting);
    std::memcpy(dest, text_.data() + start_, static_cast<size_t>(n));
    start_ += static_cast<size_t>(n);
    return waiting;
  }

 private:
  int32_t Waiting() const { return static_cast<int32_t>(text_.size() - start_); }

  std::string text_;
  size_t start_ = 0;
  bool zeroReported_ = true;
};
