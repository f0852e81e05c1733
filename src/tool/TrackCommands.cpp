// pkurevo-tool track dump / track from-nmea: track files for scripts and tests.

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/FileIo.h"
#include "base/UtcInstant.h"
#include "data/GpxFile.h"
#include "data/TrackFile.h"
#include "data/TrackStore.h"
#include "geo/Angles.h"
#include "geo/LocalOffset.h"
#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"
#include "gps/ReceiverState.h"
#include "gps/RecordedLogSource.h"
#include "tool/ToolCommand.h"

namespace {

// Numbers through to_chars: the program may run in any locale.
void AppendFixed(std::string& out, double value, int decimals) {
  char digits[400];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  out.append(digits, result.ptr);
}

void AppendShortest(std::string& out, double value) {
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void AppendInt(std::string& out, long long value, int width = 0) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value);
  if (value < 0) out += '-';
  for (int pad = width - static_cast<int>(result.ptr - digits); pad > 0; --pad) out += '0';
  out.append(digits, result.ptr);
}

// "35:40:07.404" from the dialog's split; one sign in front when the value is negative.
void AppendDms(std::string& out, double arcsec) {
  int32_t degrees = 0, minutes = 0;
  double seconds = 0.0;
  SplitDms(arcsec, degrees, minutes, seconds);
  if (degrees < 0 || minutes < 0 || seconds < 0.0) out += '-';
  AppendInt(out, std::llabs(degrees));
  out += ':';
  AppendInt(out, std::llabs(minutes), 2);
  out += ':';
  const double s = seconds < 0.0 ? -seconds : seconds;
  if (s < 10.0) out += '0';
  AppendFixed(out, s, 3);
}

// A fix time (built from the receiver's UTC fields) as local date and time.
void AppendLocalTime(std::string& out, CalendarTime fixTime, const Clock& clock) {
  CalendarTime local = DeviceTimeOfInstant(fixTime);
  AddLocalOffset(local, clock);
  const std::tm t = LocalBrokenDown(local);
  AppendInt(out, t.tm_year + 1900LL, 4);
  out += '-';
  AppendInt(out, t.tm_mon + 1, 2);
  out += '-';
  AppendInt(out, t.tm_mday, 2);
  out += ' ';
  AppendInt(out, t.tm_hour, 2);
  out += ':';
  AppendInt(out, t.tm_min, 2);
  out += ':';
  AppendInt(out, t.tm_sec, 2);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "pkurevo-tool: %s\n", message.c_str());
  return 1;
}

void Warn(const std::string& message) {
  std::fprintf(stderr, "pkurevo-tool: warning: %s\n", message.c_str());
}

// Seconds of arc that no place on the earth has (or not a number at all).
bool OutsideTheEarth(const TrackPoint& p) {
  return !(std::fabs(p.latitude) <= 90.0 * 3600.0) || !(std::fabs(p.longitude) <= 180.0 * 3600.0);
}

// What the listing should know about a file the device would not have written: a size other
// than the device's, points that lie outside the earth. A count outside the store is no track.
bool CheckTrackImage(const std::string& path, const TrackFileImage& image, std::string& error) {
  if (image.storedCount < 0 || image.storedCount > static_cast<int32_t>(kTrackSlots)) {
    error = path + ": a point count of " + std::to_string(image.storedCount) + " is outside 0.." +
            std::to_string(kTrackSlots) + ": not a track file";
    return false;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && static_cast<uint64_t>(info.st_size) != kTrackFileSize) {
    std::string message = path + ": " + std::to_string(info.st_size) + " bytes, not the " +
                          std::to_string(kTrackFileSize) + " of a track file";
    if (image.count < image.storedCount) {
      message += "; it holds " + std::to_string(image.count) + " of the " +
                 std::to_string(image.storedCount) + " points it counts";
    }
    Warn(message);
  }
  for (int32_t i = 0; i < image.count; ++i) {
    const TrackPoint& p = image.records[static_cast<size_t>(i)];
    if (!OutsideTheEarth(p)) continue;
    std::string message = path + ": point " + std::to_string(i) + " lies outside the earth (";
    AppendShortest(message, p.latitude);
    message += "\" latitude, ";
    AppendShortest(message, p.longitude);
    message += "\" longitude)";
    Warn(message);
    break;
  }
  return true;
}

extern const ToolCommand kDump;
extern const ToolCommand kFromNmea;

// One line per point, tab-separated: index, local time, latitude and longitude in seconds
// of arc, the same as degrees:minutes:seconds, altitude in metres.
int RunDump(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError(kDump);
  std::string error;
  const auto image = ReadTrackFile(args[0], &error, MmmZone());
  if (!image || !CheckTrackImage(args[0], *image, error)) return Fail(error);
  SystemClock clock;
  std::string out;
  for (int32_t i = 0; i < image->count; ++i) {
    const TrackPoint& p = image->records[i];
    AppendInt(out, i);
    out += '\t';
    AppendLocalTime(out, p.time, clock);
    out += '\t';
    AppendFixed(out, p.latitude, 3);
    out += '\t';
    AppendFixed(out, p.longitude, 3);
    out += '\t';
    AppendDms(out, p.latitude);
    out += '\t';
    AppendDms(out, p.longitude);
    out += '\t';
    AppendShortest(out, p.altitude);
    out += '\n';
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    return Fail("cannot write the listing");
  }
  return 0;
}

// Decodes the log sentence by sentence as the receiver worker does, and records a fix the
// way the periodic recorder does: one every 10 seconds, here of fix time. Into a ".mmm" at
// most 2999, as the device's store records; into a ".gpx" every one.
int RunFromNmea(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError(kFromNmea);
  std::string error;
  // The log arrives as a 4800-baud line delivers it, one sentence decoded per cycle; it is
  // read as it is replayed.
  RecordedLogSource source(MemoryByteSource::kSerialBytesPerCycle);
  if (!source.Open(args[0], &error)) return Fail(error);
  auto receiver = std::make_unique<ReceiverState>();
  auto track = std::make_unique<TrackStore>();
  track->capped = !IsGpxName(args[1]);
  bool recorded = false;
  CalendarTime lastRecorded = 0;
  ReplayReceiver(*receiver, source, [&](ReceiverState& state) {
    FixSnapshot fix;
    if (!state.TakeSnapshot(fix)) return;
    // A log that jumps back in time (joined logs) starts a new 10-second rhythm.
    const int64_t since = SecondsBetween(lastRecorded, fix.time);
    if (recorded && since >= 0 && since < 10) return;
    if (track->RecordFix(state)) {
      recorded = true;
      lastRecorded = fix.time;
    }
  });
  if (!source.error().empty()) return Fail(source.error());
  if (!recorded) return Fail("no valid fix in " + args[0]);
  if (!SaveTrackByName(args[1], *track, &error, MmmZone())) return Fail(error);
  std::printf("%d points\n", track->trackCount);
  return 0;
}

const ToolCommand kDump{
    {"track", "dump"},
    "FILE.mmm",
    "list the points of a track file: index, local time, latitude, longitude (seconds of arc "
    "and D:M:S), altitude",
    RunDump};
const ToolCommand kFromNmea{{"track", "from-nmea"},
                            "LOG OUT.mmm",
                            "record a track from an NMEA log: a fix every 10 seconds of fix "
                            "time, at most 2999 points",
                            RunFromNmea};

const ToolCommandRegistration kRegisterDump(kDump);
const ToolCommandRegistration kRegisterFromNmea(kFromNmea);

}  // namespace
