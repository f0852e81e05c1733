// make-demo-nmea: writes the bundled demo log, a half-hour walk near 35°40'N 139°45'E as a
// receiver at 4800 baud would report it, one epoch per second:
//   $GPGGA, $GPGSA, a full $GPGSV cycle, $GPRMC
// The first seconds have no fix yet (status V, fix mode 1). Everything is computed from the
// epoch number alone, so the same program always writes the same bytes.
//
// With --gnss it writes the same walk as a GPS + GLONASS + Galileo receiver of NMEA 4.10
// reports it (a u-blox 8 or later):
//   $GNGGA, $GNGSA for GPS, GLONASS and Galileo (system ids 1, 2, 3), the $GPGSV, $GLGSV and
//   $GAGSV cycles (signal ids 1, 1, 7), $GNRMC (with the navigational status field)
// Galileo's signals take two minutes to come up; until then its GSA reports no fix, while
// the epoch's fix is the 3-D one of the other two systems. The positions, times, speeds and
// courses are exactly those of the GPS-only log.
//
//   make-demo-nmea [--gnss] OUTPUT [SECONDS]     (SECONDS defaults to 1800, at most a week)

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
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

// One satellite system of the sky: its numbers, how many are in view around which mean, and
// the seconds its signals take to come up.
struct Constellation {
  std::span<const int> prns;
  int meanInView;
  int swing;
  int settleSeconds;
  int phase;  // shifts the drift so that the systems do not move as one
};

constexpr int kGpsPrns[14] = {2, 5, 6, 9, 12, 13, 15, 17, 19, 20, 24, 25, 28, 30};
constexpr int kGlonassPrns[8] = {65, 66, 72, 73, 74, 80, 81, 82};
constexpr int kGalileoPrns[7] = {2, 4, 9, 11, 19, 24, 36};
const Constellation kGps{kGpsPrns, 11, 3, kNoFixSeconds, 0};
const Constellation kGlonass{kGlonassPrns, 6, 2, kNoFixSeconds, 300};
const Constellation kGalileo{kGalileoPrns, 5, 2, 120, 500};

// The sky of one system at second t, drifting slowly (GPS: between 8 and 14 satellites).
std::vector<Satellite> Sky(const Constellation& system, int t) {
  const int inView = system.meanInView +
                     static_cast<int>(std::lround(system.swing * std::sin(2 * kPi * t / 900.0)));
  std::vector<Satellite> sky;
  for (int i = 0; i < inView; ++i) {
    const int prn = system.prns[i];
    const int key = prn + system.phase;
    Satellite s;
    s.prn = prn;
    s.elevation =
        8 + (key * 37) % 70 + static_cast<int>(std::lround(5.0 * std::sin(t / 600.0 + key)));
    s.azimuth = ((key * 53) + t / 20) % 360;
    s.snr = 0;
    if (s.elevation >= 15) {
      const int settle =
          t >= system.settleSeconds ? 0 : (system.settleSeconds - t) * 4;  // signals come up
      s.snr = 25 + s.elevation / 4 + (key + t / 7) % 5 - settle;
      if (s.snr < 12) s.snr = 0;
    }
    sky.push_back(s);
  }
  return sky;
}

std::vector<int> UsedSatellites(const std::vector<Satellite>& sky, bool fix) {
  std::vector<int> used;
  for (const Satellite& s : sky) {
    if (fix && s.snr > 0 && used.size() < 12) used.push_back(s.prn);
  }
  return used;
}

// GSA of one system; NMEA 4.10 ends it with the system id (systemId 0: none).
std::string Gsa(const std::string& talker, bool fix, const std::vector<int>& used, int systemId) {
  std::string gsa = talker + "GSA,A," + (fix ? "3" : "1");
  for (int i = 0; i < 12; ++i) {
    gsa += ",";
    if (i < static_cast<int>(used.size())) gsa += Padded(used[i], 2);
  }
  gsa += fix ? ",1.8,0.9,1.5" : ",,,";
  if (systemId != 0) gsa += "," + std::to_string(systemId);
  return Sentence(gsa);
}

// A full GSV cycle of one system; NMEA 4.10 ends each message with the signal id (signal
// empty: none).
std::string GsvCycle(const std::string& talker, const std::vector<Satellite>& sky,
                     const std::string& signal) {
  std::string text;
  const int messages = std::max(1, (static_cast<int>(sky.size()) + 3) / 4);
  for (int m = 0; m < messages; ++m) {
    std::string gsv = talker + "GSV," + std::to_string(messages) + "," + std::to_string(m + 1) +
                      "," + Padded(static_cast<long>(sky.size()), 2);
    for (int i = m * 4; i < std::min<int>(static_cast<int>(sky.size()), m * 4 + 4); ++i) {
      const Satellite& s = sky[i];
      gsv += "," + Padded(s.prn, 2) + "," + Padded(s.elevation, 2) + "," + Padded(s.azimuth, 3) +
             "," + (s.snr > 0 ? Padded(s.snr, 2) : "");
    }
    if (!signal.empty()) gsv += "," + signal;
    text += Sentence(gsv);
  }
  return text;
}

