#pragma once

#include <cstdint>
#include <string>

#include "base/FileIo.h"
#include "gps/ByteSource.h"

// A recorded log read from its file as it is replayed, a part at a time, so that a log of any
// size is replayed in the same little memory. It delivers what MemoryByteSource delivers
// with RecordedLogText of the whole file: a carriage return goes before each lone line feed,
// and each NextCycle() lets bytesPerCycle more bytes arrive, as a serial line does.
class RecordedLogSource final : public ByteSource {
 public:
  explicit RecordedLogSource(int32_t bytesPerCycle);

  // False, with error set, when the file cannot be read.
  bool Open(const std::string& path, std::string* error = nullptr);
  // Nothing is left to deliver: the file is read to its end and every byte was taken.
  bool Consumed() const { return end_ && position_ == text_.size(); }
  // Why the file stopped being read before its end; empty when it did not.
  const std::string& error() const { return error_; }

  // One worker cycle passes: the line delivers its next bytes.
  void NextCycle();
  int32_t Available() override;
  int32_t Read(uint8_t* dest, int32_t count) override;

 private:
  // Reads on until more than a cycle's bytes are held or the file ends.
  void Refill();

  FileReader file_;
  int32_t bytesPerCycle_;
  std::string text_;  // converted text, from position_ on not yet delivered
  size_t position_ = 0;
  size_t arrived_ = 0;
  bool end_ = true;
  bool lineStart_ = true;     // no byte read yet: a line feed now has nothing before it
  bool afterReturn_ = false;  // the last byte read was a carriage return
  std::string error_;
};
