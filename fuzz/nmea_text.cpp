// Receiver text arrives from a serial line, a recorded log or gpsd: any bytes at all.
// Seed (fuzz/corpus/nmea_text/walk_start.nmea, also replay_file/): the first minutes of the
// demo walk log, 16 KB.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"
#include "gps/ReceiverState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReceiverState state;
  // The first byte picks how many bytes arrive per cycle (0: all at once), as a slow or bursty line
  // would.
  const int32_t chunk = size > 0 ? data[0] * 31 : 0;
  MemoryByteSource source(std::string(reinterpret_cast<const char*>(data), size), chunk);
  ReplayReceiver(state, source, [](ReceiverState& s) {
    FixSnapshot out;
    s.TakeSnapshot(out);
  });
  // The worker's cycle, which catches up on a backlog of several sentences at once.
  ReceiverState worker;
  MemoryByteSource again(std::string(reinterpret_cast<const char*>(data), size), chunk);
  while (again.Remaining() > 0) {
    again.NextCycle();
    worker.FillText(again);
    worker.DecodeCycle();
  }
  return 0;
}
