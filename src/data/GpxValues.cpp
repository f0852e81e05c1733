/*
 * Turns numbers, times and texts into the strings a GPX file carries, and back. Numbers go through
 * std::to_chars and std::from_chars, which ignore the locale. The number and time parsers trim
 * white space, then demand that the whole remaining text be used up, and give nothing otherwise.
 * FormatDegrees runs ParseDegrees on its own output, so those two must change together, as must
 * ExactText and UnescapeExactText. No state is kept between calls.
 */
#include "data/GpxValues.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "base/Text.h"
#include "base/UtcInstant.h"

namespace gpx {

namespace {

constexpr long double kArcsecPerDegree = 3600.0L;

// The value passed in is a double divided by 3600, so its integer digits, a sign, the point and
// the 60 decimals FormatDegrees may ask for fit the buffer, and the error code needs no test.
std::string Digits(long double value, int decimals) {
  char buffer[512];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// n digits at text[at...] as a number; -1 when they are not all digits.
int DigitsAt(std::string_view text, size_t at, size_t n) {
  // Tested first so that the loop stays inside the text. ParseUtc also relies on it to learn that
  // the text is long enough.
  if (text.size() < at + n) return -1;
  int value = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (!IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Writes a fixed number of hex digits, highest first: 0x0A with 2 digits gives "0A".
// UnescapeExactText counts on that width.
void AppendHex(std::string& out, unsigned value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[value >> shift & 15];
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// i must lie inside text. A neighbour beyond either end counts as missing, so a high surrogate at
// the end or a low one at the start is lone.
bool IsLoneSurrogate(std::u16string_view text, size_t i) {
  const char16_t c = text[i];
  if (c >= 0xD800 && c <= 0xDBFF) {
    return i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) return i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF;
  return false;
}

}  // namespace

// Adds one decimal at a time until ParseDegrees returns the same double. 127800 gives "35.5000000"
// at once, while 1 first gives "0.0002778", which reads back as 1.00008, so the loop goes on.
std::string FormatDegrees(double arcsec) {
  // ParseDegrees refuses NaN and infinity, so no number of decimals could ever match them.
  if (!std::isfinite(arcsec)) return "0.0000000";
  const long double degrees = static_cast<long double>(arcsec) / kArcsecPerDegree;
  std::string text;
  // Tiny values need many decimals: a decimal text has no exponent.
  for (int decimals = 7; decimals <= 60; ++decimals) {
    text = Digits(degrees, decimals);
    const auto back = ParseDegrees(text);
    if (back && *back == arcsec) break;
  }
  return text;
}

std::optional<double> ParseDegrees(std::string_view text) {
  text = Trimmed(text);
  // from_chars accepts a leading "-" but not a "+", so the plus is taken off here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long double degrees = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), degrees);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  // Far beyond any position: refused before it could overflow a double.
  if (!std::isfinite(degrees) || std::fabs(degrees) > 1e6L) return std::nullopt;
  return static_cast<double>(degrees * kArcsecPerDegree);
}

std::string FormatReal(double value) {
  char buffer[64];
  // The shortest text may have an exponent, such as "1e-10", which ParseReal accepts.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::optional<double> ParseReal(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12.5" stops at the point and a number beyond 64 bits sets ec; both give nothing instead of a
  // cut or wrapped value.
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::string FormatUtc(int64_t utcSeconds) {
  const std::time_t value = static_cast<std::time_t>(utcSeconds);
  std::tm t{};
  // gmtime_r fails when the year does not fit an int; the epoch keeps the result a well-formed
  // time.
  if (!gmtime_r(&value, &t)) return "1970-01-01T00:00:00Z";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

std::optional<int64_t> ParseUtc(std::string_view text) {
  text = Trimmed(text);
  // YYYY-MM-DDTHH:MM:SS
  const int year = DigitsAt(text, 0, 4), month = DigitsAt(text, 5, 2), day = DigitsAt(text, 8, 2);
  const int hour = DigitsAt(text, 11, 2), minute = DigitsAt(text, 14, 2);
  const int second = DigitsAt(text, 17, 2);
  // The order matters: second is 0 or more only if the text has at least 19 characters, so the
  // separators may be indexed after that test. A second of 60 lets a leap second through.
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 60 || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  size_t at = 19;
  if (at < text.size() && text[at] == '.') {  // fractions of a second are dropped
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
  }
  int64_t offset = 0;
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int zoneHours = DigitsAt(text, at + 1, 2), zoneMinutes = DigitsAt(text, at + 4, 2);
    // The digit tests also prove that the text reaches at + 5, so the colon at at + 3 is read
    // last.
    if (zoneHours < 0 || zoneHours > 14 || zoneMinutes < 0 || zoneMinutes > 59 ||
        text[at + 3] != ':') {
      return std::nullopt;
    }
    // Local time minus offset is UTC: "17:05:09+09:00" has the offset 32400 and becomes 08:05:09.
    offset = (zoneHours * 3600 + zoneMinutes * 60) * (text[at] == '-' ? -1 : 1);
    at += 6;
  }
  if (at != text.size()) return std::nullopt;
  return UtcSecondsOfFields(year, month, day, hour, minute, second) - offset;
}

std::string PlainText(std::u16string_view text) {
  std::u16string kept;
  kept.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      // A CR before LF is dropped because the LF is kept on the next turn; a lone CR becomes LF
      // itself. "a\r\nb\rc" gives "a\nb\nc".
      if (i + 1 >= text.size() || text[i + 1] != u'\n') kept += u'\n';
      continue;
    }
    if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF ||
        IsLoneSurrogate(text, i)) {
      continue;
    }
    kept += c;
  }
  return Utf8FromUtf16(kept);
}

std::string ExactText(std::u16string_view text) {
  std::string out;
  size_t runStart = 0;
  // Converts the unescaped run up to end and starts the next run after the unit at end, which the
  // caller writes as an escape.
  auto flush = [&](size_t end) {
    out += Utf8FromUtf16(text.substr(runStart, end - runStart));
    runStart = end + 1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // CR is escaped because XML readers turn it into LF, and "%" because a literal "%41" would
    // otherwise come back as "A". "50%" becomes "50%25".
    if (c < 0x20 || c == u'%') {
      flush(i);
      out += '%';
      AppendHex(out, c, 2);
    } else if (c == 0xFFFE || c == 0xFFFF || IsLoneSurrogate(text, i)) {
      flush(i);
      out += "%u";
      AppendHex(out, c, 4);
    }
  }
  flush(text.size());
  return out;
}

std::u16string UnescapeExactText(std::string_view text) {
  std::u16string out;
  size_t runStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    int value = -1;
    size_t length = 0;
    // "u" is no hex digit, so the two escape forms cannot be confused. A "%u12" cut short by the
    // end falls to the next branch, fails there and stays literal.
    if (i + 5 < text.size() && text[i + 1] == 'u') {
      value = 0;
      for (size_t k = 2; k < 6 && value >= 0; ++k) {
        const int h = HexValue(text[i + k]);
        value = h < 0 ? -1 : value * 16 + h;
      }
      length = 6;
    } else if (i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) value = high * 16 + low;
      length = 3;
    }
    if (value < 0) continue;  // a "%" another program wrote: kept as it stands
    out += Utf16FromUtf8(text.substr(runStart, i - runStart));
    out += static_cast<char16_t>(value);
    // Moves to the last character of the escape; the loop's own increment steps past it.
    i += length - 1;
    runStart = i + 1;
  }
  out += Utf16FromUtf8(text.substr(runStart));
  return out;
}

}  // namespace gpx
