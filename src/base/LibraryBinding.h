#pragma once

#include <dlfcn.h>

#include <string>
#include <type_traits>

// Binds calls of a shared library opened on first use by its versioned name, for libraries
// a start should not pay for. each(bind) calls bind("name", pointer) for every call wanted;
// a pointer's type comes from the library's own header (decltype of its declaration). The
// library stays open for the process's life. false, with the reason in failure, when the
// library cannot be opened or lacks a call.
template <typename Each>
bool BindLibraryCalls(const char* soname, std::string& failure, Each&& each) {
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
