// pkurevo-tool track stats: what a track tells, as JSON for scripts.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "data/GpxFile.h"
#include "data/TrackFile.h"
#include "data/TrackStatistics.h"
#include "tool/ToolCommand.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "pkurevo-tool: %s\n", message.c_str());
  return 1;
}

// A track file or a GPX file, by its extension; the points and their segment starts.
struct LoadedTrack {
  std::vector<TrackPoint> points;
  std::vector<size_t> segmentStarts;
};

std::optional<LoadedTrack> LoadTrack(const std::string& path, std::string& error) {
  LoadedTrack track;
  if (HasExtension(path, ".gpx")) {
    auto gpx = ReadGpxTrack(path, &error);
    if (!gpx) return std::nullopt;
    track.points = std::move(gpx->points);
    return track;
  }
  auto image = ReadTrackFile(path, &error);
  if (!image) return std::nullopt;
  track.points.assign(image->records.begin(), image->records.begin() + image->count);
  return track;
}

// Numbers through to_chars: the program may run in any locale. Millimetres and
// milliseconds-per-metre are more than any figure here can be trusted to.
void AppendNumber(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char digits[400];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  out.append(digits, result.ptr);
}

void AppendFigures(std::string& out, const TrackFigures& f) {
  out += "{\"points\":" + std::to_string(f.points);
  out += ",\"distance\":";
  AppendNumber(out, f.distanceM, 3);
  out += ",\"duration\":" + std::to_string(f.durationS);
  out += ",\"moving_time\":" + std::to_string(f.movingS);
  out += ",\"average_speed\":";
  AppendNumber(out, f.averageSpeedMps, 3);
  out += ",\"moving_speed\":";
  AppendNumber(out, f.movingSpeedMps, 3);
  out += ",\"max_speed\":";
  AppendNumber(out, f.maxSpeedMps, 3);
  out += ",\"ascent\":";
  AppendNumber(out, f.ascentM, 1);
  out += ",\"descent\":";
  AppendNumber(out, f.descentM, 1);
  out += ",\"lowest\":";
  if (f.hasAltitude) {
    AppendNumber(out, f.lowestM, 1);
  } else {
    out += "null";
  }
  out += ",\"highest\":";
  if (f.hasAltitude) {
    AppendNumber(out, f.highestM, 1);
  } else {
    out += "null";
  }
  out += '}';
}

extern const ToolCommand kStats;

// One JSON object: the whole track's figures (distance in metres, times in seconds, speeds
// in metres per second, heights in metres), then each segment's under "segments".
int RunStats(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError(kStats);
  std::string error;
  const auto track = LoadTrack(args[0], error);
  if (!track) return Fail(error);
  const TrackFigures whole =
      MeasureTrack(track->points, track->segmentStarts, 0, track->points.size());
  std::string out;
  AppendFigures(out, whole);
  out.pop_back();
  out += ",\"segment_count\":" + std::to_string(whole.segments) + ",\"segments\":[";
  bool first = true;
  for (const TrackFigures& segment : MeasureSegments(track->points, track->segmentStarts)) {
    if (!first) out += ',';
    first = false;
    AppendFigures(out, segment);
  }
  out += "]}\n";
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    return Fail("cannot write the figures");
  }
  return 0;
}

const ToolCommand kStats{{"track", "stats"},
                         "FILE.mmm|FILE.gpx",
                         "print a track's figures as JSON: distance (metres, on the WGS 84 "
                         "ellipsoid), duration, moving time, speeds, ascent, descent, lowest "
                         "and highest point, for the whole track and each segment",
                         RunStats};

const ToolCommandRegistration kRegisterStats(kStats);

}  // namespace
