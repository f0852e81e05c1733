#pragma once

#include <cstdint>

#include "render/DrawingContext.h"

// The scrolling view's own state, in device pixels (zoomed map pixels): the scroll range,
// the page and line steps, and the position. The widget mirrors it in its scroll bars and
// reports the user's scrolling back through SetPosition.
class ScrollState {
 public:
  // Sets the sizes; the position is then brought back inside the new range for a client
  // area of the given size, as a scroll bar does.
  void SetScrollSizes(Extent total, Extent page, Extent line, Extent client);
  // A new position, kept inside 0 .. total - client on each axis.
  void SetPosition(Point position, Extent client);

  Extent total() const { return total_; }
  Extent page() const { return page_; }
  Extent line() const { return line_; }
  Point position() const { return position_; }

 private:
  Extent total_;
  Extent page_{100, 100};
  Extent line_{1, 1};
  Point position_;
};
