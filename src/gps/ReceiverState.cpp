#include "gps/ReceiverState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "base/CNumber.h"
#include "base/UtcInstant.h"

namespace {

// A double truncated toward zero as int32, saturating where the value does not fit (garbage
// such as "1e30" or "nan" in a field must not be undefined behaviour).
int32_t TruncateToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A shown value written only when it changes: most of a table republished after each GSV is
// what it was, and a store to an atomic costs many times a load.
template <typename T>
void Publish(std::atomic<T>& shown, T value) {
  if (shown.load(std::memory_order_relaxed) != value) shown = value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Eight bytes of text at p.
uint64_t Word(const char* p) {
  uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  return w;
}

constexpr uint64_t kOnes = ~uint64_t{0} / 255;  // 0x0101...01

// NMEA text is printable ASCII: a NUL or any other control or 8-bit byte is line noise, and
// the checksum cannot see a NUL. Eight bytes at a time: a byte below 0x20 or above 0x7E
// sets its top bit in one of the two sums.
bool PlainText(const char* begin, const char* end) {
  const char* p = begin;
  uint64_t bad = 0;
  for (; end - p >= 8; p += 8) {
    const uint64_t w = Word(p);
    bad |= ((w - kOnes * 0x20) & ~w) | ((w + kOnes * (127 - 0x7E)) | w);
  }
  if ((bad & kOnes * 0x80) != 0) return false;
  for (; p < end; ++p) {
    if (*p < 0x20 || *p > 0x7E) return false;  // char may be signed: 8-bit bytes are < 0
  }
  return true;
}

// A sentence that carries "*hh" is the receiver's only when the XOR of the bytes between
// "$" and "*" is hh; line noise rarely keeps it. One without "*" (some old receivers send
// such) cannot be checked and is taken as it is.
bool ChecksumHolds(const char* dollar, const char* end) {
  const char* star =
      static_cast<const char*>(std::memchr(dollar + 1, '*', static_cast<size_t>(end - dollar - 1)));
  if (!star) return true;
  if (end - star < 3) return false;
  const int high = HexDigit(star[1]);
  const int low = HexDigit(star[2]);
  if (high < 0 || low < 0) return false;
  // The XOR of eight bytes at a time, folded into one byte.
  const char* p = dollar + 1;
  uint64_t words = 0;
  for (; star - p >= 8; p += 8) words ^= Word(p);
  words ^= words >> 32;
  words ^= words >> 16;
  words ^= words >> 8;
  unsigned sum = static_cast<unsigned>(words & 0xFF);
  for (; p < star; ++p) sum ^= static_cast<unsigned char>(*p);
  return sum == static_cast<unsigned>(high * 16 + low);
}

// The system of the talker after the "$" at s; the decoders may be handed a short text.
GnssSystem TalkerSystem(const char* s) {
  return s[1] != '\0' ? SystemOfTalker(s[1], s[2]) : GnssSystem::kUnknown;
}

}  // namespace

CalendarTime ReceiverCalendarTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm broken{};
  broken.tm_year = static_cast<int>(std::max<int64_t>(int64_t{year} - 1900, INT32_MIN));
  broken.tm_mon = static_cast<int>(std::max<int64_t>(int64_t{month} - 1, INT32_MIN));
  broken.tm_mday = day;
  broken.tm_hour = hour;
  broken.tm_min = minute;
  broken.tm_sec = second;
  broken.tm_isdst = -1;
  broken.tm_wday = -1;  // mktime sets it on success only
  const std::time_t value = std::mktime(&broken);
  if (broken.tm_wday < 0) return year < 1970 ? 0 : kLatestCalendarTime;  // beyond even time_t
  return SaturatedCalendarTime(static_cast<int64_t>(value));
}

ReceiverState::ReceiverState() {
  std::memset(text, 0, sizeof text);
  std::memset(lastRmc, 0, sizeof lastRmc);
  std::memset(lastGga, 0, sizeof lastGga);
  fixTime = ReceiverCalendarTime(2000, 1, 1, 0, 0, 0);
  fixInstant = InstantOfUtcFields(2000, 1, 1, 0, 0, 0);
}

