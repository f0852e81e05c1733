// pkurevo-tool simulate: the view's whole sampling cycle on a recorded log, with simulated
// time (the log's fix times drive the clock, nothing waits in real time), printing what the
// cycle did as JSON lines.

#include <QGuiApplication>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "alarms/SilentOutputs.h"
#include "base/Clock.h"
#include "base/FileIo.h"
#include "base/Text.h"
#include "base/TimerQueue.h"
#include "base/Ui.h"
#include "data/CMyKurevoDoc.h"
#include "data/LandmarkFile.h"
#include "data/RecordingJournal.h"
#include "gps/ReceiverReplay.h"
#include "gps/ReplayEpochs.h"
#include "platform/QtDrawingContext.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "tool/ToolCommand.h"
#include "view/CMyKurevoView.h"
#include "view/CycleSimulation.h"

namespace {

struct Options {
  std::string log, map, mapFolder, landmarks, trackOut, journal, pace, documents;
  bool autoMap = false;
  bool fiveSeconds = false;
  int paceMs = 0;
};

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--auto-map") {
      o.autoMap = true;
      continue;
    }
    if (name == "--five-seconds") {
      o.fiveSeconds = true;
      continue;
    }
    if (name.rfind("--", 0) != 0) {
      if (!o.log.empty()) {
        error = "more than one log";
        return false;
      }
      o.log = name;
      continue;
    }
    std::string* value = name == "--map"          ? &o.map
                         : name == "--map-folder" ? &o.mapFolder
                         : name == "--landmarks"  ? &o.landmarks
                         : name == "--track-out"  ? &o.trackOut
                         : name == "--journal"    ? &o.journal
                         : name == "--pace"       ? &o.pace
                         : name == "--documents"  ? &o.documents
                                                  : nullptr;
    if (!value) {
      error = "unknown option " + name;
      return false;
    }
    if (i + 1 >= args.size()) {
      error = "missing value after " + name;
      return false;
    }
    *value = args[++i];
  }
  if (o.log.empty()) {
    error = "no log given";
    return false;
  }
  if (o.map.empty()) {
    error = "--map is required";
    return false;
  }
  if (!o.pace.empty()) {
    const char* end = o.pace.data() + o.pace.size();
    const auto parsed = std::from_chars(o.pace.data(), end, o.paceMs);
    if (parsed.ec != std::errc() || parsed.ptr != end || o.paceMs < 0 || o.paceMs > 60000) {
      error = "--pace needs milliseconds 0..60000, not '" + o.pace + "'";
      return false;
    }
  }
  return true;
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Shortest text that reads back as the same double, whatever the locale.
std::string JsonNumber(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string LocalTimeText(CalendarTime time) {
  const std::tm local = LocalBrokenDown(time);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Message boxes go to stderr and are answered with their first button; timers run on the
// simulated time line.
class SimulationUi final : public HeadlessUi {
 public:
  explicit SimulationUi(TimerQueue& timers) : timers_(timers) {}
  MessageResult MessageBox(const std::u16string& text, const std::u16string&,
                           MessageButtons buttons, MessageIcon) override {
    std::fprintf(stderr, "pkurevo-tool simulate: %s\n", Utf8FromUtf16(text).c_str());
    ++messages;
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel
               ? MessageResult::Yes
               : MessageResult::Ok;
  }
  void SetTimer(int id, int periodMs) override { timers_.Set(id, periodMs); }
  void KillTimer(int id) override { timers_.Kill(id); }
  int messages = 0;

 private:
  TimerQueue& timers_;
};

class PostingWindow final : public ViewWindow {
 public:
  Extent ClientSize() const override { return Extent{240, 268}; }
  void Invalidate(bool) override {}
  void PostCommand(int id) override { posted.push_back(id); }
  void ScrollStateChanged() override {}
  std::vector<int> posted;
};

class PrintedEvents final : public ViewEvents {
 public:
  PrintedEvents(const Clock& clock, const CMyKurevoDoc& document, int paceMs)
      : clock_(clock), document_(document), paceMs_(paceMs) {}
  void Announced(const std::u16string& text) override {
    std::printf("{\"event\":\"announce\",\"time\":\"%s\",\"text\":%s}\n",
                LocalTimeText(clock_.Now()).c_str(), JsonString(Utf8FromUtf16(text)).c_str());
  }
  void PointStored(int32_t index) override {
    const TrackPoint& p = document_.track.points[static_cast<size_t>(index)];
    std::printf("{\"event\":\"point\",\"index\":%d,\"lat\":%s,\"lon\":%s}\n", index,
                JsonNumber(p.latitude).c_str(), JsonNumber(p.longitude).c_str());
    // Real time between points, so that a script can stop the walk part way.
    if (paceMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(paceMs_));
  }
  void MapChosen(const std::u16string& path) override {
    std::printf("{\"event\":\"map\",\"path\":%s}\n", JsonString(Utf8FromUtf16(path)).c_str());
  }
  void Centred(int32_t x, int32_t y) override {
    std::printf("{\"event\":\"center\",\"x\":%d,\"y\":%d}\n", x, y);
  }

 private:
  const Clock& clock_;
  const CMyKurevoDoc& document_;
  const int paceMs_;
};

// A documents folder of the simulation's own (for the pass logs), removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pkurevo-simulate-XXXXXX";
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

std::u16string AbsolutePath(const std::string& path) {
  std::error_code ignored;
  return Utf16FromUtf8(std::filesystem::absolute(path, ignored).lexically_normal().string());
}

// More than a day between two epochs of one walk is no walk.
constexpr int64_t kLongestJumpSeconds = 24 * 60 * 60;

int Fail(const std::string& what) {
  std::fprintf(stderr, "pkurevo-tool simulate: %s\n", what.c_str());
  return 1;
}

int Simulate(const std::vector<std::string>& args) {
  Options o;
  std::string error;
  if (!ParseOptions(args, o, error)) {
    std::fprintf(stderr, "pkurevo-tool simulate: %s\n", error.c_str());
    return 2;
  }
  auto bytes = ReadWholeFile(o.log, size_t{256} << 20, &error);
  if (!bytes) return Fail(error);  // it names the log
  std::vector<ReplayEpoch> epochs;
  if (!SplitEpochs(RecordedLogText(*bytes), epochs)) {
    return Fail(o.log + ": no position sentence with a time to drive the clock");
  }
  // The simulated clock follows the fix times: a date the line corrupted (1999 amid 2024)
  // would have it run a lifetime of ticks. The walk ends where the log's time line breaks.
  const size_t continuous = EpochsBeforeJump(epochs, kLongestJumpSeconds);
  std::string jump;  // said when the walk has ended there
  if (continuous < epochs.size()) {
    jump = o.log + ": the fix time jumps from " + LocalTimeText(epochs[continuous - 1].fixTime) +
           " to " + LocalTimeText(epochs[continuous].fixTime) + " at epoch " +
           std::to_string(continuous + 1) + "; the walk ends there";
    epochs.resize(continuous);
  }
  if (!FileExists(o.map)) return Fail(o.map + ": no such map");
  ScratchFolder scratch;
  if (scratch.path.empty()) return Fail("cannot make a scratch folder");
  // The landmark file and the pass logs go to --documents when given (and stay there).
  std::string documents = scratch.path;
  if (!o.documents.empty()) {
    if (!MakeDirectories(o.documents)) return Fail(o.documents + ": cannot make the folder");
    documents = o.documents;
  }

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "pkurevo-tool";
  static char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);

  // The view reads its options from the settings as at a start-up with the map restored
  // and the receiver started.
  MemorySettingsStore settings;
  WriteText(settings, setting::kBmpLast, AbsolutePath(o.map));
  WriteInt(settings, setting::kRestoreBmp, 1);
  WriteInt(settings, setting::kStartGps, 1);
  WriteInt(settings, setting::kAutoChoiceBmp, o.autoMap ? 1 : 0);
  WriteInt(settings, setting::kGpsTrace5, o.fiveSeconds ? 1 : 0);
  if (!o.mapFolder.empty()) WriteText(settings, setting::kBmpFolder, AbsolutePath(o.mapFolder));

  TimerQueue timers;
  SimulationUi ui(timers);
  CancellingDialogHost dialogs;
  const DeviceFolders folders{documents, documents};
  CMyKurevoDoc document(folders, settings, ui);
  // As the program keeps it: every stored point is on disk before its line is printed, and
  // each line leaves at once, so whoever stops the walk knows which points were written.
  std::unique_ptr<RecordingJournal> journal;
  if (!o.journal.empty()) {
    journal = std::make_unique<RecordingJournal>(o.journal);
    document.AttachJournal(journal.get());
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
  }
  if (!o.landmarks.empty() &&
      ReadLandmarkFileAt(o.landmarks, document.landmarkCount, document.landmarks, &error) !=
          LandmarkReadResult::Read) {
    return Fail(o.landmarks + ": " + (error.empty() ? "cannot be read" : error));
  }
  // The device clock shows local time: the fix times (UTC) moved by the local offset.
  const int32_t localMinusUtc = SystemClock().LocalMinusUtcSeconds();
  SimulatedClock clock(timers, ShiftedCalendarTime(epochs.front().fixTime, localMinusUtc),
                       localMinusUtc);
  QtDrawingContextFactory drawing;
  PostingWindow window;
  SilentSoundPlayer sound;
  SilentSpeechOutput speech;
  PrintedEvents events(clock, document, o.paceMs);
  ViewServices services{settings, ui, dialogs, drawing, window, clock, sound, speech, folders};
  services.receiverChannel = [] { return nullptr; };  // the simulation feeds the receiver
  services.events = &events;
  CMyKurevoView view(document, services);
  view.OnInitialUpdate();
  if (!view.map.mapSurface.IsValid()) return Fail(o.map + ": cannot be read as a map");
  // The automatic choice sees the whole catalogue from the first tick.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (view.map.catalogue.completedScans() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  auto runPosted = [&] {
    while (!window.posted.empty()) {
      const int id = window.posted.front();
      window.posted.erase(window.posted.begin());
      view.commands().Execute(id);
    }
  };
  runPosted();  // the receiver start
  CycleSimulation simulation(view, timers, std::move(epochs));
  simulation.RunToEnd(runPosted);
  std::fflush(stdout);
  if (!jump.empty()) std::fprintf(stderr, "pkurevo-tool simulate: %s\n", jump.c_str());

  // A saved track ends the journal; without --track-out it is left as by a run that died.
  if (!o.trackOut.empty() && !document.OnSaveDocument(o.trackOut)) {
    return Fail(o.trackOut + ": " + document.lastError());
  }
  if (!o.trackOut.empty()) WarnIfCut(o.trackOut, document.track);
  // The points whose lines were left out (their records never reached the disk) and what
  // the logs and the landmark file could not take are failures, whatever came after them.
  if (journal && journal->failures() > 0) {
    return Fail(std::to_string(journal->failures()) + " journal writes failed" +
                (journal->lastError().empty() ? "" : ", the last: " + journal->lastError()));
  }
  if (document.writeFailures().any()) return Fail("not everything could be written");
  return 0;
}

const ToolCommandRegistration kSimulate{ToolCommand{
    {"simulate"},
    "LOG --map M.bmp [--map-folder DIR] [--auto-map] [--landmarks L.mm4] [--five-seconds] "
    "[--track-out OUT.mmm|OUT.gpx] [--journal DIR] [--pace MS] [--documents DIR]",
    "runs the view's sampling cycle on a recorded log in simulated time, printing its events "
    "as JSON lines; --journal keeps the recording journal in DIR as the program does, --pace "
    "waits MS real milliseconds after each point, --documents keeps the landmark file and pass "
    "logs in DIR",
    Simulate}};

}  // namespace
