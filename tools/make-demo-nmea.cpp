// make-demo-nmea: writes the bundled demo log, a half-hour walk near 35°40'N 139°45'E as a
// receiver at 4800 baud would report it, one epoch per second:
//   $GPGGA, $GPGSA, a full $GPGSV cycle, $GPRMC
// The first seconds have no fix yet (status V, fix mode 1). Everything is computed from the
// epoch number alone, so the same program always writes the same bytes.
//
//   make-demo-nmea OUTPUT [SECONDS]     (SECONDS defaults to 1800)

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "base/FileIo.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kNoFixSeconds = 6;
constexpr double kMetresPerArcsecLat = 30.87;

// Fixed-point text of v with the given number of decimals, whatever the locale.
std::string Fixed(double v, int decimals) {
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string Padded(long v, int width) {
  std::string digits = std::to_string(v);
  return std::string(digits.size() < static_cast<size_t>(width) ? width - digits.size() : 0, '0') +
         digits;
}

// ddmm.mmmm (degreeDigits 2) or dddmm.mmmm (3) of a non-negative angle in degrees.
std::string DegreesMinutes(double degrees, int degreeDigits) {
  const long long tenThousandthsOfMinute = std::llround(degrees * 60.0 * 10000.0);
  const long long whole = tenThousandthsOfMinute / 600000;
  const long long rest = tenThousandthsOfMinute % 600000;
  return Padded(static_cast<long>(whole), degreeDigits) +
         Padded(static_cast<long>(rest / 10000), 2) + "." +
         Padded(static_cast<long>(rest % 10000), 4);
}

std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (unsigned char c : body) sum ^= c;
  const char* hex = "0123456789ABCDEF";
  return "$" + body + "*" + hex[(sum >> 4) & 15] + hex[sum & 15] + "\r\n";
}

struct Satellite {
  int prn;
  int elevation;  // degrees
  int azimuth;    // degrees
  int snr;        // 0: not tracked (sent empty)
};

// The sky at second t: between 8 and 14 satellites, drifting slowly.
std::vector<Satellite> Sky(int t, bool fix) {
  static const int kPrns[14] = {2, 5, 6, 9, 12, 13, 15, 17, 19, 20, 24, 25, 28, 30};
  const int inView = 11 + static_cast<int>(std::lround(3.0 * std::sin(2 * kPi * t / 900.0)));
  std::vector<Satellite> sky;
  for (int i = 0; i < inView; ++i) {
    const int prn = kPrns[i];
    Satellite s;
    s.prn = prn;
    s.elevation =
        8 + (prn * 37) % 70 + static_cast<int>(std::lround(5.0 * std::sin(t / 600.0 + prn)));
    s.azimuth = ((prn * 53) + t / 20) % 360;
    s.snr = 0;
    if (s.elevation >= 15) {
      const int settle = fix ? 0 : (kNoFixSeconds - t) * 4;  // signals come up at start
      s.snr = 25 + s.elevation / 4 + (prn + t / 7) % 5 - settle;
      if (s.snr < 12) s.snr = 0;
    }
    sky.push_back(s);
  }
  return sky;
}

std::string Epoch(int t, double latDegrees, double lonDegrees, double altitude, double speedMs,
                  double courseDeg) {
  // 2024-05-12 01:00:00 UTC plus t seconds (10:00 in Japan); stays within the day.
  const int second = t % 60, minute = (t / 60) % 60, hour = 1 + t / 3600;
  const std::string time = Padded(hour, 2) + Padded(minute, 2) + Padded(second, 2) + ".00";
  const std::string date = "120524";
  const bool fix = t >= kNoFixSeconds;
  const std::vector<Satellite> sky = Sky(t, fix);

  std::vector<int> used;
  for (const Satellite& s : sky) {
    if (s.snr > 0 && used.size() < 12) used.push_back(s.prn);
  }
  const std::string lat = fix ? DegreesMinutes(latDegrees, 2) + ",N" : ",";
  const std::string lon = fix ? DegreesMinutes(lonDegrees, 3) + ",E" : ",";

  std::string text;
  text += Sentence("GPGGA," + time + "," + lat + "," + lon + "," + (fix ? "1" : "0") + "," +
                   Padded(fix ? static_cast<long>(used.size()) : 0, 2) + "," + (fix ? "0.9" : "") +
                   "," + (fix ? Fixed(altitude, 1) : "") + ",M," + (fix ? "39.4" : "") + ",M,,");
  std::string gsa = std::string("GPGSA,A,") + (fix ? "3" : "1");
  for (int i = 0; i < 12; ++i) {
    gsa += ",";
    if (fix && i < static_cast<int>(used.size())) gsa += Padded(used[i], 2);
  }
  gsa += fix ? ",1.8,0.9,1.5" : ",,,";
  text += Sentence(gsa);
  const int messages = (static_cast<int>(sky.size()) + 3) / 4;
  for (int m = 0; m < messages; ++m) {
    std::string gsv = "GPGSV," + std::to_string(messages) + "," + std::to_string(m + 1) + "," +
                      Padded(static_cast<long>(sky.size()), 2);
    for (int i = m * 4; i < std::min<int>(static_cast<int>(sky.size()), m * 4 + 4); ++i) {
      const Satellite& s = sky[i];
      gsv += "," + Padded(s.prn, 2) + "," + Padded(s.elevation, 2) + "," + Padded(s.azimuth, 3) +
             "," + (s.snr > 0 ? Padded(s.snr, 2) : "");
    }
    text += Sentence(gsv);
  }
  text += Sentence("GPRMC," + time + "," + (fix ? "A" : "V") + "," + lat + "," + lon + "," +
                   (fix ? Fixed(speedMs / 0.514444, 2) : "") + "," +
                   (fix ? Fixed(courseDeg, 1) : "") + "," + date + ",,," + (fix ? "A" : "N"));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make-demo-nmea OUTPUT [SECONDS]\n");
    return 2;
  }
  const int seconds = argc == 3 ? std::atoi(argv[2]) : 1800;
  if (seconds <= 0 || seconds > 22 * 3600) {
    std::fprintf(stderr, "make-demo-nmea: SECONDS must be 1..79200\n");
    return 2;
  }

  // Start a little south-west of 35°40'N 139°45'E and wander at walking pace.
  double lat = 35.0 + 39.9 / 60.0, lon = 139.0 + 44.9 / 60.0;
  const double lonMetresPerArcsec = kMetresPerArcsecLat * std::cos(lat * kPi / 180.0);
  std::string log;
  for (int t = 0; t < seconds; ++t) {
    const double speed = 1.3 + 0.2 * std::sin(t / 45.0);
    double course = 40.0 + 70.0 * std::sin(t / 260.0) + 0.12 * t;
    course = std::fmod(course, 360.0);
    if (course < 0) course += 360.0;
    const double altitude = 18.0 + 6.0 * std::sin(t / 300.0) + 1.5 * std::sin(t / 37.0);
    log += Epoch(t, lat, lon, altitude, speed, course);
    if (t >= kNoFixSeconds) {
      const double north = speed * std::cos(course * kPi / 180.0);
      const double east = speed * std::sin(course * kPi / 180.0);
      lat += north / kMetresPerArcsecLat / 3600.0;
      lon += east / lonMetresPerArcsec / 3600.0;
    }
  }

  std::string error;
  const auto* bytes = reinterpret_cast<const uint8_t*>(log.data());
  if (!WriteFileAtomically(argv[1], std::span<const uint8_t>(bytes, log.size()), &error)) {
    std::fprintf(stderr, "make-demo-nmea: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
