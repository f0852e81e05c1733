/*
 * Checks GpsdSource against a scripted server on the loopback interface, so no gpsd is needed. The
 * fake server listens as soon as it is constructed; a test opens the source, accepts the
 * connection, then sends text and drains what the source lets through. Waits on the server's side
 * end after two seconds, which turns a missing connection or line into a failed check instead of a
 * hang. The tests cover address parsing, a refused connection, the filtering of NMEA out of gpsd's
 * JSON, and reconnecting after a hangup.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "gps/GpsdSource.h"
#include "support/PtyReceiver.h"

using namespace std::chrono_literals;

namespace {

// A one-connection TCP server on a free loopback port, playing gpsd.
class FakeGpsd {
 public:
  // Port 0 lets the kernel choose, and getsockname tells which port it chose. Since listen() is
  // done here, a client can connect before Accept() is called: the connection waits in the
  // backlog.
  FakeGpsd() {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    listen(listener, 4);
  }
  ~FakeGpsd() {
    Hangup();
    close(listener);
  }
  // Overwrites the client descriptor without closing the old one, so call Hangup() before
  // accepting again.
  bool Accept() {
    pollfd in{listener, POLLIN, 0};
    if (poll(&in, 1, 2000) != 1) return false;
    client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return client >= 0;
  }
  // Reads one byte at a time so that nothing after the newline is consumed. On a timeout or a
  // hangup it returns what came so far, without a newline.
  std::string ReceiveLine() {
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos) {
      pollfd in{client, POLLIN, 0};
      if (poll(&in, 1, 2000) != 1 || recv(client, &c, 1, 0) != 1) break;
      line += c;
    }
    return line;
  }
  // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would end
  // the test program.
  void Send(const std::string& text) { (void)send(client, text.data(), text.size(), MSG_NOSIGNAL); }
  void Hangup() {
    if (client >= 0) close(client);
    client = -1;
  }
  uint16_t port = 0;

 private:
  int listener = -1;
  int client = -1;
};

// Takes what is available now and does not wait for more, so callers repeat it inside WaitFor.
std::string Drain(GpsdSource& source) {
  std::string got;
  for (int32_t n; (n = source.Available()) > 0;) {
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    source.Read(bytes.data(), n);
    got.append(bytes.begin(), bytes.end());
  }
  return got;
}

}  // namespace

// A missing host becomes localhost and a missing port 2947. An IPv6 address needs brackets only
// when a port follows: a bare ::1 is all host. A colon with nothing behind it, port 0, 70000
// (above 65535) and trailing letters are refused.
TEST(GpsdSource, ParsesAddresses) {
  struct Row {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  } rows[] = {
      {"", true, "localhost", 2947},
      {"gps.local", true, "gps.local", 2947},
      {"gps.local:3000", true, "gps.local", 3000},
      {":3001", true, "localhost", 3001},
      {"[::1]:3002", true, "::1", 3002},
      {"::1", true, "::1", 2947},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:70000", false, "", 0},
      {"host:12ab", false, "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto address = GpsdSource::ParseAddress(row.text);
    ASSERT_EQ(address.has_value(), row.ok);
    if (!row.ok) continue;
    EXPECT_EQ(address->host, row.host);
    EXPECT_EQ(address->port, row.port);
  }
}

TEST(GpsdSource, NobodyListeningLeavesItClosed) {
  uint16_t port;
  {
    // The server lives just long enough to learn a free port; closing its listener at the end of
    // the scope makes the connection be refused.
    FakeGpsd gone;
    port = gone.port;
  }
  GpsdSource source("127.0.0.1", port);
  source.Open();
  EXPECT_FALSE(source.IsOpen());
  // A connection that never came up is reported by IsOpen() alone, not as a line error.
  EXPECT_FALSE(source.HasLineError());
}

TEST(GpsdSource, WatchesAndPassesOnOnlyTheNmeaLines) {
  FakeGpsd gpsd;
  GpsdSource source("127.0.0.1", gpsd.port);
  source.Open();
  ASSERT_TRUE(source.IsOpen());
  ASSERT_TRUE(gpsd.Accept());
  // The command must arrive before anything is sent: it asks gpsd to stream, and to include the
  // receiver's NMEA sentences.
  EXPECT_EQ(gpsd.ReceiveLine(), "?WATCH={\"enable\":true,\"nmea\":true}\n");
  EXPECT_TRUE(source.Write(reinterpret_cast<const uint8_t*>("$PSRF106,1*3d\r\n"), 15));
  gpsd.Send("{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n");
  // The TPV object is cut in two sends, so the source must carry an unfinished line over to the
  // next read.
  gpsd.Send("$GPRMC,123519,A,3540.1234,N,13945.5000,E,0.0,0.0,230304,,*00\r\n{\"class\":\"TPV\",");
  // This GSA ends in a bare newline, yet it is expected below with a carriage return, which the
  // decoder needs to find a sentence's end.
  gpsd.Send("\"mode\":3}\n$GPGSA,A,3,04,05,,*1F\n");
  gpsd.Send("{\"class\":\"SKY\",\"x\":\"" + std::string(5000, 'y') + "\"}\n");
  gpsd.Send(std::string(3000, '$') + "\n");  // no sentence is that long
  // Sent last as a marker: once it comes out, all earlier lines have been dealt with, and the
  // exact comparison shows that none of the unwanted text got through.
  gpsd.Send("$GPGGA,1*00\r\n");
  std::string got;
  ASSERT_TRUE(WaitFor([&] {
    got += Drain(source);
    return got.find("$GPGGA") != std::string::npos;
  }));
  EXPECT_EQ(got,
            "$GPRMC,123519,A,3540.1234,N,13945.5000,E,0.0,0.0,230304,,*00\r\n"
            "$GPGSA,A,3,04,05,,*1F\r\n$GPGGA,1*00\r\n");
  EXPECT_FALSE(source.HasLineError());
  gpsd.Hangup();
  // Draining inside the wait lets the source read on to the end of the connection.
  ASSERT_TRUE(WaitFor([&] {
    Drain(source);
    return source.HasLineError();
  }));
  source.Close();
  EXPECT_FALSE(source.IsOpen());
  // Close() also clears the error, so the next cycle starts without it.
  EXPECT_FALSE(source.HasLineError());
  // Hangup() closed the client but not the listener, so the same port answers again.
  source.Open();  // the worker's next cycle
  EXPECT_TRUE(source.IsOpen());
  EXPECT_TRUE(gpsd.Accept());
}
