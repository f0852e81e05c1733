/*
 * Converts edit field text to numbers and back with from_chars and to_chars, which ignore the
 * locale. Both parsers take the same path: AsciiCore strips the blanks and narrows the text, a
 * leading plus is skipped by hand, and the rest must be consumed to its end. A refusal is an empty
 * optional, and the message is left to the caller.
 */
#include "dialogs/FieldNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The text without its surrounding blanks, as ASCII; nothing when it holds any other
// character (no number has one).
std::optional<std::string> AsciiCore(std::u16string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  std::string core;
  for (size_t i = first; i < last; ++i) {
    // Tested before the cast, which would cut a full-width "１" (U+FF11) down to the byte 0x11.
    if (text[i] > 0x7F) return std::nullopt;
    core += static_cast<char>(text[i]);
  }
  return core;
}

}  // namespace

std::optional<int32_t> ParseFieldInt(std::u16string_view text) {
  std::optional<std::string> core = AsciiCore(text);
  if (!core || core->empty()) return std::nullopt;
  const char* begin = core->data();
  const char* end = begin + core->size();
  const bool plus = *begin == '+';  // from_chars takes only the minus
  if (plus) ++begin;
  // Refuses a lone "+", and "+-5", which would otherwise be read as -5 once the plus is skipped.
  if (begin == end || (plus && *begin == '-')) return std::nullopt;
  int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // "12a" stops at the letter with ptr short of end; 2147483648 sets ec as out of range.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<double> ParseFieldDouble(std::u16string_view text) {
  std::optional<std::string> core = AsciiCore(text);
  if (!core || core->empty()) return std::nullopt;
  const char* begin = core->data();
  const char* end = begin + core->size();
  const bool plus = *begin == '+';  // from_chars takes only the minus
  if (plus) ++begin;
  if (begin == end || (plus && *begin == '-')) return std::nullopt;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  // from_chars accepts "inf" and "nan" as numbers, hence the extra test.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::u16string FormatFieldInt(int32_t value) {
  char buffer[16];
  // The longest value, -2147483648, takes 11 characters, so the buffer always suffices.
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::u16string(buffer, ptr);
}

std::u16string FormatFieldDouble(double value) {
  char buffer[40];
  const auto [ptr, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::u16string(buffer, ec == std::errc() ? ptr : buffer);
}
