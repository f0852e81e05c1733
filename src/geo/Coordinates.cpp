/*
 * Converts WGS84 latitude and longitude to and from UTM, MGRS and the Japanese plane rectangular
 * systems, and reads and writes them as text. ParsePosition picks a reader by format; the reader
 * splits the text, checks ranges and returns through Accepted or Refused. FormatPosition and
 * FormatPositionLines go the other way from seconds of arc. Both directions reach PROJ through
 * Project, which draws on a per-thread cache of transformations and fails if PROJ is absent. MGRS
 * adds arithmetic on UTM metres, and its reader and writer must use the same letter tables and row
 * shift.
 */
#include "geo/Coordinates.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "base/Text.h"
#include "geo/ProjLibrary.h"

namespace {

// One PROJ context per thread (a context is not shared between threads), with the
// transformations it has built, kept for the thread's life: the grid asks thousands of
// points per frame.
class ProjCache {
 public:
  // The initializer of context_ reads lib_, so lib_ has to stay declared before context_.
  ProjCache() : lib_(ProjLibrary::Get()), context_(lib_ ? lib_->proj_context_create() : nullptr) {}
  ~ProjCache() {
    if (!lib_) return;
    // The transformations were made in context_, so they are destroyed before it.
    for (auto& [key, pj] : items_) lib_->proj_destroy(pj);
    lib_->proj_context_destroy(context_);
  }
  // A copy would hold the same raw PROJ pointers, and both destructors would free them.
  ProjCache(const ProjCache&) = delete;
  ProjCache& operator=(const ProjCache&) = delete;

  // Longitude/easting first on both sides, whatever the authority's axis order.
  PJ* Get(const std::string& from, const std::string& to) {
    if (!lib_) return nullptr;
    const std::string key = from + ">" + to;
    auto found = items_.find(key);
    if (found != items_.end()) return found->second;
    // The pair is directional: "A>B" and "B>A" are separate entries, because Project runs each
    // transformation forward.
    PJ* pj = lib_->proj_create_crs_to_crs(context_, from.c_str(), to.c_str(), nullptr);
    if (pj) {
      // Normalizing returns a new object and leaves the first one to be freed here. If it fails,
      // pj becomes null and is treated like a failed creation.
      PJ* normal = lib_->proj_normalize_for_visualization(context_, pj);
      lib_->proj_destroy(pj);
      pj = normal;
    }
    // Failures are stored too, as null, so a pair PROJ can't build costs one attempt per thread
    // and not one per point.
    items_.emplace(key, pj);
    return pj;
  }
  // Dereferences lib_, so call it only once Get has returned a transformation; that proves the
  // library is there.
  const ProjLibrary& lib() const { return *lib_; }

 private:
  const ProjLibrary* lib_;  // nullptr without PROJ: nothing converts
  PJ_CONTEXT* context_;
  std::map<std::string, PJ*> items_;
};

// The cache is built on a thread's first call and destroyed when that thread ends. Pointers
// obtained from it must not be passed to another thread.
ProjCache& Cache() {
  thread_local ProjCache cache;
  return cache;
}

// Transforms one point, with x as longitude or easting and y as latitude or northing on both
// sides. On failure outX and outY keep their old values, so callers must look at the result before
// using them.
bool Project(const std::string& from, const std::string& to, double inX, double inY, double& outX,
             double& outY) {
  ProjCache& cache = Cache();
  PJ* pj = cache.Get(from, to);
  if (!pj || !std::isfinite(inX) || !std::isfinite(inY)) return false;
  const ProjLibrary& lib = cache.lib();
  const PJ_COORD out = lib.proj_trans(pj, PJ_FWD, lib.proj_coord(inX, inY, 0.0, 0.0));
  // PROJ reports a point it can't transform through HUGE_VAL coordinates and not through a null
  // result, so the output has to be tested.
  if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y) || out.xy.x == HUGE_VAL) return false;
  outX = out.xy.x;
  outY = out.xy.y;
  return true;
}

std::string Epsg(int32_t code) { return "EPSG:" + std::to_string(code); }

// Twenty bands, 8 degrees each, counted from 80° S. Index 10 is 'N', whose bottom is -80 + 8 * 10
// = 0, which is why band >= 'N' serves as the test for the northern hemisphere.
constexpr char kBands[] = "CDEFGHJKLMNPQRSTUVWX";
// One letter per 100 km of northing; the twenty repeat after 2000 km.
constexpr char kRowLetters[] = "ABCDEFGHJKLMNPQRSTUV";
// Letters for the 100 km columns 1 to 8 of easting. The set is (zone - 1) % 3, so neighbouring
// zones use different letters.
constexpr std::array<const char*, 3> kColumnLetters{"ABCDEFGH", "JKLMNPQR", "STUVWXYZ"};

