#include "geo/LocalOffset.h"

void AddLocalOffset(CalendarTime& time, const Clock& clock) {
  // Held to the range rather than wrapped: a fix time near either end (a receiver's garbage
  // date) shows as the end instead of a date from the other side of the range.
  time = ShiftedCalendarTime(time, clock.LocalMinusUtcSeconds());
}
