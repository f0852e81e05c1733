#pragma once

#include "view/DrawingContext.h"

// The view's window as the core sees it: its client area and its repainting. The widget
// implements it; tests record what was asked.
class ViewWindow {
 public:
  virtual ~ViewWindow() = default;
  // The size of the client rectangle now.
  virtual Extent ClientSize() const = 0;
  // Asks for the whole window to be repainted, erasing the background first when erase.
  virtual void Invalidate(bool erase) = 0;
  // Posts a menu command to the main window, to be handled after the current event.
  virtual void PostCommand(int id) = 0;
};
