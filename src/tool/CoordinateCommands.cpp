// coords: a position in the grids of paper maps and back, for scripts.
//   pkurevo-tool coords 35.6666667 139.75 --to mgrs
//   pkurevo-tool coords --from utm 54S 386865.384 3947697.582

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Text.h"
#include "geo/Coordinates.h"
#include "tool/ToolCommand.h"

namespace {

// Turns a position given in decimal degrees into a degree or map-grid notation, or such a text
// back into degrees. Coords reads the options first and keeps the remaining arguments in order; a
// non-empty --from then selects the parsing branch, otherwise two leftovers are taken as latitude
// and longitude. Both branches look up their format through FormatByName. Wrong usage goes to
// UsageError, while a position that cannot be converted ends with status 1. Coords is declared
// ahead because kCoords names it and it names kCoords in turn.
int Coords(const std::vector<std::string>& args);

const ToolCommand kCoords{
    {"coords"},
    "LAT LON [--to dms|dd|dm|utm|mgrs|jpr] [--precision 1|10|100] [--system 1..19] [--tokyo]"
    " | --from FORMAT TEXT...",
    "a WGS84 position (decimal degrees) in another form, or such a text back to degrees",
    Coords};

bool FormatByName(const std::string& name, int32_t precision, CoordinateFormat& format) {
  if (name == "dms")
    format = CoordinateFormat::Dms;
  else if (name == "dd")
    format = CoordinateFormat::Dd;
  else if (name == "dm")
    format = CoordinateFormat::Dm;
  else if (name == "utm")
    format = CoordinateFormat::Utm;
  else if (name == "jpr")
    format = CoordinateFormat::Jpr;
  else if (name == "mgrs") {
    // Any integer is accepted and falls to the nearest step below: 250 gives Mgrs100, 50 gives
    // Mgrs10, and 5, 0 or a negative number gives Mgrs1.
    format = precision >= 100  ? CoordinateFormat::Mgrs100
             : precision >= 10 ? CoordinateFormat::Mgrs10
                               : CoordinateFormat::Mgrs1;
  } else {
    return false;
  }
  return true;
}

bool ParseDouble(const std::string& text, double& value) {
  // from_chars takes no leading plus sign, so one is skipped; a lone "+" stays and fails to parse.
  const char* first = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseInt(const std::string& text, int32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

int Coords(const std::vector<std::string>& args) {
  std::string to = "dms";
  std::string from;
  int32_t precision = 1;
  int32_t system = 0;
  bool tokyo = false;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    // What matches no branch goes to rest, so a latitude such as -33.9 needs no escaping. An
    // option that ends the line without its value lands there too; "35 139 --to" then leaves three
    // items and fails the count of two.
    if (arg == "--to" && hasValue)
      to = args[++i];
    else if (arg == "--from" && hasValue)
      from = args[++i];
    else if (arg == "--precision" && hasValue) {
      if (!ParseInt(args[++i], precision)) return UsageError(kCoords);
    } else if (arg == "--system" && hasValue) {
      if (!ParseInt(args[++i], system) || system < 0 || system > 19) return UsageError(kCoords);
    } else if (arg == "--tokyo")
      tokyo = true;
    else
      rest.push_back(arg);
  }
  CoordinateFormat format = CoordinateFormat::Dms;
  if (!from.empty()) {
    if (!FormatByName(from, precision, format) || rest.empty()) return UsageError(kCoords);
    std::string text;
    // The shell splits a text such as "54S 386865.384 3947697.582" into three arguments; they are
    // joined again with single spaces.
    for (const auto& part : rest) text += (text.empty() ? "" : " ") + part;
    const ParsedPosition parsed = ParsePosition(format, Utf16FromUtf8(text), system, tokyo);
    if (!parsed.ok) {
      std::fprintf(stderr, "pkurevo-tool: %s\n", Utf8FromUtf16(parsed.message).c_str());
      return 1;
    }
    std::printf("%s %s\n", Utf8FromUtf16(FormatFixed(parsed.latitudeDeg, 0, 9)).c_str(),
                Utf8FromUtf16(FormatFixed(parsed.longitudeDeg, 0, 9)).c_str());
    return 0;
  }
  double lat = 0.0;
  double lon = 0.0;
  if (rest.size() != 2 || !ParseDouble(rest[0], lat) || !ParseDouble(rest[1], lon) ||
      !FormatByName(to, precision, format)) {
    return UsageError(kCoords);
  }
  // Written as negated ranges so that NaN, which from_chars can read, fails the comparison and is
  // refused as well.
  if (!(lat >= -90.0 && lat <= 90.0) || !(lon >= -180.0 && lon <= 180.0)) {
    std::fprintf(stderr, "pkurevo-tool: latitude must be -90..90 and longitude -180..180\n");
    return 1;
  }
  // FormatPosition is handed arc seconds: 35.5 degrees go in as 127800.
  const std::u16string text =
      FormatPosition(format, lat * 3600.0, lon * 3600.0, system, tokyo,
                     format != CoordinateFormat::Mgrs1 && format != CoordinateFormat::Mgrs10 &&
                         format != CoordinateFormat::Mgrs100);
  // The text is printed even when it holds the out-of-range marker; the exit status is what tells
  // a script.
  const bool outside = text.find(u"範囲外") != std::u16string::npos;
  std::printf("%s\n", Utf8FromUtf16(text).c_str());
  return outside ? 1 : 0;
}

const ToolCommandRegistration kRegistration{kCoords};

}  // namespace
