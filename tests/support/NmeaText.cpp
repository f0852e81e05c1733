/*
 * XORs the body's bytes into a two-digit checksum: "AB" gives "$AB*03" plus CR LF.
 */
#include "support/NmeaText.h"

#include <cstdio>

std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}
