/*
 * Asks the sound server two things over a short-lived connection: whether it answers at all, and
 * whether its default sink is muted. A Connection connects in its constructor and is usable only
 * when ready() holds; its loop advances only inside RunUntil, so the callbacks run on the calling
 * thread. OutputMuted first gets the default sink's name, then looks that sink up, both callbacks
 * filling one Answers on its stack.
 */
#include "platform/PulseSystemSound.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/SoundLibraries.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
// Each RunUntil call gets this allowance afresh: connecting, the server question and the sink
// question may take a second each.
constexpr auto kAnswerTime = std::chrono::seconds(1);

// One connection to the server on a main loop of its own, driven until each question has
// its answer or the time is up.
class Connection {
 public:
  explicit Connection(const SoundLibraries& calls) : lib(calls) {
    loop_ = lib.pa_mainloop_new();
    if (!loop_) return;
    context_ = lib.pa_context_new(lib.pa_mainloop_get_api(loop_), "pKurevo");
    if (!context_) return;
    if (lib.pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    // A failed connection also ends the wait, instead of using up the time; the state is then read
    // again to tell ready from failed.
    const bool ready = RunUntil([this] {
      const pa_context_state_t state = lib.pa_context_get_state(context_);
      return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    ready_ = ready && lib.pa_context_get_state(context_) == PA_CONTEXT_READY;
  }
  ~Connection() {
    // The context works through the loop's API, so it is released before the loop is freed.
    if (context_) {
      lib.pa_context_disconnect(context_);
      lib.pa_context_unref(context_);
    }
    if (loop_) lib.pa_mainloop_free(loop_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ready() const { return ready_; }
  pa_context* context() const { return context_; }

  // Drives the loop until done holds; false when the time ran out first.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = SteadyClock::now() + kAnswerTime;
    // The condition is tested before the clock, so one that already holds succeeds without a
    // round. The iteration does not block, hence the pause, which keeps the wait from spinning.
    while (!done()) {
      if (SteadyClock::now() > deadline) return false;
      if (lib.pa_mainloop_iterate(loop_, 0, nullptr) < 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Waits for an operation (and its callback) to finish, then releases it.
  bool Finish(pa_operation* operation) {
    if (!operation) return false;
    const bool done = RunUntil([this, operation] {
      return lib.pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
    });
    lib.pa_operation_unref(operation);
    return done;
  }

 private:
  const SoundLibraries& lib;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool ready_ = false;
};

struct Answers {
  std::string defaultSink;
  bool haveSink = false;
  bool muted = false;
};

}  // namespace

bool PulseServerReachable() {
  const SoundLibraries* lib = SoundLibraries::Get();
  return lib && Connection(*lib).ready();
}

std::optional<bool> PulseSystemSound::OutputMuted() {
  const SoundLibraries* bound = SoundLibraries::Get();
  if (!bound) return std::nullopt;
  const SoundLibraries& lib = *bound;
  Connection connection(lib);
  if (!connection.ready()) return std::nullopt;
  Answers answers;
  auto onServer = [](pa_context*, const pa_server_info* info, void* data) {
    if (info && info->default_sink_name)
      static_cast<Answers*>(data)->defaultSink = info->default_sink_name;
  };
  if (!connection.Finish(
          lib.pa_context_get_server_info(connection.context(), onServer, &answers)) ||
      answers.defaultSink.empty()) {
    return std::nullopt;
  }
  // Called with the sink found, then once more with a nonzero eol and no sink (negative on
  // failure); haveSink tells an unmuted sink from no answer.
  auto onSink = [](pa_context*, const pa_sink_info* info, int eol, void* data) {
    if (eol != 0 || !info) return;
    auto* out = static_cast<Answers*>(data);
    out->haveSink = true;
    out->muted = info->mute != 0;
  };
  if (!connection.Finish(lib.pa_context_get_sink_info_by_name(
          connection.context(), answers.defaultSink.c_str(), onSink, &answers)) ||
      !answers.haveSink) {
    return std::nullopt;
  }
  return answers.muted;
}
