#include "base/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Only regular files are read. Non-blocking, so that a FIFO chosen by mistake cannot hold the
// caller in open() before the check turns it away; without a controlling terminal for a tty.
// Reads of a regular file are not affected by O_NONBLOCK.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

void SetError(std::string* error, const std::string& what, const std::string& path) {
  if (error) *error = what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Opens path for reading when it is a regular file; -1 with error set otherwise. A folder, a
// device or a FIFO is turned away without waiting for a writer.
int OpenRegularFile(const std::string& path, struct stat& info, std::string* error) {
  int fd = ::open(path.c_str(), kReadFlags);
  if (fd < 0) {
    SetError(error, "cannot open", path);
    return -1;
  }
  if (::fstat(fd, &info) != 0) {
    SetError(error, "cannot read", path);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    if (error) {
      *error = "cannot read " + path +
               (S_ISDIR(info.st_mode) ? ": is a folder" : ": not a regular file");
    }
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t maxBytes,
                                                  std::string* error) {
  struct stat info {};
  int fd = OpenRegularFile(path, info, error);
  if (fd < 0) return std::nullopt;
  if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    errno = EFBIG;
    SetError(error, "too large:", path);
    ::close(fd);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, "cannot read", path);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      errno = EFBIG;
      SetError(error, "too large:", path);
      ::close(fd);
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

std::optional<std::vector<uint8_t>> ReadFilePrefix(const std::string& path, size_t maxBytes,
                                                   std::string* error) {
  struct stat info {};
  int fd = OpenRegularFile(path, info, error);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> bytes(maxBytes);
  size_t done = 0;
  while (done < maxBytes) {
    ssize_t n = ::read(fd, bytes.data() + done, maxBytes - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, "cannot read", path);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string* error) {
  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    SetError(error, "cannot create", temp);
    return false;
  }
  // mkstemp makes the file private; give it the usual permissions of a document.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (!ok) SetError(error, "cannot write", path);
  if (::close(fd) != 0 && ok) {
    SetError(error, "cannot write", path);
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    SetError(error, "cannot replace", path);
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool AppendToFile(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetError(error, "cannot open", path);
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  if (!ok) SetError(error, "cannot write", path);
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
