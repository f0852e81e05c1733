#include "maps/PictureInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

PictureInput PictureInput::File(std::string path) {
  PictureInput input;
  input.isFile_ = true;
  input.path_ = std::move(path);
  return input;
}

int PictureInput::OpenFile(uint64_t& size, std::string* error) const {
  // Non-blocking, so that a FIFO is turned away below instead of holding us in open().
  // Reads of a regular file do not block; the flag may stay.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (error) *error = "cannot open " + path_ + ": " + std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (error) *error = "not a regular file: " + path_;
    ::close(fd);
    return -1;
  }
  size = static_cast<uint64_t>(info.st_size);
  return fd;
}

std::string PictureInput::WithPath(const std::string& message) const {
  return isFile_ ? path_ + ": " + message : message;
}
