// pkurevo-tool receive: runs the receiver worker on a port, a device, a recorded log or gpsd
// and prints what it decodes once a second, as one JSON object per line.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gps/GpsdSource.h"
#include "gps/ReceiverWorker.h"
#include "gps/ReplaySource.h"
#include "gps/SerialChannel.h"
#include "platform/QtSettingsStore.h"
#include "settings/Settings.h"
#include "tool/ToolCommand.h"

namespace {

// Runs a ReceiverWorker on one byte source and prints its state as JSON lines until a time limit
// or a signal ends it. ParseOptions turns the arguments into Options, from which RunReceive builds
// a channel factory, with PortOverride standing between the worker and the stored settings. The
// worker decodes on its own thread while the loop in RunReceive polls: it retries initialisation,
// prints through StatusLine and watches this flag, which the signal handler sets. After the loop
// the worker is stopped before the command returns.
volatile sig_atomic_t interrupted = 0;

// Does nothing but set the flag, since very little else is allowed in a signal handler. The loop
// notices it after its current sleep of 20 ms.
void OnSignal(int) { interrupted = 1; }

// The user's settings, with COMM/PORT replaced when --port names another port.
class PortOverride final : public SettingsStore {
 public:
  PortOverride(const SettingsStore& base, std::optional<int32_t> port) : base(base), port(port) {}
  int32_t ReadSettingInt(const std::string& section, const std::string& entry,
                         int32_t def) const override {
    // Section and entry must both match; other integer settings, and this one without --port, come
    // from the base store.
    if (port && section == setting::kCommPort.section && entry == setting::kCommPort.entry) {
      return *port;
    }
    return base.ReadSettingInt(section, entry, def);
  }
  std::u16string ReadSettingText(const std::string& section, const std::string& entry,
                                 const std::u16string& def) const override {
    return base.ReadSettingText(section, entry, def);
  }
  // Writes are refused, so a worker given this store cannot change the user's settings through it.
  bool WriteSettingInt(const std::string&, const std::string&, int32_t) override { return false; }
  bool WriteSettingText(const std::string&, const std::string&, const std::u16string&) override {
    return false;
  }

 private:
  // Not owned: the store must outlive this object. RunReceive declares userSettings first, so it
  // is destroyed later.
  const SettingsStore& base;
  std::optional<int32_t> port;
};

// After ParseOptions at most one of port, device, replay and gpsd is given. With none, or with a
// port alone, RunReceive leaves the channel factory empty and the worker has only the settings to
// go by.
struct Options {
  std::optional<int32_t> port;
  std::string device;
  std::optional<ReplaySource::Request> replay;
  bool loop = false;
  std::optional<GpsdSource::Address> gpsd;
  double seconds = 0;  // 0: until interrupted
  bool init = false;
};

// The whole text must be a number: "10s" stops at the s and fails. The value may already hold 10
// by then, so callers must drop it on failure.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  return !text.empty() && error == std::errc() && end == last;
}

// Nothing on wrong usage (the caller prints the usage line).
std::optional<Options> ParseOptions(const std::vector<std::string>& args) {
  Options options;
  // Counts source options as they appear, so giving --port twice is refused just like --port with
  // --device.
  int sources = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--port" && hasValue) {
      int32_t n = 0;
      if (!ParseNumber(args[++i], n)) return {};
      options.port = n;
      ++sources;
    } else if (arg == "--device" && hasValue) {
      options.device = args[++i];
      if (options.device.empty()) return {};
      ++sources;
    } else if (arg == "--replay" && hasValue) {
      options.replay = ReplaySource::ParseRequest(args[++i]);
      if (!options.replay) return {};
      ++sources;
    } else if (arg == "--gpsd") {
      // The address is optional: in "--gpsd --seconds 5" the next argument starts with "--", so it
      // is left for the following pass.
      const bool addressGiven = hasValue && args[i + 1].rfind("--", 0) != 0;
      options.gpsd = GpsdSource::ParseAddress(addressGiven ? args[++i] : std::string());
      if (!options.gpsd) return {};
      ++sources;
    } else if (arg == "--seconds" && hasValue) {
      // The negated comparison refuses NaN along with zero and negative numbers; 0 is reserved for
      // running until interrupted.
      if (!ParseNumber(args[++i], options.seconds) || !(options.seconds > 0)) return {};
    } else if (arg == "--init") {
      options.init = true;
    } else if (arg == "--loop") {
      options.loop = true;
    } else {
      return {};
    }
  }
  if (sources > 1 || (options.loop && !options.replay)) return {};
  return options;
}

// JSON has no infinities or NaN: those print as null, as nmea-snapshots prints them.
void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest round-trip text of a double has at most 24 characters, as in
  // -1.7976931348623157e+308, so 32 are enough.
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  out.append(text, error == std::errc() ? end : text);
}

