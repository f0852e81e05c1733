#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/CalendarTime.h"

// The values of GPX files as text, locale-proof.
namespace gpx {

// Degrees from seconds of arc, with at least 7 decimals and as many more as it takes for
// ParseDegrees to give the very same seconds of arc back (a file written here holds the
// track's and landmarks' positions exactly, not only to its printed resolution).
std::string FormatDegrees(double arcsec);
// Seconds of arc from a decimal degrees text; nothing unless the whole text is a number.
std::optional<double> ParseDegrees(std::string_view degrees);

// The shortest text that reads back as the same double; "0" for 0.
std::string FormatReal(double value);
std::optional<double> ParseReal(std::string_view text);
std::optional<int64_t> ParseInteger(std::string_view text);

// "YYYY-MM-DDTHH:MM:SSZ" of a UTC date and time given as seconds since 1970 (timegm).
std::string FormatUtc(int64_t utcSeconds);
// An xsd:dateTime ("2005-03-01T08:05:09Z", fractions and "+09:00" zones allowed, no zone
// read as UTC) as seconds since 1970; nothing for any other text.
std::optional<int64_t> ParseUtc(std::string_view text);

// Pass times (mktime of the device's local clock) and track-point times (UTC instants) are
// true seconds since 1970 already.

// Texts of the data model as XML text. Plain: what another program should show, with the
// characters XML cannot hold (controls other than tab and line feed, lone surrogates)
// dropped and CR LF made LF. Exact: every UTF-16 unit kept, the ones XML cannot hold and
// "%" written as "%XX" or "%uXXXX", so that Unescape gives the very same text back.
std::string PlainText(std::u16string_view text);
std::string ExactText(std::u16string_view text);
std::u16string UnescapeExactText(std::string_view text);

}  // namespace gpx
