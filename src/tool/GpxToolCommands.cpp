// pkurevo-tool track to-gpx / from-gpx and landmarks to-gpx / from-gpx: GPX beside the
// device's track and landmark files.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/Text.h"
#include "base/Ui.h"
#include "data/GpxCommands.h"
#include "data/GpxFile.h"
#include "data/LandmarkFile.h"
#include "data/TrackFile.h"
#include "data/TrackStore.h"
#include "tool/ToolCommand.h"

namespace {

// Converts track and landmark files to GPX and back through four commands of one shape: check for
// two arguments, read the input, write the output, and report on stdout only once the write
// succeeded. Tracks pass through a TrackStore, landmarks through a count with its LandmarkSlots. A
// failed read or write leaves its reason in a local error string, which goes through Fail to
// stderr and becomes exit status 1.
int Fail(const std::string& message) {
  std::fprintf(stderr, "pkurevo-tool: %s\n", message.c_str());
  return 1;
}

// Message boxes become lines on stdout, printed once the command has succeeded; a duplicate
// question is answered "No" (add).
class PrintingUi final : public HeadlessUi {
 public:
  // The button set alone separates a question from a notice. The text of a YesNoCancel question is
  // not kept; another box adds one line and is answered Ok.
  MessageResult MessageBox(const std::u16string& text, const std::u16string&,
                           MessageButtons buttons, MessageIcon) override {
    if (buttons == MessageButtons::YesNoCancel) return MessageResult::No;
    lines_ += Utf8FromUtf16(text) + "\n";
    return MessageResult::Ok;
  }
  const std::string& lines() const { return lines_; }

 private:
  std::string lines_;
};

// Each command function names its own ToolCommand for UsageError, while the definitions below need
// the functions, so the objects are declared first. Without extern these would be definitions
// lacking an initialiser.
extern const ToolCommand kTrackToGpx, kTrackFromGpx, kLandmarksToGpx, kLandmarksFromGpx;

int TrackToGpx(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError(kTrackToGpx);
  std::string error;
  const auto image = ReadTrackFile(args[0], &error, MmmZone());
  if (!image) return Fail(error);
  auto store = std::make_unique<TrackStore>();
  LoadTrackImage(*image, *store);
  // Has to follow LoadTrackImage, which is given the whole store; the number printed at the end is
  // read from this field.
  store->trackCount = image->count;  // the points the file really holds
  if (!WriteGpxTrack(args[1], *store, &error)) return Fail(error);
  std::printf("%d points\n", store->trackCount);
  return 0;
}

int TrackFromGpx(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError(kTrackFromGpx);
  std::string error;
  const auto track = ReadGpxTrack(args[0], &error);
  if (!track) return Fail(error);
  // Dropped points or values only cause a warning. The rest of the track is still converted, and
  // the exit status stays 0 if the save succeeds.
  if (track->droppedPoints + track->droppedValues > 0) {
    std::fprintf(stderr,
                 "pkurevo-tool: warning: %s: %zu points without a valid position and %zu values "
                 "that do not read left out\n",
                 args[0].c_str(), track->droppedPoints, track->droppedValues);
  }
  // A ".mmm" is the device's track: its last 3000 points, said so.
  const bool toGpx = IsGpxName(args[1]);
  // With the capacity of 3000, a track of 3500 points is reported as cut to 3000, while one of
  // exactly 3000 passes silently. A GPX output gets no such warning.
  if (!toGpx && track->points.size() > TrackStore::kCapacity) {
    std::fprintf(stderr, "pkurevo-tool: warning: %s has %zu track points; the last %d are kept\n",
                 args[0].c_str(), track->points.size(), TrackStore::kCapacity);
  }
  auto store = std::make_unique<TrackStore>();
  // Set before TakeGpxTrack fills the store, so the limit is decided by the time the points
  // arrive.
  store->capped = !toGpx;
  TakeGpxTrack(*track, *store);
  if (!SaveTrackByName(args[1], *store, &error, MmmZone())) return Fail(error);
  // Counts what the store holds after taking the track, not what the GPX file contained.
  std::printf("%d points\n", store->trackCount);
  return 0;
}

int LandmarksToGpx(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError(kLandmarksToGpx);
  int32_t count = 0;
  LandmarkSlots slots;
  std::string error;
  // Only Read leaves the switch and reaches the write. There is no default, so a compiler that
  // checks enum switches can point out a result added later.
  switch (ReadLandmarkFileAt(args[0], count, slots, &error)) {
    case LandmarkReadResult::NoFile:
      // The reason may be empty; the message then ends with the path.
      return Fail("cannot read " + args[0] + (error.empty() ? "" : ": " + error));
    case LandmarkReadResult::Damaged:
      return Fail("damaged landmark file " + error);
    case LandmarkReadResult::Read:
      break;
  }
  if (!WriteGpxLandmarks(args[1], count, slots, &error)) return Fail(error);
  std::printf("%d landmarks\n", count);
  return 0;
}

int LandmarksFromGpx(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError(kLandmarksFromGpx);
  std::string error;
  const auto landmarks = ReadGpxLandmarks(args[0], &error);
  if (!landmarks) return Fail(error);
  int32_t count = 0;
  LandmarkSlots slots;
  PrintingUi ui;
  // The list starts with a count of 0, so waypoints are added to a fresh list and not to landmarks
  // already in the output file.
  AddGpxLandmarks(*landmarks, count, slots, ui);
  if (!WriteLandmarkFileAt(args[1], count, slots, &error)) return Fail(error);
  // These collected lines are the command's whole stdout; if no notice was raised, it prints
  // nothing.
  std::fputs(ui.lines().c_str(), stdout);
  return 0;
}

const ToolCommand kTrackToGpx{{"track", "to-gpx"},
                              "IN.mmm OUT.gpx",
                              "write the points of a track file as a GPX 1.1 track",
                              TrackToGpx};
const ToolCommand kTrackFromGpx{{"track", "from-gpx"},
                                "IN.gpx OUT.mmm",
                                "make a track file of a GPX file's track points, every segment "
                                "in order (the last 3000 of a longer track)",
                                TrackFromGpx};
const ToolCommand kLandmarksToGpx{{"landmarks", "to-gpx"},
                                  "IN.mm4 OUT.gpx",
                                  "write a landmark file as GPX 1.1 waypoints",
                                  LandmarksToGpx};
const ToolCommand kLandmarksFromGpx{{"landmarks", "from-gpx"},
                                    "IN.gpx OUT.mm4",
                                    "make a landmark file of a GPX file's waypoints (at most 120)",
                                    LandmarksFromGpx};

// Objects of one file are initialised from top to bottom, so the registrations stay below the
// commands they refer to. Placed higher, they could be handed a command not yet constructed.
const ToolCommandRegistration kRegisterTrackToGpx(kTrackToGpx);
const ToolCommandRegistration kRegisterTrackFromGpx(kTrackFromGpx);
const ToolCommandRegistration kRegisterLandmarksToGpx(kLandmarksToGpx);
const ToolCommandRegistration kRegisterLandmarksFromGpx(kLandmarksFromGpx);

}  // namespace
