#pragma once

#include <vector>

#include "view/ViewWindow.h"

// A view window that records what the core asked of it.
class FakeWindow final : public ViewWindow {
 public:
  Extent ClientSize() const override { return size; }
  void Invalidate(bool erase) override { invalidations.push_back(erase); }
  void PostCommand(int id) override { posted.push_back(id); }
  void ScrollStateChanged() override { ++scrollChanges; }
  Extent size{240, 268};
  std::vector<bool> invalidations;
  std::vector<int> posted;
  int scrollChanges = 0;
};
