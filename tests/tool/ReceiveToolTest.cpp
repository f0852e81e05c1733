/*
 * Runs the tool's receive command as a live child process and checks the lines it prints, its exit
 * status and the bytes it sends to a device. Log builds the sentences that go in, by replay file
 * or pseudo-terminal, and kFix is the report expected from them. Tool reads the child's pipe line
 * by line. Reads and waits have deadlines, so a tool that hangs fails a test instead of blocking
 * it. Tests read the lines they need first and then call Wait, which collects the child; the
 * destructor kills one that is still running.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/PtyReceiver.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;

namespace {

// pkurevo-tool with its standard output on a pipe, in a settings folder of its own.
class Tool {
 public:
  Tool(const std::vector<std::string>& args, const std::string& configHome) {
    int out[2];
    // Both pipe ends close by themselves at exec. The copy that dup2 makes as descriptor 1 does
    // not inherit the flag, so it alone stays open in the tool.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      // Set after the fork, so it changes only the child, and the settings of whoever runs the
      // tests play no part.
      setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(PK_TOOL)};
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(PK_TOOL, argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers copied
      // from the test process, which would otherwise run or be written twice.
      _exit(127);
    }
    // The parent has to give up its write end, or read would never report the end of the output.
    close(out[1]);
    output = out[0];
  }
  ~Tool() {
    // Wait sets pid to -1 once it has collected the child, so a number the system may have given
    // to another process is not killed here.
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (output >= 0) close(output);
  }
  // The next line of output, or "" at the end or after the deadline.
  std::string Line(std::chrono::milliseconds deadline = 5000ms) {
    // The deadline is fixed once for the whole line; output arriving in small pieces does not
    // extend it.
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      // One read can bring several lines, so the buffer is searched first and the rest is kept for
      // the next call.
      const size_t newline = buffered.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffered.substr(0, newline);
        buffered.erase(0, newline + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd in{output, POLLIN, 0};
      if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) <= 0) return "";
      char bytes[512];
      const ssize_t n = read(output, bytes, sizeof bytes);
      if (n <= 0) return "";
      buffered.append(bytes, static_cast<size_t>(n));
    }
  }
  void Signal(int number) { kill(pid, number); }
  // The exit status, or -1 when it did not end within the deadline.
  int Wait(std::chrono::milliseconds deadline = 5000ms) {
    // waitpid has no timeout, so the child is polled every 10 ms until the deadline.
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        // A death by signal gives 128 plus its number, as in a shell: SIGTERM (15) gives 143,
        // which cannot be mistaken for a clean exit with 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

 private:
  pid_t pid = -1;
  int output = -1;
  std::string buffered;
};

// One group of RMC, GSA and GSV for each second from 12:35:00. The second is put straight into the
// time field, so seconds must not exceed 60.
std::string Log(int seconds) {
  std::string log;
  for (int s = 0; s < seconds; ++s) {
    char time[32];
    std::snprintf(time, sizeof time, "1235%02d.00", s);
    log +=
        Sentence(std::string("GPRMC,") + time + ",A,3540.1234,N,13945.5000,E,10.5,270.0,230304,,");
    log += Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
    log += Sentence("GPGSV,1,1,02,04,45,120,40,05,30,200,35");
  }
  return log;
}

// The report after its "t" value, so a test puts the expected second in front. The 2 satellites in
// view come from the GSV sentence, mode 3 from the GSA.
const std::string kFix =
    ",\"status\":0,\"rmcValid\":true,\"fixMode\":3,\"satsInView\":2,\"snapshot\":true,"
    "\"lat\":128407.404,\"lon\":503130,\"dropped\":0}";

}  // namespace

TEST(ReceiveTool, ReplayPrintsOneLinePerSecond) {
  TempDir dir;
  WriteFileText(dir.File("log.nmea"), Log(5));
  Tool tool({"receive", "--replay", dir.File("log.nmea") + "@0", "--seconds", "2"}, dir.path());
  EXPECT_EQ(tool.Line(), "{\"t\":1" + kFix);
  EXPECT_EQ(tool.Line(), "{\"t\":2" + kFix);
  EXPECT_EQ(tool.Line(), "");
  EXPECT_EQ(tool.Wait(), 0);
}

TEST(ReceiveTool, DeviceGetsStartAndInitialisationCommands) {
  TempDir dir;
  PtyReceiver receiver;
  Tool tool({"receive", "--device", receiver.SlavePath(), "--seconds", "2", "--init"}, dir.path());
  // The two PSRF104 commands differ only in their last digit, and so do their checksums: '1' xor
  // '4' is 5, and 10 xor 5 is 15 in hexadecimal.
  const std::string sent =
      "$PSRF104,0,0,0,0,1,1,12,1*10\r\n$PSRF106,1*3d\r\n"
      "$PSRF104,0,0,0,0,1,1,12,4*15\r\n$PSRF106,1*3d\r\n";
  EXPECT_EQ(receiver.Receive(sent.size(), 3000ms), sent);
  // The fix is sent only after the commands have arrived, so they cannot depend on the receiver
  // speaking first.
  ASSERT_TRUE(receiver.Send(Log(1)));
  // Whether the first report already has the fix depends on timing, so only the last one is
  // compared.
  std::string last, line;
  while (!(line = tool.Line()).empty()) last = line;
  EXPECT_EQ(last, "{\"t\":2" + kFix);
  EXPECT_EQ(tool.Wait(), 0);
}

TEST(ReceiveTool, NoReceiverIsStatusMinusOne) {
  TempDir dir;
  // A device that cannot be opened is not a failure of the command: it still reports each second
  // and ends with 0, and only the status field shows it.
  Tool tool({"receive", "--device", dir.File("nothing"), "--seconds", "1"}, dir.path());
  EXPECT_EQ(tool.Line(),
            "{\"t\":1,\"status\":-1,\"rmcValid\":false,\"fixMode\":0,\"satsInView\":0,"
            "\"snapshot\":false,\"lat\":null,\"lon\":null,\"dropped\":0}");
  EXPECT_EQ(tool.Wait(), 0);
}

TEST(ReceiveTool, EndsCleanlyOnSignals) {
  for (int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number);
    TempDir dir;
    WriteFileText(dir.File("log.nmea"), Log(3));
    // With --loop and no --seconds the replay has no end of its own, so only the signal can stop
    // it.
    Tool tool({"receive", "--replay", dir.File("log.nmea"), "--loop"}, dir.path());
    // Waiting for a line shows that the tool is up and running; a signal sent earlier could kill
    // the child before it can handle it.
    EXPECT_NE(tool.Line(), "");
    tool.Signal(number);
    EXPECT_EQ(tool.Wait(), 0);
  }
}

TEST(ReceiveTool, RefusesWrongUsage) {
  TempDir dir;
  // a.nmea does not exist, yet 2 is expected and not the 1 of the missing file below, so the
  // arguments must be checked before a file is opened.
  const std::vector<std::vector<std::string>> wrong = {
      {"receive", "--port", "x"},
      {"receive", "--seconds", "0"},
      {"receive", "--seconds", "-3"},
      {"receive", "--replay", "a.nmea@fast"},
      {"receive", "--replay", "a.nmea", "--gpsd"},
      {"receive", "--loop"},
      {"receive", "--gpsd", "host:99999"},
      {"receive", "--frobnicate"},
  };
  for (const auto& args : wrong) {
    SCOPED_TRACE(args.back());
    Tool tool(args, dir.path());
    EXPECT_EQ(tool.Wait(), 2);
  }
  Tool missing({"receive", "--replay", dir.File("none.nmea")}, dir.path());
  EXPECT_EQ(missing.Wait(), 1);
}

// Whatever the receiver sent, every line is JSON: no nan or inf where a number stands.
TEST(ReceiveTool, NumbersNoReceiverGivesPrintAsNull) {
  TempDir dir;
  // C's strtod accepts the words nan and inf as numbers, so these fields can pass a plain parse.
  // The GSA sentences are sound, which is why mode 3 is still expected beside an RMC that is not
  // valid.
  std::string log;
  for (int s = 0; s < 5; ++s) {
    log += Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
    log += Sentence("GPRMC,12351" + std::to_string(s) + ".00,A,nan,N,inf,E,1e30,nan,230304,,");
  }
  WriteFileText(dir.File("log.nmea"), log);
  Tool tool({"receive", "--replay", dir.File("log.nmea") + "@0", "--seconds", "1"}, dir.path());
  const std::string line = tool.Line();
  EXPECT_EQ(line,
            "{\"t\":1,\"status\":-1,\"rmcValid\":false,\"fixMode\":3,\"satsInView\":0,"
            "\"snapshot\":false,\"lat\":null,\"lon\":null,\"dropped\":0}");
  EXPECT_EQ(line.find("nan"), std::string::npos) << line;
  EXPECT_EQ(line.find("inf"), std::string::npos) << line;
  EXPECT_EQ(tool.Wait(), 0);
}
