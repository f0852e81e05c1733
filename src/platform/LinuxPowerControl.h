#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "alarms/ChildProcess.h"
#include "base/PowerControl.h"

// The machine's power on Linux:
//  - the battery from the kernel's power supplies (capacity_level "Critical" is the
//    device's critical flag, a charging battery adds the charging flag); without any battery
//    the status reads as "no battery", without the power supply folder it cannot be read;
//  - keeping the machine on: a logind inhibitor of idle and sleep, held by a systemd-inhibit
//    child that lasts a minute and is renewed while the view keeps asking; one that fails
//    (no session bus) is reaped at the next request and not tried again;
//  - the restart: a per-user systemd timer that starts this program at the given local time.
//    Each timer has a unit name of its own ("pkurevo-restart-" and a number): a program the
//    timer started runs as the timer's service, so a name used again would be refused while
//    it runs. Moving or cancelling the start stops every such timer, never a service. A
//    timer systemd-run refuses is reported by StartFailed. A user timer cannot wake a
//    suspended machine: it starts the program once the machine is awake again.
// Each piece is left out quietly where its program or the user's systemd is missing. The
// systemd commands run on a thread of their own, the newest request replacing any still
// waiting, so the view never waits for them.
class LinuxPowerControl final : public PowerControl {
 public:
  // Every restart timer's unit name starts with this.
  static constexpr char kRestartUnit[] = "pkurevo-restart";

  struct Options {
    std::string powerSupplies = "/sys/class/power_supply";
    std::string program;  // what the restart starts; empty: this program (/proc/self/exe)
    std::string inhibit = "systemd-inhibit";
    std::string run = "systemd-run";
    std::string control = "systemctl";
    // The user's systemd runtime folder; empty: $XDG_RUNTIME_DIR/systemd. Without it the
    // restart is left out.
    std::string userSystemd;
  };

  LinuxPowerControl();
  explicit LinuxPowerControl(Options options);
  // Ends the inhibitor; carries out a request still waiting, then ends the thread.
  ~LinuxPowerControl() override;
  LinuxPowerControl(const LinuxPowerControl&) = delete;
  LinuxPowerControl& operator=(const LinuxPowerControl&) = delete;

  std::optional<uint8_t> BatteryFlag() override;
  void KeepAwake() override;
  void ScheduleStart(CalendarTime localTime) override;
  void CancelStart() override;
  bool StartFailed() const override { return startFailed_.load(); }

  bool CanInhibit() const { return canInhibit_; }
  bool CanSchedule() const { return canSchedule_; }
  // Blocks until every request made so far has been carried out (tests, shutdown).
  void WaitForRequests();

 private:
  struct Request {
    bool schedule = false;  // else cancel
    CalendarTime localTime = 0;
  };
  void RunRequests();
  void Carry(const Request& request);
  int RunToEnd(const std::vector<std::string>& argv);

  const Options options_;
  std::string program_;
  bool canInhibit_ = false;
  bool canSchedule_ = false;

  // The inhibitor (user-interface thread only).
  std::optional<ChildProcess> inhibitor_;
  std::chrono::steady_clock::time_point inhibitorStarted_;

  // Scheduling requests for the thread.
  std::mutex lock_;
  std::condition_variable changed_;
  std::optional<Request> pending_;
  bool busy_ = false;
  bool stopping_ = false;
  // A start may be scheduled: by an earlier run of the program, or since the last cancel.
  bool mayBeScheduled_ = true;
  uint64_t timersMade_ = 0;  // for the unit names (the thread only)
  std::atomic<bool> startFailed_{false};
  std::thread thread_;
};
