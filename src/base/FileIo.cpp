#include "base/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/Text.h"

namespace {

// Only regular files are read. Non-blocking, so that a FIFO chosen by mistake cannot hold the
// caller in open() before the check turns it away; without a controlling terminal for a tty.
// Reads of a regular file are not affected by O_NONBLOCK.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

void SetError(std::string* error, const std::string& what, const std::string& path) {
  if (error) *error = what + " " + path + ": " + std::strerror(errno);
}

// The files read whole are of kinds that have a size limit; anything larger is not one.
void SetTooLarge(std::string* error, const std::string& path, size_t maxBytes) {
  if (error)
    *error = "cannot read " + path + ": larger than " + std::to_string(maxBytes) + " bytes";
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
    SetTooLarge(error, path, maxBytes);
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
      SetTooLarge(error, path, maxBytes);
      ::close(fd);
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileReader::Open(const std::string& path, std::string* error) {
  if (fd_ >= 0) ::close(fd_);
  struct stat info {};
  fd_ = OpenRegularFile(path, info, error);
  path_ = path;
  return fd_ >= 0;
}

int64_t FileReader::Read(uint8_t* dest, size_t count, std::string* error) {
  if (fd_ < 0) {
    if (error) *error = "cannot read " + path_ + ": not open";
    return -1;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, dest, count);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    SetError(error, "cannot read", path_);
    return -1;
  }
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

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryRandomChars = 6;  // mkstemp's XXXXXX

// Whether a folder entry is a temporary of the file named base: base.tmp-XXXXXX, the X being
// the letters and digits mkstemp puts there.
bool IsTemporaryOf(std::string_view entry, std::string_view base) {
  if (entry.size() != base.size() + kTemporaryMark.size() + kTemporaryRandomChars) return false;
  if (entry.substr(0, base.size()) != base) return false;
  if (entry.substr(base.size(), kTemporaryMark.size()) != kTemporaryMark) return false;
  for (char c : entry.substr(base.size() + kTemporaryMark.size())) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) return false;
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporaries that earlier writes of base left when they were killed or crashed
// before their rename. A writer holds an exclusive lock on its temporary from creation to
// rename, so a temporary that can be locked has no live writer. Anything that is not a regular
// file of that name is left alone.
void RemoveDeadTemporaries(int folder, std::string_view base) {
  const int listing = ::dup(folder);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryOf(entry->d_name, base)) continue;
    const int fd =
        ::openat(folder, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(held, named)) {
      ::unlinkat(folder, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// Creates the temporary for path and locks it. A cleaner of another write may remove a new
// temporary between its creation and its lock; then the name no longer leads to the locked
// file, and another one is made.
int CreateLockedTemporary(const std::string& path, std::string& temp) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temp = path + std::string(kTemporaryMark) + std::string(kTemporaryRandomChars, 'X');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return -1;
    struct stat held {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::lstat(temp.c_str(), &named) == 0 && SameFile(held, named)) {
      return fd;
    }
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

// Makes a rename in folder durable: without it a power cut can undo a write reported as done,
// or lose a newly made file. File systems that cannot sync a folder say EINVAL.
bool SyncFolder(int folder) {
  if (folder < 0) return true;  // a folder that cannot be opened for reading is not synced
  while (::fsync(folder) != 0) {
    if (errno == EINTR) continue;
    return errno == EINVAL || errno == EROFS;
  }
  return true;
}

}  // namespace

namespace {

// The atomic replacement; with keepOpen the new file's descriptor is handed out still locked
// (else -1 on failure, 0 on success).
int ReplaceAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string* error,
                      bool keepOpen) {
  const size_t slash = path.rfind('/');
  const std::string folderPath =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0 && !base.empty()) RemoveDeadTemporaries(folder, base);

  std::string temp;
  int fd = CreateLockedTemporary(path, temp);
  if (fd < 0) {
    const int cause = errno;
    SetError(error, "cannot create", temp);
    if (folder >= 0) ::close(folder);
    errno = cause;
    return -1;
  }
  // mkstemp makes the file private; give it the usual permissions of a document.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int cause = ok ? 0 : errno;
  if (!ok) SetError(error, "cannot write", path);
  bool renamed = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    cause = errno;
    SetError(error, "cannot replace", path);
    ok = false;
  } else if (ok) {
    renamed = true;
  }
  if (!renamed) ::unlink(temp.c_str());
  // Closed only now: until the rename its lock tells the cleaners of other writes that this
  // one is alive. The data is on disk already (fsync above): close has nothing left to report.
  if (!keepOpen || !renamed) {
    ::close(fd);
    fd = -1;
  }
  if (renamed && !SyncFolder(folder) && ok) {
    cause = errno;
    SetError(error, "cannot make the new file durable in its folder:", path);
    ok = false;
  }
  if (folder >= 0) ::close(folder);
  if (!ok) {
    if (fd >= 0) ::close(fd);
    errno = cause;
    return -1;
  }
  return keepOpen ? fd : 0;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string* error) {
  return ReplaceAtomically(path, bytes, error, false) == 0;
}

int ReplaceFileKeepingLock(const std::string& path, std::span<const uint8_t> bytes,
                           std::string* error) {
  return ReplaceAtomically(path, bytes, error, true);
}

bool AppendToFile(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  // Opened without O_CREAT first, so that a file this append makes is known to be its own.
  bool created = false;
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created = fd >= 0;
  }
  if (fd < 0) {
    SetError(error, "cannot open", path);
    return false;
  }
  struct stat before {};
  bool ok = ::fstat(fd, &before) == 0 && WriteAll(fd, bytes);
  int cause = errno;
  if (!ok) {
    SetError(error, "cannot write", path);
    // Half a line would stay in the log for good, and the next line would run on from it.
    if (created) {
      ::unlink(path.c_str());
    } else {
      ::ftruncate(fd, before.st_size);
    }
  }
  if (::close(fd) != 0 && ok) {
    cause = errno;
    SetError(error, "cannot write", path);
    ok = false;
  }
  errno = cause;
  return ok;
}

std::u16string FileErrorReason(int errnum) {
  switch (errnum) {
    case ENOSPC:
      return u"ディスクの空きがありません";
    case EDQUOT:
      return u"ディスクの使用量が上限に達しています";
    case EFBIG:
      return u"ファイルが大きすぎます";
    case EACCES:
    case EPERM:
      return u"書き込みが許可されていません";
    case EROFS:
      return u"読み取り専用の場所です";
    case ENOENT:
    case ENOTDIR:
      return u"フォルダーがありません";
    case EISDIR:
      return u"同じ名前のフォルダーがあります";
    case EIO:
      return u"ディスクの読み書きに失敗しました";
    case ENAMETOOLONG:
      return u"ファイル名が長すぎます";
    case EMFILE:
    case ENFILE:
      return u"開いているファイルが多すぎます";
    default: {
      std::u16string text = u"エラー番号 ";
      for (char c : std::to_string(errnum)) text += static_cast<char16_t>(c);
      return text;
    }
  }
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

std::u16string FileReadProblem(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return u"ファイルがありません";
    if (errno == EACCES) return u"ファイルのあるフォルダを開く権限がありません";
    return u"ファイルの情報を読み取れません";
  }
  if (S_ISDIR(info.st_mode)) return u"ファイルではなくフォルダです";
  if (!S_ISREG(info.st_mode)) return u"普通のファイルではありません";
  if (::access(path.c_str(), R_OK) != 0) return u"ファイルを読む権限がありません";
  return {};
}