// Origins of the nineteen systems (degrees), in the order of their numbers.
struct Origin {
  double latitude;
  double longitude;
};
// The entry at index i belongs to system i + 1; JprSystemOf relies on this order.
constexpr std::array<Origin, 19> kJprOrigins{{
    {33.0, 129.5},           {33.0, 131.0},           {36.0, 132.0 + 1.0 / 6}, {33.0, 133.5},
    {36.0, 134.0 + 1.0 / 3}, {36.0, 136.0},           {36.0, 137.0 + 1.0 / 6}, {36.0, 138.5},
    {36.0, 139.0 + 5.0 / 6}, {40.0, 140.0 + 5.0 / 6}, {44.0, 140.25},          {44.0, 142.25},
    {44.0, 144.25},          {26.0, 142.0},           {26.0, 127.5},           {26.0, 124.0},
    {26.0, 131.0},           {20.0, 136.0},           {26.0, 154.0},
}};

// Parts of a typed position: numbers and words, with the unit signs and commas as spaces.
std::vector<std::string> Tokens(const std::string& text) {
  // First pass: every separator becomes a space, so the second pass has one character to split on.
  // "35度40分0秒" becomes "35 40 0 " and then three tokens.
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ',' || c == ';' || c == '\'' || c == '"' || c == '=' || c == '\t') {
      plain += ' ';
    } else if (c >= 0x80) {
      // Any non-ASCII sign (度 分 秒 系 ° ′ ″ and full-width spaces) separates parts.
      size_t n = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC0) ? 2 : 1;
      plain += ' ';
      // The lead byte gives the length of the UTF-8 sequence, and the loop's own increment covers
      // its last byte. A sequence cut off at the end of the text just ends the loop.
      i += n - 1;
    } else {
      plain += static_cast<char>(c);
    }
  }
  std::vector<std::string> tokens;
  std::string current;
  for (char c : plain) {
    if (c == ' ') {
      // Runs of spaces yield no empty tokens, so callers can rely on the token count.
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  const char* first = text.data();
  // from_chars doesn't accept a leading plus sign, so it is stepped over.
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  // The whole token must be consumed, which refuses "35x". The finite test is needed because
  // from_chars also reads "inf" and "nan".
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

ParsedPosition Refused(std::u16string message) {
  ParsedPosition result;
  result.message = std::move(message);
  return result;
}

// Last step of each reader, and it can still refuse. The comparisons are negated so that NaN,
// which fails every comparison, is refused as well; exactly 90 and 180 pass.
ParsedPosition Accepted(double latitudeDeg, double longitudeDeg) {
  ParsedPosition result;
  if (!(std::fabs(latitudeDeg) <= 90.0) || !(std::fabs(longitudeDeg) <= 180.0)) {
    return Refused(u"緯度は-90〜90度、経度は-180〜180度で入力してください。");
  }
  result.ok = true;
  result.latitudeDeg = latitudeDeg;
  result.longitudeDeg = longitudeDeg;
  return result;
}

// Changes ASCII letters only. The bytes of multi-byte UTF-8 characters lie outside a to z, so
// Japanese text passes through intact.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The degree forms: 2 (degrees), 4 (degrees, minutes) or 6 numbers (with seconds), latitude
// first. The sign of the degrees holds for the parts after it.
ParsedPosition ParseDegrees(const std::vector<std::string>& tokens, size_t perAxis) {
  // perAxis is 1, 2 or 3 numbers per axis, and the count must match exactly: a missing part is
  // refused, not taken as zero.
  if (tokens.size() != 2 * perAxis) {
    return Refused(perAxis == 1 ? u"緯度と経度を度で入力してください（例 35.6667 139.75）。"
                   : perAxis == 2
                       ? u"緯度と経度を度と分で入力してください（例 35 40.0 139 45.0）。"
                       : u"緯度と経度を度分秒で入力してください（例 35度40分0秒 139度45分0秒）。");
  }
  std::array<double, 2> axes{};
  for (size_t axis = 0; axis < 2; ++axis) {
    double value = 0.0;
    bool negative = false;
    for (size_t part = 0; part < perAxis; ++part) {
      double number = 0.0;
      const std::string& token = tokens[axis * perAxis + part];
      if (!ParseNumber(token, number))
        return Refused(u"数値が正しくありません：" + Utf16FromUtf8(token));
      if (part == 0) {
        // The sign is taken from the text because zero degrees would lose it in the number: "-0
        // 30" must give -0.5, not 0.5.
        negative = token[0] == '-';
      } else if (number < 0.0 || number >= 60.0) {
        return Refused(u"分と秒は0以上60未満で入力してください。");
      }
      // Magnitudes are added and the sign is applied once at the end. For 35 40 0 this is 35 +
      // 40/60 + 0/3600 = 35.6667.
      value += std::fabs(number) / std::pow(60.0, static_cast<double>(part));
    }
    axes[axis] = negative ? -value : value;
  }
  return Accepted(axes[0], axes[1]);
}

// Accepts a Roman numeral in either case or a plain decimal number. A decimal comes back without a
// range check, so 25 returns 25, and ParseJpr has to test for 1 to 19; anything unreadable gives
// -1.
int32_t JprSystemFromToken(const std::string& token) {
  static const std::array<const char*, 19> kRoman{
      "I",  "II",  "III",  "IV",  "V",  "VI",  "VII",  "VIII",  "IX", "X",
      "XI", "XII", "XIII", "XIV", "XV", "XVI", "XVII", "XVIII", "XIX"};
  const std::string upper = Upper(token);
  for (size_t i = 0; i < kRoman.size(); ++i) {
    if (upper == kRoman[i]) return static_cast<int32_t>(i + 1);
  }
  int32_t value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error == std::errc() && end == token.data() + token.size()) return value;
  return -1;
}

std::u16string Metres(double value, bool fine) { return FormatFixed(value, 0, fine ? 3 : 0); }

// The zone's own longitudes (degrees) with room for the widened zones and a margin, for
// telling an easting that lies outside its zone.
bool InsideZone(int32_t zone, double longitudeDeg) {
  // Central meridian of the zone: zone 54 gives -183 + 324 = 141° E.
  const double central = -183.0 + 6.0 * zone;
  // Wraps the difference into -180 up to 180, so the antimeridian doesn't break the test: zone 60
  // (177°) and longitude -180 give 3, not -357.
  double delta = std::fmod(longitudeDeg - central + 540.0, 360.0) - 180.0;
  const bool widened = zone == 31 || zone == 32 || zone == 33 || zone == 35 || zone == 37;
  // An ordinary zone reaches 3 degrees from its central meridian and a widened one up to 6; both
  // get half a degree more.
  return std::fabs(delta) <= (widened ? 6.5 : 3.5);
}

}  // namespace

