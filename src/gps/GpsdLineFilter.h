#pragma once

#include <cstddef>
#include <string>

// Cuts gpsd's output into lines and keeps the NMEA ones ("$...", and AIS "!..."), each with
// CR LF; gpsd's JSON reports ("{...}") and anything else go. A line longer than kMaxLine is
// no sentence and is dropped up to its line end, so no input makes the filter hold more.
class GpsdLineFilter {
 public:
  static constexpr size_t kMaxLine = 1024;

  // Appends the complete NMEA lines among bytes to out.
  void Feed(const char* bytes, size_t count, std::string& out);
  void Reset();

 private:
  void TakeLine(std::string& out);

  std::string partial;    // the line being received
  bool overlong = false;  // dropping the rest of an overlong line
};
