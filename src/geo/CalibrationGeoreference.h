#pragma once

#include "geo/Calibration.h"
#include "geo/Georeference.h"

// The device's two-point record as a georeference: each conversion is the record's own, on
// the record itself (which a failed one marks invalid, as the device did), so the record can
// be changed by the reference point commands while this is held.
class CalibrationGeoreference final : public Georeference {
 public:
  explicit CalibrationGeoreference(Calibration& calibration) : calibration_(&calibration) {}

  bool PixelToPosition(int32_t x, int32_t y, double& latitude, double& longitude) override {
    return calibration_->PixelToPosition(x, y, latitude, longitude);
  }
  bool PositionToPixel(double latitude, double longitude, int32_t& x, int32_t& y) override {
    return calibration_->PositionToPixel(latitude, longitude, x, y);
  }
  uint64_t Serial() const override { return 0; }

 private:
  Calibration* calibration_;
};
