/*
 * Both setters end in the same clamp, so the stored position fits the sizes last given.
 */
#include "view/ScrollState.h"

#include <algorithm>

namespace {

int32_t Limit(int32_t value, int32_t total, int32_t client) {
  // Content smaller than the client, say 200 in 320, gives 0, since std::clamp needs ordered
  // bounds.
  const int32_t highest = std::max(0, total - client);
  return std::clamp(value, 0, highest);
}

}  // namespace

void ScrollState::SetScrollSizes(Extent total, Extent page, Extent line, Extent client) {
  total_ = total;
  page_ = page;
  line_ = line;
  SetPosition(position_, client);
}

void ScrollState::SetPosition(Point position, Extent client) {
  position_ = Point{Limit(position.x, total_.width, client.width),
                    Limit(position.y, total_.height, client.height)};
}
