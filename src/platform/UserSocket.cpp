/*
 * Passes bytes between processes of one user over Unix stream sockets: Listen puts a listening
 * socket at a path, Accept takes connections from it, and Send connects to such a path, writes and
 * closes. Accept and Send both check the user at the other end before they go on.
 */
#include "platform/UserSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kBacklog = 64;

bool AddressOf(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // sun_path holds 108 bytes on Linux, so 107 plus the terminator is the limit; a longer path is
  // refused, not cut short.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int UserSocket::Listen(const std::string& path) {
  sockaddr_un final{};
  if (!AddressOf(path, final)) return -1;
  // Bound in a folder of its own that nobody else may enter, made the user's alone there,
  // then moved into place: no moment where the file at path admits another user.
  std::string folder = FolderOf(path) + "/.pkurevo-socket-XXXXXX";
  std::vector<char> name(folder.begin(), folder.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) return -1;
  folder = name.data();
  const std::string bound = folder + "/s";
  sockaddr_un address{};
  int fd = -1;
  // This path is 25 bytes longer than the folder's, so a folder path over 82 bytes fails here even
  // when path itself fits.
  bool ok = AddressOf(bound, address);
  if (ok) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Listening starts before the rename, so a client that finds path can connect at once; the
    // rename replaces an old socket file there in one step.
    ok = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
         ::chmod(bound.c_str(), S_IRWXU) == 0 && ::listen(fd, kBacklog) == 0 &&
         std::rename(bound.c_str(), path.c_str()) == 0;
  }
  if (!ok) {
    ::unlink(bound.c_str());
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  ::rmdir(folder.c_str());
  return fd;
}

// The listener from Listen does not block, so an empty queue ends the loop with -1.
int UserSocket::Accept(int listener) {
  for (;;) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return -1;
    }
    if (PeerIsThisUser(fd)) return fd;
    ::close(fd);
  }
}

bool UserSocket::Send(const std::string& path, std::string_view bytes, int timeoutMs) {
  sockaddr_un address{};
  if (!AddressOf(path, address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The wait of a connect to a full queue and of each send.
  timeval wait{};
  // 1500 ms becomes 1 s and 500000 µs; 0 waits without limit.
  wait.tv_sec = timeoutMs / 1000;
  wait.tv_usec = (timeoutMs % 1000) * 1000;
  bool ok = ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) == 0 &&
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            PeerIsThisUser(fd);
  while (ok && !bytes.empty()) {
    // A peer that has gone gives an error here instead of SIGPIPE; a short send leaves the rest
    // for the next round.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    ok = sent > 0;
    if (ok) bytes.remove_prefix(static_cast<size_t>(sent));
  }
  ::close(fd);
  return ok;
}

bool UserSocket::PeerIsThisUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::geteuid();
}
