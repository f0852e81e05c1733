#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gps/SerialChannel.h"
#include "gps/SerialPortNames.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/ProcessEntries.h"
#include "support/PtyReceiver.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;

namespace {

std::string ReadAll(SerialChannel& channel) {
  std::string got;
  std::vector<uint8_t> bytes(SerialChannel::kRingSize);
  const int32_t n = channel.Available();
  if (n > 0) {
    channel.Read(bytes.data(), n);
    got.assign(bytes.begin(), bytes.begin() + n);
  }
  return got;
}

std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) % 251);
  return bytes;
}

struct ChannelOnPty {
  PtyReceiver receiver;
  SerialChannel channel;
  ChannelOnPty() {
    channel.SetDevicePath(receiver.SlavePath());
    channel.Configure(4800, 0, 8, 1.0);
    channel.Open();
  }
};

}  // namespace

TEST(SerialChannel, ConfigureKeepsOnlyWhatThePortAccepts) {
  struct Row {
    const char* name;
    int32_t baud;
    int16_t parity;
    double stop;
    int32_t wantBaud;
    uint8_t wantParity;
    uint8_t wantStop;
  };
  const Row rows[] = {
      {"1200 is no rate", 1200, 0, 1.0, 9600, 0, 0},
      {"56000 is one", 56000, 1, 1.5, 56000, 1, 1},
      {"parity 5 keeps the previous", 4800, 5, 2.0, 4800, 1, 2},
      {"negative parity keeps too", 115200, -1, 1.09, 115200, 1, 0},
      {"stop bits just below two", 14400, 0, 1.89, 14400, 0, 1},
  };
  SerialChannel channel;
  EXPECT_EQ(channel.BaudRate(), 9600);
  EXPECT_EQ(channel.StopBits(), 2);
  EXPECT_EQ(channel.DataBits(), 8);
  EXPECT_EQ(channel.PortNo(), 1);
  channel.Configure(9600, 2, 7, 1.0);  // so that "keeps the previous" has something to keep
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    channel.Configure(row.baud, row.parity, 8, row.stop);
    EXPECT_EQ(channel.BaudRate(), row.wantBaud);
    EXPECT_EQ(channel.Parity(), row.wantParity);
    EXPECT_EQ(channel.StopBits(), row.wantStop);
  }
}

TEST(SerialChannel, PortNumbersNameDevices) {
  MemorySettingsStore settings;
  SerialChannel channel(&settings);
  channel.SetPort(260);  // modulo 256
  EXPECT_EQ(channel.PortNo(), 4);
  EXPECT_EQ(channel.DevicePath(), "/dev/ttyUSB0");
  WriteText(settings, setting::kCommDevice[3], u"/dev/serial/by-id/gps");
  EXPECT_EQ(channel.DevicePath(), "/dev/serial/by-id/gps");
  EXPECT_EQ(SerialDeviceForPort(1, nullptr), "/dev/ttyS0");
  EXPECT_EQ(SerialDeviceForPort(7, nullptr), "/dev/rfcomm0");
  EXPECT_EQ(SerialDeviceForPort(8, nullptr), "/dev/ttyAMA0");
  EXPECT_EQ(SerialDeviceForPort(0, &settings), "");
  EXPECT_EQ(SerialDeviceForPort(9, &settings), "");
  EXPECT_EQ(SerialPortLabel(4), "COM4:");
  channel.SetPort(0);
  channel.Open();
  EXPECT_FALSE(channel.IsOpen());
}

TEST(SerialChannel, OpenFailsSilentlyOnMissingNonTtyAndBusyPorts) {
  TempDir dir;
  WriteFileText(dir.File("plain.txt"), "$GPRMC\r\n");
  PtyReceiver busy;
  const int holder = ::open(busy.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);  // another program reads this receiver
  struct Row {
    const char* name;
    std::string path;
  } rows[] = {{"missing", dir.File("nothing")},
              {"not a tty", dir.File("plain.txt")},
              {"in use", busy.SlavePath()}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SerialChannel channel;
    channel.SetDevicePath(row.path);
    channel.Open();
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_FALSE(channel.HasLineError());
    EXPECT_FALSE(channel.Write(reinterpret_cast<const uint8_t*>("x"), 1));
  }
  ::close(holder);
}

TEST(SerialChannel, TwoChannelsNeverShareOneReceiver) {
  ChannelOnPty first;
  ASSERT_TRUE(first.channel.IsOpen());
  SerialChannel second;
  second.SetDevicePath(first.receiver.SlavePath());
  second.Open();
  EXPECT_FALSE(second.IsOpen());
  first.channel.Close();
  second.Open();
  EXPECT_TRUE(second.IsOpen());
}

