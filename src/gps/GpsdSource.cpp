/*
 * Connects to gpsd over TCP, asks it for NMEA and passes the filtered lines on through a batch.
 * Open connects and sends the watch request before it marks the channel open. Available then
 * drives the reception: it lets the batch call Receive, which drains the socket without blocking,
 * and Read hands out what the batch holds. A lost connection only sets the line error; the socket
 * stays until Close, and a new Open starts with empty buffers.
 */
#include "gps/GpsdSource.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr char kWatch[] = "?WATCH={\"enable\":true,\"nmea\":true}\n";

// A connected socket to host:port, or -1.
int Connect(const std::string& host, uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    // Non-blocking, so connect returns at once and the poll below limits the wait, for each
    // address in turn.
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    bool connected = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS) {
      pollfd out{fd, POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      // A writable socket only says that the attempt has ended; SO_ERROR tells whether it
      // succeeded.
      connected = poll(&out, 1, kConnectTimeoutMs) == 1 &&
                  getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    if (!connected) {
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

bool SendAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE,
    // which by default ends the process.
    const ssize_t n = send(fd, bytes, count, MSG_NOSIGNAL);
    if (n > 0) {
      bytes += n;
      count -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, kConnectTimeoutMs) == 1) continue;
    }
    return false;
  }
  return true;
}

}  // namespace

std::optional<GpsdSource::Address> GpsdSource::ParseAddress(const std::string& text) {
  Address address;
  std::string hostPart = text;
  std::string portPart;
  if (!text.empty() && text[0] == '[') {  // [::1]:2947
    const size_t close = text.find(']');
    if (close == std::string::npos) return {};
    hostPart = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return {};
      portPart = text.substr(close + 2);
      if (portPart.empty()) return {};
    }
  } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
    // More than one colon without brackets means the whole text is the host: "::1" carries no
    // port, while ":2947" has one colon and keeps the default host.
    if (text.find(':') != colon) {
      hostPart = text;  // a bare IPv6 address
    } else {
      hostPart = text.substr(0, colon);
      portPart = text.substr(colon + 1);
      if (portPart.empty()) return {};
    }
  }
  if (!hostPart.empty()) address.host = hostPart;
  if (!portPart.empty()) {
    unsigned value = 0;
    const char* last = portPart.data() + portPart.size();
    const auto [end, error] = std::from_chars(portPart.data(), last, value);
    // The number must use up the whole text, so "2947x" is refused, as are 0 and 65536.
    if (error != std::errc() || end != last || value < 1 || value > 65535) return {};
    address.port = static_cast<uint16_t>(value);
  }
  return address;
}

GpsdSource::GpsdSource(std::string host, uint16_t port) : host(std::move(host)), port(port) {}

std::string GpsdSource::Name() const {
  // An IPv6 host gets brackets to keep its colons apart from the one before the port.
  const bool v6 = host.find(':') != std::string::npos;
  return "gpsd (" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + ")";
}

GpsdSource::~GpsdSource() { Close(); }

void GpsdSource::Open() {
  if (IsOpen()) return;
  lineError.store(false, std::memory_order_release);
  const int fd = Connect(host, port);
  if (fd < 0) return;
  // The size leaves out the string's terminating zero.
  if (!SendAll(fd, kWatch, sizeof kWatch - 1)) {
    ::close(fd);
    return;
  }
  socketFd = fd;
  // Drops what an earlier connection left, so half a line from it cannot join the first line of
  // this one.
  lines.Reset();
  batch.Clear();
  // Stored last with release order, so a thread that sees the channel open also sees the socket
  // and the emptied buffers.
  open.store(true, std::memory_order_release);
}

void GpsdSource::Close() {
  if (!IsOpen()) return;
  open.store(false, std::memory_order_release);
  ::close(socketFd);
  socketFd = -1;
  lineError.store(false, std::memory_order_release);
}

void GpsdSource::Receive(std::string& pending) {
  char bytes[4096];
  // Tested before each read, so the last one may carry pending past the limit; what is not fetched
  // waits in the socket.
  while (pending.size() < kMaxPending) {
    const ssize_t n = recv(socketFd, bytes, sizeof bytes, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Zero means that the peer closed the connection. Lines already in pending are kept.
    if (n <= 0) {  // gpsd went away
      lineError.store(true, std::memory_order_release);
      return;
    }
    lines.Feed(bytes, static_cast<size_t>(n), pending);
  }
}

int32_t GpsdSource::Available() {
  if (!IsOpen()) return 0;
  return batch.Available([this](std::string& pending) {
    // After a line error the socket is not read again until a reopen clears the flag.
    if (!lineError.load(std::memory_order_acquire)) Receive(pending);
  });
}

int32_t GpsdSource::Read(uint8_t* dest, int32_t count) { return batch.Read(dest, count); }
