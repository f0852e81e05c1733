#pragma once

#include <cstdint>
#include <string>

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

// Appends the pass of landmark at now to its log (creating the folder and the file with its
// header when missing). Failures are silent: the pass is then not logged. Returns whether a
// line was written.
bool AppendPassLog(const Landmark& landmark, const std::string& documentsFolder, CalendarTime now);
