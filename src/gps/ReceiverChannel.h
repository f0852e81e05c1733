#pragma once

#include <cstdint>
#include <string>

#include "gps/ByteSource.h"

// What the receiver worker talks to: the serial port, or a stand-in (a recorded log, gpsd).
// Available/Read/Configure/SetPort/Open/Close are called by the worker's thread; Write and
// IsOpen may also be called from the user-interface thread while the worker runs.
class ReceiverChannel : public ByteSource {
 public:
  // Settings for the next Open; an open channel is not touched. Parity 0 none, 1 odd,
  // 2 even; stop bits 1.0, 1.5 or 2.0.
  virtual void Configure(int32_t baud, int16_t parity, int32_t dataBits, double stopBits) = 0;
  virtual void SetPort(int32_t n) = 0;
  // Does nothing when already open; a failure leaves the channel closed, silently.
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The line went away while open; the owner closes and reopens.
  virtual bool HasLineError() const = 0;
  // Read copies min(count, waiting) bytes and returns the number that were waiting before
  // the copy; with nothing waiting it stores a NUL at dest (when count > 0) and returns 0.
  // Callers size their reads with Available().

  // False when closed or when the bytes could not be sent in time.
  virtual bool Write(const uint8_t* bytes, int32_t count) = 0;

  // What the next (or the current) Open talks to, in the user's words: "COM4: /dev/ttyUSB0",
  // "gpsd (localhost:2947)", a log's path. Asked by the worker's thread only.
  virtual std::string Name() const { return {}; }
};
