// UTF-8 text from files and settings becomes UTF-16 and back without faults.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::u16string wide = Utf16FromUtf8(text);
  std::string back = Utf8FromUtf16(wide);
  if (Utf16FromUtf8(back) != wide) __builtin_trap();  // the round trip of valid text is exact
  return 0;
}
