#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Positions in the grids users read off paper maps: UTM, MGRS and Japan's plane rectangular
// systems, beside the degree forms. Every projection goes through PROJ; MGRS is only a
// lettering of the UTM numbers PROJ gives. Latitude and longitude here are WGS84 in degrees
// (north and east positive) unless a name says seconds of arc.

// The setting "座標の表示": how positions are shown and typed. The numbers are stored.
enum class CoordinateFormat : int32_t {
  Dms = 0,      // degrees, minutes, seconds: the device's own form
  Dd = 1,       // decimal degrees
  Dm = 2,       // degrees and decimal minutes
  Utm = 3,      // zone, band, easting, northing
  Mgrs1 = 4,    // MGRS to 1 m
  Mgrs10 = 5,   // to 10 m
  Mgrs100 = 6,  // to 100 m
  Jpr = 7,      // Japanese plane rectangular system (系 I..XIX)
};
inline constexpr int32_t kCoordinateFormatCount = 8;

// The format a stored number stands for; anything unknown is the device's form.
CoordinateFormat CoordinateFormatFromInt(int32_t value);
// The menu and dialog name of a format ("度分秒", "UTM", ...).
std::u16string CoordinateFormatName(CoordinateFormat format);

struct UtmPosition {
  int32_t zone = 0;  // 1..60
  char band = 'N';   // latitude band C..X (no I, O)
  double easting = 0.0;
  double northing = 0.0;  // southern hemisphere with the false northing of 10 000 km
};

// The zone the position falls in, with Norway's and Svalbard's widened zones; 0 beyond the
// UTM latitudes (84° N, 80° S).
int32_t UtmZoneOf(double latitudeDeg, double longitudeDeg);
// The latitude band letter, 0 beyond the UTM latitudes.
char UtmBandOf(double latitudeDeg);
// zone 0 chooses the position's own zone; another zone projects into that one (the grid
// does so across zone edges). Empty beyond the UTM latitudes or for a zone outside 1..60.
std::optional<UtmPosition> ToUtm(double latitudeDeg, double longitudeDeg, int32_t zone = 0);
// Back from a zone's easting and northing; north selects the hemisphere.
bool FromUtm(int32_t zone, bool north, double easting, double northing, double& latitudeDeg,
             double& longitudeDeg);

// The plane rectangular system: X grows north, Y east, in metres from the system's origin.
struct JprPosition {
  int32_t system = 0;  // 1..19
  double x = 0.0;
  double y = 0.0;
};
// The system a position lies in: the one whose origin is nearest, among those covering
// Japan (a rough choice by prefecture is not possible from a position alone).
int32_t JprSystemOf(double latitudeDeg, double longitudeDeg);
// tokyoDatum: the position is in the Tokyo datum and the old Bessel systems are used;
// otherwise JGD2011, which is taken as equal to WGS84.
std::optional<JprPosition> ToJpr(double latitudeDeg, double longitudeDeg, int32_t system,
                                 bool tokyoDatum);
bool FromJpr(const JprPosition& position, bool tokyoDatum, double& latitudeDeg,
             double& longitudeDeg);
// "I" .. "XIX".
std::u16string RomanNumeral(int32_t value);

// MGRS to 1 m (precision 1), 10 m or 100 m: "54SUE8712347000". Empty beyond the UTM
// latitudes (the polar UPS letters are not drawn).
std::string ToMgrs(double latitudeDeg, double longitudeDeg, int32_t precisionM);

// The outcome of reading a typed position.
struct ParsedPosition {
  bool ok = false;
  double latitudeDeg = 0.0;
  double longitudeDeg = 0.0;
  std::u16string message;  // why it was refused
};

// Reads a position in the form FormatPosition writes (spaces and commas separate parts).
// jprSystem: 0 takes the system from the text ("IX系 ..." or a leading number).
ParsedPosition ParseMgrs(const std::string& text);
ParsedPosition ParseUtm(const std::string& text);
ParsedPosition ParseJpr(const std::string& text, int32_t jprSystem, bool tokyoDatum);
ParsedPosition ParsePosition(CoordinateFormat format, const std::u16string& text, int32_t jprSystem,
                             bool tokyoDatum);

// One line for a position (latitude and longitude in seconds of arc): "35.666667 139.750000",
// "54S 386865 3947698", "54SUE8686547698", "IX系 X=-36978 Y=-7544". jprSetting 0 chooses the
// system from the position. fine: metres to 3 decimals (the tool), else whole metres.
std::u16string FormatPosition(CoordinateFormat format, double latitudeArcsec,
                              double longitudeArcsec, int32_t jprSetting, bool tokyoDatum,
                              bool fine = false);

// The two status lines for the non-degree-minute-second forms, in place of "緯度 ..." and
// "経度 ...". The degree-minute-second form stays as the panel draws it.
struct PositionLines {
  std::u16string first;
  std::u16string second;
};
PositionLines FormatPositionLines(CoordinateFormat format, double latitudeArcsec,
                                  double longitudeArcsec, int32_t jprSetting);