CoordinateFormat CoordinateFormatFromInt(int32_t value) {
  if (value < 0 || value >= kCoordinateFormatCount) return CoordinateFormat::Dms;
  return static_cast<CoordinateFormat>(value);
}

std::u16string CoordinateFormatName(CoordinateFormat format) {
  switch (format) {
    case CoordinateFormat::Dms:
      return u"度分秒";
    case CoordinateFormat::Dd:
      return u"度（10進）";
    case CoordinateFormat::Dm:
      return u"度分（10進）";
    case CoordinateFormat::Utm:
      return u"UTM";
    case CoordinateFormat::Mgrs1:
      return u"MGRS 1m";
    case CoordinateFormat::Mgrs10:
      return u"MGRS 10m";
    case CoordinateFormat::Mgrs100:
      return u"MGRS 100m";
    case CoordinateFormat::Jpr:
      return u"平面直角座標";
  }
  return u"度分秒";
}

int32_t UtmZoneOf(double latitudeDeg, double longitudeDeg) {
  // Written as a negation so that a NaN latitude also ends here. 84 itself is excluded, although
  // UtmBandOf still gives it a letter.
  if (!(latitudeDeg >= -80.0 && latitudeDeg < 84.0) || !std::isfinite(longitudeDeg)) return 0;
  // Brings the longitude into -180 up to 180: 181 becomes -179, and 180 becomes -180, which falls
  // in zone 1. fmod keeps the sign of its argument, hence the correction for negative remainders.
  double lon = std::fmod(longitudeDeg + 180.0, 360.0);
  if (lon < 0) lon += 360.0;
  lon -= 180.0;
  // For longitude 139.75: 319.75 / 6 = 53.29, floored to 53, plus 1 gives zone 54.
  int32_t zone = static_cast<int32_t>(std::floor((lon + 180.0) / 6.0)) + 1;
  // Adding 360 to a tiny negative remainder can round to exactly 360, which would otherwise give
  // zone 61.
  if (zone > 60) zone = 60;
  // Off southern Norway zone 32 takes over the part of zone 31 from 3° E eastwards.
  if (latitudeDeg >= 56.0 && latitudeDeg < 64.0 && lon >= 3.0 && lon < 12.0) zone = 32;
  // Around Svalbard zones 31, 33, 35 and 37 share 0 to 42° E, so 32, 34 and 36 don't occur from
  // 72° N up.
  if (latitudeDeg >= 72.0) {
    if (lon >= 0.0 && lon < 9.0)
      zone = 31;
    else if (lon >= 9.0 && lon < 21.0)
      zone = 33;
    else if (lon >= 21.0 && lon < 33.0)
      zone = 35;
    else if (lon >= 33.0 && lon < 42.0)
      zone = 37;
  }
  return zone;
}

char UtmBandOf(double latitudeDeg) {
  if (!(latitudeDeg >= -80.0 && latitudeDeg <= 84.0)) return 0;
  // The top band X is 12 degrees tall, not 8. Without the limit of 19, latitudes from 80 to 84
  // would index the string's terminator. Latitude 35.67 gives 115.67 / 8 = 14.46, index 14, 'S'.
  const int32_t index = std::min(19, static_cast<int32_t>(std::floor((latitudeDeg + 80.0) / 8.0)));
  return kBands[index];
}