TEST(SerialChannel, OpensRawAtTheConfiguredSettings) {
  struct Row {
    const char* name;
    int32_t baud;
    int16_t parity;
    int32_t bits;
    double stop;
    speed_t speed;
    tcflag_t cflags;
  } rows[] = {
      {"receiver default", 4800, 0, 8, 1.0, B4800, 0},
      {"two stop bits", 9600, 0, 8, 2.0, B9600, CSTOPB},
      {"one and a half is two", 115200, 0, 8, 1.5, B115200, CSTOPB},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PtyReceiver receiver;
    SerialChannel channel;
    channel.SetDevicePath(receiver.SlavePath());
    channel.Configure(row.baud, row.parity, row.bits, row.stop);
    channel.Open();
    ASSERT_TRUE(channel.IsOpen());
    termios t{};
    ASSERT_EQ(tcgetattr(receiver.SlaveFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), row.speed);
    // A pty always reports 8 bits without parity; speed and stop bits it keeps.
    EXPECT_EQ(t.c_cflag & CSTOPB, row.cflags);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
  }
  // The two rates without a B constant still open.
  for (int32_t baud : {14400, 56000}) {
    SCOPED_TRACE(baud);
    PtyReceiver receiver;
    SerialChannel channel;
    channel.SetDevicePath(receiver.SlavePath());
    channel.Configure(baud, 0, 8, 1.0);
    channel.Open();
    EXPECT_TRUE(channel.IsOpen());
  }
}

// A line carries 5 to 8 data bits; any other count fails the opening instead of reading
// the receiver as 8 bits. Only the low 8 bits of the count are kept, as with every setting.
TEST(SerialChannel, DataBitsOutsideFiveToEightFailTheOpening) {
  struct Row {
    const char* name;
    int32_t bits;
    bool opens;
  } rows[] = {
      {"5", 5, true},    {"7", 7, true},          {"8", 8, true},
      {"0", 0, false},   {"4", 4, false},         {"9", 9, false},
      {"16", 16, false}, {"264 is 8", 264, true}, {"-1 is 255", -1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PtyReceiver receiver;
    SerialChannel channel;
    channel.SetDevicePath(receiver.SlavePath());
    channel.Configure(4800, 0, row.bits, 1.0);
    channel.Open();
    EXPECT_EQ(channel.IsOpen(), row.opens);
    EXPECT_FALSE(channel.HasLineError());
    if (row.opens) continue;
    // The port was let go: another channel can take it at once.
    SerialChannel other;
    other.SetDevicePath(receiver.SlavePath());
    other.Configure(4800, 0, 8, 1.0);
    other.Open();
    EXPECT_TRUE(other.IsOpen());
  }
}

TEST(SerialChannel, ReadFollowsTheRingRules) {
  ChannelOnPty pty;
  ASSERT_TRUE(pty.channel.IsOpen());
  uint8_t dest[32];
  dest[0] = 'x';
  EXPECT_EQ(pty.channel.Read(dest, 10), 0);
  EXPECT_EQ(dest[0], 0);  // an empty ring leaves a NUL

  ASSERT_TRUE(pty.receiver.Send("abc"));
  ASSERT_TRUE(WaitFor([&] { return pty.channel.Available() == 3; }));
  std::memset(dest, '#', sizeof dest);
  EXPECT_EQ(pty.channel.Read(dest, 10), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dest), 4), "abc#");  // not terminated

  const std::string twenty = "0123456789ABCDEFGHIJ";
  ASSERT_TRUE(pty.receiver.Send(twenty));
  ASSERT_TRUE(WaitFor([&] { return pty.channel.Available() == 20; }));
  EXPECT_EQ(pty.channel.Read(dest, 10), 20);  // the count waiting before the copy
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dest), 10), "0123456789");
  EXPECT_EQ(pty.channel.Available(), 10);
  EXPECT_EQ(ReadAll(pty.channel), "ABCDEFGHIJ");
}

TEST(SerialChannel, BytesAcrossTheRingEndComeOutInOrder) {
  ChannelOnPty pty;
  ASSERT_TRUE(pty.channel.IsOpen());
  std::string sent, got;
  for (unsigned round = 0; round < 5; ++round) {  // 5 × 10000 bytes: three wraps
    const std::string block = Pattern(10000, round);
    sent += block;
    ASSERT_TRUE(pty.receiver.Send(block));
    std::string part;
    ASSERT_TRUE(WaitFor([&] {
      part += ReadAll(pty.channel);
      return part.size() >= block.size();
    }));
    got += part;
  }
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent);
}

