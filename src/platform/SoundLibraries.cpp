/*
 * Binds the sound calls library by library into one table, once per process, and gives the table
 * out only when no failure was recorded. Get and Failure read the same static result, so whichever
 * is called first does the binding, and a failed one is not tried again.
 */
#include "platform/SoundLibraries.h"

#include <cstdio>
#include <string>

#include "base/LibraryBinding.h"

namespace {

struct Bound {
  SoundLibraries calls;
  std::string failure;  // empty when every call is bound
};

const Bound& Libraries() {
  static const Bound bound = [] {
    Bound result;
    SoundLibraries& c = result.calls;
#define PK_SOUND_BIND(name) bind(#name, c.name);
    // The && stops at the first library that fails; those after it are not opened.
    const bool ok = BindLibraryCalls("libpulse.so.0", result.failure,
                                     [&](auto&& bind) { PK_PULSE_CALLS(PK_SOUND_BIND) }) &&
                    BindLibraryCalls("libpulse-simple.so.0", result.failure,
                                     [&](auto&& bind) { PK_PULSE_SIMPLE_CALLS(PK_SOUND_BIND) }) &&
                    BindLibraryCalls("libsndfile.so.1", result.failure,
                                     [&](auto&& bind) { PK_SNDFILE_CALLS(PK_SOUND_BIND) });
#undef PK_SOUND_BIND
    if (!ok) std::fprintf(stderr, "pkurevo: no sound: %s\n", result.failure.c_str());
    return result;
  }();
  return bound;
}

}  // namespace

const SoundLibraries* SoundLibraries::Get() {
  const Bound& bound = Libraries();
  return bound.failure.empty() ? &bound.calls : nullptr;
}

std::string SoundLibraries::Failure() { return Libraries().failure; }
