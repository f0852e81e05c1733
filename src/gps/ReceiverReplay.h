#pragma once

#include <mutex>

#include "gps/MemoryByteSource.h"
#include "gps/ReceiverState.h"

// Drives a receiver state from a source the way the receiver worker does, one cycle after
// the other: the line delivers, FillText, one DecodeNextSentence under the lock, then
// afterCycle(state). Stops once the source is consumed and no further sentence can be
// decoded. Each cycle either takes bytes from the source or removes held text, so it ends.
template <class AfterCycle>
void ReplayReceiver(ReceiverState& state, MemoryByteSource& source, AfterCycle&& afterCycle) {
  for (;;) {
    source.NextCycle();
    state.FillText(source);
    const int32_t before = state.textFill;
    {
      std::lock_guard<std::mutex> hold(state.lock);
      state.DecodeNextSentence();
    }
    afterCycle(state);
    if (source.Remaining() == 0 && state.textFill == before) return;
  }
}

inline void ReplayReceiver(ReceiverState& state, MemoryByteSource& source) {
  ReplayReceiver(state, source, [](ReceiverState&) {});
}
