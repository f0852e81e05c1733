#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A picture's size in pixels, as its headers give it.
struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
};

// What a picture is read from: a file, by its path, or bytes in memory (fuzz targets and
// tests). The readers take either through this one type, so that each of them has one
// function per step, not one for files and one for bytes.
class PictureInput {
 public:
  static PictureInput File(std::string path);
  PictureInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  PictureInput(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  bool IsFile() const { return isFile_; }
  const std::string& path() const { return path_; }          // empty for bytes
  std::span<const uint8_t> bytes() const { return bytes_; }  // empty for a file

  // Opens the file for reading: its descriptor (the caller closes it) and its size, or -1
  // with error set. Only regular files open: a FIFO named like a map must not hold the
  // reader in open() or read().
  int OpenFile(uint64_t& size, std::string* error) const;
  // A decoder's message about this input: after the path for a file ("PATH: message").
  std::string WithPath(const std::string& message) const;

 private:
  PictureInput() = default;

  bool isFile_ = false;
  std::string path_;
  std::span<const uint8_t> bytes_;
};