TEST(SerialChannel, AConsumer16KBehindLosesTheOldestBytes) {
  ChannelOnPty pty;
  ASSERT_TRUE(pty.channel.IsOpen());
  const std::string block = Pattern(SerialChannel::kRingSize + 100, 3);
  ASSERT_TRUE(pty.receiver.Send(block));
  // The ring took all of it once the driver holds nothing more for the reader.
  ASSERT_TRUE(WaitFor([&] {
    int queued = 0;
    return ioctl(pty.receiver.SlaveFd(), FIONREAD, &queued) == 0 && queued == 0 &&
           pty.channel.Available() == 100;
  }));
  EXPECT_EQ(ReadAll(pty.channel), block.substr(SerialChannel::kRingSize));
}

TEST(SerialChannel, WritesReachTheReceiver) {
  ChannelOnPty pty;
  ASSERT_TRUE(pty.channel.IsOpen());
  const std::string line = "$PSRF106,1*3d\r\n";
  EXPECT_TRUE(pty.channel.Write(reinterpret_cast<const uint8_t*>(line.data()),
                                static_cast<int32_t>(line.size())));
  EXPECT_EQ(pty.receiver.Receive(line.size(), 2000ms), line);  // CR LF untouched
  EXPECT_TRUE(pty.channel.Write(nullptr, 0));
  pty.channel.Close();
  EXPECT_FALSE(pty.channel.Write(reinterpret_cast<const uint8_t*>(line.data()), 3));
  EXPECT_EQ(pty.receiver.Drain(), "");
}

TEST(SerialChannel, AWriteThatCannotGoOutGivesUpAfterASecond) {
  ChannelOnPty pty;
  ASSERT_TRUE(pty.channel.IsOpen());
  // Output held, as a receiver holding CTS low would: not one byte can go, however busy the
  // machine is.
  ASSERT_EQ(tcflow(pty.receiver.SlaveFd(), TCOOFF), 0);
  const std::string line = "$PSRF106,1*3d\r\n";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(pty.channel.Write(reinterpret_cast<const uint8_t*>(line.data()),
                                 static_cast<int32_t>(line.size())));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 1000ms);  // a second plus a millisecond per byte
  EXPECT_LT(took, 5s);
  EXPECT_TRUE(pty.channel.IsOpen());
  EXPECT_FALSE(pty.channel.HasLineError());
  // The line moves again: the channel writes as before.
  ASSERT_EQ(tcflow(pty.receiver.SlaveFd(), TCOON), 0);
  EXPECT_TRUE(pty.channel.Write(reinterpret_cast<const uint8_t*>(line.data()),
                                static_cast<int32_t>(line.size())));
  EXPECT_EQ(pty.receiver.Receive(line.size(), 2000ms), line);
}

TEST(SerialChannel, UnpluggingIsALineErrorUntilClosed) {
  ChannelOnPty pty;
  ASSERT_TRUE(pty.channel.IsOpen());
  ASSERT_TRUE(pty.receiver.Send("last words"));
  ASSERT_TRUE(WaitFor([&] { return pty.channel.Available() == 10; }));
  pty.receiver.Unplug();
  ASSERT_TRUE(WaitFor([&] { return pty.channel.HasLineError(); }));
  EXPECT_TRUE(pty.channel.IsOpen());  // the owner closes
  pty.channel.Close();
  EXPECT_FALSE(pty.channel.IsOpen());
  EXPECT_FALSE(pty.channel.HasLineError());
  EXPECT_EQ(ReadAll(pty.channel), "last words");  // the ring outlives Close
}

TEST(SerialChannel, CloseEndsTheWaitingReaderPromptly) {
  for (int i = 0; i < 20; ++i) {
    ChannelOnPty pty;
    ASSERT_TRUE(pty.channel.IsOpen());
    const auto start = std::chrono::steady_clock::now();
    pty.channel.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_FALSE(pty.channel.IsOpen());
    pty.channel.Close();  // twice is harmless
  }
}

