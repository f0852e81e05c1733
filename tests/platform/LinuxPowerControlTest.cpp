// The Linux power control against a power supply folder made by the test and stand-ins for
// systemd-inhibit, systemd-run and systemctl that note how they were called.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/LinuxPowerControl.h"
#include "support/TempDir.h"

namespace {

// Each test gets its own temporary folder and options that point the control at it, so no real
// power supply or systemd is touched. A test changes the options first, then builds its
// LinuxPowerControl from them, makes requests and reads what the scripts noted in calls.log.
class LinuxPower : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir(temp.File("supplies").c_str(), 0755);
    ::mkdir(temp.File("systemd").c_str(), 0755);
    options.powerSupplies = temp.File("supplies");
    options.program = "/opt/pkurevo/bin/pkurevo";
    options.userSystemd = temp.File("systemd");
    // exec puts sleep in the shell's place under the same pid, so inhibitor.pid names the process
    // that stays alive, not a shell that has already gone.
    options.inhibit = FakeProgram("systemd-inhibit",
                                  "echo $$ > '" + temp.File("inhibitor.pid") + "'; exec sleep 60");
    options.run = FakeProgram("systemd-run", "");
    options.control = FakeProgram("systemctl", "");
  }

  // A stand-in that appends its name and arguments, one per line, to calls.log.
  std::string FakeProgram(const std::string& name, const std::string& then) {
    const std::string path = temp.File(name);
    WriteFileText(path, "#!/bin/sh\n{ echo '" + name +
                            "'; for a in \"$@\"; do echo \"$a\"; done; "
                            "echo; } >> '" +
                            temp.File("calls.log") + "'\n" + then + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  // An empty level or scope leaves that file out, as for the mains supply, which has no
  // capacity_level. A repeated name writes into the folder already there, but a file left out this
  // time is not removed.
  void Supply(const std::string& name, const std::string& type, const std::string& level,
              const std::string& status = "Discharging", const std::string& scope = "") {
    const std::string folder = temp.File("supplies/" + name);
    ::mkdir(folder.c_str(), 0755);
    WriteFileText(folder + "/type", type + "\n");
    if (!level.empty()) WriteFileText(folder + "/capacity_level", level + "\n");
    WriteFileText(folder + "/status", status + "\n");
    if (!scope.empty()) WriteFileText(folder + "/scope", scope + "\n");
  }
  std::string Calls() { return ReadFileText(temp.File("calls.log")); }

  TempDir temp;
  LinuxPowerControl::Options options;
};

// The processes whose parent is this one and that have ended but were not reaped.
std::vector<pid_t> ZombieChildren() {
  std::vector<pid_t> zombies;
  DIR* proc = ::opendir("/proc");
  // If /proc can't be opened the condition is null at once, and the list stays empty.
  while (const dirent* item = proc ? ::readdir(proc) : nullptr) {
    // atol gives 0 for names that are not numbers, such as "self" or "..", so the next line skips
    // them.
    const pid_t pid = static_cast<pid_t>(std::atol(item->d_name));
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::string(item->d_name) + "/stat");
    std::string line;
    // A process may end between the listing and this read, so an unreadable entry is skipped. The
    // command name stands in brackets and may itself hold spaces or brackets, so the fields are
    // counted from the last ')': first the state, then the parent's pid.
    if (!std::getline(in, line) || line.rfind(')') == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + line.rfind(')') + 1, " %c %ld", &state, &parent) == 2 &&
        state == 'Z' && parent == ::getpid()) {
      zombies.push_back(pid);
    }
  }
  if (proc) ::closedir(proc);
  return zombies;
}

