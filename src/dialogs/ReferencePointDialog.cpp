/*
 * Turns the texts of a reference point's edits into numbers and back, and converts the position
 * between WGS84 and the Tokyo datum. A button arrives through Press. OnDown, OnUp and OnOk first
 * have TakeFields read every text into its field, then join degrees, minutes and seconds into one
 * angle; the two arrows go on to convert it, split the result and let ShowFields rewrite the
 * texts. The coordinate text takes its own way through TakeCoordinate, and coordinateShown_
 * remembers what was last displayed so that OnOk can tell whether it was edited. Open has to run
 * before a button, because the texts start empty and an empty text is refused as no number.
 */
#include "dialogs/ReferencePointDialog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <system_error>

#include "base/Text.h"
#include "geo/Angles.h"
#include "geo/Coordinates.h"
#include "geo/Datum.h"

namespace {

using Dialog = ReferencePointDialog;
using Outcome = ReferencePointDialog::Outcome;

// How an edit's text is read: any int32, a degree or minute part, or a real.
enum class Kind { Integer, Part, Real };

// Ties an edit to the field it fills. Exactly one of the two member pointers is set, and kind says
// which: Real uses real, the other kinds use integer. A row that breaks this makes TakeFields and
// ShowFields go through a null member pointer.
struct Binding {
  int id;
  Kind kind;
  int32_t Dialog::*integer;
  double Dialog::*real;
};

// The data exchange's order: a refusal names the first offending field in it.
constexpr Binding kExchange[] = {
    {Dialog::kWgsLatDeg, Kind::Part, &Dialog::wgsLatDeg, nullptr},
    {Dialog::kTokyoLatDeg, Kind::Part, &Dialog::tokyoLatDeg, nullptr},
    {Dialog::kWgsLatMin, Kind::Part, &Dialog::wgsLatMin, nullptr},
    {Dialog::kTokyoLatMin, Kind::Part, &Dialog::tokyoLatMin, nullptr},
    {Dialog::kWgsLatSec, Kind::Real, nullptr, &Dialog::wgsLatSec},
    {Dialog::kTokyoLatSec, Kind::Real, nullptr, &Dialog::tokyoLatSec},
    {Dialog::kWgsLonDeg, Kind::Part, &Dialog::wgsLonDeg, nullptr},
    {Dialog::kTokyoLonDeg, Kind::Part, &Dialog::tokyoLonDeg, nullptr},
    {Dialog::kWgsLonMin, Kind::Part, &Dialog::wgsLonMin, nullptr},
    {Dialog::kTokyoLonMin, Kind::Part, &Dialog::tokyoLonMin, nullptr},
    {Dialog::kWgsLonSec, Kind::Real, nullptr, &Dialog::wgsLonSec},
    {Dialog::kPixelX, Kind::Integer, &Dialog::pixelX, nullptr},
    {Dialog::kPixelY, Kind::Integer, &Dialog::pixelY, nullptr},
    {Dialog::kTokyoLonSec, Kind::Real, nullptr, &Dialog::tokyoLonSec},
};

// The position in kEdits is also the index into texts_. The coordinate edit and the buttons are
// not in kEdits and give -1.
int TextIndex(int id) {
  for (size_t i = 0; i < Dialog::kEdits.size(); ++i) {
    if (Dialog::kEdits[i] == id) return static_cast<int>(i);
  }
  return -1;
}

// The text as the "C" notation reads it: ASCII only, blanks and tabs around it ignored.
// Anything else (full-width digits, a locale's decimal comma...) is not a number.
std::optional<std::string> CText(std::u16string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && (text[first] == u' ' || text[first] == u'\t')) ++first;
  while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
  std::string out;
  for (size_t i = first; i < last; ++i) {
    // Below 0x80 a UTF-16 unit and its char have the same value, so the cast below loses nothing.
    // A blank text comes out as an empty string, which both parsers then refuse.
    if (text[i] >= 0x80) return std::nullopt;
    out.push_back(static_cast<char>(text[i]));
  }
  return out;
}