TEST(SerialChannel, CloseIsPromptWhileTheLineNeverFallsQuiet) {
  // A sender that never pauses (noise, a fast receiver on a pty): the reader may never find
  // the driver empty, and Close must still end it at once.
  for (int round = 0; round < 20; ++round) {  // the reader finds a gap now and then
    SCOPED_TRACE(round);
    ChannelOnPty pty;
    ASSERT_TRUE(pty.channel.IsOpen());
    const int master = pty.receiver.MasterFd();
    ASSERT_EQ(fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK), 0);
    std::atomic<bool> flooding{true};
    auto flood = [&] {  // spins on a full line: only for the few ms until Close
      const std::string chunk(4096, 'N');
      while (flooding) (void)::write(master, chunk.data(), chunk.size());
    };
    std::thread sender(flood), second(flood);
    EXPECT_TRUE(WaitFor([&] { return pty.channel.Available() > 0; }));
    const auto start = std::chrono::steady_clock::now();
    pty.channel.Close();
    const auto took = std::chrono::steady_clock::now() - start;
    flooding = false;
    sender.join();
    second.join();
    EXPECT_LT(took, 500ms);
    EXPECT_FALSE(pty.channel.IsOpen());
  }
}

TEST(SerialChannel, ReceiversThatComeAndGoLeaveNoFileOrThreadBehind) {
  const size_t files = OpenFiles();
  const size_t threads = BaselineThreads();
  {
    TempDir dir;
    SerialChannel channel;
    for (int i = 0; i < 5; ++i) {
      PtyReceiver receiver;
      channel.SetDevicePath(receiver.SlavePath());
      channel.Open();
      ASSERT_TRUE(channel.IsOpen());
      EXPECT_LE(Threads(), threads + 1);  // the reader, and only it
      receiver.Unplug();
      ASSERT_TRUE(WaitFor([&] { return channel.HasLineError(); }));
      channel.Close();
      channel.SetDevicePath(dir.File("gone"));  // the reopening attempts while unplugged
      channel.Open();
      channel.SetDevicePath(dir.path());
      channel.Open();
      EXPECT_FALSE(channel.IsOpen());
    }
    PtyReceiver last;  // still open when the channel goes
    channel.SetDevicePath(last.SlavePath());
    channel.Open();
    ASSERT_TRUE(channel.IsOpen());
  }
  EXPECT_EQ(OpenFiles(), files);
  // A joined thread can stay listed for a moment while the kernel reaps it.
  EXPECT_TRUE(WaitFor([&] { return Threads() <= threads; }));
}

TEST(SerialChannel, WritesFromAnotherThreadWhileThePortOpensAndCloses) {
  // The receiver initialisation writes from the user-interface thread while the worker reads
  // the ring and closes and reopens the port after line errors.
  PtyReceiver receiver;
  SerialChannel channel;
  channel.SetDevicePath(receiver.SlavePath());
  std::atomic<bool> done{false};
  std::atomic<int> accepted{0};
  std::thread ui([&] {
    const std::string line = "$PSRF104,0,0,0,0,1,1,12,4*15\r\n";
    while (!done) {
      if (channel.Write(reinterpret_cast<const uint8_t*>(line.data()),
                        static_cast<int32_t>(line.size()))) {
        ++accepted;
      }
      (void)channel.IsOpen();
    }
  });
  std::thread listener([&] {  // the receiver reads what it is sent
    while (!done) receiver.Drain(5ms);
  });
  std::string got;
  for (int i = 0; i < 40; ++i) {
    channel.Open();
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_TRUE(receiver.Send("$GPGGA," + std::to_string(i) + "\r\n"));
    EXPECT_TRUE(WaitFor([&] {
      got += ReadAll(channel);
      return got.find("$GPGGA," + std::to_string(i) + "\r\n") != std::string::npos;
    }));
    channel.Close();
  }
  done = true;
  ui.join();
  listener.join();
  EXPECT_GT(accepted, 0);
  EXPECT_FALSE(channel.Write(reinterpret_cast<const uint8_t*>("x"), 1));
}

TEST(SerialChannel, AFloodIsTakenWithoutStallingTheConsumer) {
  // A receiver at 115200 baud (or line noise) sends far more than the worker reads: the ring
  // keeps its size and Available/Read stay non-blocking.
  ChannelOnPty pty;
  ASSERT_TRUE(pty.channel.IsOpen());
  std::string noise = Pattern(200000, 11);
  noise[100] = '\0';
  ASSERT_TRUE(pty.receiver.Send(noise + "END!"));
  std::string tail;
  ASSERT_TRUE(WaitFor([&] {
    EXPECT_LE(pty.channel.Available(), SerialChannel::kRingSize);
    tail += ReadAll(pty.channel);
    if (tail.size() > 8) tail.erase(0, tail.size() - 8);
    return tail.size() >= 4 && tail.compare(tail.size() - 4, 4, "END!") == 0;
  }));
}