void ReceiverState::FillText(ByteSource& source) {
  for (;;) {
    int32_t n = source.Available();
    if (n <= 0) return;
    if (n > kTextLimit) {
      // The worker fell behind: take a buffer's worth into the emptied text, the rest later.
      textFill = 0;
      int32_t got = source.Read(reinterpret_cast<uint8_t*>(text), kTextLimit);
      textFill = got < 0 ? 0 : (got > kTextLimit ? kTextLimit : got);
      text[textFill] = '\0';
      return;
    }
    // An incomplete sentence that would grow past the limit is dropped with what is held.
    if (textFill + n >= kTextLimit) textFill = 0;
    int32_t got = source.Read(reinterpret_cast<uint8_t*>(text + textFill), n);
    if (got <= 0) {
      text[textFill] = '\0';
      return;  // a source that offers bytes but gives none must not hold the worker here
    }
    if (got > n) got = n;
    textFill += got;
    text[textFill] = '\0';
  }
}

void ReceiverState::DecodeNextSentence() {
  // Searched by length: NULs from line noise are just bytes here.
  lastDecoded = Decoded::kNothing;
  char* dollar = static_cast<char*>(std::memchr(text, '$', static_cast<size_t>(textFill)));
  if (!dollar) {
    textFill = 0;
    text[0] = '\0';
    return;
  }
  char* end = text + textFill;
  // A sentence ends at its carriage return, or where the next one begins: a "$" before the
  // line end means the line was cut (an unplug, noise) and the rest of it never came.
  const size_t held = static_cast<size_t>(end - dollar - 1);
  char* cr = static_cast<char*>(std::memchr(dollar + 1, '\r', held));
  char* const lineEnd = cr != nullptr ? cr : end;
  char* const cut =
      static_cast<char*>(std::memchr(dollar + 1, '$', static_cast<size_t>(lineEnd - dollar - 1)));
  if (cut != nullptr) {
    Drop(cut);  // the next search finds the "$" that cut it
    return;
  }
  if (cr == nullptr) return;  // incomplete: wait for the rest

  const ptrdiff_t length = cr - dollar;
  // Longer than a copy can hold: line ends were lost and this is not one sentence.
  lastDecoded = Decoded::kSkipped;
  if (length >= kCopySize || !PlainText(dollar + 1, cr) || !ChecksumHolds(dollar, cr)) {
    Drop(cr);
    return;
  }
  if (length >= 6 && IsNmeaTalker(dollar[1], dollar[2])) {
    const char* type = dollar + 3;
    if (std::memcmp(type, "GGA", 3) == 0) {
      DecodeGga(dollar);
      CopySentence(lastGga, dollar, cr);
      lastDecoded = Decoded::kGga;
    } else if (std::memcmp(type, "GSA", 3) == 0) {
      DecodeGsa(dollar);
      lastDecoded = Decoded::kGsa;
    } else if (std::memcmp(type, "GSV", 3) == 0) {
      DecodeGsv(dollar);
      lastDecoded = Decoded::kGsv;
    } else if (std::memcmp(type, "RMC", 3) == 0) {
      lastDecoded = DecodeRmc(dollar) ? Decoded::kRmc : Decoded::kRmcIgnored;
      CopySentence(lastRmc, dollar, cr);
    }
  }
  Consume(cr);
}

void ReceiverState::Drop(char* stop) {
  lastDecoded = Decoded::kDropped;
  droppedSentences = droppedSentences.load() + 1;
  Consume(stop);
}

void ReceiverState::Consume(char* from) {
  // Keep the text from `from` on (a carriage return, which the next search skips, or the
  // "$" of the next sentence).
  const int32_t removed = static_cast<int32_t>(from - text);
  std::memmove(text, from, static_cast<size_t>(textFill - removed));
  textFill -= removed;
  text[textFill] = '\0';
}

void ReceiverState::ClearText() {
  textFill = 0;
  text[0] = '\0';
}

void ReceiverState::DecodeCycle() {
  DecodeNextSentence();
  for (int extra = 0; extra < kCatchUpSentences && textFill > kCatchUpBytes; ++extra) {
    const int32_t before = textFill;
    DecodeNextSentence();
    if (textFill == before) return;  // the rest is incomplete: it waits for more bytes
  }
}

void ReceiverState::CopySentence(char (&copy)[kCopySize], const char* dollar, const char* cr) {
  const size_t length = static_cast<size_t>(cr - dollar);  // below kCopySize, checked above
  std::memcpy(copy, dollar, length);
  copy[length] = '\0';
}

