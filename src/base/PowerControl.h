#pragma once

#include <cstdint>
#include <optional>

#include "base/CalendarTime.h"

// The machine's power: its battery state, keeping it from switching itself off, and having
// the program started again at a set time after it did switch off. While the receiver runs
// the view uses these every time it records the track. Each piece may be missing on a
// machine; a missing piece does nothing.
class PowerControl {
 public:
  // Battery flags, as the device reports them (they combine: 12 is critical and charging).
  static constexpr uint8_t kBatteryHigh = 1;
  static constexpr uint8_t kBatteryLow = 2;
  static constexpr uint8_t kBatteryCritical = 4;
  static constexpr uint8_t kBatteryCharging = 8;
  static constexpr uint8_t kNoBattery = 128;
  static constexpr uint8_t kBatteryUnknown = 255;

  virtual ~PowerControl() = default;
  // The battery flag as last known; nothing when the power status cannot be read.
  virtual std::optional<uint8_t> BatteryFlag() = 0;
  // Starts the idle time again, so that the machine stays on for a while yet.
  virtual void KeepAwake() = 0;
  // Has this program started at localTime (a calendar time of the device clock), replacing
  // any start scheduled before.
  virtual void ScheduleStart(CalendarTime localTime) = 0;
  // Cancels a scheduled start; harmless when none is scheduled.
  virtual void CancelStart() = 0;
  // True when the start asked for last could not be scheduled (the view says so); false
  // once one is scheduled or cancelled. The answer may come a moment after the request.
  virtual bool StartFailed() const { return false; }
};

// A machine without any of it: the status cannot be read, nothing is kept awake or
// scheduled.
class NoPowerControl final : public PowerControl {
 public:
  std::optional<uint8_t> BatteryFlag() override { return std::nullopt; }
  void KeepAwake() override {}
  void ScheduleStart(CalendarTime) override {}
  void CancelStart() override {}
};
