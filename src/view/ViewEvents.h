#pragma once

#include <cstdint>
#include <string>

// What the view's periodic work did, for whoever follows it from outside (the headless
// simulation prints it; scenario tests check it). Every function does nothing unless
// overridden; all are called on the user-interface thread, in the order the work happens.
class ViewEvents {
 public:
  virtual ~ViewEvents() = default;
  // An announcement was handed to the speech worker.
  virtual void Announced(const std::u16string& text) { (void)text; }
  // A fix was stored in track slot index (by the periodic recording or at a pass) and, while
  // the recording journal runs, is on disk in it. A point the journal could not take is not
  // told here (the user is told of the failure).
  virtual void PointStored(int32_t index) { (void)index; }
  // The automatic map choice switched to the map at path.
  virtual void MapChosen(const std::u16string& path) { (void)path; }
  // The view was centred on the unzoomed map pixel (x, y).
  virtual void Centred(int32_t x, int32_t y) {
    (void)x;
    (void)y;
  }
};
