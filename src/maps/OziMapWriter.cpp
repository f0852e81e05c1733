/*
 * Builds the whole calibration text in one string with CRLF line ends; saving it is left to the
 * caller. Text appends a fixed heading, the block of point lines and the closing lines with the
 * picture's size. Numbers of the points pass through Fixed, latitudes and longitudes by way of
 * DegreesMinutes.
 */
#include "maps/OziMapWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Locale-proof: the program runs in a Japanese locale, the file is read anywhere.
std::string Fixed(double v, int decimals) {
  char buffer[64];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  // to_chars writes no terminating zero, so r.ptr marks the end of the digits.
  return std::string(buffer, r.ptr);
}

// "  35, 42.123456,N" from seconds of arc.
std::string DegreesMinutes(double arcsec, char positive, char negative) {
  // The sign goes into the letter alone: -126444 gives 35.12333 degrees, written "35,7.400000,S"
  // when the negative letter is S. Zero takes the positive letter.
  const double v = std::fabs(arcsec) / 3600.0;
  double degrees = std::floor(v);
  double minutes = (v - degrees) * 60.0;
  if (minutes >= 59.9999995) minutes = 0.0, degrees += 1.0;  // what the six decimals would round up
  return Fixed(degrees, 0) + "," + Fixed(minutes, 6) + "," + (arcsec < 0 ? negative : positive);
}

}  // namespace

std::string OziMapWriter::Text(const std::string& pictureName, int32_t width, int32_t height,
                               std::span<const FitPoint> points) {
  std::string t = "OziExplorer Map Data File Version 2.2\r\n";
  t += pictureName + "\r\n" + pictureName + "\r\n";
  t += "1 ,Map Code,\r\nWGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\n";
  t += "Reserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n";
  t += "Map Projection,Latitude/Longitude,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
  // The block has kMaxPoints lines whatever the input: unused places get the blank form below, and
  // points beyond the thirtieth are dropped.
  for (size_t i = 0; i < kMaxPoints; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Point%02zu", i + 1);
    if (i < points.size()) {
      const FitPoint& p = points[i];
      t += std::string(name) + ",xy," + Fixed(p.x, 0) + "," + Fixed(p.y, 0) + ",in, deg," +
           DegreesMinutes(p.latitude, 'N', 'S') + "," + DegreesMinutes(p.longitude, 'E', 'W') +
           ", grid,   ,           ,           ,N\r\n";
    } else {
      t += std::string(name) +
           ",xy,     ,     ,in, deg,    ,        ,N,    ,        ,W, grid,   ,           ,"
           "           ,N\r\n";
    }
  }
  t += "Projection Setup,,,,,,,,,,\r\n";
  t += "Map Feature = MF ; Map Comment = MC     These follow if they exist\r\n";
  t += "Track File = TF      These follow if they exist\r\n";
  t += "Moving Map Parameters = MM?    These follow if they exist\r\n";
  t +=
      "IWH,Map Image Width/Height," + std::to_string(width) + "," + std::to_string(height) + "\r\n";
  return t;
}
