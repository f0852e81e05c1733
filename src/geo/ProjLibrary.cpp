/*
 * Binds PROJ's calls once, at run time, and hands out the filled table or null. Both accessors go
 * through Library(), whose static result keeps the calls next to the reason for a failure.
 */
#include "geo/ProjLibrary.h"

#include <cstdio>

#include "base/LibraryBinding.h"

#ifndef PK_PROJ_SONAME
#define PK_PROJ_SONAME "libproj.so"
#endif

namespace {

struct Bound {
  ProjLibrary calls;
  std::string failure;  // empty when every call is bound
};

const Bound& Library() {
  static const Bound bound = [] {
    Bound result;
    ProjLibrary& c = result.calls;
// Passes each name as the symbol to look up, with the typed pointer to fill.
#define PK_PROJ_BIND(name) bind(#name, c.name);
    if (!BindLibraryCalls(PK_PROJ_SONAME, result.failure,
                          [&](auto&& bind) { PK_PROJ_CALLS(PK_PROJ_BIND) })) {
      std::fprintf(stderr, "pkurevo: no projections or geodesics: %s\n", result.failure.c_str());
    }
#undef PK_PROJ_BIND
    return result;
  }();
  return bound;
}

}  // namespace

const ProjLibrary* ProjLibrary::Get() {
  const Bound& bound = Library();
  return bound.failure.empty() ? &bound.calls : nullptr;
}

std::string ProjLibrary::Failure() { return Library().failure; }
