#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Texts of the data model are UTF-16 (lengths are counted in UTF-16 units, as the files
// do); file names and program arguments are UTF-8. Invalid sequences become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
std::u16string Utf16FromUtf8(std::string_view text);

// Shorthand for literals in tests and tables: u"..." is already UTF-16.
inline std::string ToUtf8(std::u16string_view text) { return Utf8FromUtf16(text); }

// printf-style pieces of the view's texts, independent of the locale the program runs in
// (a Japanese desktop must still print "18.520", never "18,520").

// "%d", "%3d" (width, spaces) and "%02d" (zeroPad): the sign goes before the zeros.
std::u16string FormatInt(int64_t value, int width = 0, bool zeroPad = false);
// "%7.3f": fixed notation with precision digits, right-aligned in width. Not-a-number and
// infinities print as "nan", "-nan", "inf" and "-inf", as printf does.
std::u16string FormatFixed(double value, int width, int precision);
// 8-bit text taken over one byte per character (the receiver's sentences).
std::u16string WidenBytes(std::string_view bytes);

// The last part of a path: what follows its last "/" (the whole path without one).
std::string_view FileNameOf(std::string_view path);
// The path without its file name's extension (from the last "." of the file name on).
std::string PathWithoutExtension(const std::string& path);

// Whether a path's file name ends in lowerExtension (lower case, dot first) in any ASCII case,
// with a name before it: ".png" alone is a hidden file's name, not a picture's.
bool HasExtension(std::string_view path, std::string_view lowerExtension);
