#pragma once

#include <cstdint>

#include "maps/DibSurface.h"

// Makes the map's surface. The map loader asks for smaller and smaller surfaces until one can
// be had; a test or a machine with little memory puts its own allocator in.
class SurfaceAllocator {
 public:
  virtual ~SurfaceAllocator() = default;
  // DibSurface::Create: true with a black width x height surface, false with an empty one.
  virtual bool Create(DibSurface& surface, int32_t width, int32_t height) {
    return surface.Create(width, height);
  }
};