// A decimal integer with an optional sign. Empty when it is not one; too large a value is
// held as the int64 limit so that any range refuses it.
std::optional<int64_t> ParseInteger(const std::string& s) {
  const char* p = s.data();
  const char* end = p + s.size();
  bool negative = false;
  // from_chars knows no leading plus, and the unsigned overload no minus either, so the sign is
  // taken off here.
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end || *p == '+' || *p == '-') return std::nullopt;
  uint64_t magnitude = 0;
  auto [stop, ec] = std::from_chars(p, end, magnitude);
  // Tested before ec because stop passes all the digits even when the number overflows: "12a" is
  // refused here, while a number of thirty digits goes on to the clamp.
  if (stop != end) return std::nullopt;
  // On overflow from_chars leaves magnitude at 0, which would pass for a typed 0. The cap of 2^62
  // keeps both the cast and the negation inside int64 and still lies beyond every limit TakeFields
  // checks.
  if (ec == std::errc::result_out_of_range || magnitude > uint64_t{1} << 62) {
    magnitude = uint64_t{1} << 62;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  const int64_t value = static_cast<int64_t>(magnitude);
  return negative ? -value : value;
}

// A finite decimal real with an optional sign, fraction and exponent ("7.404", ".5", "1e1").
std::optional<double> ParseReal(const std::string& s) {
  const char* p = s.data();
  const char* end = p + s.size();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // The floating-point from_chars accepts a minus of its own, so without the test for a second
  // sign "+-5" would be read as -5.
  if (p == end || *p == '+' || *p == '-') return std::nullopt;
  double value = 0.0;
  auto [stop, ec] = std::from_chars(p, end, value, std::chars_format::general);
  // from_chars also reads "inf" and "nan" as numbers; isfinite keeps them out of the fields.
  if (ec != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

// Copies char by char, which is right for ASCII only; the callers pass digits and signs from
// to_chars.
std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::u16string RangeMessage(int64_t low, int64_t high) {
  char buffer[64];
  std::string text;
  auto append = [&](int64_t v) {
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    text.append(buffer, end);
  };
  append(low);
  std::u16string message = Widen(text) + u" から ";
  text.clear();
  append(high);
  return message + Widen(text) + u" までの整数を入力してください。";
}

Outcome Refusal(int field, std::u16string message) {
  return Outcome{Outcome::Action::Refuse, field, std::move(message)};
}

// The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room and ec
// needs no test.
std::u16string IntegerText(int32_t value) {
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Widen(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

// The platform's general format with 15 significant digits ("%.15g"), in the "C" notation.
std::u16string RealText(double value) {
  // At 15 digits the longest text, with sign, point and a three-digit exponent, stays well under
  // 40 characters. The rounding means that a value read back from its text can differ from the
  // field in the last bits.
  char buffer[40];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return Widen(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

}  // namespace

void ReferencePointDialog::Open() {
  SplitWgs();
  wgsHeight = 0.0;
  double tokyoLongitude = 0.0, tokyoLatitude = 0.0;
  // The height that comes out belongs to the Tokyo values and is kept for a later OnUp. Longitude
  // goes before latitude here and in SplitTokyo.
  WgsToTokyo(longitude, latitude, 0.0, tokyoLongitude, tokyoLatitude, tokyoHeight);
  SplitTokyo(tokyoLongitude, tokyoLatitude);
  ShowFields();
}

std::u16string ReferencePointDialog::FieldText(int id) const {
  if (id == kCoordinateEdit) return coordinateText_;
  const int i = TextIndex(id);
  return i < 0 ? std::u16string() : texts_[static_cast<size_t>(i)];
}

void ReferencePointDialog::SetFieldText(int id, std::u16string_view text) {
  if (id == kCoordinateEdit) coordinateText_ = std::u16string(text);
  const int i = TextIndex(id);
  if (i >= 0) texts_[static_cast<size_t>(i)] = std::u16string(text);
}

// All the edits must hold valid numbers, even the Tokyo ones about to be replaced. The WGS84
// fields are not split again, so 75 typed as minutes stays 75. Longitude and latitude are stored
// because ShowFields formats the coordinate text from them.
Outcome ReferencePointDialog::OnDown() {
  if (Outcome refused = TakeFields(); refused.action == Outcome::Action::Refuse) return refused;
  longitude = JoinDms(wgsLonDeg, wgsLonMin, wgsLonSec);
  latitude = JoinDms(wgsLatDeg, wgsLatMin, wgsLatSec);
  double tokyoLongitude = 0.0, tokyoLatitude = 0.0;
  WgsToTokyo(longitude, latitude, wgsHeight, tokyoLongitude, tokyoLatitude, tokyoHeight);
  SplitTokyo(tokyoLongitude, tokyoLatitude);
  ShowFields();
  return Outcome{};
}

// The conversion uses the tokyoHeight left by the last conversion and replaces wgsHeight, which
// the next OnDown uses in turn.
Outcome ReferencePointDialog::OnUp() {
  if (Outcome refused = TakeFields(); refused.action == Outcome::Action::Refuse) return refused;
  const double tokyoLongitude = JoinDms(tokyoLonDeg, tokyoLonMin, tokyoLonSec);
  const double tokyoLatitude = JoinDms(tokyoLatDeg, tokyoLatMin, tokyoLatSec);
  TokyoToWgs(tokyoLongitude, tokyoLatitude, tokyoHeight, longitude, latitude, wgsHeight);
  SplitWgs();
  ShowFields();
  return Outcome{};
}

Outcome ReferencePointDialog::OnOk() {
  // An untouched coordinate text must not win over degrees typed since it was shown, so it counts
  // only when it differs from the text last displayed.
  const bool typed = ShowsCoordinate() && coordinateText_ != coordinateShown_;
  double lat = 0.0, lon = 0.0;
  // Comes before TakeFields, which stores into the fields: a refused coordinate thus leaves them
  // unchanged.
  if (Outcome refused; typed && !TakeCoordinate(refused, lat, lon)) return refused;
  if (Outcome refused = TakeFields(); refused.action == Outcome::Action::Refuse) return refused;
  longitude = JoinDms(wgsLonDeg, wgsLonMin, wgsLonSec);
  latitude = JoinDms(wgsLatDeg, wgsLatMin, wgsLatSec);
  // Assigned after the join so that the typed coordinate overrides the degree fields; the pixel
  // still comes from TakeFields.
  if (typed) {
    latitude = lat;
    longitude = lon;
  }
  return Outcome{Outcome::Action::CloseOk, 0, {}};
}

Outcome ReferencePointDialog::OnFromCoordinate() {
  double lat = 0.0, lon = 0.0;
  if (Outcome refused; !TakeCoordinate(refused, lat, lon)) return refused;
  latitude = lat;
  longitude = lon;
  // Open derives everything else from the new position and sets the WGS84 height back to 0.
  Open();
  return Outcome{};
}

bool ReferencePointDialog::TakeCoordinate(Outcome& refusal, double& lat, double& lon) const {
  const ParsedPosition parsed =
      ParsePosition(CoordinateFormatFromInt(coordinateFormat), coordinateText_, jprSystem, false);
  if (!parsed.ok) {
    refusal = Refusal(kCoordinateEdit, parsed.message);
    return false;
  }
  // The parser gives degrees while the dialog holds seconds of arc: 35.5 becomes 127800.
  lat = parsed.latitudeDeg * 3600.0;
  lon = parsed.longitudeDeg * 3600.0;
  return true;
}

std::u16string ReferencePointDialog::CoordinateLabel() const {
  const CoordinateFormat format = CoordinateFormatFromInt(coordinateFormat);
  return CoordinateFormatName(format) + (format == CoordinateFormat::Jpr ? u"（JGD2011）" : u"");
}

Outcome ReferencePointDialog::Press(int button) {
  switch (button) {
    case kOkButton:
      return OnOk();
    case kUpButton:
      return OnUp();
    case kDownButton:
      return OnDown();
    case kFromCoordinateButton:
      return OnFromCoordinate();
    // Cancel ends up here too and answers Stay, since the widget closes the dialog itself.
    default:
      return Outcome{};
  }
}

Outcome ReferencePointDialog::TakeFields() {
  // Everything is read before anything is stored: a refusal leaves every field as it was.
  struct Taken {
    int64_t integer = 0;
    double real = 0.0;
  };
  std::array<Taken, std::size(kExchange)> taken;
  for (size_t i = 0; i < std::size(kExchange); ++i) {
    const Binding& b = kExchange[i];
    const std::optional<std::string> text = CText(FieldText(b.id));
    if (b.kind == Kind::Real) {
      const std::optional<double> value = text ? ParseReal(*text) : std::nullopt;
      if (!value) return Refusal(b.id, kNotANumber);
      taken[i].real = *value;
      continue;
    }
    const std::optional<int64_t> value = text ? ParseInteger(*text) : std::nullopt;
    if (!value) return Refusal(b.id, kNotAnInteger);
    // A minute of 100000 is refused against 99999, and a pixel of 3000000000 against the int32
    // range. This check is what makes the narrowing cast in the second pass lossless.
    const int64_t limit =
        b.kind == Kind::Part ? kDmsPartLimit : std::numeric_limits<int32_t>::max();
    const int64_t low = b.kind == Kind::Part ? -limit : std::numeric_limits<int32_t>::min();
    if (*value < low || *value > limit) return Refusal(b.id, RangeMessage(low, limit));
    taken[i].integer = *value;
  }
  for (size_t i = 0; i < std::size(kExchange); ++i) {
    const Binding& b = kExchange[i];
    if (b.kind == Kind::Real) {
      this->*b.real = taken[i].real;
    } else {
      this->*b.integer = static_cast<int32_t>(taken[i].integer);
    }
  }
  return Outcome{};
}

void ReferencePointDialog::ShowFields() {
  for (const Binding& b : kExchange) {
    SetFieldText(b.id,
                 b.kind == Kind::Real ? RealText(this->*b.real) : IntegerText(this->*b.integer));
  }
  if (ShowsCoordinate()) {
    // Both strings get the same value, so the coordinate counts as unedited from here on. The text
    // is made from latitude and longitude, not from the degree fields, so callers must update
    // those two first.
    coordinateText_ = coordinateShown_ = FormatPosition(
        CoordinateFormatFromInt(coordinateFormat), latitude, longitude, jprSystem, false, true);
  }
}

void ReferencePointDialog::SplitWgs() {
  SplitDms(latitude, wgsLatDeg, wgsLatMin, wgsLatSec);
  SplitDms(longitude, wgsLonDeg, wgsLonMin, wgsLonSec);
}

void ReferencePointDialog::SplitTokyo(double tokyoLongitude, double tokyoLatitude) {
  SplitDms(tokyoLongitude, tokyoLonDeg, tokyoLonMin, tokyoLonSec);
  SplitDms(tokyoLatitude, tokyoLatDeg, tokyoLatMin, tokyoLatSec);
}

int ReferencePointDialog::LargestResidual() const {
  if (!ShowsResiduals()) return -1;
  int largest = -1;
  double most = 0.05;  // below it the list shows 0.0
  for (size_t i = 0; i < fittedPoints.size(); ++i) {
    const double r = fittedPoints[i].residualMetres;
    // The first hit may equal the threshold, as 0.05 is listed as 0.1; after that only a larger
    // value replaces it, so the first of equals stays. With 0.02, 1.3, 0.4 and 1.3 the result is
    // index 1.
    if (r > most || (largest < 0 && r >= most)) {
      most = r;
      largest = static_cast<int>(i);
    }
  }
  return largest;
}

std::u16string ReferencePointDialog::ResidualText(double metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f m", metres);
  return Utf16FromUtf8(text);
}
