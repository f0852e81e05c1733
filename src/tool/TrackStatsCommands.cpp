// pkurevo-tool track stats and track profile: what a track tells, as JSON for scripts and
// as a picture of its elevation and speed.

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "base/Text.h"
#include "data/GpxFile.h"
#include "data/TrackFile.h"
#include "data/TrackStatistics.h"
#include "maps/DibSurface.h"
#include "platform/QtDrawingContext.h"
#include "render/TrackProfile.h"
#include "tool/ToolCommand.h"

namespace {

// Turns one track, read from a GPX file or a device track file, into either a JSON object of
// figures or a PNG of its profile. Both commands load through LoadTrack, so past that point
// neither cares which format the file had. Measuring and drawing are left to MeasureTrack,
// MeasureSegments and TrackProfile; the code here parses arguments, formats numbers and writes the
// result. Wrong usage returns 2, a failed read or write returns 1 with a message on stderr.
int Fail(const std::string& message) {
  std::fprintf(stderr, "pkurevo-tool: %s\n", message.c_str());
  return 1;
}

// A track file or a GPX file, by its extension; the points and their segment starts.
struct LoadedTrack {
  std::vector<TrackPoint> points;
  // Stays empty for a device track file; only the GPX branch of LoadTrack fills it.
  std::vector<size_t> segmentStarts;
};

// Gives nullopt when the reader fails; the reader's text is then in error, and the callers print
// it through Fail.
std::optional<LoadedTrack> LoadTrack(const std::string& path, std::string& error) {
  LoadedTrack track;
  if (IsGpxName(path)) {
    auto gpx = ReadGpxTrack(path, &error);
    if (!gpx) return std::nullopt;
    track.points = std::move(gpx->points);
    track.segmentStarts = SegmentStartsOf(gpx->segments);
    return track;
  }
  auto image = ReadTrackFile(path, &error, MmmZone());
  if (!image) return std::nullopt;
  // Only the first count records are points of the track, so the rest of the image is not copied.
  track.points.assign(image->records.begin(), image->records.begin() + image->count);
  return track;
}

// Numbers through to_chars: the program may run in any locale. Millimetres and
// milliseconds-per-metre are more than any figure here can be trusted to.
void AppendNumber(std::string& out, double value, int decimals) {
  // JSON has no way to write NaN or infinity, and to_chars would put bare "nan" or "inf" into the
  // output.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Fixed notation of the largest double takes 309 digits; with a sign, the point and 3 decimals
  // that is 314 characters, so to_chars has room for any finite value.
  char digits[400];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  out.append(digits, result.ptr);
}

// Appends one complete object. RunStats counts on the closing brace being the last character.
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
  // Without altitudes the extremes are null, so a reader can't mistake them for a real height of
  // 0.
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

// Declared ahead because the run functions need these objects for their usage line, while the
// objects hold pointers to the run functions.
extern const ToolCommand kStats, kProfile;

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
  // Takes off the closing brace so that the segment fields join the same object; the "]}" below
  // closes it again.
  out.pop_back();
  out += ",\"segment_count\":" + std::to_string(whole.segments) + ",\"segments\":[";
  bool first = true;
  for (const TrackFigures& segment : MeasureSegments(track->points, track->segmentStarts)) {
    if (!first) out += ',';
    first = false;
    AppendFigures(out, segment);
  }
  out += "]}\n";
  // stdout is buffered, so a full disk may show only at the flush; both results are checked.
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

// The profile drawn by the same calls as in the window, written as PNG.
int RunProfile(const std::vector<std::string>& args) {
  std::string path, out;
  bool byTime = false;
  Extent size{960, 320};
  for (size_t i = 0; i < args.size(); ++i) {
    // An option that lacks its value falls through to the last branch: a final "--out" starts with
    // "--", so it is not taken for the path and gives the usage error.
    if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (args[i] == "--time") {
      byTime = true;
    } else if (args[i] == "--size" && i + 1 < args.size()) {
      const std::string& text = args[++i];
      const size_t x = text.find('x');
      int w = 0, h = 0;
      const char* end = text.data() + text.size();
      // Comparing the end pointers refuses trailing characters: "960x320" passes, "960x320px"
      // stops at the "p". A missing or overflowing number can still end at the right place, but
      // leaves w or h at 0, which the lower limits refuse. The npos test must come first, as the
      // others use x as an offset.
      if (x == std::string::npos ||
          std::from_chars(text.data(), text.data() + x, w).ptr != text.data() + x ||
          std::from_chars(text.data() + x + 1, end, h).ptr != end || w < 200 || h < 120 ||
          w > 8192 || h > 8192) {
        std::fprintf(stderr, "pkurevo-tool: --size wants WIDTHxHEIGHT, 200x120 to 8192x8192\n");
        return 2;
      }
      size = Extent{w, h};
    } else if (path.empty() && !args[i].starts_with("--")) {
      path = args[i];
    } else {
      return UsageError(kProfile);
    }
  }
  if (path.empty() || out.empty()) return UsageError(kProfile);
  std::string error;
  const auto track = LoadTrack(path, error);
  if (!track) return Fail(error);

  // Headless: no display is needed to draw into memory.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication keeps a reference to argc and uses argv as long as it lives, hence static
  // storage.
  static int argc = 1;
  static char name[] = "pkurevo-tool";
  static char* argv[] = {name, nullptr};
  // Has to exist before the font is created and text is drawn.
  QGuiApplication app(argc, argv);
  TrackProfile profile(track->points, track->segmentStarts);
  profile.axis = byTime ? TrackProfile::Axis::Time : TrackProfile::Axis::Distance;
  DibSurface surface;
  if (!surface.Create(size.width, size.height)) return Fail("no picture of that size");
  QtDrawingContextFactory drawing;
  {
    // The block ends the context's life, after its flush, before the pixels are read below.
    auto dc = drawing.Attach(surface.View());
    profile.Draw(*dc, drawing.CreateFont(kProfileFontFace, kProfileFontPoints), size.width,
                 size.height);
    dc->Flush();
  }
  // QImage wraps the surface's pixels without copying, so surface must outlive it. The stride is
  // passed so that padding at the row ends is skipped.
  QImage image(surface.bits(), surface.width(), surface.height(), surface.stride(),
               QImage::Format_BGR888);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // The PNG is encoded in memory first; if that fails, the || never reaches the write and the
  // output file is not touched.
  if (!image.save(&buffer, "PNG") ||
      !WriteFileAtomically(
          out,
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png.constData()),
                                   static_cast<size_t>(png.size())),
          &error)) {
    return Fail("cannot write " + out + ": " + error);
  }
  std::printf("%zu points\n", track->points.size());
  return 0;
}

const ToolCommand kProfile{{"track", "profile"},
                           "FILE.mmm|FILE.gpx --out P.png [--time] [--size WxH]",
                           "draw a track's elevation and speed against the distance (or, with "
                           "--time, the time gone by) as PNG, 960x320 unless --size says",
                           RunProfile};

// Objects in one source file are initialised in order of definition, so the registrations must
// stay below the commands they take.
const ToolCommandRegistration kRegisterStats(kStats);
const ToolCommandRegistration kRegisterProfile(kProfile);

}  // namespace
