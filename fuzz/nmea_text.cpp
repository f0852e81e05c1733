// Receiver text arrives from a serial line, a recorded log or gpsd: any bytes at all.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gps/MemoryByteSource.h"
#include "gps/ReceiverState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReceiverState state;
  // The first byte picks how many bytes arrive per cycle, as a slow or bursty line would.
  const int32_t chunk = size > 0 ? data[0] * 31 : 0;
  MemoryByteSource source(std::string(reinterpret_cast<const char*>(data), size), chunk);
  for (size_t cycles = 0; cycles < 4 * size + 16; ++cycles) {
    state.FillText(source);
    const int32_t before = state.textFill;
    state.DecodeNextSentence();
    FixSnapshot out;
    state.TakeSnapshot(out);
    if (source.Remaining() == 0 && state.textFill == before) break;
  }
  return 0;
}
