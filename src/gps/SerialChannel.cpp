#include "gps/SerialChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "gps/SerialPortNames.h"
#include "gps/SerialSpeed.h"

namespace {

// The rates the port accepts; anything else becomes 9600.
bool IsKnownBaudRate(int32_t baud) {
  switch (baud) {
    case 2400:
    case 4800:
    case 9600:
    case 14400:
    case 19200:
    case 38400:
    case 56000:
    case 57600:
    case 115200:
      return true;
    default:
      return false;
  }
}

// 0 for the two rates that need the kernel's arbitrary-rate call.
speed_t SpeedConstant(int32_t baud) {
  switch (baud) {
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return 0;
  }
}

// The character size of a data-bit count; false for a count no line can carry, which must
// fail the opening rather than quietly read the receiver as 8 bits.
bool SizeFlag(uint8_t dataBits, tcflag_t& flag) {
  switch (dataBits) {
    case 5:
      flag = CS5;
      return true;
    case 6:
      flag = CS6;
      return true;
    case 7:
      flag = CS7;
      return true;
    case 8:
      flag = CS8;
      return true;
    default:
      return false;
  }
}

void SignalEvent(int fd) {
  const uint64_t one = 1;
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

}  // namespace

SerialChannel::SerialChannel(const SettingsStore* settings) : settings(settings) {}

SerialChannel::~SerialChannel() { Close(); }

void SerialChannel::Configure(int32_t baud, int16_t parityCode, int32_t bits, double stop) {
  baudRate = IsKnownBaudRate(baud) ? baud : 9600;
  dataBits = static_cast<uint8_t>(bits & 0xFF);
  if (parityCode >= 0 && parityCode <= 2) parity = static_cast<uint8_t>(parityCode);
  stopBits = stop < 1.1 ? 0 : (stop < 1.9 ? 1 : 2);
}

void SerialChannel::SetPort(int32_t n) { portNo = static_cast<uint8_t>(n & 0xFF); }

std::string SerialChannel::Name() const {
  return devicePath.empty() ? SerialPortLabel(portNo) + " " + DevicePath() : devicePath;
}

std::string SerialChannel::DevicePath() const {
  return devicePath.empty() ? SerialDeviceForPort(portNo, settings) : devicePath;
}

bool SerialChannel::ApplySettings(int fd) const {
  tcflag_t size = 0;
  if (!SizeFlag(dataBits, size)) return false;
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  // Raw bytes both ways: no line editing, echo, signals or CR/LF translation. Software flow
  // control goes too: Linux starts every tty with IXON, and a 0x13 in line noise would then
  // stall our writes. Hardware flow control stays as the port had it.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | IGNPAR);
  t.c_iflag |= INPCK;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
  t.c_cflag |= size | CREAD | CLOCAL;
  if (parity == 1) t.c_cflag |= PARENB | PARODD;
  if (parity == 2) t.c_cflag |= PARENB;
  if (stopBits != 0) t.c_cflag |= CSTOPB;  // a tty knows no one and a half: two
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  const speed_t speed = SpeedConstant(baudRate);
  cfsetispeed(&t, speed ? speed : B9600);
  cfsetospeed(&t, speed ? speed : B9600);
  if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
  if (!speed && !SetCustomSerialSpeed(fd, baudRate)) return false;
  // RTS on. Pseudo-terminals have no modem lines, so the answer does not matter.
  int rts = TIOCM_RTS;
  (void)ioctl(fd, TIOCMBIS, &rts);
  return true;
}

void SerialChannel::Open() {
  if (IsOpen()) return;
  lineError.store(false, std::memory_order_release);
  const std::string path = DevicePath();
  if (path.empty()) return;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  // One program per receiver: the lock keeps out cooperating programs, exclusive mode keeps
  // out every other open of the tty while we hold it.
  if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  (void)ioctl(fd, TIOCEXCL);
  tcflush(fd, TCIOFLUSH);
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0 || !ApplySettings(fd)) {
    if (wake >= 0) ::close(wake);
    (void)ioctl(fd, TIOCNXCL);
    ::close(fd);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(portLock);
    port = fd;
  }
  wakeFd = wake;
  isOpen.store(1, std::memory_order_release);
  try {
    reader = std::thread(&SerialChannel::ReaderLoop, this);
  } catch (const std::system_error&) {
    isOpen.store(0, std::memory_order_release);
    ClosePort();
  }
}

