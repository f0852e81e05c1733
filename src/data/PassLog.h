#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/Landmark.h"

// The pass logs: comma-separated CP932 text in the folder "Kurevo" of the documents folder.
// logMode 1 writes "ログ<name>.txt", logMode 2 the common "目印ログ.txt". A new file starts
// with the header line "名称,回数,日付,時刻,間隔"; each pass adds
//
//   自宅                ,    1,2005/03/01,08:05:09, 00:00
//
// name padded or cut to 20 characters, the new pass count, the local date and time of now,
// and the time since the previous pass as hours:minutes (00:00 on the first pass).

inline constexpr char kLogFolderName[] = "Kurevo";

// The log file for landmark in the log folder, or empty when the landmark is not logged
// (logMode 0 or unknown) or its name cannot be a file name there: a name with characters
// that file names of the device refuse (\ / : * ? " < > | and control characters, NUL
// included). The result never leaves logFolder.
std::string PassLogPath(const Landmark& landmark, const std::string& logFolder);

// The line of one pass, CR LF included. landmark holds the new passCount and the previous
// lastPass; now is the device clock at the pass.
std::u16string PassLogLine(const Landmark& landmark, CalendarTime now);

// Appends lines (whole lines, each ending in CR LF) to the log at path in one piece, the
// header line first when the file is new. All or nothing: false, with errno the cause, when
// they cannot be written, and then none of them is in the file.
bool AppendPassLogLines(const std::string& path, std::u16string_view lines);

// Appends the pass of landmark at now to its log (creating the folder and the file with its
// header when missing). Returns whether the line was written; the document keeps a line that
// could not be written and tries again (CMyKurevoDoc::AppendPassLog).
bool AppendPassLog(const Landmark& landmark, const std::string& documentsFolder, CalendarTime now);
