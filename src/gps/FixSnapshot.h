#pragma once

#include <cstddef>
#include <cstdint>

#include "base/CalendarTime.h"

// One consistent position record taken from the receiver state. The track stores the very
// same 32-byte record (TrackPoint); the track file holds it byte for byte but for the time,
// which it holds in the device's form (see base/UtcInstant.h).
struct FixSnapshot {
  CalendarTime time = 0;   // fix time: the UTC instant, seconds since 1970 (0: none)
  uint8_t reserved[4]{};   // no meaning; carried in files, never written by an operation
  double latitude = 0.0;   // seconds of arc, north positive
  double longitude = 0.0;  // seconds of arc, east positive
  double altitude = 0.0;   // metres
};

static_assert(sizeof(FixSnapshot) == 32);
static_assert(offsetof(FixSnapshot, time) == 0);
static_assert(offsetof(FixSnapshot, latitude) == 8);
static_assert(offsetof(FixSnapshot, longitude) == 16);
static_assert(offsetof(FixSnapshot, altitude) == 24);
