// pkurevo-tool nmea-snapshots FILE: what the receiver state makes of a recorded NMEA log.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "gps/MemoryByteSource.h"
#include "gps/ReceiverReplay.h"
#include "gps/ReceiverState.h"
#include "gps/RecordedLogSource.h"
#include "tool/ToolCommand.h"

namespace {

// Shortest text that reads back as the same double, whatever the locale; JSON has no
// infinities or NaN, so those print as null.
std::string Number(double v) {
  if (!std::isfinite(v)) return "null";
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

std::string Digits(long v, int width) {
  std::string text = std::to_string(v < 0 ? -v : v);
  if (text.size() < static_cast<size_t>(width)) text.insert(0, width - text.size(), '0');
  return v < 0 ? "-" + text : text;
}

// The fix time broken down again by the local-time conversion: the sentence's UTC fields.
std::string UtcText(CalendarTime fixTime) {
  std::time_t t = static_cast<std::time_t>(fixTime);
  std::tm parts{};
  if (!localtime_r(&t, &parts)) return "";
  return Digits(parts.tm_year + 1900L, 4) + "-" + Digits(parts.tm_mon + 1, 2) + "-" +
         Digits(parts.tm_mday, 2) + "T" + Digits(parts.tm_hour, 2) + ":" + Digits(parts.tm_min, 2) +
         ":" + Digits(parts.tm_sec, 2);
}

std::string SnapshotLine(ReceiverState& state) {
  FixSnapshot snapshot;
  const bool taken = state.TakeSnapshot(snapshot);
  std::string line = "{\"utc\":\"" + UtcText(state.fixTime) + "\"";
  line += ",\"rmcValid\":" + std::string(state.rmcValid ? "true" : "false");
  line += ",\"fixMode\":" + std::to_string(state.fixMode.load());
  line += ",\"snapshot\":" + std::string(taken ? "true" : "false");
  line += ",\"lat\":" + (taken ? Number(snapshot.latitude) : "null");
  line += ",\"lon\":" + (taken ? Number(snapshot.longitude) : "null");
  line += ",\"alt\":" + (taken ? Number(snapshot.altitude) : "null");
  line += ",\"speedKnots\":" + Number(state.speedKnots);
  line += ",\"course\":" + Number(state.course) + "}\n";
  return line;
}

int NmeaSnapshots(const std::vector<std::string>& args);

const ToolCommand kNmeaSnapshots{
    {"nmea-snapshots"},
    "FILE",
    "replays an NMEA log through the receiver state at the serial line's pace and prints one "
    "JSON line per accepted RMC sentence (of any talker: $GPRMC, $GNRMC, ...)",
    NmeaSnapshots};

int NmeaSnapshots(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError(kNmeaSnapshots);
  std::string error;
  // The log arrives as a 4800-baud line delivers it, so the worker's one sentence per
  // cycle keeps up exactly as it does with a receiver; it is read as it is replayed.
  RecordedLogSource source(MemoryByteSource::kSerialBytesPerCycle);
  if (!source.Open(args[0], &error)) {
    std::fprintf(stderr, "pkurevo-tool: %s\n", error.c_str());  // it names the path
    return 1;
  }
  auto state = std::make_unique<ReceiverState>();
  std::string out;
  // A write that fails early (a full disk) must still fail the run, even when the last
  // flush finds nothing left to write.
  bool written = true;
  auto writeOut = [&] {
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) written = false;
    out.clear();
  };
  ReplayReceiver(*state, source, [&](ReceiverState& s) {
    if (s.lastDecoded != ReceiverState::Decoded::kRmc) return;
    out += SnapshotLine(s);
    if (out.size() > 65536) writeOut();
  });
  writeOut();
  if (!source.error().empty()) {
    std::fprintf(stderr, "pkurevo-tool: %s\n", source.error().c_str());
    return 1;
  }
  if (std::fflush(stdout) != 0 || !written || std::ferror(stdout)) {
    std::fprintf(stderr, "pkurevo-tool: cannot write the output\n");
    return 1;
  }
  return 0;
}

const ToolCommandRegistration registration(kNmeaSnapshots);

}  // namespace
