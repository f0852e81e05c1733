#include "geo/LocalOffset.h"

void AddLocalOffset(int32_t& time, const Clock& clock) {
  // A 32-bit time wraps as the device's does; it must not trap on an absurd stored time.
  time = static_cast<int32_t>(static_cast<uint32_t>(time) +
                              static_cast<uint32_t>(clock.LocalMinusUtcSeconds()));
}
