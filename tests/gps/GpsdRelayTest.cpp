// The worker on a real gpsd, which reads a pty the test feeds like a receiver.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "gps/GpsdSource.h"
#include "gps/ReceiverChoice.h"
#include "gps/ReceiverWorker.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "support/PtyReceiver.h"

using namespace std::chrono_literals;

namespace {

// Looks in fixed folders because sbin is often not on an ordinary user's path. An empty result
// makes the tests skip.
std::string FindGpsd() {
  for (const char* path : {"/usr/sbin/gpsd", "/usr/bin/gpsd", "/usr/local/sbin/gpsd"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

// The port in the zeroed address is 0, so bind lets the kernel pick a free one and getsockname
// tells which. The socket is closed before the return so that gpsd can bind the same number.
uint16_t FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// gpsd in the foreground, read-only on one device, listening on a loopback port.
class GpsdProcess {
 public:
  GpsdProcess(const std::string& binary, uint16_t port, const std::string& device) {
    // Made before the fork, so the child has only its output to redirect before it becomes gpsd.
    const std::string portText = std::to_string(port);
    pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      // -N keeps gpsd in the foreground, so pid is the daemon itself and Kill reaches it. -n makes
      // it read the device without waiting for a client.
      execl(binary.c_str(), "gpsd", "-N", "-n", "-b", "-S", portText.c_str(), device.c_str(),
            static_cast<char*>(nullptr));
      // When exec fails, _exit ends the child without running the test program's exit handlers a
      // second time.
      _exit(127);
    }
  }
  ~GpsdProcess() { Kill(); }
  void Kill() {
    // kill with 0 or -1 would signal a whole group of processes, so a failed fork and a second
    // call both stop here. The destructor makes that second call after a test has killed gpsd
    // itself.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  // True from a successful fork until Kill; it does not tell whether the exec worked.
  bool Running() const { return pid > 0; }

 private:
  pid_t pid = -1;
};

}  // namespace

TEST(GpsdRelay, TheWorkerDecodesWhatGpsdRelays) {
  const std::string gpsd = FindGpsd();
  if (gpsd.empty()) GTEST_SKIP() << "gpsd is not installed (Debian package gpsd)";
  PtyReceiver receiver;
  const uint16_t port = FreeLoopbackPort();
  GpsdProcess daemon(gpsd, port, receiver.SlavePath());
  ASSERT_TRUE(daemon.Running());

  // The receiver: one epoch every 100 ms, correctly checksummed (gpsd drops the others).
  std::atomic<bool> feeding{true};
  std::thread feeder([&] {
    for (int i = 0; feeding; ++i) {
      char time[32];
      // The seconds wrap at 60, as 61 would not be a clock time: i = 61 gives 123501.00.
      std::snprintf(time, sizeof time, "1235%02d.00", i % 60);
      receiver.Send(Sentence(std::string("GPRMC,") + time +
                             ",A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,") +
                    Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") +
                    Sentence("GPRMC,bad,V,,,,,,,,,*00"));  // wrong checksum: not relayed
      std::this_thread::sleep_for(100ms);
    }
  });

  MemorySettingsStore settings;
  ReceiverWorker worker(settings,
                        [port] { return std::make_unique<GpsdSource>("127.0.0.1", port); });
  ASSERT_TRUE(worker.Start());
  worker.Wake();
  FixSnapshot fix{};
  // The wait covers gpsd's start, its opening of the pty and its recognition of the receiver,
  // while the feeder keeps sending.
  EXPECT_TRUE(WaitFor([&] { return worker.state.TakeSnapshot(fix); }, 15s));
  // 35° 40.1234' is 35·3600 + 40.1234·60 = 128407.404 seconds of arc, and 139° 45.5' is 500400 +
  // 2730 = 503130.
  EXPECT_NEAR(fix.latitude, 128407.404, 1e-3);
  EXPECT_NEAR(fix.longitude, 503130.0, 1e-6);
  EXPECT_EQ(worker.state.status, 0);
  EXPECT_EQ(worker.state.fixMode, 3);
  EXPECT_EQ(worker.state.LastRmcText().find("bad"), std::string::npos);

  // The feeder uses feeding and receiver by reference and must end before they do. Destroying a
  // std::thread that was not joined would end the program.
  feeding = false;
  feeder.join();

  // gpsd goes away: a line error, then no communication while it cannot be reached.
  daemon.Kill();
  EXPECT_TRUE(WaitFor([&] { return worker.state.status == -1; }));
  worker.Stop();
}

// gpsd as chosen in the about box: the setting's text alone gives the worker its channel.
TEST(GpsdRelay, ChosenInTheSettings) {
  const std::string gpsd = FindGpsd();
  if (gpsd.empty()) GTEST_SKIP() << "gpsd is not installed (Debian package gpsd)";
  PtyReceiver receiver;
  const uint16_t port = FreeLoopbackPort();
  GpsdProcess daemon(gpsd, port, receiver.SlavePath());
  ASSERT_TRUE(daemon.Running());
  std::atomic<bool> feeding{true};
  std::thread feeder([&] {
    while (feeding) {
      receiver.Send(Sentence("GPRMC,123519.00,A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,") +
                    Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"));
      std::this_thread::sleep_for(100ms);
    }
  });

  MemorySettingsStore settings;
  const std::string text = "gpsd:127.0.0.1:" + std::to_string(port);
  WriteText(settings, setting::kCommReceiver, std::u16string(text.begin(), text.end()));
  // The choice is read back from the store, so the setting's text passes through parsing and the
  // factory before a channel exists.
  ReceiverWorker worker(settings, ChannelFactoryFor(ReadReceiverChoice(settings), settings));
  ASSERT_TRUE(worker.Start());
  worker.Wake();
  FixSnapshot fix{};
  EXPECT_TRUE(WaitFor([&] { return worker.state.TakeSnapshot(fix); }, 15s));
  EXPECT_EQ(worker.TriedName(), "gpsd (127.0.0.1:" + std::to_string(port) + ")");
  feeding = false;
  feeder.join();
  worker.Stop();
}