// Without a snapshot lat and lon are null, so a reader cannot mistake an unset position for 0,0.
// The other fields are loaded one by one while the worker may be decoding, so they need not all
// stem from the same sentence.
std::string StatusLine(long t, ReceiverWorker& worker) {
  ReceiverState& state = worker.state;
  FixSnapshot fix{};
  const bool snapshot = state.TakeSnapshot(fix);
  std::string line = "{\"t\":" + std::to_string(t);
  line += ",\"status\":" + std::to_string(state.status.load());
  line += std::string(",\"rmcValid\":") + (state.rmcValid.load() ? "true" : "false");
  line += ",\"fixMode\":" + std::to_string(state.fixMode.load());
  line += ",\"satsInView\":" + std::to_string(state.satsInView.load());
  line += std::string(",\"snapshot\":") + (snapshot ? "true" : "false");
  line += ",\"lat\":";
  if (snapshot)
    AppendNumber(line, fix.latitude);
  else
    line += "null";
  line += ",\"lon\":";
  if (snapshot)
    AppendNumber(line, fix.longitude);
  else
    line += "null";
  line += ",\"dropped\":" + std::to_string(state.droppedSentences.load());
  line += "}";
  return line;
}

int RunReceive(const std::vector<std::string>& args);

const ToolCommandRegistration kReceive({
    {"receive"},
    "[--port N | --device PATH | --replay FILE[@SPEED] [--loop] | --gpsd [HOST[:PORT]]] "
    "[--seconds S] [--init]",
    "runs the receiver and prints its state once a second as JSON lines (SPEED 0: as fast as "
    "decoded); stops after S seconds or at SIGINT/SIGTERM",
    RunReceive,
});

int RunReceive(const std::vector<std::string>& args) {
  const std::optional<Options> options = ParseOptions(args);
  if (!options) {
    // The command is built inline in kReceive and has no name to pass to UsageError, so it is
    // looked up in the registry by its function pointer.
    for (const auto& command : ToolCommands()) {
      if (command.run == RunReceive) return UsageError(command);
    }
    return 2;
  }
  if (options->replay) {
    // Opened only to report an unreadable path before the worker starts. O_NONBLOCK keeps the open
    // from waiting for a writer if the path is a FIFO.
    const int file = open(options->replay->path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
      std::fprintf(stderr, "pkurevo-tool: cannot open %s\n", options->replay->path.c_str());
      return 1;
    }
    close(file);
  }

  QtSettingsStore userSettings;
  PortOverride settings(userSettings, options->port);
  ReceiverWorker::ChannelFactory factory;
  if (!options->device.empty()) {
    // Holds settings by reference but the path by value; settings is declared before the worker
    // and therefore outlives it.
    factory = [&settings, device = options->device] {
      auto channel = std::make_unique<SerialChannel>(&settings);
      channel->SetDevicePath(device);
      return channel;
    };
  } else if (options->replay) {
    factory = [request = *options->replay, loop = options->loop] {
      return std::make_unique<ReplaySource>(request.path, request.speed, loop);
    };
  } else if (options->gpsd) {
    factory = [address = *options->gpsd] {
      return std::make_unique<GpsdSource>(address.host, address.port);
    };
  }

  // Installed before the worker starts, so an early Ctrl+C ends the loop and still reaches Stop
  // instead of killing the process.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  ReceiverWorker worker(settings, factory);
  if (!worker.Start()) {
    std::fprintf(stderr, "pkurevo-tool: cannot start the receiver thread\n");
    return 1;
  }
  worker.Wake();
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // With no limit given this equals start, which is why the loop tests seconds > 0 before
  // comparing.
  const auto end = start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(options->seconds));
  bool initPending = options->init;
  long printed = 0;
  while (!interrupted) {
    const auto now = Clock::now();
    if (options->seconds > 0 && now >= end) break;
    // Tried again on each pass until it reports success, then not repeated.
    if (initPending && worker.InitialiseReceiver()) initPending = false;
    const long second =
        static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(now - start).count());
    if (second > printed) {
      printed = second;
      std::printf("%s\n", StatusLine(second, worker).c_str());
      std::fflush(stdout);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The loop breaks at the limit before printing that second: with 3 seconds it prints 1 and 2,
  // and 3 is added here. With 2.5 the last whole second is 2, already printed, so nothing follows.
  if (options->seconds > 0 && !interrupted) {
    const long last = static_cast<long>(options->seconds);
    if (last > printed) std::printf("%s\n", StatusLine(last, worker).c_str());
  }
  worker.Stop();
  std::fflush(stdout);
  return 0;
}

}  // namespace
