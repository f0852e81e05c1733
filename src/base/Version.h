#pragma once

// The program's version. It is set once, in the top CMakeLists.txt, which hands it to every
// target (the Debian package carries the same number).
#ifndef PKUREVO_VERSION
#error "PKUREVO_VERSION comes from the build (project VERSION in CMakeLists.txt)"
#endif

inline constexpr char kProgramVersion[] = PKUREVO_VERSION;
