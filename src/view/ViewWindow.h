#pragma once

#include "render/DrawingContext.h"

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
  // The core changed the scroll range or position (ScrollState); the widget shows them in
  // its scroll bars and scrolls its contents. The user's own scrolling goes back to the view
  // through CMyKurevoView::OnScrollBy and OnScrollTo.
  virtual void ScrollStateChanged() = 0;
};

// A window of one fixed size that shows nothing: frames drawn headless (the render tool,
// benchmarks).
class FixedSizeWindow final : public ViewWindow {
 public:
  explicit FixedSizeWindow(Extent size) : size_(size) {}
  Extent ClientSize() const override { return size_; }
  void Invalidate(bool) override {}
  void PostCommand(int) override {}
  void ScrollStateChanged() override {}

 private:
  Extent size_;
};
