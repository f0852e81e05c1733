/*
 * Turns one pass of a landmark into a comma-separated line and appends it to a log file chosen by
 * the landmark's logMode. AppendPassLog drives the steps: folder, path, line, append. An empty
 * path means the pass is not logged. The line is built from the landmark as given, so passCount
 * must already be raised while lastPass still holds the previous pass.
 */
#include "data/PassLog.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/FileIo.h"
#include "base/Text.h"
#include "data/TextFile.h"

namespace {

constexpr char16_t kHeader[] = u"名称,回数,日付,時刻,間隔\r\n";
constexpr size_t kNameColumn = 20;

bool IsValidNameCharacter(char16_t c) {
  if (c < 0x20) return false;
  switch (c) {
    case u'\\':
    case u'/':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
      return false;
    default:
      return true;
  }
}

std::u16string Ascii(const char* text) {
  std::u16string out;
  for (; *text; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

}  // namespace

std::string PassLogPath(const Landmark& landmark, const std::string& logFolder) {
  switch (landmark.logMode) {
    case 1:
      for (char16_t c : landmark.name) {
        if (!IsValidNameCharacter(c)) return {};
      }
      // The prefix keeps even "." and ".." inside the folder: they give "ログ..txt".
      return logFolder + "/" + Utf8FromUtf16(u"ログ" + landmark.name + u".txt");
    case 2:
      return logFolder + "/" + Utf8FromUtf16(u"目印ログ.txt");
    default:
      return {};
  }
}

std::u16string PassLogLine(const Landmark& landmark, CalendarTime now) {
  // "%-20.20s": the name ends at a NUL it may hold, then is cut or padded to 20 units.
  std::u16string line = landmark.name.substr(0, std::min(landmark.name.find(u'\0'), kNameColumn));
  // Without a NUL, find gives npos and the minimum is 20, so this only pads names shorter than 20
  // units.
  line.resize(kNameColumn, u' ');

  const std::tm local = LocalBrokenDown(now);
  uint32_t elapsed = ElapsedSeconds(landmark.lastPass, now);
  // A count of 1 is the pass being logged, so lastPass holds no earlier pass to measure from.
  if (landmark.passCount <= 1) elapsed = 0;
  // Integers only: printf's integer conversions do not depend on the locale.
  char rest[96];
  // Hours do not wrap at a day and seconds are dropped: 90061 seconds gives 25:01.
  std::snprintf(rest, sizeof rest, ",%5d,%04d/%02d/%02d,%02d:%02d:%02d, %02u:%02u\r\n",
                static_cast<int>(landmark.passCount), local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, elapsed / 3600,
                (elapsed / 60) % 60);
  return line + Ascii(rest);
}

bool AppendPassLogLines(const std::string& path, std::u16string_view lines) {
  TextFile log;
  // Header and lines share one buffer, so a single append writes both.
  if (!FileExists(path)) log.WriteText(kHeader);
  log.WriteText(lines);
  return log.AppendTo(path);
}

bool AppendPassLog(const Landmark& landmark, const std::string& documentsFolder, CalendarTime now) {
  // Tested before the folder is made, so an unlogged landmark creates nothing on disk.
  if (landmark.logMode == 0) return false;
  std::string folder = documentsFolder + "/" + kLogFolderName;
  if (!MakeDirectories(folder)) return false;
  std::string path = PassLogPath(landmark, folder);
  if (path.empty()) return false;
  return AppendPassLogLines(path, PassLogLine(landmark, now));
}