void SerialChannel::Close() {
  if (!IsOpen()) return;
  isOpen.store(0, std::memory_order_release);
  SignalEvent(wakeFd);
  if (reader.joinable()) reader.join();
  ClosePort();
}

void SerialChannel::ClosePort() {
  {
    std::lock_guard<std::mutex> guard(portLock);
    int dtr = TIOCM_DTR;
    (void)ioctl(port, TIOCMBIC, &dtr);
    tcflush(port, TCIOFLUSH);
    (void)ioctl(port, TIOCNXCL);
    ::close(port);  // also drops the lock
    port = -1;
  }
  ::close(wakeFd);
  wakeFd = -1;
  lineError.store(false, std::memory_order_release);
}

void SerialChannel::ReaderLoop() {
  // Above normal where the system lets us; an ordinary user may not raise it, which is fine
  // at 4800 baud.
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -5);
  const int fd = port;  // fixed while the reader runs: Close joins before it closes
  pollfd events[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  while (IsOpen()) {
    if (poll(events, 2, -1) < 0) {
      if (errno == EINTR) continue;
      lineError.store(true, std::memory_order_release);
      break;
    }
    if (events[1].revents != 0) break;  // Close
    const short got = events[0].revents;
    if (got & POLLNVAL) {
      lineError.store(true, std::memory_order_release);
      break;
    }
    if (!(got & (POLLIN | POLLHUP | POLLERR))) continue;
    // Take what the driver holds, 8 KB at a time; a hung-up line still hands out what it
    // received before it went. A line that never falls quiet (noise, a fast sender) must not
    // keep Close waiting, hence the look at isOpen after every read.
    bool gone = false;
    for (;;) {
      const ssize_t n = ::read(fd, transfer.data(), transfer.size());
      if (n > 0) {
        StoreInRing(transfer.data(), static_cast<int32_t>(n));
        if (!IsOpen()) return;
        continue;
      }
      if (n == 0) {
        gone = true;  // end of file on a tty: hung up
      } else if (errno == EINTR) {
        continue;
      } else if (errno == EIO || errno == ENXIO || errno == ENODEV) {
        gone = true;
      }
      break;  // EAGAIN: drained; any other failure: try again at the next event
    }
    if (gone || (got & (POLLHUP | POLLERR))) {
      lineError.store(true, std::memory_order_release);
      break;
    }
  }
}

void SerialChannel::StoreInRing(const uint8_t* bytes, int32_t count) {
  uint32_t pos = writePos.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < count; ++i) {
    if (pos >= static_cast<uint32_t>(kRingSize)) pos = 0;
    ring[pos++].store(bytes[i], std::memory_order_relaxed);
  }
  if (pos >= static_cast<uint32_t>(kRingSize)) pos = 0;
  writePos.store(pos, std::memory_order_release);
}

int32_t SerialChannel::Available() {
  const uint32_t w = writePos.load(std::memory_order_acquire);
  const uint32_t r = readPos.load(std::memory_order_relaxed);
  return static_cast<int32_t>(w >= r ? w - r : w + kRingSize - r);
}

int32_t SerialChannel::Read(uint8_t* dest, int32_t count) {
  const int32_t waiting = Available();
  if (waiting == 0) {
    if (dest && count > 0) dest[0] = 0;
    return 0;
  }
  const int32_t n = std::min(std::max(count, 0), waiting);
  uint32_t pos = readPos.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < n; ++i) {
    if (pos >= static_cast<uint32_t>(kRingSize)) pos = 0;
    dest[i] = ring[pos++].load(std::memory_order_relaxed);
  }
  if (pos >= static_cast<uint32_t>(kRingSize)) pos = 0;
  readPos.store(pos, std::memory_order_release);
  return waiting;
}

bool SerialChannel::Write(const uint8_t* bytes, int32_t count) {
  if (count == 0) return IsOpen();
  if (count < 0 || !bytes) return false;
  std::lock_guard<std::mutex> guard(portLock);
  if (!IsOpen() || port < 0) return false;
  // One second plus a millisecond per byte, as the port's write time-outs allow.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000 + count);
  int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(port, bytes + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd out{port, POLLOUT, 0};
    if (poll(&out, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    if (out.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
  }
  return true;
}
