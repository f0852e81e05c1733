#pragma once

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>
#include <sndfile.h>

#include <string>

// PulseAudio and libsndfile, bound on the first sound instead of at every start: with the
// codecs, D-Bus and X pieces they bring they are a dozen libraries that a start without
// sound never needs. They are opened by their versioned names, whose interface those names
// promise, and each call is typed by the libraries' own headers. Kept bound for the
// process's life (a sound server's threads may still run their code).
#define PK_PULSE_CALLS(X)             \
  X(pa_mainloop_new)                  \
  X(pa_mainloop_get_api)              \
  X(pa_mainloop_prepare)              \
  X(pa_mainloop_poll)                 \
  X(pa_mainloop_dispatch)             \
  X(pa_mainloop_iterate)              \
  X(pa_mainloop_free)                 \
  X(pa_context_new)                   \
  X(pa_context_connect)               \
  X(pa_context_get_state)             \
  X(pa_context_disconnect)            \
  X(pa_context_unref)                 \
  X(pa_context_get_server_info)       \
  X(pa_context_get_sink_info_by_name) \
  X(pa_stream_new)                    \
  X(pa_stream_connect_playback)       \
  X(pa_stream_get_state)              \
  X(pa_stream_writable_size)          \
  X(pa_stream_write)                  \
  X(pa_stream_drain)                  \
  X(pa_stream_disconnect)             \
  X(pa_stream_unref)                  \
  X(pa_operation_get_state)           \
  X(pa_operation_unref)               \
  X(pa_usec_to_bytes)                 \
  X(pa_sample_spec_valid)
#define PK_PULSE_SIMPLE_CALLS(X) X(pa_simple_new) X(pa_simple_read) X(pa_simple_free)
#define PK_SNDFILE_CALLS(X) X(sf_open_fd) X(sf_readf_short) X(sf_close)

struct SoundLibraries {
#define PK_SOUND_CALL(name) decltype(&::name) name = nullptr;
  PK_PULSE_CALLS(PK_SOUND_CALL)
  PK_PULSE_SIMPLE_CALLS(PK_SOUND_CALL)
  PK_SNDFILE_CALLS(PK_SOUND_CALL)
#undef PK_SOUND_CALL

  // The libraries, bound on the first call of any thread; nullptr when one of them cannot
  // be (the reason is in Failure() and, once, on stderr).
  static const SoundLibraries* Get();
  static std::string Failure();
};
