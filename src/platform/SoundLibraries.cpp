#include "platform/SoundLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <type_traits>

namespace {

struct Bound {
  SoundLibraries calls;
  std::string failure;  // empty when every call is bound
};

// Binds the calls of one library into calls; false with the reason in failure.
template <typename Each>
bool BindLibrary(const char* soname, std::string& failure, Each&& each) {
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    failure = why ? why : soname;
    return false;
  }
  const char* missing = nullptr;
  each([&](const char* name, auto& call) {
    call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(handle, name));
    if (!call && !missing) missing = name;
  });
  if (missing) {
    failure = std::string(soname) + ": " + missing + " is missing";
    return false;
  }
  return true;
}

const Bound& Libraries() {
  static const Bound bound = [] {
    Bound result;
    SoundLibraries& c = result.calls;
#define PK_SOUND_BIND(name) bind(#name, c.name);
    const bool ok =
        BindLibrary("libpulse.so.0", result.failure,
                    [&](auto&& bind) { PK_PULSE_CALLS(PK_SOUND_BIND) }) &&
        BindLibrary("libpulse-simple.so.0", result.failure,
                    [&](auto&& bind) { PK_PULSE_SIMPLE_CALLS(PK_SOUND_BIND) }) &&
        BindLibrary("libsndfile.so.1", result.failure,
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
