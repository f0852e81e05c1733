/*
 * Plays a recorded file through the channel interface. Available lets the batch call TopUp, which
 * takes lines from NextLine, and that reads the file in blocks through FillBuffer. A line that is
 * not due yet stays in line, with haveLine set, until a later call. Only open is atomic; the
 * buffer and pace fields have no lock, so Open, Close, Available and Read must not overlap.
 */
#include "gps/ReplaySource.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

// A gap this long between two $GPRMC times is a pause in the recording, not a wait.
constexpr double kLongestStepSeconds = 3600.0;

}  // namespace

// The field is hhmmss with an optional fraction: 123519.00 gives 12 * 3600 + 35 * 60 + 19 = 45319.
std::optional<double> RmcSecondsOfDay(const std::string& line) {
  // $GPRMC,123519.00,A,... (any talker)
  if (line.size() < 14 || line[0] != '$' || line.compare(3, 4, "RMC,") != 0) return {};
  const char* first = line.data() + 7;
  const char* last = line.data() + line.size();
  const char* comma = std::find(first, last, ',');
  if (comma - first < 6) return {};
  // Six leading digits are required because from_chars alone would also take a sign or a shorter
  // number.
  for (const char* p = first; p < first + 6; ++p) {
    if (*p < '0' || *p > '9') return {};
  }
  double value = 0;
  const auto [end, error] = std::from_chars(first, comma, value);
  if (error != std::errc() || end != comma) return {};
  const int whole = static_cast<int>(value);
  const int hours = whole / 10000, minutes = whole / 100 % 100;
  // Subtracting from value rather than whole keeps the fraction: 123519.50 - 123500 = 19.50.
  // Seconds below 61 pass, which leaves room for a leap second.
  const double seconds = value - (whole / 100) * 100;
  if (hours > 23 || minutes > 59 || seconds >= 61.0) return {};
  return hours * 3600.0 + minutes * 60.0 + seconds;
}

std::optional<ReplaySource::Request> ReplaySource::ParseRequest(const std::string& text) {
  Request request;
  const size_t at = text.rfind('@');
  if (at == std::string::npos) {
    request.path = text;
  } else {
    request.path = text.substr(0, at);
    const char* first = text.data() + at + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, request.speed);
    // Written as !(speed >= 0) so that NaN, which from_chars can read, is refused too.
    if (error != std::errc() || end != last || first == last || !(request.speed >= 0) ||
        request.speed > 1e6) {
      return {};
    }
  }
  if (request.path.empty()) return {};
  return request;
}

ReplaySource::ReplaySource(std::string path, double speed, bool loop)
    : path(std::move(path)), speed(speed > 0 ? speed : 0), loop(loop) {}

ReplaySource::~ReplaySource() { Close(); }

void ReplaySource::Open() {
  if (IsOpen()) return;
  // Non-blocking, so that a FIFO without a writer cannot hold the worker in open().
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  atEnd = false;
  batch.Clear();
  Rewind();
  open.store(true, std::memory_order_release);
}

void ReplaySource::Close() {
  if (!IsOpen()) return;
  open.store(false, std::memory_order_release);
  ::close(fd);
  fd = -1;
}

// Clearing paced makes the first timed sentence of the new pass due at once, instead of measuring
// a step from the last sentence of the pass before.
void ReplaySource::Rewind() {
  (void)::lseek(fd, 0, SEEK_SET);
  bufferStart = bufferEnd = 0;
  fileEnded = false;
  haveLine = false;
  line.clear();
  linesThisPass = 0;
  paced = false;
}

bool ReplaySource::FillBuffer() {
  if (fileEnded) return false;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bufferStart = 0;
      bufferEnd = static_cast<size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    fileEnded = true;  // end of file, or a read failure: the recording ends here
    return false;
  }
}

bool ReplaySource::NextLine(Clock::time_point now) {
  for (;;) {
    line.clear();
    bool ended = false;  // a line end was seen
    // A run cut at kMaxLine leaves ended false and gets no CR LF, so its pieces join up again in
    // the byte stream.
    while (line.size() < kMaxLine) {
      if (bufferStart == bufferEnd && !FillBuffer()) {
        ended = !line.empty();  // the last line of a file without a final line end
        break;
      }
      const char* start = buffer + bufferStart;
      const size_t room = std::min(bufferEnd - bufferStart, kMaxLine - line.size());
      const char* newline = static_cast<const char*>(std::memchr(start, '\n', room));
      const size_t take = newline ? static_cast<size_t>(newline - start) : room;
      line.append(start, take);
      bufferStart += take + (newline ? 1 : 0);
      if (newline) {
        ended = true;
        break;
      }
    }
    if (!ended && line.empty()) return false;  // end of file
    if (ended) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      if (line.empty()) continue;  // blank line
      line += "\r\n";
    }
    break;
  }
  haveLine = true;
  ++linesThisPass;
  // Lines without a time are due at once. They still keep their place, since a held $GPRMC blocks
  // everything after it.
  lineDue = now;
  if (speed > 0) {
    if (const auto seconds = RmcSecondsOfDay(line)) {
      // From 86399 to 1 the step is -86398, and adding a day makes it 2 seconds. Before the first
      // timed sentence the step means nothing, and paced keeps it from being used.
      double step = *seconds - previousRmcSeconds;
      if (step < 0) step += 86400.0;  // past midnight
      if (!paced || step > kLongestStepSeconds) {
        paced = true;
        baseTime = now;
        elapsedSeconds = 0;
      } else {
        elapsedSeconds += step;
      }
      previousRmcSeconds = *seconds;
      // Counted from baseTime, not from the previous line, so late worker cycles do not add up. At
      // speed 2, a sentence 10 file seconds after the base is due 5 seconds after it.
      lineDue = baseTime + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(elapsedSeconds / speed));
    }
  }
  return true;
}

void ReplaySource::TopUp(std::string& pending) {
  const auto now = Clock::now();
  while (pending.size() < kMaxBatch) {
    if (!haveLine && !NextLine(now)) {
      // A pass that gave no line ends even a looping replay; rewinding an empty file would
      // otherwise spin here forever.
      if (!loop || linesThisPass == 0) {
        atEnd = true;
        return;
      }
      Rewind();
      continue;
    }
    if (speed > 0 && now < lineDue) return;
    pending += line;
    haveLine = false;
    if (speed == 0) return;  // one line per cycle
  }
}

int32_t ReplaySource::Available() {
  if (!IsOpen()) return 0;
  // One batch per cycle even when every line is due at once.
  return batch.Available([this](std::string& pending) { TopUp(pending); });
}

int32_t ReplaySource::Read(uint8_t* dest, int32_t count) { return batch.Read(dest, count); }
