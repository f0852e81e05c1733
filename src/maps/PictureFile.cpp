#include "maps/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

PictureFilePtr OpenPictureFile(const std::string& path, std::string* error) {
  // Non-blocking, so that a FIFO is turned away below instead of holding us in open().
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (error) *error = "not a regular file: " + path;
    ::close(fd);
    return nullptr;
  }
  // Reads of a regular file do not block; the flag may stay.
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return PictureFilePtr(file);
}
