#include "app/StallLog.h"

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QMetaEnum>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// One log for the process: the event loop's turns are the whole program's.
struct LogState {
  std::FILE* file = nullptr;
  double thresholdMs = 8.0;
  Clock::time_point started;
  Clock::time_point turnStart;
  bool inTurn = false;
  double slowestMs = -1.0;
  std::string slowestWork;
  int depth = 0;
  int turnDepth = 0;  // the delivery depth the turn's loop runs at
  bool windowPainted = false;
  bool mapPainted = false;
  bool closing = false;
  Clock::time_point closeAccepted;
};
LogState state;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int64_t NowNs(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// How long ago the process started, in nanoseconds; 0 when it cannot be told.
int64_t SinceProcessStartNs() {
  if (const char* given = std::getenv("PKUREVO_STALL_T0")) {
    int64_t t0 = 0;
    const std::string_view text(given);
    if (std::from_chars(text.data(), text.data() + text.size(), t0).ec == std::errc()) {
      return NowNs(CLOCK_REALTIME) - t0;
    }
  }
  // Field 22 of /proc/self/stat, after the name in brackets (which may hold spaces).
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::string_view rest = std::string_view(line).substr(close + 2);
  for (int field = 3; field < 22; ++field) {
    const size_t space = rest.find(' ');
    if (space == std::string_view::npos) return 0;
    rest.remove_prefix(space + 1);
  }
  int64_t ticks = 0;
  if (std::from_chars(rest.data(), rest.data() + rest.size(), ticks).ec != std::errc()) return 0;
  const int64_t perSecond = ::sysconf(_SC_CLK_TCK);
  if (perSecond <= 0) return 0;
  return NowNs(CLOCK_BOOTTIME) - ticks * (1000000000 / perSecond);
}

double AtMs(Clock::time_point t) { return Ms(t - state.started); }

void EndTurn() {
  if (!state.inTurn) return;
  state.inTurn = false;
  const Clock::time_point now = Clock::now();
  const double busy = Ms(now - state.turnStart);
  if (busy < state.thresholdMs) return;
  std::fprintf(state.file, "turn %.3f %.3f %s\n", AtMs(state.turnStart), busy,
               state.slowestWork.empty() ? "-" : state.slowestWork.c_str());
}

void StartTurn() {
  if (state.inTurn) return;
  state.inTurn = true;
  state.turnStart = Clock::now();
  state.slowestMs = -1.0;
  state.slowestWork.clear();
  state.turnDepth = state.depth;
}

// Taken before the delivery: the event may delete its receiver.
struct Work {
  int type;
  const char* className;
  QString name;
};

std::string Describe(const Work& work) {
  static const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
  const char* type = types.valueToKey(work.type);
  std::string text = type ? type : std::to_string(work.type);
  text += ':';
  text += work.className;
  if (!work.name.isEmpty()) {
    text += '/';
    text += work.name.toStdString();
  }
  return text;
}

}  // namespace

StallLog::Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool StallLog::Application::notify(QObject* receiver, QEvent* event) {
  if (!state.file) return QApplication::notify(receiver, event);
  // The loop went back to waiting since the last delivery: this one starts a turn.
  StartTurn();
  // Only the outermost delivery of a turn is timed (a nested one is part of it); a dialog's
  // own loop runs its turns deeper down.
  const bool timed = state.depth == state.turnDepth;
  Work work{static_cast<int>(event->type()), "-", {}};
  if (timed && receiver) {
    work.className = receiver->metaObject()->className();
    work.name = receiver->objectName();
  }
  ++state.depth;
  const Clock::time_point start = Clock::now();
  const bool result = QApplication::notify(receiver, event);
  --state.depth;
  if (timed) {
    const double took = Ms(Clock::now() - start);
    if (took > state.slowestMs) {
      state.slowestMs = took;
      state.slowestWork = Describe(work);
    }
  }
  return result;
}

void StallLog::Install() {
  const char* path = std::getenv("PKUREVO_STALL_LOG");
  if (!path || !*path || state.file) return;
  state.file = std::fopen(path, "w");
  if (!state.file) {
    std::fprintf(stderr, "pkurevo: cannot write the stall log %s\n", path);
    return;
  }
  if (const char* threshold = std::getenv("PKUREVO_STALL_MS")) {
    state.thresholdMs = std::strtod(threshold, nullptr);
  }
  state.started = Clock::now() - std::chrono::nanoseconds(SinceProcessStartNs());
  // After main's own objects (the application, the window, the workers) are gone.
  std::atexit(Ended);
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  // A turn runs from the first work after a wait (the dispatcher's waking, where it tells it,
  // else the first event delivered) to the next wait. The glib loop tells its waking only
  // when it has posted events to send, and timers and window events run after it.
  QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [] { StartTurn(); });
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { EndTurn(); });
  StartTurn();
}

void StallLog::WindowPainted() {
  if (!state.file || state.windowPainted) return;
  state.windowPainted = true;
  std::fprintf(state.file, "window-painted %.3f\n", AtMs(Clock::now()));
}

void StallLog::MapPainted() {
  if (!state.file || state.mapPainted) return;
  state.mapPainted = true;
  std::fprintf(state.file, "map-painted %.3f\n", AtMs(Clock::now()));
  std::fflush(state.file);
}

void StallLog::CloseAccepted() {
  if (!state.file || state.closing) return;
  state.closing = true;
  state.closeAccepted = Clock::now();
  std::fprintf(state.file, "close-accepted %.3f\n", AtMs(state.closeAccepted));
}

void StallLog::Ended() {
  if (!state.file) return;
  EndTurn();
  if (state.closing) {
    std::fprintf(state.file, "close %.3f\n", Ms(Clock::now() - state.closeAccepted));
  }
  std::fclose(state.file);
  state.file = nullptr;
}
