#pragma once

#include <cstdint>

#include "base/CalendarTime.h"

// Track-point times are UTC instants: seconds since 1970 of the receiver's UTC date and time
// (timegm), so they mean the same moment whatever the machine's zone. The device's own form
// (its files and the journal) is those UTC fields through mktime; these convert between the
// two with the machine's zone. Both run on unsigned counts, to 2106.

// Seconds since 1970 of a UTC date and time (timegm: fields out of range carry over).
int64_t UtcSecondsOfFields(int year, int month, int day, int hour = 0, int minute = 0,
                           int second = 0);

// The instant of a UTC date and time, held to the calendar times' range.
CalendarTime InstantOfUtcFields(int year, int month, int day, int hour = 0, int minute = 0,
                                int second = 0);

// The device's form of an instant: its UTC fields through the local-time conversion.
CalendarTime DeviceTimeOfInstant(CalendarTime instant);

// The instant of a time in the device's form: broken down locally it gives the UTC fields.
CalendarTime InstantOfDeviceTime(CalendarTime deviceTime);
