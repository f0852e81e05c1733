#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The 8-bit text files of the system (exchange file, pass logs): CP932 bytes, lines ending
// with CR LF (LF alone is read too).
//
// Written text collects in memory and goes to disk in one piece: SaveAs replaces a file
// atomically, AppendTo adds to the end of a log. Reading takes the whole file first.
class TextFile {
 public:
  TextFile() = default;
  // A file to read from bytes already in memory.
  explicit TextFile(std::string bytes) : bytes_(std::move(bytes)) {}

  // Reads the whole file at path; false (and nothing to read) when it cannot be read.
  bool Open(const std::string& path, std::string* error = nullptr);

  // Converts text to CP932 (characters without a mapping become "?") and adds the bytes.
  void WriteText(std::u16string_view text);
  const std::string& written() const { return written_; }
  // Replaces path with everything written so far, atomically.
  bool SaveAs(const std::string& path, std::string* error = nullptr) const;
  // Adds everything written so far to the end of path, creating it when missing.
  bool AppendTo(const std::string& path, std::string* error = nullptr) const;

  void ResetReading() { readPosition_ = 0; }
  // The bytes up to and including the next LF (or the end), converted and cut at their first
  // CR or LF. False with an empty line when nothing is left.
  bool ReadLine(std::u16string& line);

 private:
  std::string bytes_;  // the file read
  size_t readPosition_ = 0;
  std::string written_;
};
