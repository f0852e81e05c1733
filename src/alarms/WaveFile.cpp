/*
 * Writes the file front to back in one pass: both size fields are worked out from the sample count
 * beforehand, so nothing is patched afterwards.
 */
#include "alarms/WaveFile.h"

#include "base/LittleEndian.h"

std::vector<uint8_t> MakePcmWave(std::span<const int16_t> samples, uint32_t sampleRate,
                                 uint16_t channels) {
  constexpr uint16_t kBitsPerSample = 16;
  const uint16_t blockAlign = static_cast<uint16_t>(channels * kBitsPerSample / 8);
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  LittleEndianWriter out;
  out.Bytes("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 100 samples give 200 data bytes, 236 here and
  // a file of 244.
  out.U32(36 + dataBytes);
  out.Bytes("WAVE", 4);
  out.Bytes("fmt ", 4);
  out.U32(16);
  out.U16(1);  // PCM
  out.U16(channels);
  out.U32(sampleRate);
  out.U32(sampleRate * blockAlign);
  out.U16(blockAlign);
  out.U16(kBitsPerSample);
  out.Bytes("data", 4);
  out.U32(dataBytes);
  for (int16_t sample : samples) out.I16(sample);
  return out.Take();
}
