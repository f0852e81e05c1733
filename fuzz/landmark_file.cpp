// The landmark file is read at every start: any bytes must give a table or a clean refusal,
// and a table read must write back and read again to the same table.
// Seeds (fuzz/corpus/landmark_file/): the one-landmark file "A", a current and an older
// record with 8-bit strings, a 300-character name, a full table of 120 landmarks with every
// field (full120, written by the program itself through landmarks to-mm4).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "data/LandmarkFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LandmarkSlots slots;
  slots[0].spare = u"keep";
  int32_t count = 7;
  if (!DecodeLandmarkFile(std::span(data, size), count, slots)) {
    if (count != 7 || slots[0].spare != u"keep") std::abort();  // a refusal changes nothing
    return 0;
  }
  if (count < 0 || count > kLandmarkSlots) std::abort();
  std::vector<uint8_t> bytes = EncodeLandmarkFile(count, slots);
  LandmarkSlots again;
  int32_t againCount = 0;
  if (!DecodeLandmarkFile(bytes, againCount, again) || againCount != count) std::abort();
  for (int32_t i = 0; i < count; ++i) {
    const Landmark& a = slots[static_cast<size_t>(i)];
    const Landmark& b = again[static_cast<size_t>(i)];
    // Compare bit patterns: a NaN read from the file must come back as the same NaN.
    if (EncodeLandmarkFile(1, LandmarkSlots{a}) != EncodeLandmarkFile(1, LandmarkSlots{b}))
      std::abort();
  }
  return 0;
}
