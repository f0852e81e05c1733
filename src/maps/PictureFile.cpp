/*
 * Readies a picture for stdio decoders: file inputs become a stream, bytes pass untouched.
 */
#include "maps/PictureFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

PictureFile::PictureFile(const PictureInput& input, std::string* error) : input_(input) {
  if (!input.IsFile()) return;
  uint64_t size = 0;
  const int fd = input.OpenFile(size, error);
  if (fd < 0) return;
  // The stream now owns the descriptor; only when fdopen fails must it be closed here.
  stream_.reset(::fdopen(fd, "rb"));
  if (!stream_) {
    if (error) *error = "cannot open " + input.path() + ": " + std::strerror(errno);
    ::close(fd);
  }
}

bool PictureFile::Fail(const std::string& message, std::string* error) const {
  if (error) *error = input_.WithPath(message);
  return false;
}
