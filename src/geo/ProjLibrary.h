#pragma once

#include <geodesic.h>
#include <proj.h>

#include <string>

// PROJ, bound on the first projection or geodesic instead of at every start: with the
// network, TLS, TIFF and SQLite libraries it brings it is some thirty libraries, and a start
// of the program calls none of it. Opened by its versioned name (the one the build linked
// against); each call is typed by PROJ's own headers.
#define PK_PROJ_CALLS(X)              \
  X(proj_context_create)              \
  X(proj_context_destroy)             \
  X(proj_log_level)                   \
  X(proj_create)                      \
  X(proj_create_crs_to_crs)           \
  X(proj_create_crs_to_crs_from_pj)   \
  X(proj_normalize_for_visualization) \
  X(proj_get_name)                    \
  X(proj_destroy)                     \
  X(proj_errno_reset)                 \
  X(proj_trans)                       \
  X(proj_coord)                       \
  X(geod_init)                        \
  X(geod_inverse)                     \
  X(geod_direct)

struct ProjLibrary {
#define PK_PROJ_CALL(name) decltype(&::name) name = nullptr;
  PK_PROJ_CALLS(PK_PROJ_CALL)
#undef PK_PROJ_CALL

  // PROJ, bound on the first call of any thread; nullptr when it cannot be (the reason is
  // in Failure() and, once, on stderr).
  static const ProjLibrary* Get();
  static std::string Failure();
};
