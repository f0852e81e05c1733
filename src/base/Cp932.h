#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The device's 8-bit text: Shift_JIS as Windows code page 932, through iconv.
//
// Encoding: a character without a mapping becomes "?" (the code page's default character);
// a surrogate pair counts as one character, a lone surrogate has no mapping.
// Decoding: a byte sequence that is not CP932 becomes U+FFFD, one per bad byte; a lead byte
// cut off by the end of the text becomes one U+FFFD.
std::string Cp932FromUtf16(std::u16string_view text);
std::u16string Utf16FromCp932(std::string_view bytes);
