#pragma once

#include <cstdint>

// Where received text comes from: the serial channel, a recorded log, gpsd, a test feed.
// Only the receiver worker's thread consumes a source, so the count Available() reports is
// there to be read.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Bytes waiting to be read now.
  virtual int32_t Available() = 0;
  // Copies min(count, waiting) bytes into dest. The receiver channels return the number that
  // were waiting before the copy (more than copied when count is smaller), so callers size
  // their reads with Available().
  virtual int32_t Read(uint8_t* dest, int32_t count) = 0;
};
