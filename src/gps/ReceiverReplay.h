#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "gps/MemoryByteSource.h"
#include "gps/ReceiverState.h"

// A recorded log as the receiver would have sent it: the decoder cuts sentences at CR, and
// logs saved on this system may end their lines in LF alone, so a CR goes before each lone LF.
inline std::string RecordedLogText(const std::vector<uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 32);
  const char* const begin = reinterpret_cast<const char*>(bytes.data());
  const char* const end = begin + bytes.size();
  // Whole lines at a time: a log is megabytes, and a byte-wise append costs as much as
  // decoding it.
  for (const char* run = begin; run < end;) {
    const auto* lf =
        static_cast<const char*>(std::memchr(run, '\n', static_cast<size_t>(end - run)));
    if (lf == nullptr) {
      text.append(run, end);
      break;
    }
    text.append(run, lf);
    if (lf == begin || lf[-1] != '\r') text += '\r';
    text += '\n';
    run = lf + 1;
  }
  return text;
}

// Drives a receiver state from a source the way the receiver worker does, one cycle after
// the other: the line delivers, FillText, one DecodeNextSentence under the lock, then
// afterCycle(state). Stops once the source is consumed and no further sentence can be
// decoded. Each cycle either takes bytes from the source or removes held text, so it ends.
// The source is a MemoryByteSource or a RecordedLogSource.
template <class Source, class AfterCycle>
void ReplayReceiver(ReceiverState& state, Source& source, AfterCycle&& afterCycle) {
  for (;;) {
    source.NextCycle();
    state.FillText(source);
    const int32_t before = state.textFill;
    {
      std::lock_guard<std::mutex> hold(state.lock);
      state.DecodeNextSentence();
    }
    afterCycle(state);
    if (source.Consumed() && state.textFill == before) return;
  }
}

inline void ReplayReceiver(ReceiverState& state, MemoryByteSource& source) {
  ReplayReceiver(state, source, [](ReceiverState&) {});
}