std::optional<UtmPosition> ToUtm(double latitudeDeg, double longitudeDeg, int32_t zone) {
  // The position's own zone is worked out even when the caller names one, because its 0 is what
  // rejects latitudes outside UTM and longitudes that aren't finite.
  const int32_t own = UtmZoneOf(latitudeDeg, longitudeDeg);
  if (own == 0) return std::nullopt;
  if (zone == 0) zone = own;
  if (zone < 1 || zone > 60) return std::nullopt;
  UtmPosition result;
  result.zone = zone;
  result.band = UtmBandOf(latitudeDeg);
  // The WGS84 UTM codes are 32601 to 32660 for the north and 32701 to 32760 for the south, so zone
  // 54 north is EPSG:32654. The equator counts as north.
  const int32_t code = (latitudeDeg >= 0.0 ? 32600 : 32700) + zone;
  if (!Project("EPSG:4326", Epsg(code), longitudeDeg, latitudeDeg, result.easting,
               result.northing)) {
    return std::nullopt;
  }
  return result;
}

bool FromUtm(int32_t zone, bool north, double easting, double northing, double& latitudeDeg,
             double& longitudeDeg) {
  if (zone < 1 || zone > 60) return false;
  return Project(Epsg((north ? 32600 : 32700) + zone), "EPSG:4326", easting, northing, longitudeDeg,
                 latitudeDeg);
}

int32_t JprSystemOf(double latitudeDeg, double longitudeDeg) {
  // The starting value is also the answer for NaN input, since no distance then compares as
  // smaller.
  int32_t best = 9;
  double bestDistance = 1e30;
  // A degree of longitude shrinks with the cosine of the latitude; k makes east-west degrees
  // comparable with north-south ones.
  const double k = std::cos(latitudeDeg * 3.14159265358979323846 / 180.0);
  // For 35.6667, 139.75, system 9 scores about 0.016 and system 8 about 1.04, so 9 wins. On a tie
  // the lower number stays, because the comparison is strict.
  for (size_t i = 0; i < kJprOrigins.size(); ++i) {
    const double dLat = latitudeDeg - kJprOrigins[i].latitude;
    const double dLon = (longitudeDeg - kJprOrigins[i].longitude) * k;
    // East-west distance counts most: the systems are strips of longitude.
    const double distance = dLat * dLat * 0.1 + dLon * dLon;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int32_t>(i + 1);
    }
  }
  return best;
}

std::optional<JprPosition> ToJpr(double latitudeDeg, double longitudeDeg, int32_t system,
                                 bool tokyoDatum) {
  if (system < 1 || system > 19) return std::nullopt;
  JprPosition result;
  result.system = system;
  const std::string from = tokyoDatum ? "EPSG:4301" : "EPSG:4326";
  // System 9 is EPSG:6677 in JGD2011 and EPSG:30169 in the Tokyo datum. The input must already be
  // in the chosen datum: source and target share it, so no datum shift happens here.
  const int32_t code = (tokyoDatum ? 30160 : 6668) + system;
  // Project puts easting first, while in these systems Y is the easting. The swapped y and x are
  // therefore intended, and FromJpr has to mirror them.
  if (!Project(from, Epsg(code), longitudeDeg, latitudeDeg, result.y, result.x)) {
    return std::nullopt;
  }
  return result;
}

bool FromJpr(const JprPosition& position, bool tokyoDatum, double& latitudeDeg,
             double& longitudeDeg) {
  // A system outside the range would form the code of some other coordinate system, so it is
  // stopped before the code is built.
  if (position.system < 1 || position.system > 19) return false;
  const int32_t code = (tokyoDatum ? 30160 : 6668) + position.system;
  return Project(Epsg(code), tokyoDatum ? "EPSG:4301" : "EPSG:4326", position.y, position.x,
                 longitudeDeg, latitudeDeg);
}

std::u16string RomanNumeral(int32_t value) {
  static const std::array<const char16_t*, 19> kRoman{
      u"I",  u"II",  u"III",  u"IV",  u"V",  u"VI",  u"VII",  u"VIII",  u"IX", u"X",
      u"XI", u"XII", u"XIII", u"XIV", u"XV", u"XVI", u"XVII", u"XVIII", u"XIX"};
  if (value < 1 || value > 19) return u"?";
  return kRoman[static_cast<size_t>(value - 1)];
}

