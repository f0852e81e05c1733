#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gps/ReceiverWorker.h"

class SettingsStore;

// Where the receiver's sentences come from, as the user chose it in the about box and the
// text setting COMM/RECEIVER keeps it:
//   ""                      the port number COMM/PORT, as on the device
//   "/dev/..."              one device file (a /dev/serial/by-id name survives a replug)
//   "gpsd:HOST:PORT"        gpsd's raw NMEA ("[v6]:PORT" for an IPv6 host)
//   "replay:SPEED:FILE"     a recorded log, SPEED times as fast (0: as fast as decoded)
// Text that fits none of these reads as the port number, so a damaged setting still gives
// the device's behaviour.
struct ReceiverChoice {
  enum class Kind { Port, Device, Gpsd, Replay };

  Kind kind = Kind::Port;
  std::string device;  // Device
  std::string host = "localhost";
  uint16_t port = 2947;  // Gpsd
  std::string replayFile;
  double replaySpeed = 1.0;  // Replay

  static ReceiverChoice FromText(const std::u16string& text);
  std::u16string ToText() const;
  bool operator==(const ReceiverChoice&) const = default;
};

ReceiverChoice ReadReceiverChoice(const SettingsStore& settings);
bool WriteReceiverChoice(SettingsStore& settings, const ReceiverChoice& choice);

// The worker's channel for a choice; the port number's (empty) for Kind::Port. settings
// names the devices behind port numbers and must outlive the channels.
ReceiverWorker::ChannelFactory ChannelFactoryFor(const ReceiverChoice& choice,
                                                 const SettingsStore& settings);

// The serial devices under devRoot ("/dev" on a running system) that a receiver may be:
// the names in serial/by-id first (as the links are named, sorted), then ttyUSB*, ttyACM*
// and rfcomm* in natural order (ttyUSB2 before ttyUSB10). A missing folder lists nothing.
std::vector<std::string> ListSerialDevices(const std::string& devRoot);
