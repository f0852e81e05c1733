/*
 * Turns the program's arguments into a CommandLine and holds the texts of --help and --version.
 * Parse walks the list once, left to right; an option with a value takes the next argument and
 * moves the index past it. Problems are reported in the error field: a bad argument ends the walk
 * at once, with what was read before it still set. --help and --version only set flags, so the
 * arguments after them are still checked.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

#include "base/Version.h"

namespace {

// Accepts the text only if all of it is one number: "2x" stops at the x and is refused. from_chars
// also reads "inf" and "nan", which isfinite turns away. speed may be overwritten even when the
// result is false.
bool ParseSpeed(const std::string& text, double& speed) {
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, speed);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(speed) && speed > 0;
}

}  // namespace

CommandLine CommandLine::Parse(const QStringList& arguments) {
  CommandLine line;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const std::string arg = arguments[i].toStdString();
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) {
        line.error = "missing value after " + arg;
        return false;
      }
      out = arguments[++i].toStdString();
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--demo") {
      line.demo = true;
    } else if (arg == "--demo-speed" || arg.rfind("--demo-speed=", 0) == 0) {
      std::string text;
      if (arg.size() > 12) {
        // "--demo-speed" has 12 characters, so a longer argument is the form with = and its number
        // starts at index 13. With nothing after the = the text is empty and ParseSpeed refuses
        // it.
        text = arg.substr(13);
      } else if (!value(text)) {
        return line;
      }
      if (!ParseSpeed(text, line.demoSpeed)) {
        line.error = "--demo-speed needs a number above 0, not '" + text + "'";
        return line;
      }
      line.demo = true;
    } else if (arg == "--replay") {
      if (!value(line.replay)) return line;
    } else if (arg == "--gpsd") {
      line.useGpsd = true;
      // The address is optional: the next argument is one unless it is an option or a track.
      if (i + 1 < arguments.size() && !arguments[i + 1].startsWith('-') &&
          !arguments[i + 1].endsWith(".mmm")) {
        // After "--gpsd walk.mmm" the address stays empty and the walk becomes the track; useGpsd
        // alone tells that gpsd was asked for.
        line.gpsd = arguments[++i].toStdString();
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short for this branch and counts as a track name.
      line.error = "unknown option " + arg;
      return line;
    } else if (line.trackFile.empty()) {
      line.trackFile = arg;
    } else {
      line.error = "only one track file can be opened";
      return line;
    }
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (!line.replay.empty() && line.useGpsd) line.error = "--replay and --gpsd exclude each other";
  return line;
}

std::string HelpText() {
  return "Usage: pkurevo [OPTION...] [TRACK.mmm]\n"
         "GPS track logger and map viewer.\n"
         "\n"
         "  TRACK.mmm             open this track instead of a new one\n"
         "  --demo                run on the bundled demo walk, maps and landmarks, in a\n"
         "                        folder of its own under the cache folder (your own\n"
         "                        settings and landmarks are not touched)\n"
         "  --demo-speed N        replay the demo walk N times faster (implies --demo)\n"
         "  --replay FILE[@N]     take the receiver's sentences from a recorded NMEA file\n"
         "                        (N times real time; 0 as fast as they are read)\n"
         "  --gpsd [HOST[:PORT]]  take the receiver's sentences from gpsd\n"
         "                        (default localhost:2947)\n"
         "  -h, --help            show this help and exit\n"
         "      --version         show the version and exit\n"
         "\n"
         "The receiver is the about box's choice: a port COM1: to COM8: (see COMM/DEVICE1..8\n"
         "in ~/.config/JEK/pKurevo.conf), a serial device plugged in, gpsd or a recorded log\n"
         "(COMM/RECEIVER). Track files, the landmark file and pass logs live in\n"
         "$KUREVO_DOCUMENTS, else the documents folder.\n";
}

std::string VersionText() {
  return std::string("pkurevo ") + kProgramVersion + " (pKurevo for Linux)\n";
}
