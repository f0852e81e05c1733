#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The bytes of a RIFF WAVE file holding 16-bit PCM samples (interleaved when channels > 1):
// the 44-byte header ("RIFF", "WAVE", "fmt " of 16 bytes, "data") and the samples,
// little-endian. Used for the lead sounds the project makes and by tests.
std::vector<uint8_t> MakePcmWave(std::span<const int16_t> samples, uint32_t sampleRate,
                                 uint16_t channels = 1);
