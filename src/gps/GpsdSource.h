#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "gps/GpsdLineFilter.h"
#include "gps/LineBatch.h"
#include "gps/ReceiverChannel.h"

// gpsd standing in for the receiver: a TCP client that asks gpsd for its raw NMEA and hands
// out the NMEA lines only (gpsd's JSON reports, the lines starting with "{", are dropped).
// Open connects (at most about a second); a lost connection is a line error, so the worker's
// reopen cycle connects again. Write is discarded: gpsd owns the receiver.
class GpsdSource final : public ReceiverChannel {
 public:
  static constexpr const char* kDefaultHost = "localhost";
  static constexpr uint16_t kDefaultPort = 2947;
  // Lines waiting beyond this are not fetched from the socket until the worker catches up.
  static constexpr size_t kMaxPending = 16384;

  GpsdSource(std::string host, uint16_t port);
  ~GpsdSource() override;
  GpsdSource(const GpsdSource&) = delete;
  GpsdSource& operator=(const GpsdSource&) = delete;

  void Configure(int32_t, int16_t, int32_t, double) override {}
  void SetPort(int32_t) override {}
  void Open() override;
  void Close() override;
  bool IsOpen() const override { return open.load(std::memory_order_acquire); }
  bool HasLineError() const override { return lineError.load(std::memory_order_acquire); }
  int32_t Available() override;
  int32_t Read(uint8_t* dest, int32_t count) override;
  bool Write(const uint8_t*, int32_t) override { return IsOpen(); }
  std::string Name() const override;  // "gpsd (localhost:2947)"

  // "HOST", "HOST:PORT", ":PORT", "[v6]:PORT" or empty (the defaults); nothing when the port
  // is not a number 1..65535.
  struct Address {
    std::string host = kDefaultHost;
    uint16_t port = kDefaultPort;
  };
  static std::optional<Address> ParseAddress(const std::string& text);

 private:
  void Receive(std::string& pending);

  std::string host;
  uint16_t port;
  int socketFd = -1;
  std::atomic<bool> open{false};
  std::atomic<bool> lineError{false};

  GpsdLineFilter lines;
  LineBatch batch;  // NMEA lines not read yet
};
