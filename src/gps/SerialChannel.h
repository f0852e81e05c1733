#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "gps/ReceiverChannel.h"

class SettingsStore;

// The serial port to the receiver, on a tty in raw mode. A reader thread waits in poll() and
// copies every received byte into a 16 KB ring; the receiver worker takes them out with
// Available/Read, which never block. One writer position (the reader thread) and one reader
// position (the worker), no lock: if the worker falls 16 KB behind, the oldest unread bytes
// are overwritten and lost without an error.
//
// Port n opens the device that SerialDeviceForPort names (COM4: is /dev/ttyUSB0 unless
// COMM/DEVICE4 says otherwise); SetDevicePath replaces that with one fixed file.
class SerialChannel final : public ReceiverChannel {
 public:
  static constexpr int32_t kRingSize = 16384;
  static constexpr int32_t kTransferSize = 8192;

  // settings (may be null) names the devices behind the port numbers; it must outlive the
  // channel.
  explicit SerialChannel(const SettingsStore* settings = nullptr);
  ~SerialChannel() override;
  SerialChannel(const SerialChannel&) = delete;
  SerialChannel& operator=(const SerialChannel&) = delete;

  void Configure(int32_t baud, int16_t parity, int32_t dataBits, double stopBits) override;
  void SetPort(int32_t n) override;
  void Open() override;
  void Close() override;
  bool IsOpen() const override { return isOpen.load(std::memory_order_acquire) != 0; }
  bool HasLineError() const override { return lineError.load(std::memory_order_acquire); }
  int32_t Available() override;
  int32_t Read(uint8_t* dest, int32_t count) override;
  bool Write(const uint8_t* bytes, int32_t count) override;

  // A fixed device file instead of the port number's (empty: back to the port number).
  void SetDevicePath(std::string path) { devicePath = std::move(path); }
  // The file the next Open uses.
  std::string DevicePath() const;
  // The port's label beside its device, or the fixed device file alone.
  std::string Name() const override;

  int32_t BaudRate() const { return baudRate; }
  uint8_t Parity() const { return parity; }
  uint8_t DataBits() const { return dataBits; }
  uint8_t StopBits() const { return stopBits; }  // 0 one, 1 one and a half, 2 two
  uint8_t PortNo() const { return portNo; }

 private:
  bool ApplySettings(int fd) const;
  void ReaderLoop();
  void StoreInRing(const uint8_t* bytes, int32_t count);
  void ClosePort();

  const SettingsStore* settings;
  std::string devicePath;

  std::atomic<bool> lineError{false};
  int port = -1;  // guarded by portLock: Write may run on another thread than Close
  uint8_t portNo = 1;
  std::atomic<int32_t> isOpen{0};
  uint8_t dataBits = 8;
  uint8_t parity = 0;
  uint8_t stopBits = 2;
  int32_t baudRate = 9600;
  std::thread reader;
  int wakeFd = -1;  // eventfd that ends the reader's poll() at Close

  std::mutex portLock;

  // The reader may overwrite bytes the worker is copying when the worker is 16 KB behind;
  // relaxed atomic bytes keep that a lost byte instead of a data race.
  std::array<std::atomic<uint8_t>, kRingSize> ring{};
  std::atomic<uint32_t> readPos{0};
  std::atomic<uint32_t> writePos{0};
  std::array<uint8_t, kTransferSize> transfer{};  // the reader thread's port reads
};
