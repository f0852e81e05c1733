/*
 * Turns a log file into a byte stream that arrives in portions. NextCycle tops up text_ from the
 * file, adding missing carriage returns, then moves arrived_ forward; Read hands out only what
 * lies between position_ and arrived_, so nothing comes before Open and a NextCycle.
 */
#include "gps/RecordedLogSource.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kReadSize = 64 * 1024;

}  // namespace

RecordedLogSource::RecordedLogSource(int32_t bytesPerCycle)
    : bytesPerCycle_(std::max(bytesPerCycle, 1)) {}

bool RecordedLogSource::Open(const std::string& path, std::string* error) {
  text_.clear();
  position_ = arrived_ = 0;
  lineStart_ = true;
  afterReturn_ = false;
  error_.clear();
  end_ = !file_.Open(path, error);
  return !end_;
}

void RecordedLogSource::Refill() {
  uint8_t chunk[kReadSize];
  // With <= a file ending exactly on a cycle's last byte sets end_ in that same cycle, so
  // Consumed() holds once those bytes are taken.
  while (!end_ && text_.size() - position_ <= static_cast<size_t>(bytesPerCycle_)) {
    // What was delivered goes, so that the text held stays a few reads long.
    if (position_ > 0) {
      text_.erase(0, position_);
      arrived_ -= position_;
      position_ = 0;
    }
    const int64_t n = file_.Read(chunk, sizeof chunk, &error_);
    if (n <= 0) {
      end_ = true;
      return;
    }
    const char* run = reinterpret_cast<const char*>(chunk);
    const char* const last = run + n;
    while (run < last) {
      const auto* lf =
          static_cast<const char*>(std::memchr(run, '\n', static_cast<size_t>(last - run)));
      if (lf == nullptr) {
        text_.append(run, last);
        afterReturn_ = last[-1] == '\r';
        break;
      }
      text_.append(run, lf);
      // A line feed opening a chunk has its predecessor in the previous read, which afterReturn_
      // remembers: "\r" and "\n" split over two reads gain no second return.
      const bool afterReturnHere = lf > run ? lf[-1] == '\r' : (!lineStart_ && afterReturn_);
      if (!afterReturnHere) text_ += '\r';
      text_ += '\n';
      afterReturn_ = false;
      lineStart_ = false;
      run = lf + 1;
    }
    lineStart_ = false;
  }
}

void RecordedLogSource::NextCycle() {
  Refill();
  // Counted from position_, so unread bytes do not pile up: at 480 per cycle with 100 unread, at
  // most 480 are available next, not 580.
  arrived_ = std::min(text_.size(), position_ + static_cast<size_t>(bytesPerCycle_));
}

int32_t RecordedLogSource::Available() {
  return static_cast<int32_t>(arrived_ > position_ ? arrived_ - position_ : 0);
}

int32_t RecordedLogSource::Read(uint8_t* dest, int32_t count) {
  if (count <= 0) return 0;
  const size_t n = std::min(static_cast<size_t>(Available()), static_cast<size_t>(count));
  std::memcpy(dest, text_.data() + position_, n);
  position_ += n;
  return static_cast<int32_t>(n);
}
