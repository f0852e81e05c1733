/*
 * Converts text between UTF-16 and code page 932 through iconv. Both directions share one loop:
 * Run converts up to the first sequence iconv refuses, the caller appends a replacement, steps
 * over the refused input, resets the descriptor and runs again on the rest. When iconv does not
 * offer the conversion, ASCII is kept and everything else is replaced.
 */
#include "base/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "base/LittleEndian.h"

namespace {

// One conversion descriptor per call: no shared state between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  // A copy would close the same descriptor twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as possible; returns errno of the stop (0 when all input was taken).
  int Run(const char*& in, size_t& inLeft, std::vector<char>& out) {
    // iconv moves in and inLeft past what it converted, so after an error they stand at the
    // refused sequence. E2BIG only means that buffer is full: its contents are already in out, and
    // the next round goes on with an empty one.
    while (inLeft > 0) {
      char buffer[1024];
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      size_t rc = ::iconv(cd_, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
      out.insert(out.end(), buffer, outPtr);
      if (rc == static_cast<size_t>(-1) && errno != E2BIG) return errno;
    }
    return 0;
  }

  void Reset() { ::iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string Cp932FromUtf16(std::u16string_view text) {
  // Written low byte first whatever the host's byte order, to match the "UTF-16LE" given to iconv.
  LittleEndianWriter units;
  for (char16_t c : text) units.U16(c);
  const std::vector<uint8_t>& bytes = units.bytes();

  std::string result;
  Converter converter("CP932", "UTF-16LE");
  if (!converter.ok()) {
    // Without the code page only ASCII can be written faithfully.
    for (size_t i = 0; i < text.size(); ++i) {
      char16_t c = text[i];
      if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
      result += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return result;
  }
  const char* in = reinterpret_cast<const char*>(bytes.data());
  size_t inLeft = bytes.size();
  std::vector<char> out;
  while (inLeft > 0) {
    if (converter.Run(in, inLeft, out) == 0) break;
    // No mapping (or a lone or cut surrogate): one default character for the character.
    out.push_back('?');
    // Bytes taken so far, as an index into text: with 10 bytes and 6 left, the refused character
    // starts at text[2].
    size_t index = (bytes.size() - inLeft) / 2;
    size_t skip = 2;
    if (IsHighSurrogate(text[index]) && index + 1 < text.size() && IsLowSurrogate(text[index + 1]))
      skip = 4;
    skip = skip < inLeft ? skip : inLeft;
    in += skip;
    inLeft -= skip;
    converter.Reset();
  }
  result.assign(out.begin(), out.end());
  return result;
}

std::u16string Utf16FromCp932(std::string_view bytes) {
  std::u16string result;
  Converter converter("UTF-16LE", "CP932");
  if (!converter.ok()) {
    for (char c : bytes) {
      auto b = static_cast<unsigned char>(c);
      result += b < 0x80 ? static_cast<char16_t>(b) : u'\uFFFD';
    }
    return result;
  }
  const char* in = bytes.data();
  size_t inLeft = bytes.size();
  std::vector<char> out;
  while (inLeft > 0) {
    int stop = converter.Run(in, inLeft, out);
    if (stop == 0) break;
    // U+FFFD with its low byte first, as out holds UTF-16LE.
    out.push_back(static_cast<char>(0xFD));
    out.push_back(static_cast<char>(0xFF));
    if (stop == EINVAL) break;  // a lead byte at the very end
    // Only one byte is dropped, so the byte after a bad lead byte is tried again as the start of a
    // character.
    ++in;
    --inLeft;
    converter.Reset();
  }
  LittleEndianReader reader(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
  while (reader.remaining() >= 2) result += static_cast<char16_t>(reader.U16());
  return result;
}
