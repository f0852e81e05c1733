/*
 * Cuts a log into epochs at its RMC lines and finds where their times stop being continuous.
 * SplitEpochs gathers lines into the current epoch and decodes each RMC line alone through a
 * scratch receiver state, so times follow the same rules as live reception.
 */
#include "gps/ReplayEpochs.h"

#include <memory>

#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"

namespace {

// What the scratch state's fix time holds until a sentence gives it a time.
constexpr CalendarTime kNoFixTime = 0;

bool IsPositionSentence(const std::string& line) {
  // "$GPRMC", "$GNRMC", ...: the talker does not matter here.
  return line.size() >= 6 && line[0] == '$' && line.compare(3, 3, "RMC") == 0;
}

}  // namespace

bool SplitEpochs(const std::string& logText, std::vector<ReplayEpoch>& epochs) {
  std::vector<ReplayEpoch> out;
  auto scratch = std::make_unique<ReceiverState>();  // large: not on the stack
  ReplayEpoch current;
  bool anyTime = false;
  CalendarTime lastTime = kNoFixTime;
  size_t start = 0;
  while (start < logText.size()) {
    size_t end = logText.find('\n', start);
    end = end == std::string::npos ? logText.size() : end + 1;
    const std::string line = logText.substr(start, end - start);
    current.text += line;
    start = end;
    if (!IsPositionSentence(line)) continue;
    // The scratch state is reused and a rejected sentence stores no time, so without this reset
    // the previous line's time would pass for this one's.
    scratch->fixTime = kNoFixTime;
    MemoryByteSource source(line);
    ReplayReceiver(*scratch, source);
    const CalendarTime time = scratch->fixTime;
    if (time != kNoFixTime) {
      if (!anyTime) {
        // Epochs cut before the first usable time still hold 0.
        for (ReplayEpoch& earlier : out) earlier.fixTime = time;
      }
      anyTime = true;
      lastTime = time;
    }
    current.fixTime = lastTime;
    out.push_back(std::move(current));
    current = ReplayEpoch{};
  }
  if (!current.text.empty()) {
    current.fixTime = lastTime;
    out.push_back(std::move(current));
  }
  if (!anyTime) return false;
  epochs = std::move(out);
  return true;
}

size_t EpochsBeforeJump(const std::vector<ReplayEpoch>& epochs, int64_t maxJumpSeconds) {
  // Steps count in both directions: with a limit of 60, times 100, 101, 500 give 2, and so do 100,
  // 101, 20. An empty list gives 0.
  for (size_t i = 1; i < epochs.size(); ++i) {
    const int64_t step = SecondsBetween(epochs[i - 1].fixTime, epochs[i].fixTime);
    if (step > maxJumpSeconds || step < -maxJumpSeconds) return i;
  }
  return epochs.size();
}
