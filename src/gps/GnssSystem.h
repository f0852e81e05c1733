#pragma once

#include <cstdint>

// The satellite systems a receiver reports, told apart by the talker of their sentences, by
// NMEA 4.10's system id or, failing both, by the satellite numbers older receivers give.
enum class GnssSystem : uint8_t {
  kUnknown = 0,  // "GN" (several systems at once) or a talker of no known system
  kGps,          // GP, with its SBAS satellites
  kGlonass,      // GL
  kGalileo,      // GA
  kBeidou,       // GB or BD
  kQzss,         // GQ or QZ
  kNavic,        // GI
};
inline constexpr int kGnssSystemCount = 7;

// A talker of the sentences decoded: two capital letters. "P" starts a proprietary sentence,
// never a talker.
bool IsNmeaTalker(char first, char second);
GnssSystem SystemOfTalker(char first, char second);
// NMEA 4.10's system id (1 GPS ... 6 NavIC).
GnssSystem SystemOfNmeaId(int32_t id);
// The numbering of receivers that report several systems without a system id: 1-64 and
// 120-158 GPS and SBAS, 65-96 GLONASS, 193-200 QZSS, 201-264 and 401-463 BeiDou, 301-336
// Galileo.
GnssSystem SystemOfSatelliteNumber(int32_t prn);
// The letter the sky plot puts before a satellite's number: G R E C J I; none ('\0') for an
// unknown system.
char SystemLetter(GnssSystem system);
