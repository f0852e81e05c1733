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
  // Copies up to count bytes into dest; returns how many were copied.
  virtual int32_t Read(uint8_t* dest, int32_t count) = 0;
};