TEST_F(LinuxPower, BatteryFlagFromThePowerSupplies) {
  {
    // The supplies folder exists but is empty here, which means no battery. A folder that is
    // missing gives nullopt instead, as the end of this test checks.
    LinuxPowerControl power(options);
    EXPECT_EQ(power.BatteryFlag(), PowerControl::kNoBattery);  // a desktop
  }
  struct Case {
    const char* name;
    const char* level;
    const char* status;
    uint8_t flag;
  };
  const Case cases[] = {
      {"normal", "Normal", "Discharging", PowerControl::kBatteryHigh},
      {"full while charging", "Full", "Charging", 9},
      {"low", "Low", "Discharging", PowerControl::kBatteryLow},
      {"critical", "Critical", "Discharging", PowerControl::kBatteryCritical},
      {"critical and charging", "Critical", "Charging", 12},
      {"unknown", "Unknown", "Discharging", PowerControl::kBatteryUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Supply("AC", "Mains", "");
    Supply("BAT0", "Battery", c.level, c.status);
    // Its scope is "Device" and its level Critical in every case, so the "normal" case would fail
    // if this battery were counted as the computer's own.
    Supply("hidpp_battery_0", "Battery", "Critical", "Discharging", "Device");  // a mouse
    LinuxPowerControl power(options);
    EXPECT_EQ(power.BatteryFlag(), c.flag);
  }
  options.powerSupplies = temp.File("no-such-folder");
  LinuxPowerControl power(options);
  EXPECT_EQ(power.BatteryFlag(), std::nullopt);
}

// The unit names systemd-run was given, in order, each replaced in the text by "--unit=*".
std::vector<std::string> TakeUnits(std::string& calls) {
  std::vector<std::string> units;
  for (size_t at = calls.find("--unit="); at != std::string::npos; at = calls.find("--unit=", at)) {
    const size_t end = calls.find('\n', at);
    units.push_back(calls.substr(at + 7, end - at - 7));
    calls.replace(at, end - at, "--unit=*");
    // The replacement still begins with "--unit=", so without this step the next search would find
    // the same place for ever.
    ++at;
  }
  return units;
}

TEST_F(LinuxPower, RestartIsOneUserTimerMovedAndStopped) {
  // The calendar text is expected in local time: 1715476200 is 01:10:00 UTC, nine hours behind the
  // 10:10:00 checked below. The zone stays set for the rest of the test process.
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  LinuxPowerControl power(options);
  ASSERT_TRUE(power.CanSchedule());
  power.CancelStart();  // a start left by the run before is cancelled
  power.WaitForRequests();
  power.ScheduleStart(1715476200);  // 2024-05-12 10:10:00 in Tokyo
  power.WaitForRequests();
  power.CancelStart();
  power.WaitForRequests();
  power.CancelStart();  // nothing scheduled since: no call
  power.WaitForRequests();
  std::string calls = Calls();
  const std::vector<std::string> units = TakeUnits(calls);
  ASSERT_EQ(units.size(), 1u);
  // rfind with position 0 matches only at the start, so this is a prefix test. The prefix also has
  // to fit the pattern pkurevo-restart*.timer, by which a timer of any name is stopped.
  EXPECT_EQ(units[0].rfind("pkurevo-restart-", 0), 0u) << units[0];
  // Scheduling makes two calls, a stop of any earlier timer and then the new one. With one stop
  // from each of the first two cancels that makes four entries, and the last cancel adds none.
  EXPECT_EQ(calls,
            "systemctl\n--user\nstop\npkurevo-restart*.timer\n\n"
            "systemctl\n--user\nstop\npkurevo-restart*.timer\n\n"
            "systemd-run\n--user\n--collect\n--unit=*\n"
            "--on-calendar=2024-05-12 10:10:00\n--timer-property=AccuracySec=1s\n--\n"
            "/opt/pkurevo/bin/pkurevo\n\n"
            "systemctl\n--user\nstop\npkurevo-restart*.timer\n\n");
  EXPECT_FALSE(power.StartFailed());
}

// A program the timer started runs as the timer's service, and systemd refuses a unit name
// that is still loaded: every timer has a name of its own, so the start is moved at every
// tick, and a timer systemd-run refuses is reported.
TEST_F(LinuxPower, EveryRestartTimerHasANameOfItsOwnAndARefusalIsReported) {
  const std::string seen = temp.File("units.seen");
  const std::string refuse = temp.File("refuse");
  // The unit is the third argument, after --user and --collect. The script fails while the refuse
  // file exists or when the name was used before; otherwise it notes the name and succeeds.
  options.run =
      FakeProgram("systemd-run", "unit=${3#--unit=}; [ -e '" + refuse +
                                     "' ] && exit 1; grep -qx \"$unit\" '" + seen +
                                     "' 2>/dev/null && { echo \"Unit $unit.service "
                                     "already exists.\" >&2; exit 1; }; echo \"$unit\" >> '" +
                                     seen + "'; exit 0");
  LinuxPowerControl power(options);
  for (int tick = 0; tick < 3; ++tick) {
    SCOPED_TRACE(tick);
    power.ScheduleStart(1715476200 + tick * 10);
    power.WaitForRequests();
    EXPECT_FALSE(power.StartFailed());
  }
  std::string calls = Calls();
  const std::vector<std::string> units = TakeUnits(calls);
  ASSERT_EQ(units.size(), 3u);
  // A name used twice would have been refused and left out, so three lines in this order show that
  // each tick's timer was accepted.
  EXPECT_EQ(ReadFileText(seen), units[0] + "\n" + units[1] + "\n" + units[2] + "\n");

  WriteFileText(refuse, "");
  power.ScheduleStart(1715476300);
  power.WaitForRequests();
  EXPECT_TRUE(power.StartFailed());
  power.CancelStart();  // no start wanted: nothing to report
  power.WaitForRequests();
  EXPECT_FALSE(power.StartFailed());
  power.ScheduleStart(1715476310);
  power.WaitForRequests();
  EXPECT_TRUE(power.StartFailed());
  ::unlink(refuse.c_str());
  // This time a successful start alone clears the failure, with no cancel in between.
  power.ScheduleStart(1715476320);
  power.WaitForRequests();
  EXPECT_FALSE(power.StartFailed());

  options.run = temp.File("systemd-run-gone");  // found at first, then removed
  WriteFileText(options.run, "#!/bin/sh\n");
  ::chmod(options.run.c_str(), 0755);
  // Built while the program still exists, so the failure comes from starting it and not from an
  // exit status.
  LinuxPowerControl gone(options);
  ::unlink(options.run.c_str());
  gone.ScheduleStart(1715476200);
  gone.WaitForRequests();
  EXPECT_TRUE(gone.StartFailed());
}

TEST_F(LinuxPower, WithoutTheUsersSystemdNothingIsScheduled) {
  options.userSystemd = temp.File("no-systemd-here");
  LinuxPowerControl power(options);
  EXPECT_FALSE(power.CanSchedule());
  power.ScheduleStart(1715476200);
  // A control that can schedule calls systemctl on its first cancel even with nothing scheduled;
  // this one must not.
  power.CancelStart();
  options.userSystemd = temp.File("systemd");
  options.run = temp.File("no-systemd-run");
  LinuxPowerControl without(options);
  EXPECT_FALSE(without.CanSchedule());
  without.ScheduleStart(1715476200);
  EXPECT_EQ(Calls(), "");
}

TEST_F(LinuxPower, InhibitorIsHeldOnceAndEndsWithTheControl) {
  pid_t held = 0;
  {
    LinuxPowerControl power(options);
    ASSERT_TRUE(power.CanInhibit());
    power.KeepAwake();
    power.KeepAwake();  // still held: no second inhibitor
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The script logs its call before it writes the pid, so once the pid can be read the log entry
    // is complete too.
    while (ReadFileText(temp.File("inhibitor.pid")).empty() &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Calls(),
              "systemd-inhibit\n--what=idle:sleep\n--who=pKurevo\n--why=GPS receiver running\n"
              "--mode=block\nsleep\n60\n\n");
    held = static_cast<pid_t>(std::stol(ReadFileText(temp.File("inhibitor.pid"))));
    // Signal 0 sends nothing and only asks whether the process exists.
    EXPECT_EQ(::kill(held, 0), 0);
  }
  // kill still succeeds on a process that has ended but was not reaped, so this failure shows
  // both.
  EXPECT_EQ(::kill(held, 0), -1);  // ended and reaped with the control

  options.inhibit = temp.File("no-systemd-inhibit");
  LinuxPowerControl without(options);
  EXPECT_FALSE(without.CanInhibit());
  without.KeepAwake();
}

// Without a session bus systemd-inhibit ends at once with an error: it is tried once, reaped,
// and not started again at every tick.
TEST_F(LinuxPower, AnInhibitorThatFailsIsTriedOnceAndReaped) {
  options.inhibit =
      FakeProgram("systemd-inhibit", "echo $$ > '" + temp.File("inhibitor.pid") +
                                         "'; echo 'Failed to connect to bus' >&2; exit 1");
  LinuxPowerControl power(options);
  power.KeepAwake();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waiting for the zombie as well makes sure the inhibitor has ended before the ticks below, so
  // they meet a finished child and not one still running.
  while ((ReadFileText(temp.File("inhibitor.pid")).empty() || ZombieChildren().empty()) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(ReadFileText(temp.File("inhibitor.pid")).empty());
  const auto failed = static_cast<pid_t>(std::stol(ReadFileText(temp.File("inhibitor.pid"))));
  for (int tick = 0; tick < 4; ++tick) {
    power.KeepAwake();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(Calls(),
            "systemd-inhibit\n--what=idle:sleep\n--who=pKurevo\n--why=GPS receiver running\n"
            "--mode=block\nsleep\n60\n\n");
  // The program is still there, but its failure has turned the answer to false.
  EXPECT_FALSE(power.CanInhibit());
  EXPECT_EQ(ZombieChildren(), std::vector<pid_t>{});
  errno = 0;
  // waitpid would return the pid if the child were still a zombie and 0 if it were running; -1
  // with ECHILD means there is no such child left to wait for.
  EXPECT_EQ(::waitpid(failed, nullptr, WNOHANG), -1);  // reaped already
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
