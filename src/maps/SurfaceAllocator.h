#pragma once

#include <cstdint>

#include "maps/DibSurface.h"

// Makes the map's surface. The map loader asks for smaller and smaller surfaces until one can
// be had; a test or a machine with little memory puts its own allocator in.
class SurfaceAllocator {
 public:
  virtual ~SurfaceAllocator() = default;
  // True with a width x height surface, false with an empty one. The loader decodes over
  // every byte, so the default keeps the previous map's memory where it serves
  // (DibSurface::Recreate): its bytes are then the old map's, not black.
  virtual bool Create(DibSurface& surface, int32_t width, int32_t height) {
    return surface.Recreate(width, height);
  }
};
