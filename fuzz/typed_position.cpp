// Typed positions (dialog fields, pkurevo-tool coords --from) in every form: read without
// faults, and what is taken is a position.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/Text.h"
#include "geo/Coordinates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const CoordinateFormat format = CoordinateFormatFromInt(data[0] % kCoordinateFormatCount);
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (bool tokyo : {false, true}) {
    const ParsedPosition p = ParsePosition(format, Utf16FromUtf8(text), data[0] / 8 % 20, tokyo);
    if (p.ok && !(std::fabs(p.latitudeDeg) <= 90.0 && std::fabs(p.longitudeDeg) <= 180.0)) {
      __builtin_trap();
    }
    if (!p.ok && p.message.empty()) __builtin_trap();  // every refusal says why
  }
  return 0;
}
