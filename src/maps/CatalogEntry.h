#pragma once

#include <array>
#include <cstddef>
#include <string>

// One calibrated map of the map folder: where its picture is and what part of the earth it
// shows, in seconds of arc.
struct CatalogEntry {
  static constexpr size_t kPathUnits = 260;

  std::array<char16_t, kPathUnits> path{};  // the picture's path on this machine, NUL-ended
  double resolution = 0.0;  // picture rows per second of arc of latitude, made positive
  double lonMin = 0.0;
  double lonMax = 0.0;
  double latMin = 0.0;
  double latMax = 0.0;
  // A map with its own georeference: its kind and projection as the user is told them, and
  // the size of its pixels on the ground at its centre. Empty and 0 for the device's maps.
  std::string kind;
  std::string projection;
  double metresPerPixel = 0.0;

  std::u16string Path() const;
  // The bounds count as inside.
  bool Contains(double latitude, double longitude) const;
};
