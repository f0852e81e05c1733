#pragma once

#include <string>
#include <string_view>

// Texts of the data model are UTF-16 (lengths are counted in UTF-16 units, as the files
// do); file names and program arguments are UTF-8. Invalid sequences become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
std::u16string Utf16FromUtf8(std::string_view text);

// Shorthand for literals in tests and tables: u"..." is already UTF-16.
inline std::string ToUtf8(std::u16string_view text) { return Utf8FromUtf16(text); }
