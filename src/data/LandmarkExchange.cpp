/*
 * Writes the landmark table as a text file and adds the landmarks of such a file to a table. The
 * file is a count line followed by nine tagged lines per landmark, and the reader goes by line
 * order and fixed columns without checking the tags, so EncodeLandmarkExchange and ImportLandmarks
 * must change together. Each record read passes through AddImportedLandmark, which asks about
 * duplicates, guards the table's size and decides whether the import goes on. ImportResult carries
 * the counts and the reason for the end through these calls.
 */
#include "data/LandmarkExchange.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>

#include "base/CNumber.h"

namespace {

// Widens byte by byte, which is right for ASCII only; the callers here pass the digits and signs
// of to_chars.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string Decimal(long value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Ascii(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// "%0Nd": at least width digits, zero-padded after the sign.
std::u16string ZeroPadded(long value, int width) {
  std::u16string digits = Decimal(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<size_t>(width) - digits.size(), u'0');
  if (value < 0) digits.insert(0, 1, u'-');
  return digits;
}

// "%f": six decimals, whatever the locale.
std::u16string Fixed6(double value) {
  if (std::isnan(value)) return std::signbit(value) ? u"-nan" : u"nan";
  if (std::isinf(value)) return value < 0 ? u"-inf" : u"inf";
  char buffer[400];  // the largest double has 309 integer digits
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return Ascii(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Takes the line by value because it may be shortened. The four characters of the tag count
// towards the limit, so a long name or text loses its end.
void WriteLine(TextFile& file, std::u16string line) {
  // The formatting buffer holds the line, CR LF and a terminator.
  constexpr size_t kMaxContent = kExchangeLineUnits - 3;
  // A line holds one text at most, and "%s" ends it at a NUL the text may hold.
  line.resize(std::min(line.find(u'\0'), line.size()));
  if (line.size() > kMaxContent) {
    line.resize(kMaxContent);
    // The cut may fall inside a surrogate pair; its first half is then dropped too, so no broken
    // character is written.
    if (IsHighSurrogate(line.back())) line.pop_back();
  }
  file.WriteText(line + u"\r\n");
}

// The padding fixes the columns TimeFromLine reads. In "TIM=2005/03/01 08:05:09" the year starts
// at 4, the month at 9, the day at 12, the hour at 15, the minute at 18 and the second at 21.
std::u16string LocalDateTime(CalendarTime time) {
  const std::tm t = LocalBrokenDown(time);
  return ZeroPadded(t.tm_year + 1900L, 4) + u"/" + ZeroPadded(t.tm_mon + 1L, 2) + u"/" +
         ZeroPadded(t.tm_mday, 2) + u" " + ZeroPadded(t.tm_hour, 2) + u":" +
         ZeroPadded(t.tm_min, 2) + u":" + ZeroPadded(t.tm_sec, 2);
}

// The text of line from position on as bytes for the C-locale number readers: other
// characters cannot continue a number, so they become a byte that cannot either.
std::string NumberText(const std::u16string& line, size_t position) {
  std::string text;
  for (size_t i = position; i < line.size(); ++i) {
    char16_t c = line[i];
    // A NUL is replaced as well, since it would end the C string early. A position at or past the
    // end gives an empty text.
    text += (c > 0 && c < 0x80) ? static_cast<char>(c) : '\x01';
  }
  return text;
}

// The decimal integer at position, as an int: out of range saturates.
int32_t IntAt(const std::u16string& line, size_t position) {
  long value = CAtol(NumberText(line, position).c_str());
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

double RealAt(const std::u16string& line, size_t position) {
  return CAtof(NumberText(line, position).c_str());
}

std::u16string TextAt(const std::u16string& line, size_t position) {
  // substr throws when the position is past the end, which a short or missing line would cause.
  return position < line.size() ? line.substr(position) : std::u16string();
}

// lastPass from the TIM line's local date and time.
CalendarTime TimeFromLine(const std::u16string& line) {
  return CalendarTimeFromLocal(IntAt(line, 4), IntAt(line, 9), IntAt(line, 12), IntAt(line, 15),
                               IntAt(line, 18), IntAt(line, 21))
      .value_or(kUnconvertibleTime);
}

void Replace(std::u16string& text, char16_t from, char16_t to) {
  for (char16_t& c : text) {
    if (c == from) c = to;
  }
}

bool SamePosition(const Landmark& a, const Landmark& b) {
  // Both axes must differ by less than 0.01 seconds of arc, about 0.3 m of latitude. The six
  // decimals of the file lie far below that, so importing an exported file into the same table
  // raises the duplicate question.
  return std::fabs(a.latitude - b.latitude) < 0.01 && std::fabs(a.longitude - b.longitude) < 0.01;
}

// A success ("書き出しました", "%d件追加しました") is news, not a warning.
void Show(Ui& ui, const std::u16string& text, MessageIcon icon = MessageIcon::Warning) {
  ui.MessageBox(text, kMessageCaption, MessageButtons::Ok, icon);
}

}  // namespace

std::u16string DuplicateQuestion(const std::u16string& existingName,
                                 const std::u16string& newName) {
  // The text tells the user what the buttons do: Yes ignores the new landmark, No adds it, Cancel
  // stops. AddImportedLandmark must treat the answers the same way.
  return existingName + u" と同一経緯度の目印[" + newName +
         u"]がありました。\n無視(はい)\n追加(いいえ)\n停止(ｷｬﾝｾﾙ)";
}

std::u16string AddedMessage(int added) { return Decimal(added) + u"件追加しました"; }

TextFile EncodeLandmarkExchange(int32_t count, const LandmarkSlots& slots) {
  // The clamped count both goes into the first line and bounds the slot index, so the file
  // announces as many records as it holds.
  if (count < 0) count = 0;
  if (count > kLandmarkSlots) count = kLandmarkSlots;
  TextFile file;
  WriteLine(file, Decimal(count));
  for (int32_t i = 0; i < count; ++i) {
    const Landmark& l = slots[static_cast<size_t>(i)];
    std::u16string text = l.text;
    // The record has a single line for the text, so line breaks become marks: "A\r\nB" is written
    // as "A^|B".
    Replace(text, u'\r', u'^');
    Replace(text, u'\n', u'|');
    WriteLine(file, u"NAM=" + l.name);
    WriteLine(file, u"LAT=" + Fixed6(l.latitude));
    WriteLine(file, u"LON=" + Fixed6(l.longitude));
    WriteLine(file, u"PAS=" + Decimal(l.announced));
    WriteLine(file, u"TIM=" + LocalDateTime(l.lastPass));
    WriteLine(file, u"LOU=" + text);
    WriteLine(file, u"RAN=" + Fixed6(l.range));
    WriteLine(file, u"COU=" + Decimal(l.passCount));
    // Each value is a byte, at most 255, so three digits always suffice and the columns stay at 4,
    // 8, 12, 16, 20 and 24, where the import reads them.
    WriteLine(file, u"OPT=" + ZeroPadded(l.visible, 3) + u"," + ZeroPadded(l.logMode, 3) + u"," +
                        ZeroPadded(l.type, 3) + u"," + ZeroPadded(l.rearmMinutes, 3) + u"," +
                        ZeroPadded(l.displayBits, 3) + u"," + ZeroPadded(l.reserved, 3));
  }
  return file;
}

bool ExportLandmarks(const std::string& path, int32_t count, const LandmarkSlots& slots, Ui& ui,
                     std::string* error) {
  // A failed save returns without a message box; the caller has the result and error to go by.
  if (!EncodeLandmarkExchange(count, slots).SaveAs(path, error)) return false;
  Show(ui, kExportedMessage, MessageIcon::Information);
  return true;
}

// True means go on with the next record, even if this one was ignored; false means stop, with
// result.end saying why.
bool AddImportedLandmark(Landmark landmark, int32_t& count, LandmarkSlots& slots, Ui& ui,
                         ImportResult& result) {
  for (int32_t i = 0; i < count && i < kLandmarkSlots; ++i) {
    const Landmark& existing = slots[static_cast<size_t>(i)];
    // The slots include landmarks added earlier in the same import, so duplicates within the file
    // are found too. After a No the search continues, and another match asks again.
    if (!SamePosition(existing, landmark)) continue;
    MessageResult answer =
        ui.MessageBox(DuplicateQuestion(existing.name, landmark.name), kMessageCaption,
                      MessageButtons::YesNoCancel, MessageIcon::Question);
    if (answer == MessageResult::Yes) return true;
    if (answer == MessageResult::Cancel) {
      result.end = ImportEnd::Cancelled;
      return false;
    }
  }
  // Checked after the duplicates, so a record the user ignores does not end the import of a full
  // table.
  if (count >= kLandmarkSlots) {
    Show(ui, kTableFullMessage);
    result.end = ImportEnd::TableFull;
    return false;
  }
  slots[static_cast<size_t>(count)] = std::move(landmark);
  ++count;
  ++result.added;
  return true;
}

ImportResult ImportLandmarks(TextFile& file, int32_t& count, LandmarkSlots& slots, Ui& ui) {
  ImportResult result;
  // Set in advance, so a file that ends early still counts as finished; AddImportedLandmark
  // overwrites it when it stops the import.
  result.end = ImportEnd::Finished;
  std::u16string line;
  file.ResetReading();
  file.ReadLine(line);
  result.announced = IntAt(line, 0);
  // The announced number is only an upper bound. Zero or less reads no record and leads straight
  // to the closing message.
  for (int32_t record = 0; record < result.announced; ++record) {
    Landmark l;
    if (!file.ReadLine(line)) break;
    l.name = TextAt(line, 4);
    // A file ending before the latitude line drops the record begun, since a name alone gives no
    // landmark.
    if (!file.ReadLine(line)) break;
    l.latitude = RealAt(line, 4);
    ++result.records;
    // From here a missing line reads as an empty one.
    file.ReadLine(line);
    l.longitude = RealAt(line, 4);
    file.ReadLine(line);
    l.announced = IntAt(line, 4);
    file.ReadLine(line);
    l.lastPass = TimeFromLine(line);
    file.ReadLine(line);
    l.text = TextAt(line, 4);
    Replace(l.text, u'^', u'\r');
    Replace(l.text, u'|', u'\n');
    file.ReadLine(line);
    l.range = RealAt(line, 4);
    file.ReadLine(line);
    // The cast keeps the low 16 bits, so 70000 becomes 4464; the option bytes below keep the low 8
    // in the same way.
    l.passCount = static_cast<uint16_t>(IntAt(line, 4));
    file.ReadLine(line);
    l.visible = static_cast<uint8_t>(IntAt(line, 4));
    l.logMode = static_cast<uint8_t>(IntAt(line, 8));
    l.type = static_cast<uint8_t>(IntAt(line, 12));
    l.rearmMinutes = static_cast<uint8_t>(IntAt(line, 16));
    l.displayBits = static_cast<uint8_t>(IntAt(line, 20));
    l.reserved = static_cast<uint8_t>(IntAt(line, 24));

    // On a stop, the landmarks already added stay in the table, and the closing message with their
    // number is not shown.
    if (!AddImportedLandmark(std::move(l), count, slots, ui, result)) return result;
  }
  Show(ui, AddedMessage(result.added), MessageIcon::Information);
  return result;
}

ImportResult ImportLandmarks(const std::string& path, int32_t& count, LandmarkSlots& slots,
                             Ui& ui) {
  TextFile file;
  // A file that cannot be opened leaves the table untouched and shows nothing; the caller gets a
  // default ImportResult.
  if (!file.Open(path)) return {};
  return ImportLandmarks(file, count, slots, ui);
}
