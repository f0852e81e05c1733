#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/Ui.h"
#include "data/CMyKurevoDoc.h"
#include "data/Landmark.h"
#include "data/LandmarkExchange.h"

// The document's GPX commands: a file chosen through the Ui, then written or read. The menus
// show them after the device's items, as command::kExportTrackGpx and kImportTrackGpx in
// "ﾂｰﾙ" and command::kExportLandmarksGpx and kImportLandmarksGpx in "目印ファイル".

inline constexpr char16_t kGpxFilter[] = u"GPX (*.gpx)";
// Opening takes compressed files too.
inline constexpr char16_t kGpxOpenFilter[] = u"GPX (*.gpx *.gpx.gz)";
inline constexpr char16_t kGpxWriteFailedMessage[] = u"GPXファイルを書き出せませんでした";
// Followed by a line with the reason.
inline constexpr char16_t kGpxReadFailedMessage[] = u"GPXファイルを読み取れませんでした";
inline constexpr char16_t kGpxTrackCutMessage[] =
    u"軌跡の点が3000を超えるため、最後の3000点を読み込みました";
// What an import left out of the file, by count: points without a valid position, and <ele>
// or <time> values that do not read.
std::u16string GpxDroppedMessage(size_t points, size_t values);

// The track as a GPX file; "書き出しました" when written. False when cancelled or failed.
bool ExportTrackGpx(CMyKurevoDoc& document, Ui& ui);
// A GPX file's track points replace the track with their segments (capped, the last 3000 of
// a longer track, with a message saying so; what was left out of the file is told too). A file that
// cannot be read, or is no GPX, is reported and changes nothing. True when the track changed.
bool ImportTrackGpx(CMyKurevoDoc& document, Ui& ui);
// The same for a file already chosen (a GPX file opened as a track).
bool ImportTrackGpxFrom(CMyKurevoDoc& document, Ui& ui, const std::string& path);
// "追加で開く..." of a GPX file: its points and segments go onto the end of the track (see
// AppendGpxTrack); a file that cannot be read is reported and changes nothing. True when
// the track changed.
bool AppendTrackGpxFrom(CMyKurevoDoc& document, Ui& ui, const std::string& path);
// The landmark table as a GPX file; "書き出しました" when written.
bool ExportLandmarksGpx(CMyKurevoDoc& document, Ui& ui);
// A GPX file's waypoints are added to the table as the exchange file's landmarks are (the
// same duplicate question, the limit of 120, "%d件追加しました"); as after
// the exchange file, the landmark file is written when landmarks were added.
ImportResult ImportLandmarksGpx(CMyKurevoDoc& document, Ui& ui);

// The adding part of the landmark import, for the tool as well.
ImportResult AddGpxLandmarks(const std::vector<Landmark>& landmarks, int32_t& count,
                             LandmarkSlots& slots, Ui& ui);