std::string Epoch(int t, bool gnss, double latDegrees, double lonDegrees, double altitude,
                  double speedMs, double courseDeg) {
  // 2024-05-12 01:00:00 UTC plus t seconds (10:00 in Japan), on into the next days for a
  // walk of more than 23 hours.
  const std::time_t utc = 1715475600 + static_cast<std::time_t>(t);
  std::tm day{};
  gmtime_r(&utc, &day);
  const std::string time =
      Padded(day.tm_hour, 2) + Padded(day.tm_min, 2) + Padded(day.tm_sec, 2) + ".00";
  const std::string date =
      Padded(day.tm_mday, 2) + Padded(day.tm_mon + 1, 2) + Padded(day.tm_year % 100, 2);
  const bool fix = t >= kNoFixSeconds;
  const std::vector<Satellite> gps = Sky(kGps, t);
  const std::vector<int> gpsUsed = UsedSatellites(gps, fix);
  const std::vector<Satellite> glonass = gnss ? Sky(kGlonass, t) : std::vector<Satellite>{};
  const std::vector<int> glonassUsed = UsedSatellites(glonass, fix);
  const std::vector<Satellite> galileo = gnss ? Sky(kGalileo, t) : std::vector<Satellite>{};
  const std::vector<int> galileoUsed = UsedSatellites(galileo, fix);
  const size_t usedCount = gpsUsed.size() + glonassUsed.size() + galileoUsed.size();

  const std::string lat = fix ? DegreesMinutes(latDegrees, 2) + ",N" : ",";
  const std::string lon = fix ? DegreesMinutes(lonDegrees, 3) + ",E" : ",";
  const std::string position = gnss ? "GN" : "GP";

  std::string text;
  text += Sentence(position + "GGA," + time + "," + lat + "," + lon + "," + (fix ? "1" : "0") +
                   "," + Padded(static_cast<long>(usedCount), 2) + "," + (fix ? "0.9" : "") + "," +
                   (fix ? Fixed(altitude, 1) : "") + ",M," + (fix ? "39.4" : "") + ",M,,");
  if (gnss) {
    text += Gsa("GN", fix, gpsUsed, 1);
    text += Gsa("GN", fix, glonassUsed, 2);
    text += Gsa("GN", fix && !galileoUsed.empty(), galileoUsed, 3);
    text += GsvCycle("GP", gps, "1");
    text += GsvCycle("GL", glonass, "1");
    text += GsvCycle("GA", galileo, "7");
  } else {
    text += Gsa("GP", fix, gpsUsed, 0);
    text += GsvCycle("GP", gps, "");
  }
  text +=
      Sentence(position + "RMC," + time + "," + (fix ? "A" : "V") + "," + lat + "," + lon + "," +
               (fix ? Fixed(speedMs / 0.514444, 2) : "") + "," + (fix ? Fixed(courseDeg, 1) : "") +
               "," + date + ",,," + (fix ? "A" : "N") + (gnss ? ",V" : ""));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool gnss = !args.empty() && args[0] == "--gnss";
  if (gnss) args.erase(args.begin());
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "usage: make-demo-nmea [--gnss] OUTPUT [SECONDS]\n");
    return 2;
  }
  const int seconds = args.size() == 2 ? std::atoi(args[1].c_str()) : 1800;
  if (seconds <= 0 || seconds > 7 * 86400) {
    std::fprintf(stderr, "make-demo-nmea: SECONDS must be 1..604800\n");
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
    log += Epoch(t, gnss, lat, lon, altitude, speed, course);
    if (t >= kNoFixSeconds) {
      const double north = speed * std::cos(course * kPi / 180.0);
      const double east = speed * std::sin(course * kPi / 180.0);
      lat += north / kMetresPerArcsecLat / 3600.0;
      lon += east / lonMetresPerArcsec / 3600.0;
    }
  }

  std::string error;
  const auto* bytes = reinterpret_cast<const uint8_t*>(log.data());
  if (!WriteFileAtomically(args[0], std::span<const uint8_t>(bytes, log.size()), &error)) {
    std::fprintf(stderr, "make-demo-nmea: %s: %s\n", args[0].c_str(), error.c_str());
    return 1;
  }
  return 0;
}
