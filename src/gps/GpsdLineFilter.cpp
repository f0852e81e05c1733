/*
 * Assembles lines across calls: an unfinished tail stays in partial until a later Feed brings its
 * newline.
 */
#include "gps/GpsdLineFilter.h"

void GpsdLineFilter::Reset() {
  partial.clear();
  overlong = false;
}

void GpsdLineFilter::TakeLine(std::string& out) {
  while (!partial.empty() && partial.back() == '\r') partial.pop_back();
  if (!partial.empty() && (partial[0] == '$' || partial[0] == '!')) {
    out += partial;
    out += "\r\n";
  }
  partial.clear();
}

void GpsdLineFilter::Feed(const char* bytes, size_t count, std::string& out) {
  for (size_t i = 0; i < count; ++i) {
    const char c = bytes[i];
    if (c == '\n') {
      if (!overlong) TakeLine(out);
      partial.clear();
      overlong = false;
    } else if (!overlong) {
      // With 1024 bytes held, the next byte other than a newline discards the line; exactly 1024
      // still pass.
      if (partial.size() >= kMaxLine) {
        overlong = true;
        partial.clear();
      } else {
        partial.push_back(c);
      }
    }
  }
}