// Takes whole UTM metres, names the 100 km square by two letters and writes the rest as digits.
// For 54S 386865 3947698, column 3 of the third set is U, row 39 % 20 = 19 shifted by 5 is E,
// giving "54SUE8686547698"; at 100 m it is "54SUE868476".
std::string ToMgrs(double latitudeDeg, double longitudeDeg, int32_t precisionM) {
  const auto utm = ToUtm(latitudeDeg, longitudeDeg);
  if (!utm) return {};
  // Digits per axis: five for 1 m, four for 10 m, three for 100 m.
  int32_t digits = 5;
  if (precisionM >= 100)
    digits = 3;
  else if (precisionM >= 10)
    digits = 4;
  // MGRS truncates: a reference names the square the point lies in.
  // A micrometre up: the corner a reference was read from comes back from PROJ a hair
  // below its whole metre and must name the same square.
  const auto e = static_cast<int64_t>(std::floor(utm->easting + 1e-6));
  const auto n = static_cast<int64_t>(std::floor(utm->northing + 1e-6));
  const int64_t column = e / 100000;
  const int64_t row = (n / 100000) % 20;
  // Eastings below 100 km or from 900 km up have no column letter, and the index below would leave
  // the table.
  if (column < 1 || column > 8) return {};
  const size_t set = static_cast<size_t>((utm->zone - 1) % 3);
  const char columnLetter = kColumnLetters[set][column - 1];
  // Even zones start their row letters five further on, at F. ParseMgrs subtracts the same five.
  const char rowLetter = kRowLetters[(row + (utm->zone % 2 == 0 ? 5 : 0)) % 20];
  int64_t divisor = 1;
  for (int32_t i = digits; i < 5; ++i) divisor *= 10;
  // Leading zeros must be kept: the number of digits carries the precision, and the reader splits
  // them in the middle. 47 m is written "00047".
  auto padded = [digits](int64_t value) {
    std::string text = std::to_string(value);
    while (static_cast<int32_t>(text.size()) < digits) text = "0" + text;
    return text;
  };
  return std::to_string(utm->zone) + utm->band + columnLetter + rowLetter +
         padded((e % 100000) / divisor) + padded((n % 100000) / divisor);
}

// Undoes ToMgrs, then picks the right 2000 km repeat by the band letter and checks the result
// against band and zone. The position returned is the south-west corner of the named square.
ParsedPosition ParseMgrs(const std::string& typed) {
  std::string text;
  // Spaces are dropped, not used as separators, so "54S UE 86865 47698" and the unspaced form read
  // alike.
  for (char c : Upper(typed)) {
    if (c != ' ' && c != '\t') text += c;
  }
  size_t pos = 0;
  while (pos < text.size() && pos < 2 && text[pos] >= '0' && text[pos] <= '9') ++pos;
  if (pos == 0) return Refused(u"MGRSはゾーン番号から入力してください（例 54SUE8686547698）。");
  const int32_t zone = std::stoi(text.substr(0, pos));
  if (zone < 1 || zone > 60) return Refused(u"UTMゾーンは1〜60です。");
  if (pos >= text.size()) return Refused(u"緯度帯の文字がありません。");
  const char band = text[pos++];
  // The length 20 keeps the string's terminator out of the search.
  const char* bandAt = std::char_traits<char>::find(kBands, 20, band);
  if (!bandAt) return Refused(u"緯度帯はC〜Xの文字です（IとOは使いません）。");
  if (pos + 2 > text.size()) return Refused(u"100kmの区画の2文字がありません。");
  const char columnLetter = text[pos++];
  const char rowLetter = text[pos++];
  const size_t set = static_cast<size_t>((zone - 1) % 3);
  const char* columnAt = std::char_traits<char>::find(kColumnLetters[set], 8, columnLetter);
  const char* rowAt = std::char_traits<char>::find(kRowLetters, 20, rowLetter);
  if (!columnAt || !rowAt) return Refused(u"100kmの区画の文字がこのゾーンにはありません。");
  const std::string digits = text.substr(pos);
  // No digits at all is allowed and names the whole 100 km square. Up to ten digits are five per
  // axis, which is 1 m.
  if (digits.size() % 2 != 0 || digits.size() > 10) {
    return Refused(u"東と北の数字は同じ桁数（1〜5桁）で入力してください。");
  }
  for (char c : digits) {
    if (c < '0' || c > '9') return Refused(u"MGRSの数字が正しくありません。");
  }
  const size_t half = digits.size() / 2;
  double scale = 100000.0;
  // The scale ends as the side of the square in metres: three digits per axis give 100, so "868"
  // becomes 86800.
  for (size_t i = 0; i < half; ++i) scale /= 10.0;
  const double east = half ? std::stod(digits.substr(0, half)) * scale : 0.0;
  const double northPart = half ? std::stod(digits.substr(half)) * scale : 0.0;
  // Column letters count from 1, as in ToMgrs: U in zone 54 is the third, so the easting starts at
  // 300000.
  const double easting = static_cast<double>(columnAt - kColumnLetters[set] + 1) * 100000.0 + east;
  // Takes the even zones' shift back off. E in zone 54 is 4 - 5 = -1, wrapped to row 19.
  int64_t row = (rowAt - kRowLetters) - (zone % 2 == 0 ? 5 : 0);
  if (row < 0) row += 20;
  // This is the lowest northing the letters allow. The example reads 1947698 here; band S starts
  // at 32° N, near 3540 km, so one step of 2000 km gives 3947698.
  double northing = static_cast<double>(row) * 100000.0 + northPart;
  // The letters repeat every 2000 km; the band says which repeat is meant. The northing of a
  // latitude is least on the central meridian, so the band's bottom there is the floor.
  const int32_t bandIndex = static_cast<int32_t>(bandAt - kBands);
  const double bottom = -80.0 + 8.0 * bandIndex;
  const bool north = band >= 'N';
  double ignored = 0.0;
  double floorNorthing = 0.0;
  if (!Project("EPSG:4326", Epsg((north ? 32600 : 32700) + zone), -183.0 + 6.0 * zone,
               north ? bottom : std::max(bottom, -80.0), ignored, floorNorthing)) {
    return Refused(u"MGRSの位置を計算できません。");
  }
  if (north && bottom <= 0.0) floorNorthing = 0.0;
  while (northing < floorNorthing - 1.0) northing += 2000000.0;
  double latitude = 0.0;
  double longitude = 0.0;
  if (!FromUtm(zone, north, easting, northing, latitude, longitude)) {
    return Refused(u"MGRSの位置を計算できません。");
  }
  // The reference names a square's south-west corner, which may lie up to a square's side
  // outside the band its point is in.
  const double slack = 0.01 + scale / 111000.0;
  // Band X covers 72 to 84 degrees, hence 12 where the others have 8.
  if (latitude < bottom - slack || latitude > bottom + (band == 'X' ? 12.0 : 8.0) + slack) {
    return Refused(u"この区画は緯度帯" + std::u16string(1, static_cast<char16_t>(band)) +
                   u"にありません。");
  }
  // The eight columns span 100 to 900 km, wider than a zone is even at the equator, so an easting
  // can have a valid letter and still lie in the neighbouring zone.
  if (!InsideZone(zone, longitude)) return Refused(u"東の値がゾーンの外です。");
  return Accepted(latitude, longitude);
}

