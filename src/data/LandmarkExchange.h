#pragma once

#include <cstdint>
#include <string>

#include "base/Ui.h"
#include "data/Landmark.h"
#include "data/TextFile.h"

// The landmark exchange file ".mm5": CP932 text, lines ending with CR LF. The count line
// ("%d"), then nine lines per landmark in slot order:
//
//   NAM=自宅
//   LAT=128400.000000
//   LON=503700.000000
//   PAS=0
//   TIM=2005/03/01 08:05:09        lastPass, local time
//   LOU=右です^|注意               text, CR as "^" and LF as "|"
//   RAN=30.000000
//   COU=3
//   OPT=001,002,000,010,003,000    visible, logMode, type, rearmMinutes, displayBits, reserved
//
// The reader skips the four-character prefixes and relies on the order of the lines. spare is
// not part of the format.

// Every line, its CR LF included, fits 500 UTF-16 units with a terminator; a longer line is
// cut to fit (never in the middle of a surrogate pair).
inline constexpr size_t kExchangeLineUnits = 500;

// The lastPass a TIM line gives when its date cannot be a calendar time (before 1970, after
// 2106, or no date at all): the bits of the local-time conversion's failure value -1.
inline constexpr CalendarTime kUnconvertibleTime = kLatestCalendarTime;

// The whole file for the first count slots.
TextFile EncodeLandmarkExchange(int32_t count, const LandmarkSlots& slots);

// Writes the exchange file of the table to path (replacing it atomically) and shows
// "書き出しました"; a file that cannot be written ends silently (error, when given, says why).
// Returns whether it was written.
bool ExportLandmarks(const std::string& path, int32_t count, const LandmarkSlots& slots, Ui& ui,
                     std::string* error = nullptr);

enum class ImportEnd { NoFile, Finished, Cancelled, TableFull };

struct ImportResult {
  ImportEnd end = ImportEnd::NoFile;
  int32_t announced = 0;  // the count line's number of records
  int32_t records = 0;    // records read (up to the end of the import)
  int added = 0;
};

// Adds the landmarks of an exchange file to the table. A landmark within 0.01 seconds of arc
// of an existing one on both axes raises the question "... と同一経緯度の目印[...]..." (Yes:
// skip it, No: compare on, Cancel: stop). A full table shows "120件以上を登録しようとしました"
// and stops; otherwise the end shows "%d件追加しました". The table only: no file is written.
ImportResult ImportLandmarks(TextFile& file, int32_t& count, LandmarkSlots& slots, Ui& ui);
// One landmark of an import, after the duplicate question against the table (Yes skips it),
// counted in result. False when the import ends here: Cancel, or a full table, which shows
// "120件以上を登録しようとしました"; result.end then says which.
bool AddImportedLandmark(Landmark landmark, int32_t& count, LandmarkSlots& slots, Ui& ui,
                         ImportResult& result);
// The same from a file on disk; a file that cannot be read ends silently (NoFile).
ImportResult ImportLandmarks(const std::string& path, int32_t& count, LandmarkSlots& slots, Ui& ui);

// The message texts.
std::u16string DuplicateQuestion(const std::u16string& existingName, const std::u16string& newName);
std::u16string AddedMessage(int added);
inline constexpr char16_t kExportedMessage[] = u"書き出しました";
inline constexpr char16_t kTableFullMessage[] = u"120件以上を登録しようとしました";
// The caption of the system's message boxes: the program's title.
inline constexpr char16_t kMessageCaption[] = u"Kurevo";
