#include "platform/LinuxPowerControl.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

namespace {

// An inhibitor lasts this long and is renewed after half of it, so one is always held while
// the view keeps asking, and a forgotten one ends by itself.
constexpr auto kInhibitorLife = std::chrono::seconds(60);
// Must stay below the life. A call 29 s after the start does nothing, so the next has to come
// before 60 s or the inhibitor runs out: callers should ask at least every 30 s.
constexpr auto kInhibitorRenewal = std::chrono::seconds(30);
constexpr auto kCommandLimit = std::chrono::seconds(20);

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r')) {
    line.pop_back();
  }
  return line;
}

bool IsExecutable(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A program by path, or by name on $PATH.
bool CanRun(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return IsExecutable(program);
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // With "/usr/bin:/bin" (13 characters) the pieces run from 0 to 8 and from 9 to 13, then start
  // is 14 and the loop ends. The last piece has no colon after it, hence the min with the size.
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && IsExecutable(folder + "/" + program)) return true;
    start = end + 1;
  }
  return false;
}

std::string OwnProgram() {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

// "2026-05-12 10:20:30" in local time, the form systemd takes for a calendar time.
std::string CalendarText(CalendarTime localTime) {
  const std::tm local = LocalBrokenDown(localTime);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

LinuxPowerControl::Options DefaultOptions() { return LinuxPowerControl::Options{}; }

}  // namespace

LinuxPowerControl::LinuxPowerControl() : LinuxPowerControl(DefaultOptions()) {}

LinuxPowerControl::LinuxPowerControl(Options options) : options_(std::move(options)) {
  program_ = options_.program.empty() ? OwnProgram() : options_.program;
  canInhibit_ = CanRun(options_.inhibit);
  std::string userSystemd = options_.userSystemd;
  if (userSystemd.empty()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) userSystemd = std::string(runtime) + "/systemd";
  }
  canSchedule_ = !program_.empty() && CanRun(options_.run) && CanRun(options_.control) &&
                 !userSystemd.empty() && IsFolder(userSystemd);
  if (canSchedule_) thread_ = std::thread([this] { RunRequests(); });
}

LinuxPowerControl::~LinuxPowerControl() {
  if (inhibitor_) inhibitor_->Terminate();
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Set under the lock, or the worker could test it, miss the notification and sleep on while
      // join waits. A request still pending is carried out before the worker leaves.
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
}

std::optional<uint8_t> LinuxPowerControl::BatteryFlag() {
  DIR* dir = ::opendir(options_.powerSupplies.c_str());
  if (!dir) return std::nullopt;
  bool battery = false, critical = false, low = false, known = false, charging = false;
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    const std::string supply = options_.powerSupplies + "/" + name + "/";
    if (FirstLine(supply + "type") != "Battery") continue;  // mains, USB
    if (FirstLine(supply + "scope") == "Device") continue;  // a mouse's or a pen's cell
    battery = true;
    const std::string level = FirstLine(supply + "capacity_level");
    // With several batteries the worst level wins: one Full and one Low give kBatteryLow. One
    // charging battery is enough for the charging flag.
    critical = critical || level == "Critical";
    low = low || level == "Low";
    known = known || level == "Normal" || level == "High" || level == "Full";
    charging = charging || FirstLine(supply + "status") == "Charging";
  }
  ::closedir(dir);
  if (!battery) return kNoBattery;
  uint8_t flag = 0;
  if (critical) {
    flag = kBatteryCritical;
  } else if (low) {
    flag = kBatteryLow;
  } else if (known) {
    flag = kBatteryHigh;
  } else {
    return kBatteryUnknown;
  }
  if (charging) flag |= kBatteryCharging;
  return flag;
}

void LinuxPowerControl::KeepAwake() {
  if (!canInhibit_) return;
  const auto now = std::chrono::steady_clock::now();
  if (inhibitor_) {
    if (inhibitor_->IsRunning()) {  // reaps it when it has ended
      if (now - inhibitorStarted_ < kInhibitorRenewal) return;
    } else if (inhibitor_->exitStatus() != 0) {
      // It could not take the inhibitor (no session bus, no logind): every later try would
      // fail the same way and print the same complaint, so it is not tried again.
      inhibitor_.reset();
      canInhibit_ = false;
      return;
    }
  }
  const std::string life =
      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kInhibitorLife).count());
  // The new inhibitor is held before the old one goes, so the machine is never left free.
  std::optional<ChildProcess> next =
      ChildProcess::Spawn({options_.inhibit, "--what=idle:sleep", "--who=pKurevo",
                           "--why=GPS receiver running", "--mode=block", "sleep", life});
  if (!next) return;
  if (inhibitor_) inhibitor_->Terminate();
  inhibitor_ = std::move(next);
  inhibitorStarted_ = now;
}

void LinuxPowerControl::ScheduleStart(CalendarTime localTime) {
  if (!canSchedule_) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Replaces a request the worker has not taken yet: of a start and a cancel in quick
    // succession, perhaps just the later is carried out.
    pending_ = Request{true, localTime};
  }
  changed_.notify_all();
}

void LinuxPowerControl::CancelStart() {
  if (!canSchedule_) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    pending_ = Request{false, 0};
  }
  changed_.notify_all();
}

void LinuxPowerControl::WaitForRequests() {
  std::unique_lock<std::mutex> guard(lock_);
  // pending_ alone would not do, as it is already empty while the commands run; busy_ covers that
  // time.
  changed_.wait(guard, [this] { return !pending_ && !busy_; });
}

void LinuxPowerControl::RunRequests() {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return pending_ || stopping_; });
    if (!pending_) return;  // stopping with nothing left to do
    const Request request = *pending_;
    pending_.reset();
    // Set in the same locked stretch that empties pending_, so WaitForRequests cannot see both
    // clear in between. The lock is then let go so that callers need not wait for the commands.
    busy_ = true;
    guard.unlock();
    Carry(request);
    guard.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

void LinuxPowerControl::Carry(const Request& request) {
  // Only this thread touches the flags and the count.
  if (!request.schedule && !mayBeScheduled_) {  // nothing to cancel: spare the call
    startFailed_ = false;
    return;
  }
  // The old fixed name and every numbered one; stopping a timer leaves the service it started
  // (perhaps this very program) running.
  RunToEnd({options_.control, "--user", "stop", std::string(kRestartUnit) + "*.timer"});
  mayBeScheduled_ = false;
  if (!request.schedule) {
    startFailed_ = false;
    return;
  }
  // The process number and the wall-clock time keep the name apart from the timer that
  // started this program, whose service is still loaded while it runs.
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const std::string unit = std::string(kRestartUnit) + "-" + std::to_string(::getpid()) + "-" +
                           std::to_string(now) + "-" + std::to_string(++timersMade_);
  const int status = RunToEnd({options_.run, "--user", "--collect", "--unit=" + unit,
                               "--on-calendar=" + CalendarText(request.localTime),
                               "--timer-property=AccuracySec=1s", "--", program_});
  mayBeScheduled_ = true;  // even a refused run may have left a unit behind
  startFailed_ = status != 0;
}

// Gives the command's status, or -1 when it cannot be started or is still unfinished after
// kCommandLimit and gets terminated. The limit keeps a hanging command from holding up the worker,
// and with it the destructor's join.
int LinuxPowerControl::RunToEnd(const std::vector<std::string>& argv) {
  std::optional<ChildProcess> child = ChildProcess::Spawn(argv);
  if (!child) return -1;
  if (std::optional<int> status = child->Wait(kCommandLimit)) return *status;
  child->Terminate();
  return -1;
}