ParsedPosition ParseUtm(const std::string& typed) {
  std::vector<std::string> tokens = Tokens(Upper(typed));
  // "54S 386865 3947698", "54 S 386865 3947698" and "54N ..." for the hemisphere.
  if (tokens.size() == 4) {
    // Zone and band typed apart are joined, so the checks below see a single form, "54S".
    tokens[0] += tokens[1];
    tokens.erase(tokens.begin() + 1);
  }
  if (tokens.size() != 3) {
    return Refused(u"UTMはゾーン、緯度帯、東、北の順に入力してください（例 54S 386865 3947698）。");
  }
  const std::string& head = tokens[0];
  size_t pos = 0;
  while (pos < head.size() && head[pos] >= '0' && head[pos] <= '9') ++pos;
  // One or two digits followed by exactly one character. This also keeps stoi within range and
  // makes head[pos] valid.
  if (pos == 0 || pos > 2 || pos + 1 != head.size()) {
    return Refused(u"ゾーンと緯度帯は「54S」のように入力してください。");
  }
  const int32_t zone = std::stoi(head.substr(0, pos));
  if (zone < 1 || zone > 60) return Refused(u"UTMゾーンは1〜60です。");
  const char band = head[pos];
  if (!std::char_traits<char>::find(kBands, 20, band)) {
    return Refused(u"緯度帯はC〜Xの文字です（IとOは使いません）。");
  }
  double easting = 0.0;
  double northing = 0.0;
  if (!ParseNumber(tokens[1], easting) || !ParseNumber(tokens[2], northing)) {
    return Refused(u"東と北はメートルの数値で入力してください。");
  }
  // A coarse check before projecting, with the same limits as the MGRS columns; InsideZone does
  // the finer one on the longitude.
  if (easting < 100000.0 || easting > 900000.0) return Refused(u"東の値がゾーンの外です。");
  if (northing < 0.0 || northing > 10000000.0) return Refused(u"北の値が範囲の外です。");
  double latitude = 0.0;
  double longitude = 0.0;
  if (!FromUtm(zone, band >= 'N', easting, northing, latitude, longitude)) {
    return Refused(u"UTMの位置を計算できません。");
  }
  if (!InsideZone(zone, longitude)) return Refused(u"東の値がゾーンの外です。");
  const char actual = UtmBandOf(latitude);
  // Band edges lie on multiples of 8 degrees. Within 0.01 degree of one a differing letter is
  // accepted, because rounding to whole metres can move a point across the edge.
  if (actual != band && std::fabs(latitude - std::round(latitude / 8.0) * 8.0) > 0.01) {
    return Refused(u"北の値が緯度帯" + std::u16string(1, static_cast<char16_t>(band)) +
                   u"に合いません。");
  }
  return Accepted(latitude, longitude);
}

