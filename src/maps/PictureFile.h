#pragma once

#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "maps/PictureInput.h"

// A picture made ready for a library decoder that reads either through stdio or from
// memory (libpng, libjpeg): a file input opened as a stream, bytes as they are.
class PictureFile {
 public:
  // Opens a file input (see PictureInput::OpenFile); IsOpen() is false, with error set, when
  // it cannot be opened. Bytes need no opening.
  PictureFile(const PictureInput& input, std::string* error);

  bool IsOpen() const { return !input_.IsFile() || stream_ != nullptr; }
  std::FILE* stream() const { return stream_.get(); }  // nullptr for bytes
  std::span<const uint8_t> bytes() const { return input_.bytes(); }

  // A failed decode: error set to the decoder's message (after the path for a file), false.
  bool Fail(const std::string& message, std::string* error) const;

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  const PictureInput& input_;
  std::unique_ptr<std::FILE, Closer> stream_;
};
