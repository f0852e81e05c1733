// pkurevo-tool track recover: the track of a recording journal that a run left behind.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/GpxFile.h"
#include "data/RecordingJournal.h"
#include "data/TrackFile.h"
#include "tool/ToolCommand.h"

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "pkurevo-tool track recover: %s\n", what.c_str());
  return 1;
}

extern const ToolCommand kRecover;

// The most recently written left journal of the folder becomes the track file. The journal
// stays where it is: the program still offers it at its next start.
int Recover(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError(kRecover);
  const std::string& folder = args[0];
  const std::string& out = args[1];
  std::vector<LeftJournal> left = LeftJournal::Find(folder);
  if (left.empty()) {
    return Fail("no recording journal left in " + folder +
                " (a running program's own is never taken)");
  }
  std::string error;
  const auto contents = left.front().Read(&error);
  if (!contents) return Fail(error);
  auto store = std::make_unique<TrackStore>();
  LoadTrackImage(contents->track, *store);
  if (!SaveTrackByName(out, *store, &error, MmmZone())) return Fail(error);
  WarnIfCut(out, *store);
  std::printf("%d points of %s from %s", contents->track.count,
              contents->documentPath.empty() ? "an untitled track" : contents->documentPath.c_str(),
              left.front().path().c_str());
  if (contents->droppedBytes != 0) {
    std::printf(", a torn last record of %zu bytes dropped", contents->droppedBytes);
  }
  std::printf("\n");
  if (left.size() > 1) {
    std::fprintf(stderr, "pkurevo-tool track recover: %zu older journals left in %s\n",
                 left.size() - 1, folder.c_str());
  }
  return 0;
}

const ToolCommand kRecover{
    {"track", "recover"},
    "DIR OUT.mmm",
    "write the track of the recording journal a run left in DIR (the newest one) as a track file",
    Recover};
const ToolCommandRegistration kRegisterRecover(kRecover);

}  // namespace