ParsedPosition ParseJpr(const std::string& typed, int32_t jprSystem, bool tokyoDatum) {
  std::vector<std::string> tokens = Tokens(Upper(typed));
  // Words naming the axes or the datum are read past: "IX系 X=-36978 Y=-7544 JGD2011".
  std::vector<std::string> parts;
  for (const auto& token : tokens) {
    // The words are skipped without effect: the datum comes from tokyoDatum, and the order decides
    // the axes, first X (north), then Y (east).
    if (token == "X" || token == "Y" || token == "JGD2011" || token == "TOKYO") continue;
    parts.push_back(token);
  }
  int32_t system = jprSystem;
  if (parts.size() == 3) {
    // A system given in the text overrides the jprSystem setting. With two numbers the setting is
    // used, and a setting of 0 is then refused by the range check below.
    system = JprSystemFromToken(parts[0]);
    parts.erase(parts.begin());
  }
  if (parts.size() != 2) {
    return Refused(u"平面直角座標は系、X、Yの順に入力してください（例 IX系 X=-36978 Y=-7544）。");
  }
  if (system < 1 || system > 19) return Refused(u"平面直角座標の系はI〜XIX（1〜19）です。");
  JprPosition position;
  position.system = system;
  if (!ParseNumber(parts[0], position.x) || !ParseNumber(parts[1], position.y)) {
    return Refused(u"XとYはメートルの数値で入力してください。");
  }
  if (std::fabs(position.x) > 1500000.0 || std::fabs(position.y) > 1500000.0) {
    return Refused(u"XまたはYがこの系の範囲の外です。");
  }
  double latitude = 0.0;
  double longitude = 0.0;
  if (!FromJpr(position, tokyoDatum, latitude, longitude)) {
    return Refused(u"平面直角座標の位置を計算できません。");
  }
  // The result is in the datum chosen by tokyoDatum, so in the Tokyo case it is not WGS84.
  return Accepted(latitude, longitude);
}

ParsedPosition ParsePosition(CoordinateFormat format, const std::u16string& text, int32_t jprSystem,
                             bool tokyoDatum) {
  const std::string utf8 = Utf8FromUtf16(text);
  switch (format) {
    case CoordinateFormat::Dms:
      return ParseDegrees(Tokens(utf8), 3);
    case CoordinateFormat::Dd:
      return ParseDegrees(Tokens(utf8), 1);
    case CoordinateFormat::Dm:
      return ParseDegrees(Tokens(utf8), 2);
    case CoordinateFormat::Utm:
      return ParseUtm(utf8);
    case CoordinateFormat::Mgrs1:
    // The three MGRS formats share one reader, since the precision follows from the number of
    // digits typed.
    case CoordinateFormat::Mgrs10:
    case CoordinateFormat::Mgrs100:
      return ParseMgrs(utf8);
    case CoordinateFormat::Jpr:
      return ParseJpr(utf8, jprSystem, tokyoDatum);
  }
  return Refused(u"座標の形式が正しくありません。");
}

namespace {

// Rounded to the last shown decimal before the parts are taken, so that 59.99996 seconds
// carry into the next minute instead of showing as 60.000.
std::u16string DegreesMinutes(double degrees, bool fine) {
  // Works in whole units of the last decimal shown. 35.6667 gives 21400020 units of 1/10000
  // minute; dividing by 600000 leaves 35 degrees and 400020 units, shown as 40.0020 minutes.
  const int32_t decimals = fine ? 8 : 4;
  const int64_t scale = fine ? 100000000 : 10000;
  const int64_t units = std::llround(std::fabs(degrees) * 60.0 * static_cast<double>(scale));
  const int64_t whole = units / (60 * scale);
  const double minutes = static_cast<double>(units % (60 * scale)) / static_cast<double>(scale);
  // The sign is written separately, because a whole part of 0 can't carry it: -0.5 shows as
  // -0度30分, which ParseDegrees reads back with its sign.
  return (degrees < 0 ? u"-" : u"") + FormatInt(whole) + u"度" + FormatFixed(minutes, 0, decimals) +
         u"分";
}

std::u16string DegreesMinutesSeconds(double degrees, bool fine) {
  const int32_t decimals = fine ? 5 : 3;
  const int64_t scale = fine ? 100000 : 1000;
  // 64 bits are needed: 180 degrees in the fine form is 64800000000 units.
  const int64_t units = std::llround(std::fabs(degrees) * 3600.0 * static_cast<double>(scale));
  const int64_t whole = units / (3600 * scale);
  // Total minutes first, then the remainder within the degree: for 139.75, 8385 % 60 = 45.
  const int64_t minutes = units / (60 * scale) % 60;
  const double seconds = static_cast<double>(units % (60 * scale)) / static_cast<double>(scale);
  return (degrees < 0 ? u"-" : u"") + FormatInt(whole) + u"度" + FormatInt(minutes) + u"分" +
         FormatFixed(seconds, 0, decimals) + u"秒";
}

}  // namespace

