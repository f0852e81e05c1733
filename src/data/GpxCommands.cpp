/*
 * Runs the user's side of GPX import and export: the path from the chooser goes to the GPX readers
 * and writers, and the outcome is told in message boxes. Each import decodes the whole file into a
 * value of its own before the document is touched, so a cancelled choice or an unreadable file
 * leaves the track and table as they were. Track imports report dropped points and values only
 * after the track has changed.
 */
#include "data/GpxCommands.h"

#include <optional>
#include <string>

#include "base/Text.h"
#include "data/GpxFile.h"

namespace {

std::optional<std::string> ChooseGpx(CMyKurevoDoc& document, Ui& ui, bool save) {
  FileChooserRequest request;
  request.save = save;
  request.filter = save ? kGpxFilter : kGpxOpenFilter;
  request.defaultExtension = u"gpx";
  request.initialPath = Utf16FromUtf8(document.folders().documents);
  const auto chosen = ui.ChooseFile(request);
  if (!chosen) return std::nullopt;
  return Utf8FromUtf16(*chosen);
}

void Show(Ui& ui, const std::u16string& text, MessageIcon icon) {
  ui.MessageBox(text, kMessageCaption, MessageButtons::Ok, icon);
}

void ShowReadFailure(Ui& ui, const std::string& reason) {
  Show(ui, std::u16string(kGpxReadFailedMessage) + u"\n" + Utf16FromUtf8(reason),
       MessageIcon::Warning);
}

// Passes ok through so that an export can end on this call. The failure message carries no reason,
// as the exports ask the writers for none.
bool Written(Ui& ui, bool ok) {
  Show(ui, ok ? kExportedMessage : kGpxWriteFailedMessage,
       ok ? MessageIcon::Information : MessageIcon::Warning);
  return ok;
}

}  // namespace

// A count of zero gets no line: 2 points and 0 values give the heading and the points line alone.
std::u16string GpxDroppedMessage(size_t points, size_t values) {
  std::u16string text = u"GPXファイルの読めない部分を除いて読み込みました";
  if (points > 0) text += u"\n位置の読めない点: " + Utf16FromUtf8(std::to_string(points)) + u"点";
  if (values > 0) {
    text += u"\n読めない高度・時刻: " + Utf16FromUtf8(std::to_string(values)) + u"個";
  }
  return text;
}

bool ExportTrackGpx(CMyKurevoDoc& document, Ui& ui) {
  const auto path = ChooseGpx(document, ui, true);
  if (!path) return false;
  return Written(ui, WriteGpxTrack(*path, document.track));
}

bool ImportTrackGpx(CMyKurevoDoc& document, Ui& ui) {
  const auto path = ChooseGpx(document, ui, false);
  if (!path) return false;
  return ImportTrackGpxFrom(document, ui, *path);
}

bool ImportTrackGpxFrom(CMyKurevoDoc& document, Ui& ui, const std::string& path) {
  std::string error;
  std::optional<GpxTrack> track;
  // A GPX file of a long journey takes seconds to read: the window keeps drawing meanwhile.
  // The reader cannot stop half-way, so there is nothing to cancel.
  ProgressTask reading(u"GPXファイルを読み込んでいます", false);
  // The task fills only the locals track and error; the document, bound to the user-interface
  // thread, is changed after the call returns.
  ui.RunWhileResponsive(reading, [&] { track = ReadGpxTrack(path, &error); });
  if (!track) {
    ShowReadFailure(ui, error);
    return false;
  }
  TakeGpxTrack(*track, document.track);
  // Tested on the file's own count: with capped set, 3500 points bring the message and exactly
  // 3000 do not.
  if (document.track.capped && track->points.size() > TrackStore::kCapacity) {
    Show(ui, kGpxTrackCutMessage, MessageIcon::Information);
  }
  if (track->droppedPoints + track->droppedValues > 0) {
    Show(ui, GpxDroppedMessage(track->droppedPoints, track->droppedValues),
         MessageIcon::Information);
  }
  return true;
}

bool AppendTrackGpxFrom(CMyKurevoDoc& document, Ui& ui, const std::string& path) {
  std::string error;
  const auto track = ReadGpxTrack(path, &error);
  if (!track) {
    ShowReadFailure(ui, error);
    return false;
  }
  // Breaks the segment before and after the added points, so they join neither the old track's end
  // nor what is recorded next.
  AppendGpxTrack(*track, document.track);
  if (track->droppedPoints + track->droppedValues > 0) {
    Show(ui, GpxDroppedMessage(track->droppedPoints, track->droppedValues),
         MessageIcon::Information);
  }
  return true;
}

bool ExportLandmarksGpx(CMyKurevoDoc& document, Ui& ui) {
  const auto path = ChooseGpx(document, ui, true);
  if (!path) return false;
  return Written(ui, WriteGpxLandmarks(*path, document.landmarkCount, document.landmarks));
}

ImportResult ImportLandmarksGpx(CMyKurevoDoc& document, Ui& ui) {
  const auto path = ChooseGpx(document, ui, false);
  if (!path) return {};
  std::string error;
  // Stricter than the track reader: one waypoint with an invalid position refuses the whole file,
  // before anything is added.
  const auto landmarks = ReadGpxLandmarks(*path, &error);
  if (!landmarks) {
    ShowReadFailure(ui, error);
    return {};
  }
  const ImportResult result =
      AddGpxLandmarks(*landmarks, document.landmarkCount, document.landmarks, ui);
  // Also reached when adding stopped early, so landmarks added up to then are still written.
  document.KeepImportedLandmarks(result);
  return result;
}

ImportResult AddGpxLandmarks(const std::vector<Landmark>& landmarks, int32_t& count,
                             LandmarkSlots& slots, Ui& ui) {
  ImportResult result;
  result.end = ImportEnd::Finished;
  result.announced = static_cast<int32_t>(std::min<size_t>(landmarks.size(), INT32_MAX));
  for (const Landmark& landmark : landmarks) {
    ++result.records;
    // A stop skips the closing message. If the third of 5 landmarks stops it, announced is 5 and
    // records is 3.
    if (!AddImportedLandmark(landmark, count, slots, ui, result)) return result;
  }
  ui.MessageBox(AddedMessage(result.added), kMessageCaption, MessageButtons::Ok,
                MessageIcon::Information);
  return result;
}
