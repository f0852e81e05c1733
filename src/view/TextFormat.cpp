/*
 * Turns numbers and raw bytes into UTF-16 text: std::to_chars writes the digits without consulting
 * a locale, then Pad right-aligns and widens them.
 */
#include "view/TextFormat.h"

#include <charconv>
#include <cmath>

namespace {

// Text longer than width is kept whole, never cut.
std::u16string Pad(std::string_view digits, int width) {
  std::u16string out;
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out += u' ';
  for (char c : digits) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

}  // namespace

std::u16string FormatInt(int64_t value, int width, bool zeroPad) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (zeroPad) {
    bool negative = value < 0;
    std::string digits = negative ? text.substr(1) : text;
    // The sign uses one place of the width: -5 at width 4 needs 2 zeros and becomes -005.
    int need = width - static_cast<int>(digits.size()) - (negative ? 1 : 0);
    if (need > 0) digits.insert(0, static_cast<size_t>(need), '0');
    text = (negative ? "-" : "") + digits;
  }
  return Pad(text, width);
}

std::u16string FormatFixed(double value, int width, int precision) {
  if (std::isnan(value)) return Pad(std::signbit(value) ? "-nan" : "nan", width);
  if (std::isinf(value)) return Pad(value < 0 ? "-inf" : "inf", width);
  char buffer[400];  // the largest double in fixed notation has 309 digits
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  // Digits that overflow the buffer, through a large precision, give "?" instead.
  if (result.ec != std::errc()) return Pad("?", width);
  return Pad(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)), width);
}

std::u16string WidenBytes(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  // Without the unsigned step, a signed char 0x80 would widen to 0xFF80.
  for (char c : bytes) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}
