/*
 * Resolves a port number to a tty path afresh on each call, a configured name taking precedence
 * over the built-in table.
 */
#include "gps/SerialPortNames.h"

#include <array>

#include "base/Text.h"
#include "settings/Settings.h"

namespace {

constexpr std::array<const char*, 8> kDefaultDevices{
    "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyACM0", "/dev/ttyUSB0",
    "/dev/ttyUSB1", "/dev/ttyACM1", "/dev/rfcomm0", "/dev/ttyAMA0",
};

}  // namespace

std::string SerialDeviceForPort(int32_t n, const SettingsStore* settings) {
  if (n < 1 || n > 8) return {};
  // Ports count from 1, the tables from 0: port 4 uses index 3.
  const auto index = static_cast<size_t>(n - 1);
  if (settings) {
    std::u16string configured = ReadText(*settings, setting::kCommDevice[index]);
    if (!configured.empty()) return Utf8FromUtf16(configured);
  }
  return kDefaultDevices[index];
}

std::string SerialPortLabel(int32_t n) { return "COM" + std::to_string(n) + ":"; }
