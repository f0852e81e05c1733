#include "platform/PulseSoundPlayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/SoundLibraries.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Beyond the sound's own length: time allowed for connecting and draining before giving
// up on a server that stopped answering.
constexpr auto kServerSlack = std::chrono::seconds(10);
constexpr auto kLongestSound = std::chrono::hours(24);
constexpr int kLoopWaitUs = 50'000;
constexpr pa_usec_t kBufferUs = 100'000;
constexpr sf_count_t kChunkFrames = 4096;

class SoundFile {
 public:
  // Regular files only: a named pipe or a device would make the open, or the reading, wait
  // for ever, and with it the speech worker that plays under its lock.
  SoundFile(const SoundLibraries& calls, const std::string& path) : lib(calls) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(fd);
      return;
    }
    file = lib.sf_open_fd(fd, SFM_READ, &info, SF_TRUE);  // closes fd, also when it fails
  }
  ~SoundFile() {
    if (file) lib.sf_close(file);
  }
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  bool ok() const {
    return file && info.channels > 0 && info.channels <= int{PA_CHANNELS_MAX} &&
           info.samplerate > 0;
  }
  const SoundLibraries& lib;
  SNDFILE* file = nullptr;
  SF_INFO info{};
};

// One connection to the sound server with its own main loop, run from the calling thread.
class Connection {
 public:
  Connection(const SoundLibraries& calls, SteadyClock::time_point deadline)
      : lib(calls), deadline(deadline) {}
  ~Connection() {
    if (stream) {
      lib.pa_stream_disconnect(stream);
      lib.pa_stream_unref(stream);
    }
    if (context) {
      lib.pa_context_disconnect(context);
      lib.pa_context_unref(context);
    }
    if (loop) lib.pa_mainloop_free(loop);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Connect() {
    loop = lib.pa_mainloop_new();
    if (!loop) return false;
    context = lib.pa_context_new(lib.pa_mainloop_get_api(loop), "pKurevo");
    if (!context) return false;
    if (lib.pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    for (;;) {
      const pa_context_state_t state = lib.pa_context_get_state(context);
      if (state == PA_CONTEXT_READY) return true;
      if (!PA_CONTEXT_IS_GOOD(state) || !Iterate()) return false;
    }
  }

  bool OpenStream(const pa_sample_spec& format) {
    stream = lib.pa_stream_new(context, "announcement", &format, nullptr);
    if (!stream) return false;
    // A short buffer: the server's default of about two seconds would make a short sound
    // end that much late, and the announcement after it wait.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(lib.pa_usec_to_bytes(kBufferUs, &format));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    if (lib.pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr) < 0) {
      return false;
    }
    for (;;) {
      const pa_stream_state_t state = lib.pa_stream_get_state(stream);
      if (state == PA_STREAM_READY) return true;
      if (!PA_STREAM_IS_GOOD(state) || !Iterate()) return false;
    }
  }

  // Room for this many bytes now; 0 after a round of the loop that made none; -1 on failure.
  int64_t Writable() {
    const size_t room = lib.pa_stream_writable_size(stream);
    if (room == static_cast<size_t>(-1)) return -1;
    if (room > 0) return static_cast<int64_t>(room);
    return Iterate() ? 0 : -1;
  }

  bool Write(const void* data, size_t bytes) {
    return lib.pa_stream_write(stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) == 0;
  }

  // Waits until everything written has been played.
  bool Drain() {
    pa_operation* operation = lib.pa_stream_drain(stream, nullptr, nullptr);
    if (!operation) return false;
    bool ok = true;
    while (lib.pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
      if (!PA_STREAM_IS_GOOD(lib.pa_stream_get_state(stream)) || !Iterate()) {
        ok = false;
        break;
      }
    }
    lib.pa_operation_unref(operation);
    return ok;
  }

 private:
  // One round of the main loop, waiting at most 50 ms; false on failure or past the deadline.
  bool Iterate() {
    if (SteadyClock::now() > deadline) return false;
    if (lib.pa_mainloop_prepare(loop, kLoopWaitUs) < 0) return false;
    if (lib.pa_mainloop_poll(loop) < 0) return false;
    return lib.pa_mainloop_dispatch(loop) >= 0;
  }

  const SoundLibraries& lib;
  SteadyClock::time_point deadline;
  pa_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
};

}  // namespace

PulseSoundPlayer::PulseSoundPlayer(DeviceFolders folders) : folders(std::move(folders)) {}

void PulseSoundPlayer::Play(std::u16string_view path) {
  if (path.empty()) return;
  PlayFile(folders.Translate(path));
}

bool PulseSoundPlayer::PlayFile(const std::string& path) {
  if (path.empty()) return false;
  const SoundLibraries* bound = SoundLibraries::Get();
  if (!bound) return false;
  const SoundLibraries& lib = *bound;
  SoundFile sound(lib, path);
  if (!sound.ok()) return false;

  pa_sample_spec format{};
  format.format = PA_SAMPLE_S16NE;
  format.rate = static_cast<uint32_t>(sound.info.samplerate);
  format.channels = static_cast<uint8_t>(sound.info.channels);
  if (!lib.pa_sample_spec_valid(&format)) return false;

  // A file whose length the decoder does not know reports an endless frame count: the
  // playing time is capped at a day, so that the deadline below stays within the clock's
  // count.
  const auto length = std::min<std::chrono::milliseconds>(
      std::chrono::milliseconds(std::clamp<sf_count_t>(sound.info.frames, 0, sf_count_t{1} << 40) *
                                1000 / sound.info.samplerate),
      kLongestSound);
  Connection connection(lib, SteadyClock::now() + length + kServerSlack);
  if (!connection.Connect() || !connection.OpenStream(format)) return false;

  const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(sound.info.channels);
  std::vector<int16_t> buffer(static_cast<size_t>(kChunkFrames) *
                              static_cast<size_t>(sound.info.channels));
  for (;;) {
    const int64_t room = connection.Writable();
    if (room < 0) return false;
    if (room == 0) continue;
    const sf_count_t frames =
        std::min<sf_count_t>(kChunkFrames, std::max<int64_t>(1, room / int64_t(frameBytes)));
    const sf_count_t got = lib.sf_readf_short(sound.file, buffer.data(), frames);
    if (got <= 0) break;
    if (!connection.Write(buffer.data(), static_cast<size_t>(got) * frameBytes)) return false;
  }
  return connection.Drain();
}
