#pragma once

#include <cstdint>
#include <string>

class SettingsStore;

// The device file that port number n stands for: the text setting COMM/DEVICE<n> when set
// (n 1..8), else the default table (1 /dev/ttyS0 ... 8 /dev/ttyAMA0). Empty when the port
// number names nothing (0, 9 and above). settings may be null (the default table only).
std::string SerialDeviceForPort(int32_t n, const SettingsStore* settings);

// "COM4:", as the about box shows it.
std::string SerialPortLabel(int32_t n);
