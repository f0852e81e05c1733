#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "gps/LineBatch.h"
#include "gps/ReceiverChannel.h"

// A recorded NMEA file standing in for the receiver. Lines are handed out at the pace the
// times of their $GPRMC sentences give (speed 1), speed times faster, or one line per worker
// cycle (speed 0: as fast as the worker decodes). At the end the replay loops or stops
// sending. Every line goes out with CR LF, whatever the file's line ends. Write is accepted
// and discarded; Configure and SetPort mean nothing here.
class ReplaySource final : public ReceiverChannel {
 public:
  // Longest piece handed out as one line; longer runs without a line end are cut.
  static constexpr size_t kMaxLine = 4096;
  // At most this much is handed out per worker cycle.
  static constexpr size_t kMaxBatch = 8192;

  ReplaySource(std::string path, double speed, bool loop);
  ~ReplaySource() override;
  ReplaySource(const ReplaySource&) = delete;
  ReplaySource& operator=(const ReplaySource&) = delete;

  void Configure(int32_t, int16_t, int32_t, double) override {}
  void SetPort(int32_t) override {}
  // Opens the file and starts from its first line.
  void Open() override;
  void Close() override;
  bool IsOpen() const override { return open.load(std::memory_order_acquire); }
  bool HasLineError() const override { return false; }
  int32_t Available() override;
  int32_t Read(uint8_t* dest, int32_t count) override;
  bool Write(const uint8_t*, int32_t) override { return IsOpen(); }
  std::string Name() const override { return path; }

  // True once a non-looping replay has handed out its last line.
  bool AtEnd() const { return atEnd; }

  // "FILE" or "FILE@SPEED" (SPEED a non-negative number, 0 as fast as read); nothing when
  // SPEED is not a number.
  struct Request {
    std::string path;
    double speed = 1.0;
  };
  static std::optional<Request> ParseRequest(const std::string& text);

 private:
  using Clock = std::chrono::steady_clock;

  // The next line of the file into `line`; false at the end of the file.
  bool NextLine(Clock::time_point now);
  bool FillBuffer();
  void Rewind();
  void TopUp(std::string& pending);

  std::string path;
  double speed;
  bool loop;

  int fd = -1;
  std::atomic<bool> open{false};
  bool atEnd = false;

  char buffer[65536];
  size_t bufferStart = 0;
  size_t bufferEnd = 0;
  bool fileEnded = false;

  std::string line;  // read from the file, not handed out yet
  bool haveLine = false;
  LineBatch batch;  // handed out, not read yet

  size_t linesThisPass = 0;

  // Pace: the moment the first $GPRMC of a run went out, the file time since then, the time
  // of the latest $GPRMC, and when the held line is due.
  bool paced = false;
  Clock::time_point baseTime;
  double elapsedSeconds = 0;
  double previousRmcSeconds = 0;
  Clock::time_point lineDue;
};

// Seconds of the day in a $GPRMC line's time field, or nothing.
std::optional<double> RmcSecondsOfDay(const std::string& line);
