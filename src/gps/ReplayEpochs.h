#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/CalendarTime.h"

// A recorded log cut into the receiver's epochs: each epoch is the text up to and including
// a position sentence ($..RMC), and its time is the fix time the receiver state makes of
// that sentence. Epochs whose sentence has no usable date or time take the time before them
// (the first ones the first time found). Text after the last position sentence is an epoch
// of its own.
struct ReplayEpoch {
  std::string text;  // whole lines with their line ends
  CalendarTime fixTime = 0;
};

// False, with nothing handed out, when no position sentence of the log has a usable time.
bool SplitEpochs(const std::string& logText, std::vector<ReplayEpoch>& epochs);

// A log's own time line is continuous: the number of epochs before the first whose fix
// time lies more than maxJumpSeconds from the one before it (a corrupted date, a log of
// another day appended), or all of them.
size_t EpochsBeforeJump(const std::vector<ReplayEpoch>& epochs, int64_t maxJumpSeconds);
