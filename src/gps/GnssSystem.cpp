/*
 * Maps the three ways a satellite system can be told, talker letters, system id or satellite
 * number, onto one enum, and that enum onto a display letter. The functions are stateless, and
 * input that matches no system gives kUnknown rather than an error.
 */
#include "gps/GnssSystem.h"

// P is barred only as the first letter: "GP" passes, "PG" does not.
bool IsNmeaTalker(char first, char second) {
  return first >= 'A' && first <= 'Z' && first != 'P' && second >= 'A' && second <= 'Z';
}

GnssSystem SystemOfTalker(char first, char second) {
  if (first == 'G') {
    switch (second) {
      case 'P':
        return GnssSystem::kGps;
      case 'L':
        return GnssSystem::kGlonass;
      case 'A':
        return GnssSystem::kGalileo;
      case 'B':
        return GnssSystem::kBeidou;
      case 'Q':
        return GnssSystem::kQzss;
      case 'I':
        return GnssSystem::kNavic;
      // "GN" ends here, so its satellites need the id or the number to be told apart.
      default:
        return GnssSystem::kUnknown;
    }
  }
  if (first == 'B' && second == 'D') return GnssSystem::kBeidou;
  if (first == 'Q' && second == 'Z') return GnssSystem::kQzss;
  return GnssSystem::kUnknown;
}

GnssSystem SystemOfNmeaId(int32_t id) {
  // The cast relies on the enum values equalling the ids, so the enumerators must keep their
  // order; 0 and 7 give kUnknown.
  return id >= 1 && id < kGnssSystemCount ? static_cast<GnssSystem>(id) : GnssSystem::kUnknown;
}

GnssSystem SystemOfSatelliteNumber(int32_t prn) {
  // The ranges do not overlap, so the order of the tests is free; numbers in the gaps, such as
  // 100, stay unknown.
  if ((prn >= 1 && prn <= 64) || (prn >= 120 && prn <= 158)) return GnssSystem::kGps;
  if (prn >= 65 && prn <= 96) return GnssSystem::kGlonass;
  if (prn >= 193 && prn <= 200) return GnssSystem::kQzss;
  if ((prn >= 201 && prn <= 264) || (prn >= 401 && prn <= 463)) return GnssSystem::kBeidou;
  if (prn >= 301 && prn <= 336) return GnssSystem::kGalileo;
  return GnssSystem::kUnknown;
}

char SystemLetter(GnssSystem system) {
  switch (system) {
    case GnssSystem::kGps:
      return 'G';
    case GnssSystem::kGlonass:
      return 'R';
    case GnssSystem::kGalileo:
      return 'E';
    case GnssSystem::kBeidou:
      return 'C';
    case GnssSystem::kQzss:
      return 'J';
    case GnssSystem::kNavic:
      return 'I';
    default:
      return '\0';
  }
}
