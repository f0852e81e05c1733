/*
 * Converts text between UTF-8 and UTF-16, formats numbers as padded UTF-16 and takes file paths
 * apart, with no state shared between calls. Both converters work one code point at a time and put
 * U+FFFD for malformed input instead of failing. The number formatters write ASCII through
 * std::to_chars, which ignores the locale, and leave widening and alignment to Pad.
 */
#include "base/Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // second unit is consumed here, so the loop must skip it.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t b = byte(i);
    uint32_t c = 0xFFFD;
    size_t length = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      length = 2;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4;
    }
    if (length > 1) {
      bool valid = i + length <= text.size();
      // The shift leaves just the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
      // 0x07 for four.
      uint32_t value = b & (0x7F >> length);
      for (size_t k = 1; valid && k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) valid = false;
        value = (value << 6) | (byte(i + k) & 0x3F);
      }
      static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
      // Refuses overlong forms (C0 80 would decode to 0, below the 0x80 that two bytes must
      // reach), encoded surrogates and values past the last code point.
      if (valid && value >= kMinimum[length] && value <= 0x10FFFF &&
          !(value >= 0xD800 && value <= 0xDFFF)) {
        c = value;
      } else {
        // Gives up the lead byte alone, so the bytes after it are examined afresh: E3 81 41
        // becomes U+FFFD, U+FFFD, "A", and the valid letter is not swallowed.
        length = 1;
      }
    }
    i += length;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

namespace {

// Right-aligns with spaces; width is a minimum, so longer digits come out whole.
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
    // The sign takes one place of the width: -5 in width 4 needs 4 - 1 - 1 = 2 zeros and gives
    // "-005".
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
  // A large precision can still outgrow the buffer; result.ptr then marks no usable text.
  if (result.ec != std::errc()) return Pad("?", width);
  return Pad(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)), width);
}

std::u16string WidenBytes(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  // Through unsigned char, because a signed char would extend its sign: byte E9 must become 00E9,
  // not FFE9.
  for (char c : bytes) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string PathWithoutExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.b/c" stays whole, while "/a.b/c.txt"
  // becomes "/a.b/c".
  return dot == std::string::npos || (slash != std::string::npos && dot < slash)
             ? path
             : path.substr(0, dot);
}

bool HasExtension(std::string_view path, std::string_view lowerExtension) {
  const std::string_view file = FileNameOf(path);
  if (file.size() <= lowerExtension.size()) return false;
  const std::string_view tail = file.substr(file.size() - lowerExtension.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerExtension[i]) return false;
  }
  return true;
}
