/*
 * Converts edit field numbers without regard to locale, with integers 64 bits wide and line breaks
 * counted as blanks. Both parsers work on the output of Trimmed and accept a number only when it
 * reaches the end of that text. The formatters build ASCII in a local buffer and pass it through
 * Widen.
 */
#include "dialogs/FieldText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Copies each byte into one UTF-16 unit, which is correct only for ASCII input.
std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The field without its blanks at both ends, as bytes; nothing when any other character is
// not ASCII (it cannot be part of a number).
std::optional<std::string> Trimmed(std::u16string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  std::string out;
  for (size_t i = first; i < last; ++i) {
    if (text[i] >= 0x80) return std::nullopt;
    out += static_cast<char>(text[i]);
  }
  return out;
}

}  // namespace

std::u16string FormatDecimal(int64_t value) {
  // The longest 64-bit value has 20 characters with its sign, so 24 are enough.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Widen(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

std::u16string FormatRealField(double value) {
  if (std::isnan(value)) return u"nan";
  if (std::isinf(value)) return value < 0 ? u"-inf" : u"inf";
  char buffer[64];
  // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return Widen(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

std::optional<int64_t> ParseUnsignedField(std::u16string_view text) {
  std::optional<std::string> digits = Trimmed(text);
  if (!digits || digits->empty()) return std::nullopt;
  // from_chars does not take a plus itself. For a lone "+" the range left is empty, which it
  // reports as an error.
  size_t start = (*digits)[0] == '+' ? 1 : 0;
  int64_t value = 0;
  const char* end = digits->data() + digits->size();
  auto result = std::from_chars(digits->data() + start, end, value);
  // The signed type lets from_chars read a minus, so "-5" parses and is refused here by its value.
  if (result.ec != std::errc() || result.ptr != end || value < 0) return std::nullopt;
  return value;
}

std::optional<double> ParseRealField(std::u16string_view text) {
  std::optional<std::string> number = Trimmed(text);
  if (!number || number->empty()) return std::nullopt;
  size_t start = (*number)[0] == '+' ? 1 : 0;
  double value = 0;
  const char* end = number->data() + number->size();
  auto result = std::from_chars(number->data() + start, end, value);
  // "1e999" fails through ec as out of range, while "inf" parses and is stopped by isfinite.
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::u16string IntegerRangeMessage(int64_t low, int64_t high) {
  return FormatDecimal(low) + u" から " + FormatDecimal(high) + u" までの整数を入力してください。";
}