void ReceiverState::SplitFields(const char* s) {
  // Only the entries the last sentence set need clearing: the rest are null already (a
  // sentence has a dozen fields, the table 200).
  std::fill(fields.begin() + 1, fields.begin() + std::max(fieldsSet, 1), nullptr);
  fields[0] = s;
  // Up to the checksum or the line end: fields of the text that follows are not this
  // sentence's. The NUL at textFill ends every scan inside the held text.
  // What each byte is to the scan: 0 inside a field, 1 a comma, 2 the end.
  static constexpr auto kClass = [] {
    std::array<uint8_t, 256> c{};
    c[','] = 1;
    c['\0'] = c['*'] = c['\r'] = c['\n'] = 2;
    return c;
  }();
  int next = 1;
  int count = 1;
  for (const char* p = s;; ++p) {
    const uint8_t kind = kClass[static_cast<unsigned char>(*p)];
    if (kind == 0) continue;
    if (kind == 2) break;
    ++count;
    if (next < kFieldCount) fields[next++] = p + 1;
  }
  fieldsSet = next;
  fieldCount = count;
}

int32_t ReceiverState::FieldInt(int index) const {
  // Nearly every field is empty or a few digits: read at once, what could overflow or has
  // a sign or white space by CAtol.
  const char* p = fields[index];
  if (*p == ',' || *p == '*') return 0;
  if (*p >= '0' && *p <= '9') {
    int32_t digits = *p - '0';
    int i = 1;
    for (; i < 9 && p[i] >= '0' && p[i] <= '9'; ++i) digits = digits * 10 + (p[i] - '0');
    if (p[i] < '0' || p[i] > '9') return digits;
  }
  // Every integer field is 32 bits: a number beyond that range saturates, as atol does with
  // a 32-bit long, instead of wrapping round to a small and plausible value.
  const long value = CAtol(p);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

double ReceiverState::FieldReal(int index) const { return CAtof(fields[index]); }

// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
//        1      2        3 4         5 6 7  8   9
bool ReceiverState::DecodeGga(const char* s) {
  gsaEpochOpen = false;  // a position sentence ends the epoch's GSA sentences
  SplitFields(s);
  // An altitude no receiver gives (nan, inf, 1e30) leaves the last one.
  if (HasField(9)) {
    const double value = FieldReal(9);
    if (std::isfinite(value) && std::fabs(value) <= 1e6) altitude = value;
  }
  if (HasField(6)) Publish(quality, FieldInt(6));
  return true;
}

// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39
//        1 2 3..14 used satellites
// $GNGSA,A,3,80,71,73,79,69,,,,,,,,1.83,1.09,1.47,2*xx
//                                  15 16   17   18: NMEA 4.10's system id
bool ReceiverState::DecodeGsa(const char* s) {
  SplitFields(s);
  const GnssSystem system = GsaSystem(s);
  const uint32_t bit = system == GnssSystem::kUnknown ? 0 : 1u << static_cast<unsigned>(system);
  // Another system's GSA of the same epoch joins it; an unknown system always does.
  const bool joins = gsaEpochOpen && (bit == 0 || (gsaEpochSystems & bit) == 0);
  gsaEpochOpen = true;
  if (!joins) {
    gsaEpochSystems = bit;
    if (HasField(2)) Publish(fixMode, FieldInt(2));
    for (int i = 0; i < kUsedSlots; ++i) {
      const int index = 3 + i;
      Publish(usedPrn[i], (HasField(index) && *fields[index] != ',') ? FieldInt(index) : -1);
    }
    return true;
  }
  gsaEpochSystems |= bit;
  // A 3-D fix in one system is a 3-D fix.
  if (HasField(2)) fixMode = std::max(fixMode.load(), FieldInt(2));
  int slot = kUsedSlots;
  while (slot > 0 && usedPrn[slot - 1] == -1) --slot;
  for (int i = 0; i < kUsedSlots && slot < kUsedSlots; ++i) {
    const int index = 3 + i;
    if (HasField(index) && *fields[index] != ',' && *fields[index] != '*') {
      usedPrn[slot++] = FieldInt(index);
    }
  }
  return true;
}

// Which system a GSA speaks of: its system id, else the numbers of its satellites, else its
// talker ("GN" tells nothing).
GnssSystem ReceiverState::GsaSystem(const char* s) const {
  if (fieldCount == 19 && HasField(18) && *fields[18] != '*') {
    const GnssSystem system = SystemOfNmeaId(FieldInt(18));
    if (system != GnssSystem::kUnknown) return system;
  }
  for (int i = 0; i < kUsedSlots; ++i) {
    const int index = 3 + i;
    if (HasField(index) && *fields[index] != ',' && *fields[index] != '*') {
      return SystemOfSatelliteNumber(FieldInt(index));
    }
  }
  return TalkerSystem(s);
}

// $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74
//        1 2 3  then prn, elevation, azimuth, snr for up to four satellites
// $GLGSV,2,2,07,79,21,312,31,80,31,262,37,81,05,046,,1*4B
//                                                    signal id (NMEA 4.10), after the last
bool ReceiverState::DecodeGsv(const char* s) {
  SplitFields(s);
  if (!HasField(2)) return true;
  const GnssSystem system = TalkerSystem(s);
  SystemSatellites& table = systems[static_cast<size_t>(system)];
  const int32_t capacity = system == GnssSystem::kGps ? kGpsSatellites : kSystemSatellites;

  // The signal id is one hexadecimal digit after the last whole satellite.
  const int count = fieldCount;
  int groups = 4;
  int32_t signal = 0;
  if (count >= 5 && count <= kFieldCount && (count - 4) % 4 == 1) {
    const char* last = fields[count - 1];
    const bool hexDigit = (*last >= '0' && *last <= '9') || (*last >= 'A' && *last <= 'F');
    if (hexDigit && (last[1] == ',' || last[1] == '*' || last[1] == '\r' || last[1] == '\0')) {
      signal = *last <= '9' ? *last - '0' : *last - 'A' + 10;
      groups = (count - 5) / 4;
    }
  }
  if (table.signal >= 0 && table.signal != signal) return true;  // another signal's sequence
  table.signal = signal;
  table.reported = true;

  const int32_t m = FieldInt(2);
  if (m >= 1 && m <= capacity / 4) {
    if (HasField(3)) table.inView = FieldInt(3);
    for (int i = 0; i < groups; ++i) {
      const int k = (m - 1) * 4 + i;
      if (k >= table.inView) break;
      auto set = [&](int32_t& value, int index) {
        if (HasField(index)) value = FieldInt(index);
      };
      set(table.prn[k], 4 + 4 * i);
      set(table.elevation[k], 5 + 4 * i);
      set(table.azimuth[k], 6 + 4 * i);
      set(table.snr[k], 7 + 4 * i);
    }
  }
  // Entries beyond the satellites in view are cleared; a negative count clears them all.
  for (int k = table.inView < 0 ? 0 : table.inView; k < capacity; ++k) {
    table.prn[k] = 0;
    table.elevation[k] = 0;
    table.azimuth[k] = 0;
    table.snr[k] = 0;
  }
  PublishSatellites();
  return true;
}

// The systems' tables one after the other into the one the panels read: GPS first, the
// satellites of "GN" sequences last, each row with its system.
void ReceiverState::PublishSatellites() {
  static constexpr GnssSystem kOrder[] = {
      GnssSystem::kGps,  GnssSystem::kGlonass, GnssSystem::kGalileo, GnssSystem::kBeidou,
      GnssSystem::kQzss, GnssSystem::kNavic,   GnssSystem::kUnknown};
  int32_t rows = 0;
  int reported = 0;
  int64_t inViewSum = 0;
  int32_t onlyInView = 0;
  for (GnssSystem system : kOrder) {
    const SystemSatellites& table = systems[static_cast<size_t>(system)];
    if (!table.reported) continue;
    ++reported;
    onlyInView = table.inView;
    if (table.inView > 0) inViewSum += table.inView;
    const int32_t capacity = system == GnssSystem::kGps ? kGpsSatellites : kSystemSatellites;
    const int32_t n = std::clamp(table.inView, 0, capacity);
    for (int32_t k = 0; k < n && rows < kSatellites; ++k, ++rows) {
      const size_t row = static_cast<size_t>(rows);
      Publish(prn[row], table.prn[k]);
      Publish(elevation[row], table.elevation[k]);
      Publish(azimuth[row], table.azimuth[k]);
      Publish(snr[row], table.snr[k]);
      Publish(satelliteSystem[row],
              system == GnssSystem::kUnknown ? SystemOfSatelliteNumber(table.prn[k]) : system);
    }
  }
  // Rows beyond the new end are cleared; those beyond the last end are clear already.
  for (int32_t k = rows; k < publishedRows; ++k) {
    const size_t row = static_cast<size_t>(k);
    prn[row] = 0;
    elevation[row] = 0;
    azimuth[row] = 0;
    snr[row] = 0;
    satelliteSystem[row] = GnssSystem::kUnknown;
  }
  // One system's count as sent (even a corrupt negative one); several add up.
  Publish(satsInView, reported == 1
                          ? onlyInView
                          : static_cast<int32_t>(std::min<int64_t>(inViewSum, INT32_MAX)));
  Publish(satelliteRows, rows);
  publishedRows = rows;
}

bool ReceiverState::ReadAngle(int index, char positive, int32_t limitDegrees, Angle& out) const {
  double v = FieldReal(index);
  // What no receiver sends (nan, inf, 1e30, 9100.0 N, 3575.0 N) is no position at all.
  if (!std::isfinite(v)) return false;
  if (v < 0) v = -v;
  if (v >= 100.0 * (limitDegrees + 1)) return false;
  const int32_t a = static_cast<int32_t>(v);
  const double minutes = v - (a / 100) * 100;
  if (minutes >= 60.0) return false;
  if (a / 100 == limitDegrees && minutes > 0.0) return false;
  if (*fields[index + 1] != positive) v = -v;
  const int32_t signedA = v < 0 ? -a : a;
  out.deg = signedA / 100;
  out.min = signedA % 100;
  out.sec = (v - signedA) * 60.0;
  return true;
}

namespace {

bool IsCalendarDate(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Speed and course are magnitudes: a negative or non-finite one is noise, not a value.
bool IsMagnitude(double v) { return std::isfinite(v) && v >= 0.0; }

}  // namespace

// $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A
//        1      2 3        4 5         6 7     8     9
bool ReceiverState::DecodeRmc(const char* s) {
  gsaEpochOpen = false;
  SplitFields(s);
  if (!HasField(9) || !HasField(1)) return false;
  const int32_t date = FieldInt(9);
  const double t = FieldReal(1);
  if (date == 0 || t == 0.0) return false;  // also drops a sentence of exactly 00:00:00.000

  // A date or time that is not one (321399, 310299, 250000) gives no fix anywhere.
  if (date < 0 || date > 311299 || !std::isfinite(t) || t < 0.0 || t >= 240000.0) return false;
  const int32_t ti = TruncateToInt32(t);
  const int year = 2000 + date % 100, month = (date / 100) % 100, day = date / 10000;
  const int hour = ti / 10000, minute = (ti / 100) % 100, second = ti % 100;
  if (!IsCalendarDate(year, month, day) || minute > 59 || second > 60) return false;
  Angle lat, lon;
  const bool hasLat = HasField(3) && HasField(4);
  const bool hasLon = HasField(5) && HasField(6);
  if ((hasLat && !ReadAngle(3, 'N', 90, lat)) || (hasLon && !ReadAngle(5, 'E', 180, lon))) {
    return false;
  }

  fixTime = ReceiverCalendarTime(year, month, day, hour, minute, second);
  fixInstant = InstantOfUtcFields(year, month, day, hour, minute, second);
  if (HasField(2)) {
    if (status < 0) status = 0;
    Publish(rmcValid, *fields[2] == 'A');
  }
  if (hasLat) {
    Publish(latDeg, lat.deg);
    Publish(latMin, lat.min);
    latSec = lat.sec;
  }
  if (hasLon) {
    Publish(lonDeg, lon.deg);
    Publish(lonMin, lon.min);
    lonSec = lon.sec;
  }
  if (HasField(7)) {
    const double value = FieldReal(7);
    if (IsMagnitude(value)) speedKnots = value;
  }
  if (HasField(8)) {
    const double value = FieldReal(8);
    if (IsMagnitude(value)) course = value;
  }
  return true;
}

bool ReceiverState::TakeSnapshot(FixSnapshot& out) {
  std::lock_guard<std::mutex> guard(lock);
  // A fix is the receiver's only while it talks: after an unplug or a silence the last one
  // is history, not a position.
  if (status < 0 || !rmcValid || fixMode <= 1) return false;
  out.time = fixInstant;
  // Whole degrees and minutes in integers; 64 bits so that garbage degrees cannot overflow.
  out.latitude = static_cast<double>(int64_t{latDeg} * 3600 + int64_t{latMin} * 60) + latSec;
  out.longitude = static_cast<double>(int64_t{lonDeg} * 3600 + int64_t{lonMin} * 60) + lonSec;
  out.altitude = altitude;
  return true;
}

std::string ReceiverState::LastRmcText() {
  std::lock_guard<std::mutex> guard(lock);
  return std::string(lastRmc);
}

std::string ReceiverState::LastGgaText() {
  std::lock_guard<std::mutex> guard(lock);
  return std::string(lastGga);
}
