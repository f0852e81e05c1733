#pragma once

#include <cstdint>

#include "base/Clock.h"

// Adds the device's current difference between local time and UTC to a calendar time. A fix
// time built from the receiver's UTC fields then breaks down into local date and time.
void AddLocalOffset(CalendarTime& time, const Clock& clock);