// The datum flag matters for the plane rectangular form alone, and fine has no effect on MGRS,
// whose format sets its precision.
std::u16string FormatPosition(CoordinateFormat format, double latitudeArcsec,
                              double longitudeArcsec, int32_t jprSetting, bool tokyoDatum,
                              bool fine) {
  const double lat = latitudeArcsec / 3600.0;
  const double lon = longitudeArcsec / 3600.0;
  switch (format) {
    case CoordinateFormat::Dms:
      return DegreesMinutesSeconds(lat, fine) + u" " + DegreesMinutesSeconds(lon, fine);
    case CoordinateFormat::Dd:
      return FormatFixed(lat, 0, fine ? 9 : 6) + u" " + FormatFixed(lon, 0, fine ? 9 : 6);
    case CoordinateFormat::Dm:
      return DegreesMinutes(lat, fine) + u" " + DegreesMinutes(lon, fine);
    case CoordinateFormat::Utm: {
      const auto utm = ToUtm(lat, lon);
      if (!utm) return u"UTMの範囲外";
      return FormatInt(utm->zone) + std::u16string(1, static_cast<char16_t>(utm->band)) + u" " +
             Metres(utm->easting, fine) + u" " + Metres(utm->northing, fine);
    }
    case CoordinateFormat::Mgrs1:
    case CoordinateFormat::Mgrs10:
    case CoordinateFormat::Mgrs100: {
      const int32_t precision = format == CoordinateFormat::Mgrs1    ? 1
                                : format == CoordinateFormat::Mgrs10 ? 10
                                                                     : 100;
      const std::string mgrs = ToMgrs(lat, lon, precision);
      if (mgrs.empty()) return u"MGRSの範囲外";
      return Utf16FromUtf8(mgrs);
    }
    case CoordinateFormat::Jpr: {
      // A setting outside 1 to 19, not just 0, lets the position choose its system.
      const int32_t system =
          jprSetting >= 1 && jprSetting <= 19 ? jprSetting : JprSystemOf(lat, lon);
      const auto jpr = ToJpr(lat, lon, system, tokyoDatum);
      if (!jpr) return u"平面直角座標の範囲外";
      return RomanNumeral(system) + u"系 X=" + Metres(jpr->x, fine) + u" Y=" + Metres(jpr->y, fine);
    }
  }
  return {};
}

PositionLines FormatPositionLines(CoordinateFormat format, double latitudeArcsec,
                                  double longitudeArcsec, int32_t jprSetting) {
  const double lat = latitudeArcsec / 3600.0;
  const double lon = longitudeArcsec / 3600.0;
  PositionLines lines;
  switch (format) {
    // Both degree formats give decimal degrees here, unlike in FormatPosition.
    case CoordinateFormat::Dms:
    case CoordinateFormat::Dd:
      lines.first = u"緯度 " + FormatFixed(lat, 11, 7) + u"度";
      lines.second = u"経度 " + FormatFixed(lon, 11, 7) + u"度";
      break;
    case CoordinateFormat::Dm:
      lines.first = u"緯度 " + DegreesMinutes(lat, false);
      lines.second = u"経度 " + DegreesMinutes(lon, false);
      break;
    case CoordinateFormat::Utm: {
      const auto utm = ToUtm(lat, lon);
      if (!utm) {
        // Out of range fills the first line and leaves the second empty; the MGRS and plane
        // rectangular cases do the same.
        lines.first = u"UTM 範囲外";
        break;
      }
      lines.first = u"UTM " + FormatInt(utm->zone) +
                    std::u16string(1, static_cast<char16_t>(utm->band)) + u"  E " +
                    FormatFixed(utm->easting, 9, 1) + u"m";
      lines.second = u"          N " + FormatFixed(utm->northing, 9, 1) + u"m";
      break;
    }
    case CoordinateFormat::Mgrs1:
    case CoordinateFormat::Mgrs10:
    case CoordinateFormat::Mgrs100: {
      const int32_t precision = format == CoordinateFormat::Mgrs1    ? 1
                                : format == CoordinateFormat::Mgrs10 ? 10
                                                                     : 100;
      const std::string mgrs = ToMgrs(lat, lon, precision);
      if (mgrs.empty()) {
        lines.first = u"MGRS 範囲外";
        break;
      }
      // "54S UE 86865 47698": zone and band, square, then the digits.
      size_t pos = 0;
      while (pos < mgrs.size() && mgrs[pos] >= '0' && mgrs[pos] <= '9') ++pos;
      // The zone may have one or two digits, so the split is counted from its end: one band letter
      // and two square letters come before the digits. ToMgrs pads both halves to the same length,
      // so cutting in the middle separates east from north.
      const std::string digits = mgrs.substr(pos + 3);
      lines.first = u"MGRS " + Utf16FromUtf8(mgrs.substr(0, pos + 1)) + u" " +
                    Utf16FromUtf8(mgrs.substr(pos + 1, 2));
      lines.second = u"     " + Utf16FromUtf8(digits.substr(0, digits.size() / 2)) + u" " +
                     Utf16FromUtf8(digits.substr(digits.size() / 2));
      break;
    }
    case CoordinateFormat::Jpr: {
      const int32_t system =
          jprSetting >= 1 && jprSetting <= 19 ? jprSetting : JprSystemOf(lat, lon);
      // There is no datum choice here: the conversion is always JGD2011, which the label on the
      // first line states.
      const auto jpr = ToJpr(lat, lon, system, false);
      if (!jpr) {
        lines.first = u"平面直角 範囲外";
        break;
      }
      lines.first =
          u"JGD2011 " + RomanNumeral(system) + u"系 X " + FormatFixed(jpr->x, 11, 1) + u"m";
      lines.second = u"                 Y " + FormatFixed(jpr->y, 11, 1) + u"m";
      break;
    }
  }
  return lines;
}
