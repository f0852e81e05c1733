// gpsd's output as the gpsd source filters it, in pieces of any size: only whole NMEA lines
// come out, none longer than the filter's limit, and the decoder takes them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gps/GpsdLineFilter.h"
#include "gps/ReceiverState.h"

namespace {

class StringSource final : public ByteSource {
 public:
  explicit StringSource(const std::string& bytes) : bytes(bytes) {}
  int32_t Available() override { return static_cast<int32_t>(bytes.size() - at); }
  int32_t Read(uint8_t* dest, int32_t count) override {
    const int32_t waiting = Available();
    const int32_t n = count < waiting ? count : waiting;
    for (int32_t i = 0; i < n; ++i) dest[i] = static_cast<uint8_t>(bytes[at++]);
    return waiting;
  }

 private:
  const std::string& bytes;
  size_t at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte sets the piece size, as TCP cuts the stream anywhere.
  const size_t piece = 1 + data[0] % 64;
  const char* text = reinterpret_cast<const char*>(data + 1);
  size -= 1;
  GpsdLineFilter filter;
  std::string out;
  for (size_t at = 0; at < size; at += piece) {
    filter.Feed(text + at, piece < size - at ? piece : size - at, out);
  }
  size_t lineStart = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\n') continue;
    if (i - lineStart + 1 > GpsdLineFilter::kMaxLine + 2) abort();
    if (out[lineStart] != '$' && out[lineStart] != '!') abort();
    lineStart = i + 1;
  }
  if (lineStart != out.size()) abort();  // only whole lines
  static ReceiverState state;
  StringSource source(out);
  for (int cycle = 0; cycle < 64 && source.Available() > 0; ++cycle) {
    state.FillText(source);
    state.DecodeNextSentence();
  }
  return 0;
}
