#pragma once

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/FileIo.h"
#include "base/PowerControl.h"
#include "base/Text.h"
#include "base/UtcInstant.h"
#include "support/BmpWriter.h"
#include "support/ViewHarness.h"
#include "view/ViewEvents.h"

// A view whose receiver the test fills by hand (its worker has no channel, so nothing else
// touches the state), with a power control and an event list that record, and helpers for
// calibrated maps in the temporary folder.
class CycleHarness : public ViewHarness {
 public:
  struct RecordedEvents final : ViewEvents {
    void Announced(const std::u16string& text) override {
      log.push_back("announce " + ToUtf8(text));
    }
    void PointStored(int32_t index) override { log.push_back("point " + std::to_string(index)); }
    void MapChosen(const std::u16string& path) override { log.push_back("map " + ToUtf8(path)); }
    void Centred(int32_t x, int32_t y) override {
      log.push_back("center " + std::to_string(x) + "," + std::to_string(y));
    }
    size_t Count(const std::string& prefix) const {
      size_t n = 0;
      for (const std::string& e : log) n += e.rfind(prefix, 0) == 0;
      return n;
    }
    std::vector<std::string> log;
  };

  struct RecordedPower final : PowerControl {
    std::optional<uint8_t> BatteryFlag() override { return battery; }
    void KeepAwake() override { calls.push_back("awake"); }
    void ScheduleStart(CalendarTime localTime) override {
      calls.push_back("schedule " + std::to_string(localTime));
    }
    void CancelStart() override { calls.push_back("cancel"); }
    std::optional<uint8_t> battery = PowerControl::kBatteryHigh;
    std::vector<std::string> calls;
  };

  ViewServices CycleServices() {
    ViewServices services = Services();
    services.receiverChannel = [] { return nullptr; };
    services.power = &power;
    services.events = &events;
    return services;
  }
  std::unique_ptr<CMyKurevoView> MakeCycleView() {
    return std::make_unique<CMyKurevoView>(document, CycleServices());
  }

  // The receiver reports a 3D fix at the position (seconds of arc), or none.
  static void SetFix(ReceiverState& state, double latitude, double longitude,
                     CalendarTime time = 0) {
    auto split = [](double v, std::atomic<int32_t>& deg, std::atomic<int32_t>& min,
                    std::atomic<double>& sec) {
      const int32_t d = static_cast<int32_t>(std::trunc(v / 3600));
      const int32_t m = static_cast<int32_t>(std::trunc((v - d * 3600.0) / 60));
      deg = d;
      min = m;
      sec = v - d * 3600.0 - m * 60.0;
    };
    split(latitude, state.latDeg, state.latMin, state.latSec);
    split(longitude, state.lonDeg, state.lonMin, state.lonSec);
    state.fixTime = time;
    state.fixInstant = time;  // the time a recorded point takes
    state.rmcValid = true;
    state.fixMode = 3;
    state.status = 0;  // and it talks
  }
  static void ClearFix(ReceiverState& state) { state.rmcValid = false; }

  // A map whose top-left corner lies at (latitude, longitude), `scale` pixels per second of
  // arc both ways, with its calibration file. Returns its path.
  static Calibration CalibrationAt(double latitude, double longitude, int32_t width, int32_t height,
                                   double scale = 1.0) {
    Calibration c = Calibration::Unset();
    c.ref1 = ReferencePoint{latitude, longitude, 0, 0};
    c.ref2 = ReferencePoint{latitude - height / scale, longitude + width / scale, height, width};
    c.Recompute();
    return c;
  }
  std::u16string WriteMap(const std::string& name, int32_t width, int32_t height,
                          const Calibration& calibration) {
    const std::string path = temp.File(name);
    bmpwriter::Image image{width, height, std::vector<uint32_t>(size_t(width) * height, 0x404040)};
    WriteFileAtomically(path, bmpwriter::Write(image, {}));
    const auto bytes = calibration.ToBytes();
    WriteFileAtomically(path + ".fix", bytes);
    return Utf16FromUtf8(path);
  }
  // Waits (generously) for the catalogue's first scan of the view's map folder.
  static bool WaitForCatalogue(CMyKurevoView& view) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (view.map.catalogue.completedScans() == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  RecordedEvents events;
  RecordedPower power;
};
